/*
 * Converts numbers to and from text, choosing at compile time between the library's floating-point
 * from_chars and to_chars and a hand-written equivalent. Either reader parses into a local value
 * and assigns `out` only once the whole text is accepted and finite, so a failed read leaves the
 * caller's variable as it was. The fallback checks the grammar before parsing, because strtof and
 * strtod take forms that from_chars does not.
 */
#include "engine/core/number_text.hpp"

#include <charconv>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace hb::engine {

namespace {
#if defined(__cpp_lib_to_chars)
template <typename T> bool read_number(std::string_view text, T& out) {
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '-' ||
                          text.front() == '.'))
        return false;
    T v{};
    // from_chars also understands "inf" and "nan". The test of the first character stops most of
    // these, but "-inf" gets past it and is caught by isfinite.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}
#else
// Moves the shared cursor `i` past a run of digits and tells whether there was at least one.
bool digits(std::string_view text, std::size_t& i) {
    std::size_t from = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    return i > from;
}

// The decimal form from_chars reads: -?(d+(.d*)?|.d+)([eE][+-]?d+)?
bool decimal_form(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    bool whole = digits(text, i);
    bool fraction = false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        fraction = digits(text, i);
    }
    // "5." and ".5" pass with digits on one side of the point; a lone "." or "-" does not.
    if (!whole && !fraction) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (!digits(text, i)) return false;
    }
    return i == text.size();
}

template <typename T> bool read_number(std::string_view text, T& out) {
    if (!decimal_form(text)) return false;
    std::string copy(text);
    // strtof reports a range error only through errno and does not clear an older one, so it is
    // reset first. The copy above supplies the terminating null that a string_view need not have.
    errno = 0;
    char* end = nullptr;
    T v{};
    if constexpr (std::is_same_v<T, float>)
        v = std::strtof(copy.c_str(), &end);
    else
        v = std::strtod(copy.c_str(), &end);
    if (errno == ERANGE || end != copy.c_str() + copy.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}
#endif
} // namespace

bool read_float(std::string_view text, float& out) {
    return read_number(text, out);
}

bool read_double(std::string_view text, double& out) {
    return read_number(text, out);
}

namespace {
std::string six_decimals(float value) {
    std::string s = std::to_string(value);
    // 2.5 prints as "2.500000" and becomes "2.5". 90 prints as "90.000000"; the point stops the
    // erasing before the zero of 90, then goes itself.
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}
} // namespace

std::string write_float(float value, FloatForm form) {
    if (form == FloatForm::SixDecimals) return six_decimals(value);
#if defined(__cpp_lib_to_chars)
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
#else
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // The fewest significant digits that read back as the same float...
    char buf[48];
    // Nine significant digits identify any float, so the loop ends at 9 without testing it. "%e"
    // counts the digits after the point, hence precision - 1.
    int precision = 1;
    for (; precision < 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision - 1, static_cast<double>(value));
        if (std::strtof(buf, nullptr) == value) break;
    }
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, static_cast<double>(value));
    std::string sci(buf);
    bool negative = sci.front() == '-';
    if (negative) sci.erase(0, 1);
    std::size_t e = sci.find('e');
    std::string mantissa = sci.substr(0, e);
    int exponent = std::atoi(sci.c_str() + e + 1);
    std::string digits_only;
    for (char c : mantissa)
        if (c != '.') digits_only += c;
    // ...then the shorter of the fixed and the scientific forms, fixed on a tie.
    std::string fixed;
    // For 1e-07 the digits are "1" and the exponent -7: fixed "0.0000001" has 9 characters,
    // "1e-07" has 5, so the scientific form wins.
    int n = static_cast<int>(digits_only.size());
    if (exponent >= 0) {
        if (n <= exponent + 1)
            fixed = digits_only + std::string(static_cast<std::size_t>(exponent + 1 - n), '0');
        else
            fixed = digits_only.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                    digits_only.substr(static_cast<std::size_t>(exponent + 1));
    } else {
        fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits_only;
    }
    char exp_text[8];
    std::snprintf(exp_text, sizeof exp_text, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    std::string scientific = mantissa + exp_text;
    std::string shortest = fixed.size() <= scientific.size() ? fixed : scientific;
    return negative ? "-" + shortest : shortest;
#endif
}

} // namespace hb::engine
