/*
 * Tests an address for emptiness, forbidden characters, scheme and host, in that order, and
 * returns the first reason to refuse it.
 */
#include "engine/core/url_check.hpp"

namespace hb::engine {

std::string url_problem(std::string_view address) {
    if (address.empty()) return "the address is empty";
    // Read as unsigned, bytes from 0x80 up pass; as negative chars they would count as control
    // characters.
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7f) return "the address contains a space or a control character";
    std::string_view rest;
    if (address.starts_with("https://"))
        rest = address.substr(8);
    else if (address.starts_with("http://"))
        rest = address.substr(7);
    else
        return "only http and https addresses are opened";
    if (rest.empty() || rest.front() == '/') return "the address has no host";
    return {};
}

} // namespace hb::engine
