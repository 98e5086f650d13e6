#version 450
// One axis of a box blur as a running sum along each row (BLUR_AXIS 0) or column (1): every
// texel costs the sample entering the window and the one leaving it, whatever the radius. The
// sums are of whole 8-bit steps and therefore exact. Premultiplied channels are averaged alike,
// so edges with transparency keep no dark fringe; samples beyond the edge repeat the edge.
layout(local_size_x = 8) in;

layout(set = 0, binding = 0) uniform texture2D input_tex;
layout(set = 0, binding = 1) uniform sampler pass_sampler;
layout(std140, set = 0, binding = 2) uniform EffectUniforms {
    vec4 texel_size;
    vec4 params;  // the radius in pixels
} fx;
layout(set = 0, binding = 3, rgba8) uniform writeonly image2D output_image;

const float MAX_TAPS = 16.0;

#if BLUR_AXIS == 0
#define AT(i) ivec2((i), line)
#else
#define AT(i) ivec2(line, (i))
#endif

uvec4 steps_at(ivec2 p) {
    return uvec4(round(texelFetch(sampler2D(input_tex, pass_sampler), p, 0) * 255.0));
}

void main() {
    ivec2 size = textureSize(sampler2D(input_tex, pass_sampler), 0);
    int line = int(gl_GlobalInvocationID.x);
#if BLUR_AXIS == 0
    int lines = size.y;
    int n = size.x;
#else
    int lines = size.x;
    int n = size.y;
#endif
    if (line >= lines) {
        return;
    }
    float r = max(fx.params.x, 0.0);
    int taps = r > 0.0 ? int(min(r, MAX_TAPS)) : 0;
    uvec4 sum = uvec4(0);
    for (int j = -taps; j <= taps; ++j) {
        sum += steps_at(AT(clamp(j, 0, n - 1)));
    }
    float scale = 1.0 / (255.0 * float(2 * taps + 1));
    for (int i = 0; i < n; ++i) {
        imageStore(output_image, AT(i), vec4(sum) * scale);
        sum += steps_at(AT(min(i + taps + 1, n - 1)));
        sum -= steps_at(AT(max(i - taps, 0)));
    }
}
