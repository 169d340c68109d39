// The sky: horizon to zenith by the ray's height.
in vec3 v_ray;
uniform vec3 u_horizon;
uniform vec3 u_zenith;
out vec4 o_color;
void main() {
    o_color = vec4(mix(u_horizon, u_zenith, smoothstep(0.0, 0.65, normalize(v_ray).y)), 1.0);
}
