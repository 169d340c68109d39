/*
 * Paints one frame of UI over whatever the current framebuffer holds, using Dear ImGui's draw
 * lists and its OpenGL 3 backend. init builds the ImGui context, the fonts and the backend. draw
 * does nothing without that context, and shutdown, which the destructor also runs, takes it all
 * down. Within draw, almost everything goes into one shared background list, so the order of the
 * calls is the order of the layers. As it goes, the frame also records where its texts, map and
 * edge pointer landed, and the accessors give those records out until the next frame replaces
 * them.
 */
#include "desktop/ui/ui_drawer.hpp"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <vector>

#include "desktop/draw/gl_program.hpp"
#include "desktop/draw/shader_files.hpp"

namespace hb::desktop {

namespace {

// Rounds to the nearest step instead of cutting down: 0.5 becomes 127.5 + 0.5 = 128. The clamp
// comes first because a channel outside 0 to 1 would spill into its neighbours in the packed
// value.
ImU32 rgba(Color c) {
    auto ch = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(ch(c.r), ch(c.g), ch(c.b), ch(c.a));
}
// Colour and opacity are scaled apart, so a tint darkens without making the thing see-through.
// Nothing is clamped here; rgba does that when the colour is packed.
Color tinted(Color c, float tint, float alpha = 1) {
    return {c.r * tint, c.g * tint, c.b * tint, c.a * alpha};
}
ImVec2 v2(float x, float y) {
    return ImVec2(x, y);
}
// What a label shows: its touch text once a touch was seen, if it has one; else its text.
const std::string& shown_text(const engine::TextData& text, bool touch_seen) {
    return touch_seen && !text.touch_text.empty() ? text.touch_text : text.text;
}

// Prefers a .ttf from the assets' fonts folder, then tries the fixed system paths in turn. With
// several fonts in the folder, the one taken depends on the directory's own order, which the
// standard leaves open.
std::string find_font(const std::string& assets) {
    std::error_code ec;
    std::filesystem::path own = std::filesystem::path(assets) / "fonts";
    // The error_code form reports a missing folder as false instead of throwing, so the search
    // goes on to the system paths.
    if (std::filesystem::is_directory(own, ec))
        for (const auto& e : std::filesystem::directory_iterator(own, ec))
            if (e.path().extension() == ".ttf") return e.path().string();
    for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf",
                          "/usr/share/fonts/dejavu/DejaVuSans.ttf"})
        if (std::filesystem::is_regular_file(p, ec)) return p;
    // An empty path is a normal result: init then falls back to ImGui's built-in font.
    return {};
}

} // namespace

// sprites_ is declared before assets_ in the class and so is built first, while assets_dir still
// holds its text. Swapping the two members would hand sprites_ a moved-from string.
UiDrawer::UiDrawer(std::string assets_dir) : sprites_(assets_dir), assets_(std::move(assets_dir)) {}

// After an explicit shutdown this finds no context and only clears the sprites again.
UiDrawer::~UiDrawer() {
    shutdown();
}

bool UiDrawer::init(std::string& error) {
    IMGUI_CHECKVERSION();
    context_ = ImGui::CreateContext();
    // CreateContext makes the new context current only when there is no other, so it is set here
    // before GetIO and the style calls, which act on the current one.
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // Null names keep ImGui from reading or writing its settings and log files in the working
    // directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.BackendPlatformName = "haybrook";
    ImGui::StyleColorsDark();
    ImGui::GetStyle().WindowRounding = 4;

    std::string font = find_font(assets_);
    if (!font.empty()) {
        // Two sizes are baked, one for labels and one for headings, and font_for picks between
        // them. Scaling one size over the whole range would blur the large texts.
        small_ = io.Fonts->AddFontFromFileTTF(font.c_str(), 18.0f);
        large_ = io.Fonts->AddFontFromFileTTF(font.c_str(), 44.0f);
    }
    // If either size failed to load, both are dropped and share the built-in font. Clear also
    // frees a font that did load, so neither old pointer may be kept. draw_text scales by the
    // font's own size, so texts keep their asked height.
    if (!small_ || !large_) {
        io.Fonts->Clear();
        small_ = large_ = io.Fonts->AddFontDefault();
    }
    // backend_ is still false on this path, so shutdown destroys the context without shutting down
    // a backend that never started.
    if (!ImGui_ImplOpenGL3_Init(ShaderFiles::version_line(platform_dialect))) {
        error = "the UI's OpenGL backend did not start";
        shutdown();
        return false;
    }
    backend_ = true;
    return true;
}

