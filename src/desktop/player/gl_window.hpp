#pragma once
// The player's window: SDL2 with an OpenGL 3.3 core context, vsync where the driver
// offers it, resizable, with a desktop-fullscreen toggle.
#include <string>

struct SDL_Window;

namespace hb::desktop {

struct WindowSettings {
    std::string title = "Haybrook";
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool vsync = true;
    // Multisampling: negative for the default (4 on a GPU, none on software GL, where it
    // would cost more than the rest of the frame); falls back to none when refused.
    int samples = -1;
};

class GlWindow {
public:
    GlWindow() = default;
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // Starts SDL's video and makes the window and its context; false with the reason.
    bool open(const WindowSettings& settings, std::string& error);
    void close();
    bool is_open() const { return window_ != nullptr; }

    SDL_Window* sdl() const { return window_; }
    unsigned id() const;
    // A left-button press or release, or a motion (`type`: SDL's event type), at (x, y) in
    // window points, put on SDL's queue as the mouse would send it. The real pointer is moved
    // there too: under a real X server it reports its own motion, which must agree.
    void push_mouse(unsigned type, int x, int y) const;
    // In window points (mouse coordinates) and in framebuffer pixels.
    void window_size(int& w, int& h) const;
    void drawable_size(int& w, int& h) const;

    void set_fullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    void swap();

    bool vsync() const { return vsync_; }
    const std::string& video_driver() const { return driver_; }
    const std::string& renderer_name() const { return renderer_; }
    // Mesa's software rasterisers: every pixel is drawn by the CPU.
    bool software() const;

private:
    bool create(const WindowSettings& s, int samples, std::string& error);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool fullscreen_ = false;
    bool vsync_ = false;
    bool video_started_ = false;
    std::string driver_, renderer_;
};

} // namespace hb::desktop
