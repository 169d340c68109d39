#pragma once
#include <string>
#include <string_view>

namespace hb::engine {
// Why an address may not be handed to the system's opener, or empty when it may: only
// http and https addresses with a host, and no spaces or control characters. The core
// checks every address before any Application sees it, the system's opener and the
// recording double alike, so the check lives here and not with the opener.
std::string url_problem(std::string_view address);
} // namespace hb::engine
