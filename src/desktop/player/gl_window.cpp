/*
 * Owns one SDL window and its OpenGL context from open to close, and reports its sizes and
 * full-screen state. Opening starts SDL's video, notes the driver's name, then makes window and
 * context as a pair; the renderer name read from that context decides whether the pair is made
 * again without multisampling. The driver's name later selects the X11 paths, which ask the X
 * server itself for geometry and for a window manager. That last answer chooses between SDL's own
 * full screen and covering the display by hand.
 */
#include "desktop/player/gl_window.hpp"

#include <SDL.h>
#include <SDL_opengl.h>
#include <SDL_syswm.h>

#ifdef HB_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace hb::desktop {

#ifdef HB_HAVE_X11
namespace {
struct XWindow {
    Display* display = nullptr;
    Window window = 0;
};

// Gives a null display for a null window, a failed query or another window system; callers test
// the display for that.
XWindow x_window(SDL_Window* w) {
    SDL_SysWMinfo info;
    // SDL reads this version to know the layout of the struct, so it must be filled in before the
    // query.
    SDL_VERSION(&info.version);
    if (!w || !SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    return {info.info.x11.display, info.info.x11.window};
}

// Xlib's default handler ends the process on a protocol error; this one lets the failed request
// simply return no data.
int ignore_x_error(Display*, XErrorEvent*) {
    return 0;
}

// The window a window manager names in _NET_SUPPORTING_WM_CHECK, or 0.
Window wm_check(Display* d, Window on, Atom check) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window named = 0;
    // Xlib hands back format 32 items as C longs, the width of a Window, so the cast holds on
    // 64-bit systems too.
    if (XGetWindowProperty(d, on, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data && type == XA_WINDOW && format == 32 && count == 1)
        named = *reinterpret_cast<Window*>(data);
    if (data) XFree(data);
    return named;
}
} // namespace
#endif

GlWindow::~GlWindow() {
    close();
}

bool GlWindow::open(const WindowSettings& s, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no video: ") + SDL_GetError();
        return false;
    }
    // Set before create runs, so that the close on a failed start also shuts the video subsystem
    // down.
    video_started_ = true;
    driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!create(s, s.samples < 0 ? 4 : s.samples, error)) {
        close();
        return false;
    }
    // Only the default is reconsidered: a sample count given explicitly stays, even on a software
    // renderer.
    if (s.samples < 0 && software()) {
        // Known only once a context exists: make the window again, without multisampling.
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        context_ = nullptr;
        window_ = nullptr;
        if (!create(s, 0, error)) {
            close();
            return false;
        }
    }
    return true;
}

bool GlWindow::create(const WindowSettings& s, int samples, std::string& error) {
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // With 4 samples the passes use 4, then 0; with 0 the first failure ends the loop. The window
    // is remade for each pass because its pixel format is fixed when it is created.
    for (int tries : {samples, 0}) {
        SDL_GL_ResetAttributes();
#ifdef __EMSCRIPTEN__
        // WebGL 2: OpenGL ES 3.0.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, tries > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, tries > 0 ? tries : 0);
        window_ =
            SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width, s.height, flags);
        if (window_) {
            context_ = SDL_GL_CreateContext(window_);
            if (context_) break;
            SDL_DestroyWindow(window_);
            window_ = nullptr;
        }
        if (tries == 0) break;
    }
    if (!window_) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return false;
    }
    fullscreen_ = s.fullscreen;
    SDL_GL_MakeCurrent(window_, context_);
    // The swap interval belongs to the current context, hence after SDL_GL_MakeCurrent. The flag
    // records what the driver accepted, not what was asked.
    vsync_ = s.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!s.vsync) SDL_GL_SetSwapInterval(0);
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    renderer_ = name ? name : "";
    return true;
}

// Matches by substring, case included, on the name create stored; an empty name counts as
// hardware.
bool GlWindow::software() const {
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software"})
        if (renderer_.find(soft) != std::string::npos) return true;
    return false;
}

