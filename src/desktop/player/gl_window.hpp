#pragma once
// The player's window: SDL2 with an OpenGL 3.3 core context, vsync where the driver
// offers it, resizable, with a desktop-fullscreen toggle.
//
// Full screen is the window manager's to grant. Under an X server with none (a kiosk, a
// bare Xvfb) nobody answers SDL's request and the window would keep its size while SDL
// draws a screen-sized picture into it; there the window itself is made borderless and
// moved and sized over its display, and put back as it was on leaving.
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
    // The size the window system itself gives the window (the X server's own geometry under
    // X11), which is what is seen; SDL's sizes above follow it once its events are read.
    void shown_size(int& w, int& h) const;
    // The bounds of the display the window is on, in window points.
    void display_size(int& w, int& h) const;
    // Whether a window manager runs on the window's X server; false on other drivers.
    bool window_manager() const;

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
    bool on_x11() const { return driver_ == "x11"; }
    void cover_display();
    void uncover_display();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool fullscreen_ = false;
    // Full screen made by moving the window over its display (no window manager), and the
    // windowed place and size to go back to.
    bool covering_display_ = false;
    int windowed_x_ = 0, windowed_y_ = 0, windowed_w_ = 0, windowed_h_ = 0;
    bool vsync_ = false;
    bool video_started_ = false;
    std::string driver_, renderer_;
};

} // namespace hb::desktop
