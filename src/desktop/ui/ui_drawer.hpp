#pragma once
// The UI over the 3D view, drawn with Dear ImGui's draw lists: the scene's widgets from
// their layout, the steering wheel, the touch controls, the simulated ad network's ads and the diagnostic
// overlay. Drawing only: the pointer's effects are UiPointer's.
//
// How widgets look: a panel is its layout colour filled; an image is its sprite's texture
// (assets/sprites/NAME.png) or else its colour filled with the sprite's name on it; a
// button without an image is its layout colour (light grey when none), and the button's
// own image or colour is tinted when hovered, pressed, or greyed when not interactable; a
// slider is a track filled up to its value, with a handle when it can be dragged (it has
// bindings); a text label is drawn centred in its rectangle, wrapped to its width, in its
// layout colour (dark grey when none), at its font size in reference pixels. Once a touch
// has been seen, a label with a touch text shows that in place of its text (the fingers'
// controls where the text speaks of keys and the mouse); an empty label stays empty.
#include <optional>
#include <string>
#include <vector>

#include "desktop/draw/gl_renderer.hpp"
#include "desktop/draw/sprite_textures.hpp"
#include "desktop/ui/ad_overlay.hpp"
#include "desktop/ui/canvas_layout.hpp"
#include "desktop/ui/edge_pointer.hpp"
#include "desktop/ui/frame_timings.hpp"
#include "desktop/ui/mini_map.hpp"
#include "desktop/ui/steering_wheel.hpp"
#include "desktop/ui/touch_controls.hpp"
#include "engine/core/runtime.hpp"

struct ImGuiContext;
struct ImFont;
struct ImDrawList;

namespace hb::desktop {

// A short note the player layer shows over the game for a few seconds: what an outside
// service did that the window cannot show by itself (the share sheet, an opened address).
struct ServiceNotice {
    std::string title, body;
    explicit operator bool() const { return !title.empty(); }
};

struct UiScene {
    engine::Runtime& rt;
    const CanvasLayout& layout;
    const AdOverlay& ads;
    const SteeringWheel* wheel = nullptr; // null: not shown
    SceneObject hovered, held;            // controls under and held by the pointer
    bool close_held = false;
    std::vector<std::string> notices; // lines for the player along the bottom (a sound that cannot play)
    ServiceNotice service_notice;            // what an outside service did; none: nothing to tell
    SceneObject vehicle;                     // the driven vehicle: the map shows what is left round it
    const View* view = nullptr;              // the 3-D view, for the pointer to the last patches
    const TouchControls* touch = nullptr;    // the touch controls, when shown
    bool touch_arrows = false;               // with the arrows of the keys mode
    bool touch_seen = false;                 // a touch was seen: labels read in their touch text
};

// One text as it was drawn this frame: whose it is (a widget, or empty for the player's
// own: ads, notices, the frame-time panel), where its box is and where its lines went.
struct DrawnText {
    SceneObject object;
    std::string text;
    Rect box; // the rectangle the text is laid out in
    Rect ink; // the extent of its lines
    Color colour;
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

    // Where the frame-time panel and a notice sit on the canvas: the frame-time panel at the
    // bottom right above the game's own frame-rate label, a notice low in the middle, in a
    // band the menus keep free above their bottom rows.
    static Rect diagnostics_rect(const CanvasLayout& layout) { return layout.place(1, 0, -190, 84, 360, 72); }
    static Rect notice_rect(const CanvasLayout& layout) { return layout.place(0.5f, 0, 0, 164, 520, 72); }

    // Where the map of what is left and the pointer to the nearest patch were drawn in the
    // last frame; empty when they were not.
    const std::optional<Rect>& map_drawn() const { return map_drawn_; }
    const std::optional<EdgePointer>& pointer_drawn() const { return pointer_drawn_; }
    // The pointer shows once this many patches or fewer are left.
    static constexpr int few_left = 5;

    // The texts of the last frame drawn, in drawing order.
    const std::vector<DrawnText>& drawn_texts() const { return texts_; }
    // Draws the next frames without their texts (the rest as usual), for measuring what
    // each text is drawn on.
    void set_texts_hidden(bool hidden) { texts_hidden_ = hidden; }

private:
    void draw_item(ImDrawList* dl, const UiScene& scene, const CanvasItem& item);
    void draw_text(ImDrawList* dl, const Rect& r, const std::string& text, float px, Color colour,
                   SceneObject owner = {});
    void draw_wheel(ImDrawList* dl, const CanvasLayout& layout, const SteeringWheel& wheel);
    void draw_touch(ImDrawList* dl, const UiScene& scene);
    void draw_ads(ImDrawList* dl, const UiScene& scene);
    void draw_notice(ImDrawList* dl, const UiScene& scene);
    void draw_overlay(ImDrawList* dl, const CanvasLayout& layout, const Diagnostics& d);
    void draw_map(ImDrawList* dl, const UiScene& scene, const MapContent& content);
    void draw_pointer(ImDrawList* dl, const UiScene& scene, const MapContent& content, const UiViewport& vp);
    ImFont* font_for(float px) const;

    SpriteTextures sprites_;
    std::string assets_;
    ImGuiContext* context_ = nullptr;
    ImFont* small_ = nullptr;
    ImFont* large_ = nullptr;
    bool backend_ = false;
    bool texts_hidden_ = false;
    std::vector<DrawnText> texts_;
    std::optional<Rect> map_drawn_;
    std::optional<EdgePointer> pointer_drawn_;
};

} // namespace hb::desktop
