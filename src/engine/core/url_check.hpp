#pragma once
#include <string>
#include <string_view>

namespace hb::engine {
// Why an address may not be handed to the system's opener, or empty when it may: only
// http and https addresses with a host, and no spaces or control characters.
std::string url_problem(std::string_view address);
} // namespace hb::engine
