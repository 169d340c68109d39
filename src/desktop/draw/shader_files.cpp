/*
 * Loads a shader's text from the assets, splices in the files it includes and puts the version
 * header in front. The main file and its includes go through the same reader, so the same path
 * check and size limit hold for both, and a failure comes back as nullopt with a message naming
 * the file. The text from read must still pass through with_version, because GLSL wants the
 * version line before anything else. Both write #line directives that share one numbering of
 * files.
 */
#include "desktop/draw/shader_files.hpp"

#include "engine/scene/asset_files.hpp"

namespace hb::desktop {

namespace {

constexpr std::string_view include_word = "#include";

// The file an include line names, or empty when the line is no include; `bad` when it is
// one but not of the form #include "name".
std::string_view included_name(std::string_view line, bool& bad) {
    bad = false;
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos || line.substr(start, include_word.size()) != include_word) return {};
    std::string_view rest = line.substr(start + include_word.size());
    // For #include "fog.glsl" the rest starts with a space, so open is 1, close is 10 and the name
    // is the 10 - 1 - 1 = 8 characters between.
    std::size_t open = rest.find_first_not_of(" \t");
    std::size_t close = open == std::string_view::npos ? open : rest.find('"', open + 1);
    // The order matters: open is checked before it is used as an index, close before the search
    // behind it. A trailing \r is accepted, so files with CRLF line ends work. An empty name is
    // bad, since an empty result without the flag means the line is no include.
    if (open == std::string_view::npos || rest[open] != '"' || close == std::string_view::npos ||
        rest.find_first_not_of(" \t\r", close + 1) != std::string_view::npos || close == open + 1) {
        bad = true;
        return {};
    }
    return rest.substr(open + 1, close - open - 1);
}

} // namespace

std::optional<std::string> ShaderFiles::read_file(const std::string& relative, std::string& error) const {
    std::string why;
    std::filesystem::path real = engine::inside_assets(assets_, relative, why);
    if (real.empty()) {
        error = relative + ": " + why;
        return std::nullopt;
    }
    // One byte more than the limit is asked for, so that the size test below can tell a file of
    // exactly 65536 bytes from a larger one.
    auto text = engine::read_regular_file(real, why, max_bytes + 1);
    if (!text) {
        error = relative + ": " + why;
        return std::nullopt;
    }
    if (text->size() > max_bytes) {
        error = relative + ": larger than " + std::to_string(max_bytes / 1024) + " KiB; a shader file is at most that";
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> ShaderFiles::read(std::string_view name, std::string& error) const {
    std::string relative = "shaders/" + std::string(name);
    auto text = read_file(relative, error);
    if (!text) return std::nullopt;
    std::string out;
    out.reserve(text->size());
    std::size_t at = 0;
    for (int line = 1; at < text->size(); ++line) {
        std::size_t end = text->find('\n', at);
        // A last line without a newline ends at the end of the text; at then moves past the size
        // and the loop stops.
        if (end == std::string::npos) end = text->size();
        std::string_view l(text->data() + at, end - at);
        bool bad = false;
        std::string_view inc = included_name(l, bad);
        std::string where = relative + ":" + std::to_string(line) + ": ";
        if (bad) {
            error = where + "an include is written #include \"file\"";
            return std::nullopt;
        }
        if (inc.empty()) {
            out.append(l);
            out += '\n';
        } else {
            std::string inner_error;
            auto inner = read_file("shaders/" + std::string(inc), inner_error);
            if (!inner) {
                error = where + inner_error;
                return std::nullopt;
            }
            std::string_view rest = *inner;
            while (!rest.empty()) {
                std::size_t e = rest.find('\n');
                std::string_view il = rest.substr(0, e);
                bool inner_bad = false;
                // A malformed include in the inner file is refused as well, not just a well-formed
                // one.
                if (!included_name(il, inner_bad).empty() || inner_bad) {
                    error = where + "shaders/" + std::string(inc) + " includes another file; includes do not nest";
                    return std::nullopt;
                }
                rest = e == std::string_view::npos ? std::string_view{} : rest.substr(e + 1);
            }
            // The compiler's messages count lines in the file they are in: string 1 is the
            // included file, string 0 the file itself.
            out += "#line 1 1\n";
            out += *inner;
            // Without this newline the #line below would be glued to the included file's last
            // line.
            if (!inner->empty() && inner->back() != '\n') out += '\n';
            out += "#line " + std::to_string(line + 1) + " 0\n";
        }
        at = end + 1;
    }
    return out;
}

const char* ShaderFiles::version_line(GlslDialect dialect) {
    return dialect == GlslDialect::Desktop ? "#version 330 core" : "#version 300 es";
}

std::string ShaderFiles::with_version(GlslDialect dialect, std::string_view defines, std::string_view source) {
    // GLSL ES has no default precision for floats in fragment shaders nor for shadow samplers.
    std::string_view precisions = dialect == GlslDialect::Desktop
                                      ? ""
                                      : "precision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
    std::string out = version_line(dialect);
    out += '\n';
    // The precisions come before the defines and the source, so they are in force for the whole
    // shader.
    out.append(precisions);
    out.append(defines);
    out += "#line 1 0\n"; // the compiler's line numbers are the file's own
    out.append(source);
    return out;
}

} // namespace hb::desktop
