// Particles: round sprites, soft to their edge, in the fog.
in vec2 v_corner;
in vec4 v_color;
in vec3 v_world;
out vec4 o_color;
#include "fog.glsl"
void main() {
    float r = length(v_corner) * 2.0;
    if (r > 1.0) discard;
    o_color = vec4(fogged(v_color.rgb, v_world), v_color.a * (1.0 - r * r));
}