// Releases in reverse order of creation and clears each handle, so a repeated call, as from the
// destructor, finds nothing left to release.
void GlWindow::close() {
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    covering_display_ = fullscreen_ = false;
    if (video_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    video_started_ = false;
}

unsigned GlWindow::id() const {
    return window_ ? SDL_GetWindowID(window_) : 0;
}

void GlWindow::push_mouse(unsigned type, int x, int y) const {
    SDL_WarpMouseInWindow(window_, x, y);
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.windowID = id();
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.windowID = id();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

void GlWindow::window_size(int& w, int& h) const {
    w = h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
}

void GlWindow::drawable_size(int& w, int& h) const {
    w = h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
}

void GlWindow::shown_size(int& w, int& h) const {
    window_size(w, h);
#ifdef HB_HAVE_X11
    // On other drivers the display stays null and SDL's size from above stands.
    XWindow x = on_x11() ? x_window(window_) : XWindow{};
    XWindowAttributes a;
    if (x.display && XGetWindowAttributes(x.display, x.window, &a)) {
        w = a.width;
        h = a.height;
    }
#endif
}

void GlWindow::display_size(int& w, int& h) const {
    w = h = 0;
    SDL_Rect b;
    int index = window_ ? SDL_GetWindowDisplayIndex(window_) : -1;
    if (index >= 0 && SDL_GetDisplayBounds(index, &b) == 0) {
        w = b.w;
        h = b.h;
    }
}

bool GlWindow::window_manager() const {
#ifdef HB_HAVE_X11
    XWindow x = on_x11() ? x_window(window_) : XWindow{};
    if (!x.display) return false;
    // True means the atom is looked up but not created: if no client has ever interned it, no
    // manager has announced itself.
    Atom check = XInternAtom(x.display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == 0) return false;
    XWindowAttributes a;
    if (!XGetWindowAttributes(x.display, x.window, &a)) return false;
    Window named = wm_check(x.display, a.root, check);
    if (!named) return false;
    // A manager that has gone leaves its mark on the root: the window it names must name
    // itself. Asking a window that no longer exists is an X error, kept from SDL's handler.
    XSync(x.display, False);
    auto previous = XSetErrorHandler(ignore_x_error);
    bool alive = wm_check(x.display, named, check) == named;
    // Errors can arrive late, so the queue is drained while the ignoring handler is still in
    // place.
    XSync(x.display, False);
    XSetErrorHandler(previous);
    return alive;
#else
    return false;
#endif
}

void GlWindow::set_fullscreen(bool on) {
    if (!window_ || on == fullscreen_) return;
    if (on && on_x11() && !window_manager()) {
        cover_display();
        return;
    }
    // Leaving goes by how full screen was entered, not by whether a manager runs now, since one
    // may have started meanwhile.
    if (!on && covering_display_) {
        uncover_display();
        return;
    }
    // The flag changes only on success, so after a refusal the same request can be tried again.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
}

void GlWindow::cover_display() {
    SDL_Rect b;
    int index = SDL_GetWindowDisplayIndex(window_);
    if (index < 0 || SDL_GetDisplayBounds(index, &b) != 0) return;
    // The place and size must be saved before the border goes and the window moves, or there would
    // be nothing to return to.
    SDL_GetWindowPosition(window_, &windowed_x_, &windowed_y_);
    SDL_GetWindowSize(window_, &windowed_w_, &windowed_h_);
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, b.x, b.y);
    SDL_SetWindowSize(window_, b.w, b.h);
    SDL_RaiseWindow(window_);
    covering_display_ = fullscreen_ = true;
}

void GlWindow::uncover_display() {
    SDL_SetWindowSize(window_, windowed_w_, windowed_h_);
    SDL_SetWindowPosition(window_, windowed_x_, windowed_y_);
    SDL_SetWindowBordered(window_, SDL_TRUE);
    covering_display_ = fullscreen_ = false;
}

void GlWindow::swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

} // namespace hb::desktop
