#include "console/console_parser.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/number_text.hpp"
#include "platform/services.hpp"

namespace hb::engine {

namespace {

constexpr long long max_frames = 1'000'000;

struct Token {
    enum class Kind { Word, Text, Tuple };
    Kind kind = Kind::Word;
    std::string text; // Word: raw (quoted parts kept); Text: unescaped; Tuple: inside the parentheses
    std::size_t column = 1;
};

bool is_space(char c) {
    return c == ' ' || c == '\t';
}
bool is_ident_start(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool is_ident_char(char c) {
    return is_ident_start(c) || (c >= '0' && c <= '9');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::string quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// Reads a double-quoted text starting at `pos` (on the opening quote). On success `pos`
// is just past the closing quote.
bool read_quoted(std::string_view s, std::size_t& pos, std::string& out, std::string& error) {
    std::size_t start = pos;
    ++pos;
    out.clear();
    while (pos < s.size()) {
        char c = s[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '\\') {
            if (pos + 1 >= s.size()) break;
            char e = s[pos + 1];
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            default:
                error = "unknown escape \\" + std::string(1, e) + " in a quoted text";
                return false;
            }
            pos += 2;
            continue;
        }
        out += c;
        ++pos;
    }
    error = "the quote opened at column " + std::to_string(start + 1) + " is not closed";
    return false;
}

// Cuts the line into tokens from `from` on; columns, in the tokens and in the errors, are
// those of the whole line.
bool tokenize(std::string_view line, std::size_t from, std::vector<Token>& out, std::string& error) {
    std::size_t i = from;
    while (i < line.size()) {
        if (is_space(line[i])) {
            ++i;
            continue;
        }
        Token t;
        t.column = i + 1;
        if (line[i] == '"') {
            t.kind = Token::Kind::Text;
            if (!read_quoted(line, i, t.text, error)) return false;
            if (i < line.size() && !is_space(line[i])) {
                error = "a space must follow the quoted text that starts at column " + std::to_string(t.column);
                return false;
            }
        } else if (line[i] == '(') {
            t.kind = Token::Kind::Tuple;
            std::size_t close = line.find(')', i);
            if (close == std::string_view::npos) {
                error = "the parenthesis opened at column " + std::to_string(t.column) + " is not closed";
                return false;
            }
            t.text = std::string(line.substr(i + 1, close - i - 1));
            i = close + 1;
            if (i < line.size() && !is_space(line[i])) {
                error = "a space must follow the vector that starts at column " + std::to_string(t.column);
                return false;
            }
        } else {
            // A word may hold quoted parts (a path through names with spaces); they stay raw.
            while (i < line.size() && !is_space(line[i])) {
                if (line[i] == '"') {
                    std::size_t start = i;
                    std::string ignored;
                    if (!read_quoted(line, i, ignored, error)) return false;
                    t.text.append(line.substr(start, i - start));
                } else {
                    t.text += line[i++];
                }
            }
        }
        out.push_back(std::move(t));
    }
    return true;
}

bool parse_int(std::string_view s, long long& out) {
    if (s.empty()) return false;
    std::string_view digits = s;
    if (digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '+') return false;
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), out);
    return r.ec == std::errc() && r.ptr == digits.data() + digits.size();
}

bool looks_numeric(std::string_view s) {
    if (s.empty()) return false;
    char c = s.front();
    return is_digit(c) || c == '-' || c == '+' || c == '.';
}

bool parse_double(std::string_view s, double& out) {
    if (!looks_numeric(s)) return false;
    std::string_view body = s.front() == '+' ? s.substr(1) : s;
    if (body.empty() || body.front() == '+') return false;
    return read_double(body, out);
}

// A whole number when the text is one, else a number.
bool parse_number(std::string_view s, ConsoleLiteral& out, std::string& error) {
    long long i = 0;
    if (parse_int(s, i)) {
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) {
            error = std::string(s) + " is too large for a whole number";
            return false;
        }
        out = static_cast<int>(i);
        return true;
    }
    double d = 0;
    if (parse_double(s, d) && std::isfinite(static_cast<float>(d))) {
        out = static_cast<float>(d);
        return true;
    }
    error = quoted(s) + " is not a number";
    return false;
}

