#pragma once
// A linked GLSL program (version 330 core; 300 es on the web) and its uniforms, by name.
#include <string>

namespace hb::desktop {

// The GLSL version this platform's context speaks (Dear ImGui's backend is given it too).
#ifdef __EMSCRIPTEN__
inline constexpr const char* glsl_version_line = "#version 300 es";
#else
inline constexpr const char* glsl_version_line = "#version 330 core";
#endif

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; false with the compiler's log, prefixed by `what`.
    bool build(const char* what, const char* vertex_source, const char* fragment_source, std::string& error);
    void destroy();
    void use() const;
    int uniform(const char* name) const;
    unsigned id() const { return program_; }

private:
    unsigned program_ = 0;
};

} // namespace hb::desktop
