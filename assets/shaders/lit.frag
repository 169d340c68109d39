// The lit scene: the sun with its shadow map, the sky's and the ground's ambient light, the fog.
in vec3 v_normal;
in vec3 v_world;
in vec4 v_color;
in vec3 v_shadow;
uniform vec3 u_sun;
uniform vec3 u_sun_color;
uniform vec3 u_sky_ambient;
uniform vec3 u_ground_ambient;
uniform int u_shadows; // 0: none, 1: one filtered tap, 4: four
uniform float u_texel;
uniform sampler2DShadow u_shadow_map;
out vec4 o_color;
#include "fog.glsl"
float lit_fraction(float facing) {
    if (u_shadows == 0 || facing <= 0.0) return 1.0;
    vec3 p = v_shadow;
    if (p.z >= 1.0 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0) return 1.0;
    float bias = 0.0015;
    if (u_shadows == 1) return texture(u_shadow_map, vec3(p.xy, p.z - bias));
    float s = texture(u_shadow_map, vec3(p.xy + vec2(-0.75, -0.75) * u_texel, p.z - bias));
    s += texture(u_shadow_map, vec3(p.xy + vec2(0.75, -0.75) * u_texel, p.z - bias));
    s += texture(u_shadow_map, vec3(p.xy + vec2(-0.75, 0.75) * u_texel, p.z - bias));
    s += texture(u_shadow_map, vec3(p.xy + vec2(0.75, 0.75) * u_texel, p.z - bias));
    return s * 0.25;
}
void main() {
    vec3 n = normalize(v_normal);
    float facing = dot(n, u_sun);
    float sun = max(facing, 0.0) * lit_fraction(facing);
    vec3 ambient = mix(u_ground_ambient, u_sky_ambient, n.y * 0.5 + 0.5);
    vec3 lit = v_color.rgb * (ambient + u_sun_color * sun);
    o_color = vec4(fogged(lit, v_world), v_color.a);
}
