#pragma once
// What is wrong with a scene file, and where: the loader's errors and warnings.
#include <cstddef>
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
// mistakes once per copy, and one mistake can make the next check at the same place fail
// too: so each place keeps its first error (and its first warning), with a count of the
// others.
class DiagnosticLog {
public:
    explicit DiagnosticLog(std::string file) : file_(std::move(file)) {}

    void error(TextPos pos, std::string message) { add(pos, std::move(message), true); }
    void warning(TextPos pos, std::string message) { add(pos, std::move(message), false); }
    // An error when `strict`, else a warning.
    void warning_or_error(bool strict, TextPos pos, std::string message) { add(pos, std::move(message), strict); }

    std::size_t errors() const { return errors_; }
    const std::string& file() const { return file_; }
    // Sorted by position, one error and one warning per position at most.
    std::vector<Diagnostic> take();

private:
    void add(TextPos pos, std::string message, bool error);

    struct Entry {
        TextPos pos;
        std::string message;
        bool error;
        std::size_t repeats = 0; // the same message again
        std::size_t others = 0;  // other messages at the same place
    };
    std::string file_;
    std::vector<Entry> entries_;
    std::size_t errors_ = 0;
};

// All diagnostics as text, one per line.
std::string diagnostics_text(const std::vector<Diagnostic>& diagnostics);
bool has_errors(const std::vector<Diagnostic>& diagnostics);

} // namespace hb::engine
