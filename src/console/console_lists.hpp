#pragma once
// The recorded lists: what the game's debug log and the outside services recorded in this
// run. Each is a command that prints it (`events`) and a path root (`expect events
// contains ...`); this table is the one place their names stand.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hb::engine {

// The recorded lists of the outside services the runner wired; a null list reads empty.
struct ConsoleRecords {
    const std::vector<std::string>* events = nullptr;  // analytics event names
    const std::vector<std::string>* ads = nullptr;     // ad SDK calls
    const std::vector<std::string>* plays = nullptr;   // clips played
    const std::vector<std::string>* intents = nullptr; // intents started
    const std::vector<std::string>* opened = nullptr;  // addresses handed to the opener
};

enum class ConsoleList { Log, Events, Ads, Plays, Intents, Opened };

struct ConsoleListInfo {
    ConsoleList list;
    std::string_view name;
    // Where the runner wired it; null: the runtime's own debug log.
    const std::vector<std::string>* ConsoleRecords::*record;
};

inline constexpr ConsoleListInfo console_lists[] = {
    {ConsoleList::Log, "log", nullptr},
    {ConsoleList::Events, "events", &ConsoleRecords::events},
    {ConsoleList::Ads, "ads", &ConsoleRecords::ads},
    {ConsoleList::Plays, "plays", &ConsoleRecords::plays},
    {ConsoleList::Intents, "intents", &ConsoleRecords::intents},
    {ConsoleList::Opened, "opened", &ConsoleRecords::opened},
};

// The list of that name, or null.
inline const ConsoleListInfo* find_console_list(std::string_view name) {
    for (const ConsoleListInfo& l : console_lists)
        if (l.name == name) return &l;
    return nullptr;
}
inline const ConsoleListInfo& console_list_info(ConsoleList list) {
    for (const ConsoleListInfo& l : console_lists)
        if (l.list == list) return l;
    return console_lists[0];
}

} // namespace hb::engine
