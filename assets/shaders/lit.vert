// The lit scene: instanced meshes placed by their rows, wheat bent by the wind, beams faded near the eye.
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 i_row0;
layout(location = 3) in vec4 i_row1;
layout(location = 4) in vec4 i_row2;
layout(location = 5) in vec4 i_color;
layout(location = 6) in vec4 a_color;
layout(location = 7) in float a_paint;
layout(location = 8) in float a_sway;
layout(location = 9) in float a_beam;
uniform mat4 u_view_proj;
uniform mat4 u_light_view_proj;
uniform float u_time;   // game seconds: the same frame sways the same
uniform vec2 u_wind;    // where the wind blows, in x and z
uniform vec3 u_eye;
out vec3 v_normal;
out vec3 v_world;
out vec4 v_color;
out vec3 v_shadow; // where it falls in the shadow map: texture x, y and depth (the light is orthographic)
void main() {
    vec4 p = vec4(a_position, 1.0);
    vec3 world = vec3(dot(i_row0, p), dot(i_row1, p), dot(i_row2, p));
    if (a_sway > 0.0) {
        // Gusts roll across the field downwind; each tuft bends as a whole, by where it stands.
        vec2 at = vec2(i_row0.w, i_row2.w);
        float phase = dot(at, u_wind) * 0.35 - u_time * 1.6 + sin(at.x * 0.13 + at.y * 0.07) * 1.5;
        float gust = 0.5 + 0.5 * sin(phase);
        float flutter = sin(u_time * 3.7 + at.x * 1.3 + at.y * 0.9);
        float bend = 0.16 * a_sway * a_sway * (0.25 + 0.75 * gust * gust + 0.2 * flutter);
        world.xz += u_wind * bend;
        world.y -= 0.4 * bend * bend;
    }
    // Normals by the cofactors of the linear part: right under any scale.
    mat3 a = transpose(mat3(i_row0.xyz, i_row1.xyz, i_row2.xyz));
    vec3 c0 = cross(a[1], a[2]), c1 = cross(a[2], a[0]), c2 = cross(a[0], a[1]);
    float det = dot(a[0], c0);
    v_normal = (c0 * a_normal.x + c1 * a_normal.y + c2 * a_normal.z) * sign(det);
    v_world = world;
    v_color = mix(a_color, a_color * i_color, a_paint);
    // A light beam marks a place from afar; close by (the zone the vehicle stands in) it would
    // only fog the view, so it is gone within 12 m of the eye and whole from 40 m.
    v_color.a *= mix(1.0, clamp((distance(world, u_eye) - 12.0) / 28.0, 0.0, 1.0), a_beam);
    v_shadow = (u_light_view_proj * vec4(world, 1.0)).xyz * 0.5 + 0.5;
    gl_Position = u_view_proj * vec4(world, 1.0);
}