// The backend keeps its data in the ImGui context, so it has to be shut down while that context is
// current and before it is destroyed. The sprites are cleared even when init never ran. A second
// call stops at the null context.
void UiDrawer::shutdown() {
    sprites_.clear();
    if (!context_) return;
    ImGui::SetCurrentContext(context_);
    if (backend_) ImGui_ImplOpenGL3_Shutdown();
    backend_ = false;
    ImGui::DestroyContext(context_);
    context_ = nullptr;
    // The fonts belonged to the context's atlas and went with it; nulling them also lets the check
    // in init work if it is called again.
    small_ = large_ = nullptr;
}

// Up to 24 the 18-pixel font is stretched, by at most a third; above that the 44-pixel one is
// used. A text of 25 therefore shrinks the large font to about 0.57 instead of enlarging the small
// one.
ImFont* UiDrawer::font_for(float px) const {
    return px <= 24 ? small_ : large_;
}

// An early return leaves the records of the last drawn frame as they were. The size check also
// keeps the divisions below from dividing by zero.
void UiDrawer::draw(const UiScene& scene, const Diagnostics* diagnostics, const UiViewport& vp, float seconds) {
    if (!context_ || vp.window_width <= 0 || vp.window_height <= 0) return;
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = v2(static_cast<float>(vp.window_width), static_cast<float>(vp.window_height));
    // Layout and drawing are in window points, and this ratio takes them to pixels: a window 800
    // points wide with a 1600 pixel drawable gives 2.
    io.DisplayFramebufferScale = v2(static_cast<float>(vp.drawable_width) / static_cast<float>(vp.window_width),
                                    static_cast<float>(vp.drawable_height) / static_cast<float>(vp.window_height));
    // ImGui insists on a time step above zero, so a zero or tiny one is raised to a tenth of a
    // millisecond.
    io.DeltaTime = seconds > 1e-4f ? seconds : 1e-4f;
    // -FLT_MAX is ImGui's own mark for no mouse. The viewport marks it with a negative x, and y is
    // not looked at.
    io.MousePos = vp.mouse_x >= 0 ? v2(vp.mouse_x, vp.mouse_y) : v2(-FLT_MAX, -FLT_MAX);
    io.MouseDown[0] = vp.mouse_down;

    // The backend's frame starts first, as ImGui asks, so that its device objects exist before the
    // UI's frame begins.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    texts_.clear();
    map_drawn_.reset();
    pointer_drawn_.reset();
    // The map and the pointer belong to play: none on the menus (no driven vehicle), none
    // behind a panel that stops play or a full-screen ad.
    MapContent content;
    bool in_play = scene.vehicle && !scene.ads.covering() && !scene.layout.play_panel_shown(scene.rt.world());
    if (in_play) content = MiniMap::gather(scene.rt, scene.vehicle);
    // The edge pointer goes under the widgets and the map over them, which is why these two calls
    // stand on either side of the item loop.
    if (in_play && content.has_vehicle) draw_pointer(dl, scene, content, vp);
    // Items are painted in the layout's order, so a later one covers an earlier one where they
    // overlap.
    for (const CanvasItem& item : scene.layout.items())
        draw_item(dl, scene, item);
    if (in_play && content.has_vehicle && !content.empty()) draw_map(dl, scene, content);
    if (scene.wheel) draw_wheel(dl, scene.layout, *scene.wheel);
    if (scene.touch) draw_touch(dl, scene);
    if (diagnostics) draw_overlay(dl, scene.layout, *diagnostics);
    draw_notice(dl, scene);
    // Ads come last in the background list, so a full-screen one hides the widgets, the touch
    // controls and the diagnostic panel. Only the notices, in the foreground list, stay above it.
    draw_ads(dl, scene);
    if (!scene.notices.empty()) { // over everything, the overlay included: the player must read them
        ImDrawList* top = ImGui::GetForegroundDrawList();
        float s = scene.layout.scale(), w = static_cast<float>(vp.window_width),
              h = static_cast<float>(vp.window_height);
        // At scale 1 in a window 720 high, three notices give a bottom of 712 and a plate from 712
        // - 84 - 4 = 624 down to it. The first line then ends at 656 and the last at 712, so the
        // list reads downwards.
        float row = 28 * s, bottom = h - 8 * s, rows = static_cast<float>(scene.notices.size());
        top->AddRectFilled(v2(0, bottom - rows * row - 4 * s), v2(w, bottom), rgba({0.1f, 0.1f, 0.1f, 0.8f}));
        for (std::size_t k = 0; k < scene.notices.size(); ++k) {
            float y1 = bottom - (rows - 1 - static_cast<float>(k)) * row;
            draw_text(top, Rect{0, y1 - row, w, y1}, scene.notices[k], 18 * s, {1, 0.92f, 0.7f, 1});
        }
    }
    // Render closes the frame and makes the draw data ready, so nothing can be added to the lists
    // after it.
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

// One object may carry several parts, drawn back to front: panel, then image or button face, then
// slider, then text. An item whose object is gone, or has no widget, draws nothing.
void UiDrawer::draw_item(ImDrawList* dl, const UiScene& scene, const CanvasItem& item) {
    engine::Runtime& rt = scene.rt;
    const engine::ObjectData* o = rt.world().get(item.object);
    if (!o || !o->widget) return;
    const Rect& r = item.rect;
    float s = scene.layout.scale();
    ImVec2 a = v2(r.x0, r.y0), b = v2(r.x1, r.y1);

    // The tint a button puts on its own graphic: normal, hovered, pressed, greyed. A greyed
    // button is drained toward a mid grey but stays opaque, so its label keeps its contrast.
    float tint = 1, alpha = 1;
    // Greying is tested before held and hovered, so a button that cannot be used never shows the
    // pointer's tints.
    bool greyed = false;
    if (o->button) {
        if (!o->button->interactable) {
            greyed = true;
        } else if (scene.held == item.object) {
            tint = 0.78f;
        } else if (scene.hovered == item.object) {
            tint = 0.96f;
        }
    }

    if (o->panel && o->widget->color.a > 0) dl->AddRectFilled(a, b, rgba(o->widget->color));
    // Moves each channel 60% of the way to 0.66: white goes to 1 - 0.34 * 0.6 = 0.796 and black to
    // 0.396. Light and dark buttons so end up close together when greyed, while alpha is left
    // alone.
    auto drained = [&](Color c) {
        if (!greyed) return tinted(c, tint, alpha);
        const float grey = 0.66f, k = 0.6f;
        return Color{c.r + (grey - c.r) * k, c.g + (grey - c.g) * k, c.b + (grey - c.b) * k, c.a};
    };
    if (o->image) {
        Color c = drained(o->image->color);
        std::string sprite = rt.assets().name(FieldKind::Sprite, o->image->sprite.id);
        // A texture of 0 means there is none to draw, and the branch below fills the rectangle
        // instead. The OpenGL backend takes the texture's GL name as its ImTextureID, hence the
        // double cast.
        if (unsigned tex = sprites_.texture(sprite)) {
            dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(tex)), a, b, v2(0, 0), v2(1, 1),
                         rgba(c));
        } else {
            dl->AddRectFilled(a, b, rgba(c));
            // The name is written only where the rectangle can hold some of it, at least 40 by 14
            // reference points; smaller images stay plain.
            if (!sprite.empty() && r.height() >= 14 * s && r.width() >= 40 * s) {
                // A weighted brightness picks the ink: a fill of 0.9 in each channel gives 0.9,
                // above one half, so the name is black; a dark fill gets white.
                float lum = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
                Color ink = lum > 0.5f ? Color{0, 0, 0, 0.45f * c.a} : Color{1, 1, 1, 0.55f * c.a};
                float px = std::min(12 * s, r.height() * 0.8f);
                dl->AddText(font_for(px), px, v2(r.x0 + 3 * s, r.y0 + 2 * s), rgba(ink), sprite.c_str());
            }
        }
    } else if (o->button) {
        Color base = o->widget->color.a > 0 ? o->widget->color : Color{0.92f, 0.92f, 0.92f, 1};
        dl->AddRectFilled(a, b, rgba(drained(base)), 4 * s);
    }
    if (o->slider) {
        const engine::SliderData& sl = *o->slider;
        float span = sl.max - sl.min;
        // Works as a share of the range: 2.5 between 0 and 10 gives 0.25, and values outside stop
        // at the ends. A slider whose ends are equal would divide by zero, so it shows as empty.
        float t = span != 0 ? std::clamp((sl.value - sl.min) / span, 0.0f, 1.0f) : 0.0f;
        // The upper bound is itself kept at 2 or more, since std::clamp is undefined when its
        // upper bound is below its lower one. At scale 0.3, 5 * s would be 1.5. The knob's radius
        // is guarded the same way.
        float cy = r.centre_y(), half = std::clamp(r.height() * 0.2f, 2.0f, std::max(2.0f, 5 * s));
        Color track = o->widget->color.a > 0 ? o->widget->color : Color{0.18f, 0.18f, 0.18f, 0.8f};
        dl->AddRectFilled(v2(r.x0, cy - half), v2(r.x1, cy + half), rgba(track), half);
        float fx = r.x0 + t * r.width();
        dl->AddRectFilled(v2(r.x0, cy - half), v2(fx, cy + half), rgba({0.36f, 0.72f, 0.33f, 1}), half);
        if (!sl.on_value_changed.empty()) {
            float radius = std::clamp(r.height() * 0.45f, 4.0f, std::max(4.0f, 10 * s));
            Color knob = scene.held == item.object ? Color{0.85f, 0.85f, 0.85f, 1} : Color{1, 1, 1, 1};
            dl->AddCircleFilled(v2(fx, cy), radius, rgba(knob), 20);
            dl->AddCircle(v2(fx, cy), radius, rgba({0, 0, 0, 0.35f}), 20, 1.5f);
        }
    }
    if (o->text && !o->text->text.empty()) {
        // On a panel or a button the widget's colour is already the background, and text in it
        // would vanish, so those labels take the dark grey.
        Color c = o->widget->color.a > 0 && !o->panel && !o->button ? o->widget->color : Color{0.2f, 0.2f, 0.2f, 1};
        draw_text(dl, r, shown_text(*o->text, scene.touch_seen), std::max(1.0f, o->text->font_size * s), c,
                  item.object);
    }
}

