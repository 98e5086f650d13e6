#version 450
// One placed quad per layer: six vertices, no vertex buffers. The placement maths is y-up
// clip space; the pipelines flip it with a negative-height viewport.
#include "blocks.glsl"

layout(location = 0) out vec2 v_uv;
layout(location = 1) out vec2 v_local;

const vec2 QUAD_CORNERS[6] = vec2[6](
    vec2(-0.5, -0.5), vec2(0.5, -0.5), vec2(-0.5, 0.5),
    vec2(-0.5, 0.5), vec2(0.5, -0.5), vec2(0.5, 0.5));

void main() {
    vec2 c = QUAD_CORNERS[gl_VertexIndex];
#if defined(PLACEMENT_BINDING)
    vec4 m = placement.linear_map;
    vec4 t = placement.trans_opacity;
    v_uv = mix(placement.uv_rect.xy, placement.uv_rect.zw, c + 0.5);
#elif defined(SOLID_BLOCK)
    vec4 m = solid.linear_map;
    vec4 t = solid.trans_opacity;
    v_uv = vec2(0.0);
#else
    vec4 m = sdf.linear_map;
    vec4 t = sdf.trans_opacity;
    v_uv = vec2(0.0);
#endif
#if defined(EFFECTS_BINDING)
    v_local = c * 2.0 * effects.half_ext.xy;
#elif defined(SDF_BLOCK)
    v_local = c * 2.0 * sdf.star.zw;
#else
    v_local = vec2(0.0);
#endif
    gl_Position = vec4(m.x * c.x + m.z * c.y + t.x, m.y * c.x + m.w * c.y + t.y, 0.0, 1.0);
}
