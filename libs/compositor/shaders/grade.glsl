#ifndef MORVANE_GRADE_GLSL
#define MORVANE_GRADE_GLSL
// The colour grade shared by layers (on straight colour) and adjustments (on the canvas as
// stored): exposure, temperature, tint, brightness, contrast, saturation, then clamp.
vec3 grade_colour(vec3 rgb, float exposure, float brightness, float contrast, float saturation, float temperature,
                  float tint) {
    vec3 c = rgb * exp2(2.0 * exposure);
    c.r += 0.25 * temperature;
    c.b -= 0.25 * temperature;
    c.g += 0.25 * tint;
    c += vec3(0.25 * brightness);
    c = (c - 0.5) * (1.0 + contrast) + 0.5;
    float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
    c = vec3(luma) + (c - vec3(luma)) * (1.0 + saturation);
    return clamp(c, 0.0, 1.0);
}

// Per-layer grade; adj0 = brightness, contrast, saturation, enabled; adj1 = exposure,
// temperature, tint. Disabled grades cost one branch.
vec3 apply_color_grade(vec3 rgb, vec4 adj0, vec4 adj1) {
    if (adj0.w < 0.5) {
        return rgb;
    }
    return grade_colour(rgb, adj1.x, adj0.x, adj0.y, adj0.z, adj1.y, adj1.z);
}
#endif