// Works in two passes, as the height of the block, and so its first line, is known only once all
// the breaks are. Lines are px apart and each is centred on its own. Text taller than the
// rectangle runs out evenly above and below, as nothing here clips it.
void UiDrawer::draw_text(ImDrawList* dl, const Rect& r, const std::string& text, float px, Color colour,
                         SceneObject owner) {
    ImFont* f = font_for(px);
    float scale = px / f->FontSize;
    float wrap = r.width();
    std::vector<std::pair<const char*, const char*>> lines;
    const char* s = text.data();
    const char* end = s + text.size();
    while (s < end) {
        const char* nl = static_cast<const char*>(std::memchr(s, '\n', static_cast<std::size_t>(end - s)));
        const char* line_end = nl ? nl : end;
        // Wrapping is done between newlines, one paragraph at a time. A rectangle without width
        // turns it off.
        const char* e = wrap > 0 ? f->CalcWordWrapPositionA(scale, s, line_end, wrap) : line_end;
        if (e <= s) { // a word wider than the label: break inside it, on a character boundary
            // An empty line lands here too, as its start is its end. The one byte taken is then
            // the newline itself, so the blank row is kept and the loop moves on. Without this
            // step, s would never advance.
            e = s + 1;
            while (e < line_end && (static_cast<unsigned char>(*e) & 0xC0) == 0x80)
                ++e;
        }
        lines.emplace_back(s, e);
        s = e;
        // Spaces at a wrap are dropped so that they do not push the next line off centre.
        while (s < line_end && *s == ' ')
            ++s;
        // Steps over just the newline that ended this line; a second one right after it becomes a
        // blank row.
        if (s == nl) ++s;
    }
    // Three lines of 20 round a centre of 100 start at 100 - 30 = 70.
    float y = r.centre_y() - static_cast<float>(lines.size()) * px * 0.5f;
    // The ink starts as a point on the centre line, and each line below widens it to the longest
    // one.
    DrawnText record{owner, text, r, {r.centre_x(), y, r.centre_x(), y}, colour};
    for (auto [b, e] : lines) {
        ImVec2 size = f->CalcTextSizeA(px, FLT_MAX, 0, b, e);
        float x = r.centre_x() - size.x * 0.5f;
        // Hiding skips just the glyphs: the measuring and the record go on, so the places of the
        // texts are known for frames drawn without them.
        if (!texts_hidden_) dl->AddText(f, px, v2(x, y), rgba(colour), b, e);
        record.ink.x0 = std::min(record.ink.x0, x);
        record.ink.x1 = std::max(record.ink.x1, x + size.x);
        y += px;
    }
    record.ink.y1 = y;
    texts_.push_back(std::move(record));
}

