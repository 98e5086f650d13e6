#ifndef MORVANE_GRADE_GLSL
#define MORVANE_GRADE_GLSL
// Per-layer colour grade on straight colour; adj0 = brightness, contrast, saturation, enabled;
// adj1 = exposure, temperature, tint. Disabled grades cost one branch.
vec3 apply_color_grade(vec3 rgb, vec4 adj0, vec4 adj1) {
    if (adj0.w < 0.5) {
        return rgb;
    }
    vec3 c = rgb * exp2(2.0 * adj1.x);
    c.r += 0.25 * adj1.y;
    c.b -= 0.25 * adj1.y;
    c.g += 0.25 * adj1.z;
    c += vec3(0.25 * adj0.x);
    c = (c - 0.5) * (1.0 + adj0.y) + 0.5;
    float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
    c = vec3(luma) + (c - vec3(luma)) * (1.0 + adj0.z);
    return clamp(c, 0.0, 1.0);
}
#endif
