// The lit scene: the sun with its shadow map, the sky's and the ground's ambient light, the fog.
in vec3 v_normal;
in vec3 v_world;
in vec4 v_color;
in vec3 v_shadow;
uniform vec3 u_sun;
uniform vec3 u_sun_color;
uniform vec3 u_sky_ambient;
uniform vec3 u_ground_ambient;
uniform float u_texel;
uniform sampler2DShadow u_shadow_map;
out vec4 o_color;
#include "fog.glsl"
// SHADOW_TAPS (0, 1 or 4) is put in front by the renderer, one program for each: a software
// rasteriser runs both sides of a branch for every pixel, so the choice is never made here.
float lit_fraction() {
#if SHADOW_TAPS == 0
    return 1.0;
#else
    vec3 p = v_shadow;
    // Past the shadow map's square (or its far end) all is in the sun.
    float outside = float(p.z >= 1.0 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0);
    float bias = 0.0015;
#if SHADOW_TAPS == 1
    float s = texture(u_shadow_map, vec3(p.xy, p.z - bias));
#else
    float s = texture(u_shadow_map, vec3(p.xy + vec2(-0.75, -0.75) * u_texel, p.z - bias));
    s += texture(u_shadow_map, vec3(p.xy + vec2(0.75, -0.75) * u_texel, p.z - bias));
    s += texture(u_shadow_map, vec3(p.xy + vec2(-0.75, 0.75) * u_texel, p.z - bias));
    s += texture(u_shadow_map, vec3(p.xy + vec2(0.75, 0.75) * u_texel, p.z - bias));
    s *= 0.25;
#endif
    return max(s, outside);
#endif
}
void main() {
    vec3 n = normalize(v_normal);
    // Facing away, the sun adds nothing whatever the shadow map says.
    float sun = max(dot(n, u_sun), 0.0) * lit_fraction();
    vec3 ambient = mix(u_ground_ambient, u_sky_ambient, n.y * 0.5 + 0.5);
    vec3 lit = v_color.rgb * (ambient + u_sun_color * sun);
    o_color = vec4(fogged(lit, v_world), v_color.a);
}
