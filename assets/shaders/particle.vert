// Particles: round sprites turned to the eye.
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 i_position_size;
layout(location = 2) in vec4 i_color;
uniform mat4 u_view_proj;
uniform vec3 u_right;
uniform vec3 u_up;
out vec2 v_corner;
out vec4 v_color;
out vec3 v_world;
void main() {
    vec3 world = i_position_size.xyz + (u_right * a_corner.x + u_up * a_corner.y) * i_position_size.w;
    v_corner = a_corner;
    v_color = i_color;
    v_world = world;
    gl_Position = u_view_proj * vec4(world, 1.0);
}