void UiDrawer::draw_wheel(ImDrawList* dl, const CanvasLayout& layout, const SteeringWheel& wheel) {
    Rect r = SteeringWheel::rect(layout);
    ImVec2 c = v2(r.centre_x(), r.centre_y());
    float radius = r.width() * 0.5f;
    // A circle's stroke lies half on each side of its radius, so the rim is drawn half its
    // thickness further in. With a radius of 100 the rim is 14, the stroke runs at 93, and it
    // covers 86 to 100, staying inside the rectangle.
    float rim = radius * 0.14f;
    ImU32 dark = rgba({0.12f, 0.12f, 0.13f, wheel.held() ? 0.95f : 0.8f});
    dl->AddCircle(c, radius - rim * 0.5f, dark, 48, rim);
    dl->AddCircleFilled(c, radius * 0.22f, dark, 32);
    // Screen y points down, so a positive angle turns clockwise, and a base of a quarter turn is
    // the bottom spoke.
    float turn = wheel.angle_degrees() * 3.14159265f / 180.0f;
    // Spokes to the left, the right and the bottom; a marker at the top shows the turn.
    for (float base : {0.0f, 3.14159265f, 3.14159265f * 0.5f}) {
        float ang = base + turn;
        ImVec2 tip = v2(c.x + std::cos(ang) * (radius - rim), c.y + std::sin(ang) * (radius - rim));
        dl->AddLine(c, tip, dark, rim * 0.7f);
    }
    // Minus a quarter turn is straight up, where the marker sits when the wheel's angle is zero.
    float top = -3.14159265f * 0.5f + turn;
    dl->AddCircleFilled(v2(c.x + std::cos(top) * (radius - rim * 0.5f), c.y + std::sin(top) * (radius - rim * 0.5f)),
                        rim * 0.45f, rgba({1.0f, 0.55f, 0.1f, 1}), 16);
}

