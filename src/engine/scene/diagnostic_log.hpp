#pragma once
// What is wrong with a scene file, and where: the loader's errors and warnings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hb::engine {

// A position in a text file, 1-based (0 when unknown).
struct TextPos {
    int line = 0, column = 0;
    friend bool operator==(TextPos, TextPos) = default;
};

struct Diagnostic {
    std::string file;
    int line = 0, column = 0;
    std::string message;
    bool error = true;
    // "file:line:column: message", warnings "file:line:column: warning: message".
    std::string text() const;
};

// Collects the diagnostics of one file. A template copied into many objects repeats its
// mistakes once per copy: the same message at the same place is kept once, with a count,
// and so are the different messages of different copies at one place (copies that name
// different paths), keeping the first.
class DiagnosticLog {
public:
    explicit DiagnosticLog(std::string file) : file_(std::move(file)) {}

    void error(TextPos pos, std::string message) { add(pos, std::move(message), true); }
    void warning(TextPos pos, std::string message) { add(pos, std::move(message), false); }
    // An error when `strict`, else a warning.
    void warning_or_error(bool strict, TextPos pos, std::string message) { add(pos, std::move(message), strict); }

    // The template copy that diagnostics come from now (numbered from 1; 0: none).
    void set_copy(std::uint32_t copy) { copy_ = copy; }
    std::uint32_t copy() const { return copy_; }

    std::size_t errors() const { return errors_; }
    const std::string& file() const { return file_; }
    // Sorted by position, repeats folded.
    std::vector<Diagnostic> take();

private:
    void add(TextPos pos, std::string message, bool error);

    struct Entry {
        TextPos pos;
        std::string message;
        bool error;
        std::uint32_t copy;
        std::size_t repeats = 0; // the same message again
        std::size_t others = 0;  // other messages at the same place
    };
    std::string file_;
    std::vector<Entry> entries_;
    std::size_t errors_ = 0;
    std::uint32_t copy_ = 0;
};

// All diagnostics as text, one per line.
std::string diagnostics_text(const std::vector<Diagnostic>& diagnostics);
bool has_errors(const std::vector<Diagnostic>& diagnostics);

} // namespace hb::engine
