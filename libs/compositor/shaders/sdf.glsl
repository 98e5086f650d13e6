#ifndef MORVANE_SDF_GLSL
#define MORVANE_SDF_GLSL
// Signed distances in pixels (negative inside) on quad-local positions: origin at the quad
// centre, +x right, +y down.
const float PI = 3.14159265358979;

float coverage(float d, float aa) {
    return clamp(0.5 - d / (2.0 * aa), 0.0, 1.0);
}

float sd_round_box(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + vec2(r);
    return length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
}

float sd_ellipse(vec2 p, vec2 r) {
    vec2 rr = max(r, vec2(0.001));
    float k1 = length(p / rr);
    if (k1 < 0.000001) {
        return -min(rr.x, rr.y);
    }
    float k2 = length(p / (rr * rr));
    return k1 * (k1 - 1.0) / k2;
}

// One edge step of the even-odd polygon distance: keeps the nearest squared distance in d and
// flips the sign s on each crossing.
void polygon_edge(vec2 p, vec2 vi, vec2 vj, inout float d, inout float s) {
    vec2 e = vj - vi;
    vec2 w = p - vi;
    float t = clamp(dot(w, e) / max(dot(e, e), 1e-12), 0.0, 1.0);
    vec2 b = w - e * t;
    d = min(d, dot(b, b));
    bvec3 c = bvec3(p.y >= vi.y, p.y < vj.y, e.x * w.y > e.y * w.x);
    if (all(c) || all(not(c))) {
        s = -s;
    }
}

// A star of n spikes (2n vertices) fitted to half extents hx, hy, without rounding. Vertex k
// lies at angle -PI/2 + k PI/n on the unit circle (outer) or the inner circle, scaled by the half
// extents; the angles are stepped by one rotation rather than a sine and cosine per vertex.
float sd_star_polygon(vec2 p, int n, float inner, float hx, float hy) {
    int m = 2 * n;
    float step = PI / float(n);
    vec2 turn = vec2(cos(step), sin(step));
    vec2 half_ext = vec2(hx, hy);
    vec2 dir = vec2(cos(-PI / 2.0), sin(-PI / 2.0));
    vec2 v0 = dir * half_ext;
    // Vertex m - 1 (odd, so inner), the start of the first edge's far end.
    vec2 prev = vec2(cos(-PI / 2.0 - step), sin(-PI / 2.0 - step)) * inner * half_ext;
    float d = dot(p - v0, p - v0);
    float s = 1.0;
    for (int i = 0; i < m; ++i) {
        vec2 vi = dir * ((i % 2 == 0) ? 1.0 : inner) * half_ext;
        polygon_edge(p, vi, prev, d, s);
        prev = vi;
        dir = vec2(dir.x * turn.x - dir.y * turn.y, dir.x * turn.y + dir.y * turn.x);
    }
    return s * sqrt(d);
}

float sd_star(vec2 p, vec2 half_ext, float points, float inner, float round_r) {
    int n = int(clamp(points, 3.0, 20.0) + 0.5);
    float fraction = clamp(inner, 0.05, 1.0);
    float hx = max(half_ext.x - round_r, 0.5);
    float hy = max(half_ext.y - round_r, 0.5);
    return sd_star_polygon(p, n, fraction, hx, hy) - round_r;
}

float sd_capsule(vec2 p, vec2 half_ext) {
    float r = min(half_ext.y, half_ext.x);
    float straight = max(half_ext.x - r, 0.0);
    float qx = max(abs(p.x) - straight, 0.0);
    return sqrt(qx * qx + p.y * p.y) - r;
}

float sd_arrow(vec2 p, vec2 half_ext) {
    float hx = half_ext.x;
    float hy = half_ext.y;
    float head = min(hy, hx);
    float shaft = 0.4 * hy;
    vec2 v[7] = vec2[7](
        vec2(hx, 0.0), vec2(hx - head, -hy), vec2(hx - head, -shaft), vec2(-hx, -shaft),
        vec2(-hx, shaft), vec2(hx - head, shaft), vec2(hx - head, hy));
    float d = dot(p - v[0], p - v[0]);
    float s = 1.0;
    for (int i = 0; i < 7; ++i) {
        polygon_edge(p, v[i], v[(i + 6) % 7], d, s);
    }
    return s * sqrt(d);
}

float sd_heart(vec2 p, vec2 half_ext) {
    const float lobe = 0.35355338;
    const float unit_hw = 0.25 + lobe;
    const float unit_h = 0.75 + lobe;
    float sx = half_ext.x / unit_hw;
    float sy = half_ext.y / (unit_h * 0.5);
    float hx = abs(p.x / sx);
    float hy = (half_ext.y - p.y) / sy;
    float d;
    if (hx + hy > 1.0) {
        d = length(vec2(hx - 0.25, hy - 0.75)) - lobe;
    } else {
        vec2 a2 = vec2(hx, hy - 1.0);
        float a = dot(a2, a2);
        float m = max(0.5 * (hx + hy), 0.0);
        vec2 b2 = vec2(hx - m, hy - m);
        float b = dot(b2, b2);
        d = sqrt(min(a, b));
        if (hx < hy) {
            d = -d;
        }
    }
    return d * min(sx, sy);
}

int nearest_id(float id) {
    return int(id + 0.5);
}
#endif
