#version 450
// Maps straight colour through a 3-D LUT (trilinear between its entries), mixes by the
// intensity and premultiplies again; alpha is untouched.
layout(set = 0, binding = 0) uniform texture2D input_tex;
layout(set = 0, binding = 1) uniform sampler pass_sampler;
layout(set = 0, binding = 2) uniform texture3D lut_tex;
layout(set = 0, binding = 3) uniform sampler lut_sampler;
layout(std140, set = 0, binding = 4) uniform LutUniforms {
    vec4 params0;       // intensity, size N
    vec4 domain_lo;
    vec4 domain_scale;  // 1 / (max - min) per channel
} lut;

layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 o_color;

void main() {
    vec4 src = texture(sampler2D(input_tex, pass_sampler), v_uv);
    if (src.a <= 0.0) {
        o_color = src;
        return;
    }
    vec3 straight = clamp(src.rgb / src.a, 0.0, 1.0);
    vec3 unit = clamp((straight - lut.domain_lo.rgb) * lut.domain_scale.rgb, 0.0, 1.0);
    float n = lut.params0.y;
    // 0 lands on the centre of the first entry and 1 on the centre of the last.
    vec3 coord = (unit * (n - 1.0) + 0.5) / n;
    vec3 graded = textureLod(sampler3D(lut_tex, lut_sampler), coord, 0.0).rgb;
    vec3 mixed = straight + (graded - straight) * lut.params0.x;
    o_color = vec4(mixed * src.a, src.a);
}
