// Uniform blocks of the layer programs. Each program defines which blocks it has and at which
// bindings, so the vertex and fragment stages of one program always agree on the layout.
#ifndef MORVANE_BLOCKS_GLSL
#define MORVANE_BLOCKS_GLSL

#ifdef PLACEMENT_BINDING
layout(std140, set = 0, binding = PLACEMENT_BINDING) uniform PlacementBlock {
    vec4 linear_map;     // columns of the unit-quad-to-clip map: m00, m10, m01, m11
    vec4 trans_opacity;  // clip translation x, y; opacity
    vec4 uv_rect;        // u0, v0, u1, v1
#ifdef PLACEMENT_COEFFS
    vec4 coeffs;         // Kr, Kb, full range, plane mode
#endif
    vec4 grade_adj0;
    vec4 grade_adj1;
} placement;
#endif

#ifdef EFFECTS_BINDING
layout(std140, set = 0, binding = EFFECTS_BINDING) uniform EffectsBlock {
    vec4 mask;           // kind id, feather, invert, enabled
    vec4 chroma;         // key r, g, b, enabled
    vec4 chroma_params;  // strength, shadow
    vec4 half_ext;       // quad half extents in canvas pixels
} effects;
#endif

#ifdef SOLID_BLOCK
layout(std140, set = 0, binding = 0) uniform SolidBlock {
    vec4 color;
    vec4 linear_map;
    vec4 trans_opacity;
    vec4 grade_adj0;
    vec4 grade_adj1;
} solid;
#endif

#ifdef SDF_BLOCK
layout(std140, set = 0, binding = 0) uniform SdfBlock {
    vec4 fill;
    vec4 stroke_color;
    vec4 linear_map;
    vec4 trans_opacity;  // clip translation x, y; opacity; stroke width in pixels
    vec4 geo;            // shape half extents x, y; kind id; corner radius
    vec4 star;           // spike count; inner fraction; quad half extents x, y
    vec4 grade_adj0;
    vec4 grade_adj1;
} sdf;
#endif

#endif
