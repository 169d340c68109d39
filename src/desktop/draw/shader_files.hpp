#pragma once
// The renderer's GLSL, read from assets/shaders/ as the other assets are: through the
// inside-the-assets check, regular files only, at most max_bytes each. The files hold no
// version line, so the desktop (GLSL 3.30 core) and a browser (GLSL ES 3.00) share them:
// with_version puts the dialect's line in front. A line `#include "fog.glsl"` takes in that
// file of the same folder, once and not nested: the fog is written in one place. A compiler's
// message "0:12(5)" is line 12 of the program's file, "1:3(5)" line 3 of the file it includes.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace hb::desktop {

enum class GlslDialect { Desktop, Web };
// The dialect of this platform's context: OpenGL 3.3 core, or OpenGL ES 3.0 in the browser.
#ifdef __EMSCRIPTEN__
inline constexpr GlslDialect platform_dialect = GlslDialect::Web;
#else
inline constexpr GlslDialect platform_dialect = GlslDialect::Desktop;
#endif

class ShaderFiles {
public:
    static constexpr std::size_t max_bytes = 64 * 1024;

    explicit ShaderFiles(std::filesystem::path assets) : assets_(std::move(assets)) {}

    // The text of shaders/<name> with its includes taken in, ready for with_version; empty
    // with "shaders/<name>[:line]: what" in `error`.
    std::optional<std::string> read(std::string_view name, std::string& error) const;

    // The one place the version line is written: `source` as the dialect compiles it, after
    // the `defines` lines, with the compiler's line numbers those of the file.
    static std::string with_version(GlslDialect dialect, std::string_view defines, std::string_view source);
    // The dialect's version line alone ("#version 330 core"), as Dear ImGui's backend takes it.
    static const char* version_line(GlslDialect dialect);

private:
    std::optional<std::string> read_file(const std::string& relative, std::string& error) const;

    std::filesystem::path assets_;
};

} // namespace hb::desktop