// Dark, see-through plates with a light sign, clear over the field and the sky alike; a held
// one is darker and its sign brighter.
void UiDrawer::draw_touch(ImDrawList* dl, const UiScene& scene) {
    const TouchControls& t = *scene.touch;
    float s = scene.layout.scale();
    // Draws the backing of one control and returns its rectangle with the colour for its sign, so
    // each caller adds only the sign. A sign that is not held is dimmed to 0.85.
    auto plate = [&](TouchPart part, Color sign) {
        Rect r = TouchControls::rect(scene.layout, part);
        bool held = t.held(part);
        dl->AddRectFilled(v2(r.x0, r.y0), v2(r.x1, r.y1), rgba({0.10f, 0.11f, 0.09f, held ? 0.85f : 0.55f}), 12 * s);
        dl->AddRect(v2(r.x0, r.y0), v2(r.x1, r.y1), rgba({0.95f, 0.93f, 0.85f, held ? 1.0f : 0.7f}), 12 * s, 0, 2 * s);
        return std::pair{r, rgba(held ? sign : tinted(sign, 0.85f))};
    };
    {
        auto [r, c] = plate(TouchPart::Throttle, {0.55f, 0.92f, 0.45f, 1});
        // For a plate 100 wide k is 30: the chevrons sit 15 above and below the middle, each 30
        // high and 60 wide.
        float cx = r.centre_x(), k = r.width() * 0.3f;
        for (float y : {r.centre_y() - k * 0.5f, r.centre_y() + k * 0.5f}) // two chevrons up
            dl->AddPolyline(std::vector<ImVec2>{v2(cx - k, y + k * 0.5f), v2(cx, y - k * 0.5f), v2(cx + k, y + k * 0.5f)}
                                .data(),
                            3, c, 0, 5 * s);
    }
    {
        auto [r, c] = plate(TouchPart::Brake, {1.0f, 0.45f, 0.38f, 1});
        float cx = r.centre_x(), k = r.width() * 0.3f;
        for (float y : {r.centre_y() - k * 0.6f, r.centre_y(), r.centre_y() + k * 0.6f}) // the pedal's ribs
            dl->AddLine(v2(cx - k, y), v2(cx + k, y), c, 6 * s);
    }
    if (!scene.touch_arrows) return;
    for (TouchPart part : {TouchPart::Left, TouchPart::Right}) {
        auto [r, c] = plate(part, {0.98f, 0.92f, 0.70f, 1});
        // d mirrors one shape for both arrows. For a width of 100, k is 28: the tip lies 28 from
        // the middle on the arrow's side and the flat edge 19.6 on the other.
        float cx = r.centre_x(), cy = r.centre_y(), k = r.width() * 0.28f, d = part == TouchPart::Left ? -1.0f : 1.0f;
        dl->AddTriangleFilled(v2(cx + d * k, cy), v2(cx - d * k * 0.7f, cy - k), v2(cx - d * k * 0.7f, cy + k), c);
    }
}

