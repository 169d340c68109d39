#include "desktop/ui/edge_pointer.hpp"

#include <algorithm>
#include <cmath>

namespace hb::desktop {

EdgePointer EdgePointerPlacer::place(const View& view, const Rect& screen, const Rect& inset, Vec3 target) {
    Vec3 d = target - view.eye;
    float vx = dot(d, view.right), vy = dot(d, view.up), vz = dot(d, view.forward);
    float half_w = screen.width() * 0.5f, half_h = screen.height() * 0.5f;
    float cx = screen.centre_x(), cy = screen.centre_y();
    float tan_y = std::tan(view.fov_y_degrees * 3.14159265f / 360.0f);
    float aspect = screen.height() > 0 ? screen.width() / screen.height() : 1;
    EdgePointer p;
    float dx = 0, dy = 0; // from the screen's centre toward the target, window points
    if (vz > view.near_plane) {
        float sx = cx + vx / (vz * tan_y * aspect) * half_w;
        float sy = cy - vy / (vz * tan_y) * half_h;
        if (inset.contains(sx, sy)) {
            p.x = sx;
            p.y = sy;
            p.angle = 3.14159265f * 0.5f;
            p.in_view = true;
            return p;
        }
        dx = sx - cx;
        dy = sy - cy;
    } else {
        // Behind the eye: the side it lies to, and down (the ground behind the vehicle).
        dx = vx;
        dy = std::max(-vy, std::fabs(vx) * 0.25f + 1e-3f);
    }
    if (std::fabs(dx) < 1e-6f && std::fabs(dy) < 1e-6f) dy = 1;
    // Along the ray from the centre to where it leaves the inset rectangle.
    float tx = dx > 0 ? (inset.x1 - cx) / dx : dx < 0 ? (inset.x0 - cx) / dx : 1e30f;
    float ty = dy > 0 ? (inset.y1 - cy) / dy : dy < 0 ? (inset.y0 - cy) / dy : 1e30f;
    float t = std::max(0.0f, std::min(tx, ty));
    p.x = std::clamp(cx + dx * t, inset.x0, inset.x1);
    p.y = std::clamp(cy + dy * t, inset.y0, inset.y1);
    p.angle = std::atan2(dy, dx);
    return p;
}

} // namespace hb::desktop
