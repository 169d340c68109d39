/*
 * Turns a pair of shader texts into a linked GL program and owns its handle. build compiles both
 * stages, links them and hands back the driver's log on failure; use and uniform then work on the
 * linked program. A GL context must be current for all of it, the destructor of a built program
 * included.
 */
#include "desktop/draw/gl_program.hpp"

#include <SDL_opengl.h>

#include <string_view>
#include <vector>

namespace hb::desktop {

namespace {
// The shaders are written for OpenGL 3.3 core; on the web (OpenGL ES 3.0) the same text
// compiles under GLSL ES 3.00 with its precisions named.
std::string for_this_gl(const char* source) {
    std::string text(source);
#ifdef __EMSCRIPTEN__
    std::string_view desktop = "#version 330 core";
    // The version line is swapped only when the text begins with exactly these characters, because
    // GLSL wants its version directive first.
    if (text.compare(0, desktop.size(), desktop) == 0)
        text.replace(0, desktop.size(), std::string(glsl_version_line) +
                                            "\nprecision highp float;\nprecision highp sampler2DShadow;");
#endif
    return text;
}

GLuint compile(GLenum type, const char* source, std::string& log) {
    GLuint s = glCreateShader(type);
    std::string text = for_this_gl(source);
    const char* lines = text.c_str();
    glShaderSource(s, 1, &lines, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint n = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &n);
        // At least one zeroed char, so that an empty log still reads as an empty string.
        std::vector<char> text(static_cast<std::size_t>(n > 0 ? n : 1));
        glGetShaderInfoLog(s, n, nullptr, text.data());
        log = text.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}
} // namespace

GlProgram::~GlProgram() {
    destroy();
}

bool GlProgram::build(const char* what, const char* vertex_source, const char* fragment_source, std::string& error) {
    // The old program goes first, so after a failed build program_ is 0 and not the earlier
    // program.
    destroy();
    std::string log;
    GLuint vs = compile(GL_VERTEX_SHADER, vertex_source, log);
    if (!vs) {
        error = std::string(what) + " vertex shader: " + log;
        return false;
    }
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment_source, log);
    if (!fs) {
        glDeleteShader(vs);
        error = std::string(what) + " fragment shader: " + log;
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // Attached shaders are only marked for deletion here; GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint n = 0;
        glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &n);
        std::vector<char> text(static_cast<std::size_t>(n > 0 ? n : 1));
        glGetProgramInfoLog(program_, n, nullptr, text.data());
        error = std::string(what) + " program: " + text.data();
        destroy();
        return false;
    }
    return true;
}

void GlProgram::destroy() {
    if (program_) glDeleteProgram(program_);
    program_ = 0;
}

void GlProgram::use() const {
    glUseProgram(program_);
}

int GlProgram::uniform(const char* name) const {
    return glGetUniformLocation(program_, name);
}

} // namespace hb::desktop
