// Distance fog, for every lit thing and every particle alike: the horizon's colour over what
// lies far from the eye, thickening with the square of the distance.
uniform vec3 u_eye;
uniform vec3 u_fog_color;
uniform float u_fog_density;
vec3 fogged(vec3 color, vec3 world) {
    float d = length(world - u_eye) * u_fog_density;
    float fog = clamp(1.0 - exp(-d * d), 0.0, 1.0);
    return mix(color, u_fog_color, fog);
}