bool parse_tuple(const Token& t, ConsoleLiteral& out, std::string& error) {
    std::vector<float> parts;
    std::string_view rest = t.text;
    while (true) {
        std::size_t comma = rest.find(',');
        std::string_view part = rest.substr(0, comma);
        while (!part.empty() && is_space(part.front()))
            part.remove_prefix(1);
        while (!part.empty() && is_space(part.back()))
            part.remove_suffix(1);
        double d = 0;
        if (!parse_double(part, d)) {
            error = "(" + t.text + ") is not a vector: " + quoted(part) + " is not a number";
            return false;
        }
        parts.push_back(static_cast<float>(d));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (parts.size() == 3) {
        out = Vec3{parts[0], parts[1], parts[2]};
        return true;
    }
    if (parts.size() == 4) {
        out = Quat{parts[0], parts[1], parts[2], parts[3]};
        return true;
    }
    error = "(" + t.text + ") has " + std::to_string(parts.size()) +
            " numbers: a vector has 3 (x, y, z), a quaternion 4 (x, y, z, w)";
    return false;
}

bool parse_ordinal(std::string_view s, std::size_t& pos, int& out, std::string& error) {
    ++pos; // '#'
    std::size_t start = pos;
    while (pos < s.size() && is_digit(s[pos]))
        ++pos;
    long long k = 0;
    if (start == pos || !parse_int(s.substr(start, pos - start), k) || k < 1 || k > 1'000'000'000) {
        error = "# must be followed by a position from 1 in " + quoted(s);
        return false;
    }
    out = static_cast<int>(k);
    return true;
}

// A name in a path: quoted, or bare up to one of `stops`.
bool read_name(std::string_view s, std::size_t& pos, std::string_view stops, std::string& out, std::string& error,
               std::string_view what) {
    if (pos < s.size() && s[pos] == '"') return read_quoted(s, pos, out, error);
    std::size_t start = pos;
    while (pos < s.size() && stops.find(s[pos]) == std::string_view::npos && s[pos] != '"')
        ++pos;
    out = std::string(s.substr(start, pos - start));
    if (out.empty()) {
        error = "missing " + std::string(what) + " in " + quoted(s);
        return false;
    }
    return true;
}

bool parse_path_text(std::string_view s, ConsolePath& p, std::string& error) {
    p = ConsolePath{};
    p.text = std::string(s);
    std::size_t pos = 0;
    if (s.empty()) {
        error = "missing path";
        return false;
    }
    if (s.front() == '/') {
        p.root = ConsolePath::Root::Object;
        while (pos < s.size() && s[pos] == '/') {
            ++pos;
            std::string name;
            if (!read_name(s, pos, "/.[", name, error, "object name")) return false;
            p.names.push_back(std::move(name));
        }
    } else if (s.starts_with("tag:")) {
        p.root = ConsolePath::Root::Tag;
        pos = 4;
        if (!read_name(s, pos, "#.[", p.name, error, "tag")) return false;
        if (pos < s.size() && s[pos] == '#' && !parse_ordinal(s, pos, p.ordinal, error)) return false;
    } else if (s.starts_with("pref.")) {
        p.root = ConsolePath::Root::Pref;
        pos = 5;
        if (s.substr(pos).starts_with("int.")) {
            pos += 4;
        } else if (s.substr(pos).starts_with("text.")) {
            pos += 5;
            p.pref_text = true;
        } else {
            error = "a stored key is pref.int.<key> or pref.text.<key>, not " + quoted(s);
            return false;
        }
        if (pos < s.size() && s[pos] == '"') {
            if (!read_quoted(s, pos, p.name, error)) return false;
            if (pos != s.size()) {
                error = "nothing may follow the quoted key in " + quoted(s);
                return false;
            }
        } else {
            p.name = std::string(s.substr(pos));
            pos = s.size();
        }
        if (p.name.empty()) {
            error = "missing key in " + quoted(s);
            return false;
        }
        return true;
    } else if (is_ident_start(s.front())) {
        while (pos < s.size() && is_ident_char(s[pos]))
            ++pos;
        p.name = std::string(s.substr(0, pos));
        if (pos < s.size() && s[pos] == '#' && !parse_ordinal(s, pos, p.ordinal, error)) return false;
    } else {
        error = quoted(s) + " is not a value or a path";
        return false;
    }
    while (pos < s.size()) {
        ConsolePath::Step step;
        if (s[pos] == '.') {
            std::size_t start = ++pos;
            while (pos < s.size() && is_ident_char(s[pos]))
                ++pos;
            if (start == pos || !is_ident_start(s[start])) {
                error = "a member name must follow \".\" at position " + std::to_string(start) + " of " + quoted(s);
                return false;
            }
            step.member = std::string(s.substr(start, pos - start));
        } else if (s[pos] == '[') {
            std::size_t start = ++pos;
            while (pos < s.size() && is_digit(s[pos]))
                ++pos;
            long long k = 0;
            if (start == pos || pos >= s.size() || s[pos] != ']' || !parse_int(s.substr(start, pos - start), k) ||
                k > 1'000'000'000) {
                error = "an index is a whole number from 0 in brackets, as in [2], in " + quoted(s);
                return false;
            }
            ++pos;
            step.is_index = true;
            step.index = static_cast<std::size_t>(k);
        } else {
            error = "unexpected \"" + std::string(1, s[pos]) + "\" at position " + std::to_string(pos + 1) + " of " +
                    quoted(s);
            return false;
        }
        p.steps.push_back(std::move(step));
    }
    return true;
}

bool literal_from_token(const Token& t, ConsoleLiteral& out, std::string& error) {
    switch (t.kind) {
    case Token::Kind::Text:
        out = t.text;
        return true;
    case Token::Kind::Tuple:
        return parse_tuple(t, out, error);
    case Token::Kind::Word:
        break;
    }
    const std::string& w = t.text;
    if (w == "none") {
        out = NoneLiteral{};
        return true;
    }
    if (w == "true" || w == "false") {
        out = w == "true";
        return true;
    }
    if (looks_numeric(w) && w != "-" && w != ".") return parse_number(w, out, error);
    ConsolePath p;
    if (!parse_path_text(w, p, error)) return false;
    out = std::move(p);
    return true;
}

bool parse_compare(std::string_view s, CompareOp& op) {
    static constexpr std::pair<std::string_view, CompareOp> ops[] = {
        {"==", CompareOp::Equal},     {"!=", CompareOp::NotEqual}, {"<", CompareOp::Less},
        {"<=", CompareOp::LessEqual}, {">", CompareOp::Greater},   {">=", CompareOp::GreaterEqual},
        {"~=", CompareOp::Near},
    };
    for (auto& [text, o] : ops)
        if (s == text) {
            op = o;
            return true;
        }
    return false;
}

// The parser of one command's arguments, with the verb for its messages.
class Args {
public:
    Args(std::string verb, std::vector<Token> tokens) : verb_(std::move(verb)), tokens_(std::move(tokens)) {}

    std::size_t left() const { return tokens_.size() - next_; }
    const Token* peek() const { return next_ < tokens_.size() ? &tokens_[next_] : nullptr; }
    const Token& take() { return tokens_[next_++]; }

    bool need(std::string_view what, std::string& error) {
        if (left()) return true;
        error = verb_ + ": missing " + std::string(what);
        return false;
    }
    bool end(std::string& error) {
        if (!left()) return true;
        error = verb_ + ": unexpected " + describe(*peek()) + " at column " + std::to_string(peek()->column);
        return false;
    }
    bool path(ConsolePath& out, std::string& error) {
        if (!need("path", error)) return false;
        const Token& t = take();
        if (t.kind != Token::Kind::Word) {
            error = verb_ + ": " + describe(t) + " is not a path";
            return false;
        }
        if (!parse_path_text(t.text, out, error)) {
            error = verb_ + ": " + error;
            return false;
        }
        return true;
    }
    bool literal(ConsoleLiteral& out, std::string& error) {
        if (!need("value", error)) return false;
        if (!literal_from_token(take(), out, error)) {
            error = verb_ + ": " + error;
            return false;
        }
        return true;
    }
    // A key or scene name: a bare word or a quoted text.
    bool name(std::string_view what, std::string& out, std::string& error) {
        if (!need(what, error)) return false;
        const Token& t = take();
        if (t.kind == Token::Kind::Tuple || (t.kind == Token::Kind::Word && t.text.find('"') != std::string::npos)) {
            error = verb_ + ": " + describe(t) + " is not a " + std::string(what);
            return false;
        }
        out = t.text;
        return true;
    }
    std::string fail(std::string message) const { return verb_ + ": " + message; }

    static std::string describe(const Token& t) {
        switch (t.kind) {
        case Token::Kind::Text:
            return "\"" + t.text + "\"";
        case Token::Kind::Tuple:
            return "(" + t.text + ")";
        case Token::Kind::Word:
            break;
        }
        return quoted(t.text);
    }

private:
    std::string verb_;
    std::vector<Token> tokens_;
    std::size_t next_ = 0;
};

// `key=value` options of enter, leave and drive.
bool split_option(const Token& t, std::string& key, std::string& value) {
    if (t.kind != Token::Kind::Word) return false;
    std::size_t eq = t.text.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    key = t.text.substr(0, eq);
    value = t.text.substr(eq + 1);
    return true;
}

bool parse_trigger(Args& a, ConsoleCommand& c, std::string& error) {
    if (!a.path(c.path, error)) return false;
    bool has_tag = false, has_layer = false;
    while (a.left()) {
        const Token& t = a.take();
        std::string key, value;
        if (!split_option(t, key, value)) {
            error = a.fail(Args::describe(t) + " is not from=<path>, tag=<Tag> or layer=<N>");
            return false;
        }
        if (key == "from" && !c.has_from) {
            c.has_from = true;
            if (!parse_path_text(value, c.from, error)) {
                error = a.fail("from=: " + error);
                return false;
            }
        } else if (key == "tag" && !has_tag) {
            has_tag = true;
            if (value.starts_with('"')) {
                std::size_t pos = 0;
                if (!read_quoted(value, pos, c.tag, error) || pos != value.size()) {
                    error = a.fail("tag=: " + (error.empty() ? "nothing may follow the quoted tag" : error));
                    return false;
                }
            } else {
                c.tag = value;
            }
            if (c.tag.empty()) {
                error = a.fail("tag= needs a tag");
                return false;
            }
        } else if (key == "layer" && !has_layer) {
            has_layer = true;
            long long n = -1;
            if (!parse_int(value, n) || n < 0 || n > 31) {
                error = a.fail("layer= takes a layer number from 0 to 31, not " + quoted(value));
                return false;
            }
            c.layer = static_cast<int>(n);
        } else if (key == "from" || key == "tag" || key == "layer") {
            error = a.fail(key + "= is given twice");
            return false;
        } else {
            error = a.fail("unknown option " + quoted(key + "=") + "; use from=<path>, tag=<Tag> or layer=<N>");
            return false;
        }
    }
    if (c.has_from == has_tag) {
        error = a.fail(c.has_from ? "give from=<path> or tag=<Tag>, not both"
                                  : "say what enters: from=<path> or tag=<Tag> [layer=<N>]");
        return false;
    }
    if (has_layer && !has_tag) {
        error = a.fail("layer= goes with tag=, not with from=");
        return false;
    }
    return true;
}

bool parse_drive(Args& a, ConsoleCommand& c, std::string& error) {
    if (!a.path(c.path, error)) return false;
    bool seen[3] = {false, false, false};
    while (a.left()) {
        const Token& t = a.take();
        std::string key, value;
        int which = -1;
        if (split_option(t, key, value)) which = key == "throttle" ? 0 : key == "brake" ? 1 : key == "steer" ? 2 : -1;
        if (which < 0) {
            error = a.fail(Args::describe(t) + " is not throttle=<t>, brake=<b> or steer=<s>");
            return false;
        }
        if (seen[which]) {
            error = a.fail(key + "= is given twice");
            return false;
        }
        seen[which] = true;
        double d = 0;
        if (!parse_double(value, d)) {
            error = a.fail(key + "= takes a number, not " + quoted(value));
            return false;
        }
        float& slot = which == 0 ? c.throttle : which == 1 ? c.brake : c.steer;
        slot = static_cast<float>(d);
    }
    return true;
}

bool parse_expect(Args& a, ConsoleCommand& c, std::string& error) {
    if (!a.path(c.path, error)) return false;
    if (!a.need("comparison (==, !=, <, <=, >, >=, ~=, contains, lacks or count)", error)) return false;
    const Token& t = a.take();
    std::string word = t.kind == Token::Kind::Word ? t.text : std::string();
    if (word == "contains" || word == "lacks" || word == "count") {
        c.list_test = word == "contains" ? ListTest::Contains : word == "lacks" ? ListTest::Lacks : ListTest::Count;
        if (!a.need("quoted text", error)) return false;
        const Token& n = a.take();
        if (n.kind != Token::Kind::Text) {
            error = a.fail(word + " takes a quoted text, not " + Args::describe(n));
            return false;
        }
        c.needle = n.text;
        if (c.list_test == ListTest::Count) {
            if (!a.need("comparison after the counted text", error)) return false;
            const Token& o = a.take();
            if (o.kind != Token::Kind::Word || !parse_compare(o.text, c.op) || c.op == CompareOp::Near) {
                error = a.fail(Args::describe(o) + " is not a comparison (==, !=, <, <=, >, >=)");
                return false;
            }
            if (!a.need("count", error)) return false;
            const Token& v = a.take();
            long long n = 0;
            if (v.kind != Token::Kind::Word || !parse_int(v.text, n) || n < 0 || n > 1'000'000'000) {
                error = a.fail("a count is a whole number from 0, not " + Args::describe(v));
                return false;
            }
            c.value = static_cast<int>(n);
            c.has_value = true;
        }
        return a.end(error);
    }
    if (word.empty() || !parse_compare(word, c.op)) {
        error = a.fail(Args::describe(t) + " is not a comparison (==, !=, <, <=, >, >=, ~=, contains, lacks or count)");
        return false;
    }
    if (!a.literal(c.value, error)) return false;
    c.has_value = true;
    return a.end(error);
}

bool parse_adnet(Args& a, ConsoleCommand& c, std::string& error) {
    if (!a.need("fill, fail, latency, close_after or close", error)) return false;
    const Token& t = a.take();
    std::string sub = t.kind == Token::Kind::Word ? t.text : std::string();
    auto seconds = [&](const char* what) {
        if (!a.need(what, error)) return false;
        const Token& v = a.take();
        if (v.kind != Token::Kind::Word || !parse_double(v.text, c.seconds) || c.seconds > 1e6) {
            error = a.fail(sub + " takes a number of seconds, not " + Args::describe(v));
            return false;
        }
        return true;
    };
    if (sub == "fill") {
        c.adnet = AdnetAction::Fill;
        if (!a.need("on or off", error)) return false;
        const Token& v = a.take();
        if (v.kind != Token::Kind::Word || (v.text != "on" && v.text != "off")) {
            error = a.fail("fill takes on or off, not " + Args::describe(v));
            return false;
        }
        c.fill = v.text == "on";
    } else if (sub == "fail") {
        c.adnet = AdnetAction::Fail;
        if (!a.need("number of loads to fail", error)) return false;
        const Token& v = a.take();
        long long n = -1;
        if (v.kind != Token::Kind::Word || !parse_int(v.text, n) || n < 0 || n > 1'000'000) {
            error = a.fail("fail takes a number of loads from 0, not " + Args::describe(v));
            return false;
        }
        c.fail_count = static_cast<int>(n);
        if (a.left()) {
            const Token& code = a.take();
            AdErrorCode parsed;
            if (code.kind != Token::Kind::Word || !parse_error_code(code.text, parsed)) {
                error = a.fail(Args::describe(code) + " is not an ad error code (NoFill, NetworkTimeout ...)");
                return false;
            }
            c.error_code = code.text;
        }
    } else if (sub == "latency") {
        c.adnet = AdnetAction::Latency;
        if (!seconds("latency in seconds")) return false;
        if (c.seconds < 0) {
            error = a.fail("latency cannot be negative");
            return false;
        }
    } else if (sub == "close_after") {
        c.adnet = AdnetAction::CloseAfter;
        if (!seconds("seconds (negative: until closed)")) return false;
    } else if (sub == "close") {
        c.adnet = AdnetAction::Close;
    } else {
        error = a.fail(Args::describe(t) + " is not fill, fail, latency, close_after or close");
        return false;
    }
    return a.end(error);
}

} // namespace

