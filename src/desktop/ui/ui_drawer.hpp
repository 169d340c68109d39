#pragma once
// The UI over the 3D view, drawn with Dear ImGui's draw lists: the scene's widgets from
// their layout, the steering wheel, the simulated ad network's ads and the diagnostic
// overlay. Drawing only: the pointer's effects are UiPointer's.
//
// How widgets look: a panel is its layout colour filled; an image is its sprite's texture
// (assets/sprites/NAME.png) or else its colour filled with the sprite's name on it; a
// button without an image is its layout colour (light grey when none), and the button's
// own image or colour is tinted when hovered, pressed, or greyed when not interactable; a
// slider is a track filled up to its value, with a handle when it can be dragged (it has
// bindings); a text label is drawn centred in its rectangle, wrapped to its width, in its
// layout colour (dark grey when none), at its font size in reference pixels.
#include <string>

#include "desktop/ui/ad_overlay.hpp"
#include "desktop/ui/canvas_layout.hpp"
#include "desktop/ui/frame_timings.hpp"
#include "desktop/draw/gl_renderer.hpp"
#include "desktop/draw/sprite_textures.hpp"
#include "desktop/ui/steering_wheel.hpp"
#include "engine/core/runtime.hpp"

struct ImGuiContext;
struct ImFont;
struct ImDrawList;

namespace hb::desktop {

struct UiScene {
    engine::Runtime& rt;
    const CanvasLayout& layout;
    const AdOverlay& ads;
    const SteeringWheel* wheel = nullptr; // null: not shown
    SceneObject hovered, held;            // controls under and held by the pointer
    bool close_held = false;
    std::vector<std::string> notices; // lines for the player along the bottom (a sound that cannot play)
};

struct Diagnostics {
    FrameSplit split;
    RenderStats stats;
    std::string renderer;
    bool held_in_background = false;
    bool gamepad = false;
};

struct UiViewport {
    int window_width = 0, window_height = 0;     // points
    int drawable_width = 0, drawable_height = 0; // pixels
    float mouse_x = -1, mouse_y = -1;
    bool mouse_down = false;
};

class UiDrawer {
public:
    explicit UiDrawer(std::string assets_dir);
    ~UiDrawer();
    UiDrawer(const UiDrawer&) = delete;
    UiDrawer& operator=(const UiDrawer&) = delete;

    bool init(std::string& error);
    void shutdown();
    // Builds and draws one frame of UI into the current framebuffer. No overlay when
    // `diagnostics` is null.
    void draw(const UiScene& scene, const Diagnostics* diagnostics, const UiViewport& viewport, float seconds);

private:
    void draw_item(ImDrawList* dl, const UiScene& scene, const CanvasItem& item);
    void draw_text(ImDrawList* dl, const Rect& r, const std::string& text, float px, unsigned colour);
    void draw_wheel(ImDrawList* dl, const CanvasLayout& layout, const SteeringWheel& wheel);
    void draw_ads(ImDrawList* dl, const UiScene& scene);
    void draw_overlay(const Diagnostics& d, const UiViewport& viewport);
    ImFont* font_for(float px) const;

    SpriteTextures sprites_;
    std::string assets_;
    ImGuiContext* context_ = nullptr;
    ImFont* small_ = nullptr;
    ImFont* large_ = nullptr;
    bool backend_ = false;
};

} // namespace hb::desktop
