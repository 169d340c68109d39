/*
 * Gathers the errors and warnings of one file and hands them out in order of position with repeats
 * folded into counts. add stamps an entry with the current template copy; take sorts, folds and
 * empties the log, and the two free functions work on the list it returns.
 */
#include "engine/scene/diagnostic_log.hpp"

#include <algorithm>

namespace hb::engine {

std::string Diagnostic::text() const {
    std::string out = file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
    if (!error) out += "warning: ";
    return out + message;
}

void DiagnosticLog::add(TextPos pos, std::string message, bool error) {
    if (error) ++errors_;
    entries_.push_back({pos, std::move(message), error, copy_});
}

std::vector<Diagnostic> DiagnosticLog::take() {
    // A stable sort keeps entries at one position in the order they were added, so the first
    // message is the one that survives.
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        if (a.pos.line != b.pos.line) return a.pos.line < b.pos.line;
        return a.pos.column < b.pos.column;
    });
    std::vector<Entry> kept;
    std::size_t place_start = 0; // where the entries of the current position begin in `kept`
    for (Entry& e : entries_) {
        if (!kept.empty() && !(kept.back().pos == e.pos)) place_start = kept.size();
        Entry* same = nullptr;
        Entry* other_copy = nullptr; // the first at this place from another template copy
        for (std::size_t k = place_start; k < kept.size(); ++k) {
            // An error never folds into a warning, or the other way round.
            if (kept[k].error != e.error) continue;
            if (kept[k].message == e.message) same = &kept[k];
            // Entries outside a template copy (copy 0) fold only with an identical message.
            if (!other_copy && kept[k].copy && e.copy && kept[k].copy != e.copy) other_copy = &kept[k];
        }
        if (same)
            ++same->repeats;
        else if (other_copy)
            ++other_copy->others;
        else
            kept.push_back(std::move(e));
    }
    entries_.clear();
    errors_ = 0;
    std::vector<Diagnostic> out;
    out.reserve(kept.size());
    for (Entry& e : kept) {
        // An entry repeated twice with three others folded into it says "and 5 more at this
        // place".
        if (e.others)
            e.message += " (and " + std::to_string(e.repeats + e.others) + " more at this place)";
        else if (e.repeats)
            e.message += " (repeated " + std::to_string(e.repeats) + " more times)";
        out.push_back({file_, e.pos.line, e.pos.column, std::move(e.message), e.error});
    }
    return out;
}

std::string diagnostics_text(const std::vector<Diagnostic>& diagnostics) {
    std::string out;
    for (const Diagnostic& d : diagnostics) {
        if (!out.empty()) out += '\n';
        out += d.text();
    }
    return out;
}

bool has_errors(const std::vector<Diagnostic>& diagnostics) {
    return std::any_of(diagnostics.begin(), diagnostics.end(), [](const Diagnostic& d) { return d.error; });
}

} // namespace hb::engine
