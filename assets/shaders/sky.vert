// The sky: one triangle over the screen at the far plane, with the view's ray.
uniform vec3 u_right;
uniform vec3 u_up;
uniform vec3 u_forward;
uniform vec2 u_half_extent;
out vec3 v_ray;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    // Unnormalised, the ray interpolates exactly across the triangle.
    v_ray = u_forward + p.x * u_half_extent.x * u_right + p.y * u_half_extent.y * u_up;
    gl_Position = vec4(p, 1.0, 1.0);
#ifndef GL_ES
    // Below the horizon the sky is the horizon's colour, which the frame was cleared to: only
    // what lies above it is drawn (the ray's height, like the ray, is exact across the triangle).
    gl_ClipDistance[0] = v_ray.y;
#endif
}
