#ifndef MORVANE_MASK_GLSL
#define MORVANE_MASK_GLSL
#include "sdf.glsl"

const float BASE_AA = 1.0;

float mask_alpha(vec2 local, vec2 half_ext, float kind_id, float feather, float invert) {
    float aa = BASE_AA + feather * min(half_ext.x, half_ext.y);
    int kind = nearest_id(kind_id);
    float cov;
    if (kind == 0) {
        cov = coverage(-local.x, aa);
    } else if (kind == 1) {
        cov = coverage(local.x, aa);
    } else if (kind == 2) {
        cov = coverage(sd_ellipse(local, half_ext), aa);
    } else if (kind == 3) {
        cov = coverage(sd_round_box(local, half_ext, 0.0), aa);
    } else if (kind == 4) {
        cov = coverage(sd_heart(local, half_ext), aa);
    } else {
        cov = coverage(sd_star_polygon(local, 5, 0.5, half_ext.x, half_ext.y), aa);
    }
    return invert > 0.5 ? 1.0 - cov : cov;
}

// Alpha multiplier of a chroma key: colours at the key become transparent; a positive shadow
// keeps dark pixels near the key partly visible.
float chroma_alpha(vec3 colour, vec3 key, float strength, float shadow) {
    float dist = length(colour - key);
    float tol = max(strength * 0.35, 0.0001);
    float keyed = 1.0 - smoothstep(tol, tol + 0.08, dist);
    float luma = dot(colour, vec3(0.2126, 0.7152, 0.0722));
    keyed = keyed * (1.0 - shadow * (1.0 - luma));
    return 1.0 - keyed;
}
#endif