// Marks are layered by weight: places first, then wheat, patches, the ring on the nearest, and the
// vehicle on top so that none can hide it.
void UiDrawer::draw_map(ImDrawList* dl, const UiScene& scene, const MapContent& content) {
    float s = scene.layout.scale();
    Rect r = MiniMap::rect(scene.layout);
    map_drawn_ = r;
    dl->AddRectFilled(v2(r.x0, r.y0), v2(r.x1, r.y1), rgba({0.09f, 0.13f, 0.08f, 0.82f}), 6 * s);
    dl->AddRect(v2(r.x0, r.y0), v2(r.x1, r.y1), rgba({0.95f, 0.89f, 0.69f, 0.9f}), 6 * s, 0, 1.5f * s);
    MapFrame f = MiniMap::frame_of(content);
    // A map 200 points wide with a half-extent of 50 metres gives 100 / 50 = 2 points a metre.
    float k = r.width() * 0.5f / f.half; // points a metre
    Rect inner{r.x0 + 3 * s, r.y0 + 3 * s, r.x1 - 3 * s, r.y1 - 3 * s};
    // Cuts marks that reach past the frame. The clip belongs to the shared draw list, so it must
    // be popped before returning, or the wheel, notices and ads drawn afterwards would be cut to
    // the map as well.
    dl->PushClipRect(v2(inner.x0, inner.y0), v2(inner.x1, inner.y1), true);
    float x = 0, y = 0;
    for (const MapPlace& p : content.places) {
        MiniMap::to_map(f, r, p.at, x, y);
        // Drawn to scale, but never under a half-size of 3 reference points, so a small place
        // stays visible on a map of a large field.
        float h = std::max(3 * s, p.half_width * k);
        Color fill = p.colour;
        if (p.kind == PlaceKind::Zone) {
            fill.a = 0.75f;
            dl->AddRectFilled(v2(x - h, y - h), v2(x + h, y + h), rgba(fill));
            dl->AddRect(v2(x - h, y - h), v2(x + h, y + h), rgba({1, 1, 1, 1}), 0, 0, 1.5f * s);
        } else {
            // Places that are not zones become diamonds, at 0.6 of the scaled size and with a
            // slightly larger floor.
            h = std::max(4 * s, h * 0.6f);
            dl->AddQuadFilled(v2(x, y - h), v2(x + h, y), v2(x, y + h), v2(x - h, y), rgba(fill));
            dl->AddQuad(v2(x, y - h), v2(x + h, y), v2(x, y + h), v2(x - h, y), rgba({1, 1, 1, 1}), 1.5f * s);
        }
    }
    // The wheat left: a square metre of its tint for each standing stalk, so a block reads
    // as a solid plot with its worked lanes cut out of it.
    float wh = std::max(1.0f * s, 0.5f * k);
    for (Vec3 p : content.wheat) {
        MiniMap::to_map(f, r, p, x, y);
        dl->AddRectFilled(v2(x - wh, y - wh), v2(x + wh, y + wh), rgba(content.wheat_colour));
    }
    // The patches left: the mark's own colour, a square a little smaller than the patch.
    const Color mark{0.21f, 0.89f, 1.0f, 1};
    // The half side is 1.2 metres, or 2.4 points at 2 points a metre, with a floor for wide maps.
    // The ring below builds on the same value, so it grows with the square.
    float mh = std::max(2 * s, 1.2f * k);
    for (Vec3 p : content.left) {
        MiniMap::to_map(f, r, p, x, y);
        dl->AddRectFilled(v2(x - mh, y - mh), v2(x + mh, y + mh), rgba(mark));
    }
    // Gives a place only while few_left or fewer remain, the same limit the edge pointer uses, so
    // the ring and the pointer pick out the same mark.
    if (std::optional<Vec3> near = MiniMap::nearest_when_few(content, few_left)) {
        MiniMap::to_map(f, r, *near, x, y);
        dl->AddCircle(v2(x, y), mh + 4 * s, rgba({1, 1, 1, 1}), 20, 2 * s);
    }
    // The vehicle: a red drop, round at the back and pointed along its heading, outlined in
    // white. A triangle, plain or notched, was read the wrong way round at this size (its
    // wide back looked like the head), and white with a dark edge was taken for the mouse
    // pointer; a round back cannot be a tip.
    MiniMap::to_map(f, r, content.vehicle, x, y);
    float hx = content.heading.x, hy = -content.heading.z; // north up: +z is up the map
    float round = 5 * s, len = 13 * s;
    // Turns a point given along the heading and across it into map points. Heading north gives hx
    // = 0 and hy = -1, so at(13, 0) lies 13 above the vehicle and a positive across lies to its
    // right. The drop keeps its size only if the heading has length 1.
    auto at = [&](float along, float across) { return v2(x + hx * along - hy * across, y + hy * along + hx * across); };
    // The nose meets the round back where its sides are tangent to it.
    float side = std::acos(round / len);
    constexpr int arc = 14;
    ImVec2 drop[arc + 2];
    // One nose point and the arc's 15 points fill the arc + 2 places. The arc runs the long way
    // round from one tangent point to the other, and its middle step, 7 of 14, falls at half a
    // turn, straight behind the nose.
    drop[0] = at(len, 0);
    for (int k = 0; k <= arc; ++k) {
        float a = side + (2 * std::numbers::pi_v<float> - 2 * side) * static_cast<float>(k) / arc;
        drop[k + 1] = at(round * std::cos(a), round * std::sin(a));
    }
    // The convex fill suits the drop only because its sides leave the arc as tangents. The points
    // run clockwise on the screen, the order ImGui's edge smoothing expects.
    dl->AddConvexPolyFilled(drop, arc + 2, rgba({1.0f, 0.3f, 0.18f, 1}));
    dl->AddPolyline(drop, arc + 2, rgba({1, 1, 1, 1}), ImDrawFlags_Closed, 1.5f * s);
    dl->PopClipRect();
}

