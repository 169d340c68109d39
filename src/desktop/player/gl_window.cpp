#include "desktop/player/gl_window.hpp"

#include <SDL.h>
#include <SDL_opengl.h>

namespace hb::desktop {

GlWindow::~GlWindow() {
    close();
}

bool GlWindow::open(const WindowSettings& s, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no video: ") + SDL_GetError();
        return false;
    }
    video_started_ = true;
    driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!create(s, s.samples < 0 ? 4 : s.samples, error)) {
        close();
        return false;
    }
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
    vsync_ = s.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!s.vsync) SDL_GL_SetSwapInterval(0);
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    renderer_ = name ? name : "";
    return true;
}

bool GlWindow::software() const {
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software"})
        if (renderer_.find(soft) != std::string::npos) return true;
    return false;
}

void GlWindow::close() {
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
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

void GlWindow::set_fullscreen(bool on) {
    if (!window_ || on == fullscreen_) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
}

void GlWindow::swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

} // namespace hb::desktop
