#include "engine/store/memory_preference_store.hpp"

namespace hb::engine {

int MemoryPreferenceStore::get_int(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return 0;
    auto* i = std::get_if<int>(&it->second);
    return i ? *i : 0;
}
void MemoryPreferenceStore::set_int(std::string_view key, int value) {
    values_[std::string(key)] = value;
}
std::string MemoryPreferenceStore::get_string(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return {};
    auto* s = std::get_if<std::string>(&it->second);
    return s ? *s : std::string();
}
void MemoryPreferenceStore::set_string(std::string_view key, std::string_view value) {
    values_[std::string(key)] = std::string(value);
}

} // namespace hb::engine