// Draws nothing without a view or while more than few_left marks remain, and pointer_drawn_ then
// stays empty from the reset in draw.
void UiDrawer::draw_pointer(ImDrawList* dl, const UiScene& scene, const MapContent& content, const UiViewport& vp) {
    if (!scene.view) return;
    std::optional<Vec3> near = MiniMap::nearest_when_few(content, few_left);
    if (!near) return;
    float s = scene.layout.scale();
    Rect screen{0, 0, static_cast<float>(vp.window_width), static_cast<float>(vp.window_height)};
    // Clear of the HUD's top and bottom rows.
    Rect inset{screen.x0 + 40 * s, screen.y0 + 110 * s, screen.x1 - 40 * s, screen.y1 - 110 * s};
    Vec3 target = *near + Vec3{0, 2.2f, 0}; // over the patch mark's pin, over a stalk's ears
    EdgePointer p = EdgePointerPlacer::place(*scene.view, screen, inset, target);
    pointer_drawn_ = p;
    float c = std::cos(p.angle), sn = std::sin(p.angle);
    float len = 26 * s, wide = 16 * s;
    // The tip is at the point (toward the mark); the body trails behind it.
    ImVec2 tip = v2(p.x, p.y);
    ImVec2 back = v2(p.x - c * len, p.y - sn * len);
    // The two wings stand square to the direction. With an angle of 0, a tip at (500, 300) and
    // scale 1, the back is at (474, 300), the wings at (474, 316) and (474, 284), and the notch at
    // (483.1, 300).
    ImVec2 l = v2(back.x - sn * wide, back.y + c * wide), r = v2(back.x + sn * wide, back.y - c * wide);
    ImVec2 notch = v2(p.x - c * len * 0.65f, p.y - sn * len * 0.65f);
    // The notch makes the shape hollow at the back, which a convex fill cannot paint, so it is
    // filled as two halves that share the line from tip to notch.
    dl->AddTriangleFilled(tip, l, notch, rgba({0.21f, 0.89f, 1.0f, 1}));
    dl->AddTriangleFilled(tip, notch, r, rgba({0.21f, 0.89f, 1.0f, 1}));
    dl->AddQuad(tip, l, notch, r, rgba({0.05f, 0.05f, 0.05f, 1}), 2 * s);
}

void UiDrawer::draw_ads(ImDrawList* dl, const UiScene& scene) {
    const AdOverlay& ads = scene.ads;
    float s = scene.layout.scale();
    // The label goes through draw_text without an owner, so it is recorded among the drawn texts
    // with an empty object.
    auto boxed = [&](const Rect& r, const char* label) {
        dl->AddRectFilled(v2(r.x0, r.y0), v2(r.x1, r.y1), rgba({0.93f, 0.94f, 0.96f, 1}));
        dl->AddRect(v2(r.x0, r.y0), v2(r.x1, r.y1), rgba({0.35f, 0.40f, 0.50f, 1}), 0, 0, 2);
        draw_text(dl, r, label, 20 * s, {0.25f, 0.30f, 0.40f, 1});
    };
    if (ads.banner_visible()) boxed(ads.banner(), "Banner ad");
    if (ads.mrec_visible()) boxed(ads.mrec(), "MREC ad");
    // The banner and the MREC box are already in the list by now, so the cover painted next lies
    // over them.
    if (!ads.covering()) return;
    const Rect& c = ads.cover();
    dl->AddRectFilled(v2(c.x0, c.y0), v2(c.x1, c.y1), rgba({0.07f, 0.08f, 0.10f, 1}));
    Rect title{c.x0, c.centre_y() - 80 * s, c.x1, c.centre_y() - 10 * s};
    draw_text(dl, title, "Advertisement", 56 * s, {1, 1, 1, 1});
    Rect detail{c.x0, c.centre_y() + 10 * s, c.x1, c.centre_y() + 50 * s};
    draw_text(dl, detail, ads.covering_format() + "  " + ads.covering_unit(), 24 * s, {0.7f, 0.75f, 0.8f, 1});
    const Rect& x = ads.close_button();
    ImVec2 centre = v2(x.centre_x(), x.centre_y());
    float radius = x.width() * 0.5f;
    dl->AddCircleFilled(centre, radius,
                        rgba(scene.close_held ? Color{0.45f, 0.45f, 0.5f, 1} : Color{0.25f, 0.25f, 0.3f, 1}), 32);
    // The cross reaches 0.4 of the radius each way: a button 40 wide has a radius of 20 and arms
    // of 8, well inside the disc.
    float k = radius * 0.4f;
    ImU32 white = rgba({1, 1, 1, 1});
    dl->AddLine(v2(centre.x - k, centre.y - k), v2(centre.x + k, centre.y + k), white, 3 * s);
    dl->AddLine(v2(centre.x - k, centre.y + k), v2(centre.x + k, centre.y - k), white, 3 * s);
}

