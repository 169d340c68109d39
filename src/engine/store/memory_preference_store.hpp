#pragma once
// The preference store in memory, for unit tests.
#include <map>
#include <string>
#include <variant>

#include "platform/runtime.hpp"

namespace hb::engine {

class MemoryPreferenceStore : public PreferenceStore {
public:
    int get_int(std::string_view key) override;
    void set_int(std::string_view key, int value) override;
    std::string get_string(std::string_view key) override;
    void set_string(std::string_view key, std::string_view value) override;
    bool empty() const { return values_.empty(); }

private:
    std::map<std::string, std::variant<int, std::string>, std::less<>> values_;
};

} // namespace hb::engine
