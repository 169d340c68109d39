/*
 * Splits paired lists of levels and texts into two labels, once on the first frame, by comparing
 * each level with the number saved in the preferences.
 */
#include "hud/level_sections.hpp"

#include <algorithm>

#include "state/keys.hpp"

void LevelSections::describe(hb::Describe<LevelSections>& d) {
    d.field("Body", &LevelSections::Body);
    d.field("Others", &LevelSections::Others);
    d.field("common", &LevelSections::common);
    d.list("levels", &LevelSections::levels, 1);
    d.list("parts", &LevelSections::parts, 1);
}

LevelSections::Texts LevelSections::texts(const std::string& common, const std::vector<int>& levels,
                                          const std::vector<std::string>& parts, int current) {
    Texts out{common, {}};
    // Pairs only as far as the shorter list, so a surplus level or part is dropped instead of
    // being read past the end.
    std::size_t n = std::min(levels.size(), parts.size());
    for (std::size_t k = 0; k < n; ++k) {
        std::string heading = "Level " + hb::to_decimal(levels[k]);
        // When no listed level matches, the body stays the common text alone.
        if (levels[k] == current)
            out.body += "\n" + heading + ": " + parts[k];
        else
            out.others += (out.others.empty() ? "" : "\n") + heading + " (another day): " + parts[k];
    }
    return out;
}

void LevelSections::on_first_frame() {
    Texts t = texts(common, levels, parts, hb::prefs().get_int(key::LevelNumber));
    Body.set_text(t.body);
    Others.set_text(t.others);
}