void UiDrawer::draw_notice(ImDrawList* dl, const UiScene& scene) {
    // The notice converts to true by its title alone, so one with only a body is not shown.
    if (!scene.service_notice) return;
    float s = scene.layout.scale();
    Rect r = notice_rect(scene.layout);
    dl->AddRectFilled(v2(r.x0, r.y0), v2(r.x1, r.y1), rgba({0.10f, 0.12f, 0.09f, 0.94f}), 6 * s);
    dl->AddRect(v2(r.x0, r.y0), v2(r.x1, r.y1), rgba({0.95f, 0.89f, 0.69f, 1}), 6 * s, 0, 2 * s);
    // The title's strip ends at 30 reference points below the top edge, where the body's begins,
    // so a change to one has to be carried into the other.
    Rect title{r.x0 + 12 * s, r.y0 + 6 * s, r.x1 - 12 * s, r.y0 + 30 * s};
    draw_text(dl, title, scene.service_notice.title, 19 * s, {0.95f, 0.89f, 0.69f, 1});
    Rect body{r.x0 + 12 * s, r.y0 + 30 * s, r.x1 - 12 * s, r.y1 - 4 * s};
    draw_text(dl, body, scene.service_notice.body, 16 * s, {1, 1, 1, 1});
}

// Drawn on the canvas like the widgets, scaled with it, in a corner that every screen
// keeps free; it takes no clicks.
void UiDrawer::draw_overlay(ImDrawList* dl, const CanvasLayout& layout, const Diagnostics& d) {
    float s = layout.scale();
    Rect r = diagnostics_rect(layout);
    dl->AddRectFilled(v2(r.x0, r.y0), v2(r.x1, r.y1), rgba({0.03f, 0.04f, 0.03f, 0.9f}), 4 * s);
    const FrameSplit& f = d.split;
    double ms = 1000.0;
    // snprintf stops at the buffer's size and still ends the string, so a long renderer name is
    // cut after 159 characters.
    char line[4][160];
    // A period of 0 shows as 0 fps instead of dividing by zero. The split is in seconds: 0.02
    // reads as 50 fps and 20.00 ms.
    std::snprintf(line[0], sizeof line[0], "%.0f fps   busy %.2f of %.2f ms", f.period > 0 ? 1.0 / f.period : 0.0,
                  f.busy * ms, f.period * ms);
    std::snprintf(line[1], sizeof line[1], "logic %.2f  physics %.2f  ui %.2f  draw %.2f ms", f.logic * ms,
                  f.physics * ms, f.ui * ms, f.draw * ms);
    std::snprintf(line[2], sizeof line[2], "%d objects  %d particles  %d draw calls", d.stats.objects,
                  d.stats.particles, d.stats.draw_calls);
    // The held message takes the place of the renderer's name and the gamepad mark, keeping the
    // panel at four lines.
    if (d.held_in_background)
        std::snprintf(line[3], sizeof line[3], "held: the window is in the background");
    else
        std::snprintf(line[3], sizeof line[3], "%s%s", d.renderer.c_str(), d.gamepad ? "  gamepad" : "");
    // The four rows share what the padding leaves: a panel 72 high at scale 1 gives (72 - 12) / 4
    // = 15 a row, enough for text of 13.
    float px = 13 * s, pad = 6 * s, step = (r.height() - 2 * pad) / 4;
    dl->PushClipRect(v2(r.x0, r.y0), v2(r.x1, r.y1), true);
    for (int k = 0; k < 4; ++k) {
        Rect row{r.x0 + pad, r.y0 + pad + step * static_cast<float>(k), r.x1 - pad,
                 r.y0 + pad + step * static_cast<float>(k + 1)};
        Color c = k == 3 && d.held_in_background ? Color{1, 0.8f, 0.3f, 1} : Color{1, 1, 1, 1};
        // One line each, cut at the panel's edge rather than wrapped out of it.
        ImFont* font = font_for(px);
        ImVec2 size = font->CalcTextSizeA(px, FLT_MAX, 0, line[k]);
        float x = row.x0, y = row.centre_y() - px * 0.5f;
        if (!texts_hidden_) dl->AddText(font, px, v2(x, y), rgba(c), line[k]);
        // These lines bypass draw_text, which would wrap them, so they add their own record. The
        // ink's right end stops at the row's, as a long line is cut there or soon after.
        texts_.push_back(DrawnText{{}, line[k], row, {x, y, std::min(row.x1, x + size.x), y + px}, c});
    }
    // The notice and the ads still go into this list after the panel and must not inherit its
    // clip.
    dl->PopClipRect();
}

} // namespace hb::desktop