std::string_view compare_op_text(CompareOp op) {
    switch (op) {
    case CompareOp::Equal:
        return "==";
    case CompareOp::NotEqual:
        return "!=";
    case CompareOp::Less:
        return "<";
    case CompareOp::LessEqual:
        return "<=";
    case CompareOp::Greater:
        return ">";
    case CompareOp::GreaterEqual:
        return ">=";
    case CompareOp::Near:
        return "~=";
    }
    return "==";
}

bool is_console_list(std::string_view name) {
    return name == "log" || name == "events" || name == "ads" || name == "plays" || name == "intents" ||
           name == "opened";
}

bool parse_console_path(std::string_view text, ConsolePath& out, std::string& error) {
    return parse_path_text(text, out, error);
}

ParsedLine parse_console_line(std::string_view line) {
    ParsedLine r;
    auto fail = [&](std::string message) {
        r.kind = ParsedLine::Kind::Error;
        r.error = std::move(message);
        return r;
    };
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > max_console_line)
        return fail("the line is " + std::to_string(line.size()) + " bytes long; the longest allowed is " +
                    std::to_string(max_console_line));
    for (std::size_t i = 0; i < line.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", c);
            return fail(std::string("control byte ") + hex + " at column " + std::to_string(i + 1));
        }
    }
    std::size_t first = 0;
    while (first < line.size() && is_space(line[first]))
        ++first;
    if (first == line.size() || line[first] == '#') return r;

    std::size_t verb_end = first;
    while (verb_end < line.size() && !is_space(line[verb_end]))
        ++verb_end;
    std::string verb(line.substr(first, verb_end - first));
    ConsoleCommand& c = r.command;
    r.kind = ParsedLine::Kind::Command;

    if (verb == "echo") {
        c.verb = ConsoleVerb::Echo;
        std::size_t rest = verb_end;
        while (rest < line.size() && is_space(line[rest]))
            ++rest;
        c.text = std::string(line.substr(rest));
        return r;
    }

    std::vector<Token> tokens;
    std::string error;
    if (!tokenize(line, verb_end, tokens, error)) return fail(verb + ": " + error);
    Args a(verb, std::move(tokens));

    bool ok = true;
    if (verb == "load") {
        c.verb = ConsoleVerb::Load;
        if (!a.need("scene name or #<position>", error)) return fail(error);
        const Token& t = *a.peek();
        if (t.kind == Token::Kind::Word && t.text.starts_with('#')) {
            a.take();
            long long n = -1;
            if (!parse_int(std::string_view(t.text).substr(1), n) || n < 0 || n > 1'000'000)
                return fail("load: " + quoted(t.text) + " is not a build position (#0 is the first scene)");
            c.build_index = static_cast<int>(n);
        } else {
            ok = a.name("scene name", c.scene, error);
        }
        ok = ok && a.end(error);
    } else if (verb == "frames") {
        c.verb = ConsoleVerb::Frames;
        ok = a.need("number of frames", error);
        if (ok) {
            const Token& t = a.take();
            if (t.kind != Token::Kind::Word || !parse_int(t.text, c.frames) || c.frames < 0 || c.frames > max_frames)
                return fail("frames: " + Args::describe(t) + " is not a number of frames from 0 to " +
                            std::to_string(max_frames));
            ok = a.end(error);
        }
    } else if (verb == "seconds") {
        c.verb = ConsoleVerb::Seconds;
        ok = a.need("number of seconds", error);
        if (ok) {
            const Token& t = a.take();
            if (t.kind != Token::Kind::Word || !parse_double(t.text, c.seconds) || c.seconds < 0 ||
                c.seconds > max_frames / 60.0)
                return fail("seconds: " + Args::describe(t) + " is not a number of seconds from 0 to " +
                            std::to_string(max_frames / 60));
            ok = a.end(error);
        }
    } else if (verb == "pref") {
        ok = a.need("set or get", error);
        if (ok) {
            const Token& sub = a.take();
            if (sub.kind == Token::Kind::Word && sub.text == "set") {
                c.verb = ConsoleVerb::PrefSet;
                ok = a.name("key", c.key, error);
                if (ok && !a.need("value (a whole number or \"text\")", error)) ok = false;
                if (ok) {
                    const Token& v = a.take();
                    long long n = 0;
                    if (v.kind == Token::Kind::Text) {
                        c.value = v.text;
                    } else if (v.kind == Token::Kind::Word && parse_int(v.text, n) &&
                               n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) {
                        c.value = static_cast<int>(n);
                    } else {
                        return fail("pref set: " + Args::describe(v) +
                                    " is not a whole number or a quoted text (the store holds only those)");
                    }
                    c.has_value = true;
                    ok = a.end(error);
                }
            } else if (sub.kind == Token::Kind::Word && sub.text == "get") {
                c.verb = ConsoleVerb::PrefGet;
                ok = a.name("key", c.key, error) && a.end(error);
            } else {
                return fail("pref: " + Args::describe(sub) + " is not set or get");
            }
        }
    } else if (verb == "get") {
        c.verb = ConsoleVerb::Get;
        ok = a.path(c.path, error) && a.end(error);
    } else if (verb == "set") {
        c.verb = ConsoleVerb::Set;
        ok = a.path(c.path, error) && a.literal(c.value, error) && a.end(error);
        c.has_value = ok;
    } else if (verb == "call") {
        c.verb = ConsoleVerb::Call;
        ok = a.path(c.path, error);
        if (ok) {
            if (c.path.steps.empty() || c.path.steps.back().is_index)
                return fail("call: write the operation after the behaviour, as in Cutter.Pause, not " +
                            quoted(c.path.text));
            c.operation = c.path.steps.back().member;
            c.path.steps.pop_back();
            c.path.text.resize(c.path.text.size() - c.operation.size() - 1);
            if (a.left()) {
                ok = a.literal(c.value, error);
                c.has_value = ok;
            }
            ok = ok && a.end(error);
        }
    } else if (verb == "press") {
        c.verb = ConsoleVerb::Press;
        ok = a.path(c.path, error) && a.end(error);
    } else if (verb == "drive") {
        c.verb = ConsoleVerb::Drive;
        ok = parse_drive(a, c, error);
    } else if (verb == "enter" || verb == "leave") {
        c.verb = verb == "enter" ? ConsoleVerb::Enter : ConsoleVerb::Leave;
        ok = parse_trigger(a, c, error);
    } else if (is_console_list(verb)) {
        c.verb = ConsoleVerb::Show;
        c.key = verb;
        ok = a.end(error);
    } else if (verb == "expect") {
        c.verb = ConsoleVerb::Expect;
        ok = parse_expect(a, c, error);
    } else if (verb == "adnet") {
        c.verb = ConsoleVerb::Adnet;
        ok = parse_adnet(a, c, error);
    } else if (verb == "help") {
        c.verb = ConsoleVerb::Help;
        ok = a.end(error);
    } else {
        return fail("unknown command " + quoted(verb) + " (help lists the commands)");
    }
    if (!ok) return fail(error);
    return r;
}

} // namespace hb::engine
