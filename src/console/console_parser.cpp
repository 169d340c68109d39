/*
 * Turns one line of a console script into a typed command, or into an error message that tells the
 * script's author what is wrong with it. parse_console_line checks the raw bytes and cuts off the
 * first word; echo keeps the rest as it stands, and other lines go through tokenize into an Args
 * cursor. The parser that verb_parsers lists for the word then takes tokens from left to right, so
 * the order of its calls is the syntax of the command. The command is written only after the whole
 * line has been accepted. Nothing is run or looked up in a scene here, and no state passes from
 * one line to the next.
 */
#include "console/console_parser.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/message_text.hpp"
#include "engine/core/number_text.hpp"
#include "platform/services.hpp"

namespace hb::engine {

namespace {

// The most frames one command may ask for. parse_seconds divides it by 60 for its own limit, so
// changing it moves both commands.
constexpr long long max_frames = 1'000'000;

// One argument as it was written. A quoted "true" and a bare true hold the same characters, so
// parsers must test the kind before they trust the text.
struct Token {
    enum class Kind { Word, Text, Tuple };
    Kind kind = Kind::Word;
    std::string text; // Word: raw (quoted parts kept); Text: unescaped; Tuple: inside the parentheses
    std::size_t column = 1;
};

// These character tests compare against plain ASCII ranges, so they do not depend on the locale
// and take any char value, negative ones included. A tab separates words just as a space does.
bool is_space(char c) {
    return c == ' ' || c == '\t';
}
// Bytes above 0x7f are not letters here, so bare class and member names are ASCII only; object
// names and tags go through read_name, which has no such limit.
bool is_ident_start(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool is_ident_char(char c) {
    return is_ident_start(c) || (c >= '0' && c <= '9');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Reads a double-quoted text starting at `pos` (on the opening quote). On success `pos`
// is just past the closing quote.
bool read_quoted(std::string_view s, std::size_t& pos, std::string& out, std::string& error) {
    // Kept for the error at the end, which must point at the opening quote and not at the place
    // where the text ran out. Its column counts within `s`, which is the whole line only when
    // tokenize is the caller.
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
            // A backslash as the last character has nothing to escape, so the loop ends and the
            // text is reported as not closed.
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
                // Other escapes are refused instead of being kept as two characters, so a mistyped
                // \d shows up on its line and not later as a comparison that fails.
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
        // Columns count bytes from 1, while `i` counts from 0.
        t.column = i + 1;
        if (line[i] == '"') {
            t.kind = Token::Kind::Text;
            if (!read_quoted(line, i, t.text, error)) return false;
            // Without this, `"a"b` would quietly become two arguments.
            if (i < line.size() && !is_space(line[i])) {
                error = "a space must follow the quoted text that starts at column " + std::to_string(t.column);
                return false;
            }
        } else if (line[i] == '(') {
            t.kind = Token::Kind::Tuple;
            // The first closing parenthesis ends the tuple, so tuples do not nest. Spaces inside
            // are allowed, which makes `(1, 2, 3)` one token. A parenthesis in the middle of a
            // word has no special meaning.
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
                // Spaces inside the quotes must not end the word: `/"Main Camera"/Lens` is one
                // token. read_quoted is used only to find the closing quote; the decoded text is
                // dropped and the raw piece, quotes included, is appended, because the path parser
                // needs the quotes to tell a dot in a name from a member step.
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

// Reads a whole decimal number and fails on trailing characters, so "3.0" and "12x" are not whole
// numbers. std::from_chars does not accept a leading plus, which is why it is removed first. A
// value beyond long long fails too; narrower limits are left to the callers.
bool parse_int(std::string_view s, long long& out) {
    if (s.empty()) return false;
    std::string_view digits = s;
    if (digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '+') return false;
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), out);
    return r.ec == std::errc() && r.ptr == digits.data() + digits.size();
}

// Looks at the first character only. It decides whether a word is treated as a number or as a
// path, so "3abc" counts as numeric and gets a message about numbers.
bool looks_numeric(std::string_view s) {
    if (s.empty()) return false;
    char c = s.front();
    return is_digit(c) || c == '-' || c == '+' || c == '.';
}

// Reads at double precision without asking whether the value fits a float. The commands that take
// seconds use it directly and set limits of their own; values meant for the game go through
// read_console_float.
bool parse_double(std::string_view s, double& out) {
    if (!looks_numeric(s)) return false;
    std::string_view body = s.front() == '+' ? s.substr(1) : s;
    if (body.empty() || body.front() == '+') return false;
    return read_double(body, out);
}

// The game's numbers are 32-bit floats. A literal past their range (1e39, 1e400) would be
// stored as inf, and an inf or nan written out would spread through the physics, so each
// is refused where it stands on the line.
enum class FloatRead { Ok, NotANumber, NotFinite };

// Accepts either sign and any letter case, and the nan(...) form as well. It is a test of its own
// because looks_numeric turns "inf" away, and the word would then pass for a path or for plain
// nonsense.
bool is_non_finite_word(std::string_view s) {
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
    std::string lower;
    for (char c : s)
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == "inf" || lower == "infinity" || lower == "nan" || lower.starts_with("nan(");
}

// Whether a number is written correctly but lies past the largest double (1e400), which
// reads no better than one below the smallest (1e-400, which stays "not a number"): its
// first digit's place, with the exponent, is above 308.
bool past_a_double(std::string_view s) {
    if (!looks_numeric(s)) return false;
    if (s.front() == '-' || s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '-' || s.front() == '+') return false;
    double ignored = 0;
    // A text that reads as a double is not past the range, so 1e308 leaves here although its
    // place, worked out below, would be 309.
    if (read_double(s, ignored)) return false;
    long long exponent = 0;
    if (std::size_t e = s.find_first_of("eE"); e != std::string_view::npos) {
        std::string_view x = s.substr(e + 1);
        bool negative = !x.empty() && x.front() == '-';
        if (!x.empty() && (x.front() == '-' || x.front() == '+')) x.remove_prefix(1);
        if (x.empty()) return false;
        for (char c : x) {
            if (c < '0' || c > '9') return false; // not a number written correctly
            // The cap keeps a very long row of exponent digits from overflowing long long; a
            // million is already far beyond the 308 tested at the end.
            exponent = std::min<long long>(exponent * 10 + (c - '0'), 1'000'000);
        }
        exponent = negative ? -exponent : exponent;
        s = s.substr(0, e);
    }
    // For "1e400" the place is 1 and the exponent 400, giving 401, which is past the range. For
    // "1e-400" the sum is -399, so it is not. In "0.001" the zero before the point changes nothing
    // and the two after it take the place down to -2.
    long long place = 0; // of the first digit that is not 0: 1 for "1", -2 for "0.001"
    bool significant = false, point = false;
    for (char c : s) {
        if (c != '.' && (c < '0' || c > '9')) return false;
        if (c == '.') {
            if (point) return false;
            point = true;
        } else if (significant || c != '0') {
            significant = true;
            // Digits before the point, from the first that is not 0 on, each move the number one
            // place up; digits after the point no longer matter once a significant one has been
            // seen.
            if (!point) ++place;
        } else if (point) {
            --place;
        }
    }
    return place + exponent > 308;
}

// Writes `out` only on Ok, so a caller's default survives a failed read. The order matters: the
// words inf and nan are caught first, and only a text that does not read at all is asked whether
// it was too large, so that 1e400 gets the message about range and "abc" the one about not being a
// number.
FloatRead read_console_float(std::string_view s, float& out) {
    if (is_non_finite_word(s)) return FloatRead::NotFinite;
    double d = 0;
    if (parse_double(s, d)) {
        // The test is made on the narrowed value: 1e39 is a finite double but becomes inf as a
        // float.
        if (!std::isfinite(static_cast<float>(d))) return FloatRead::NotFinite;
        out = static_cast<float>(d);
        return FloatRead::Ok;
    }
    return past_a_double(s) ? FloatRead::NotFinite : FloatRead::NotANumber;
}

std::string not_finite(std::string_view s, std::size_t column) {
    return quoted(s) + " at column " + std::to_string(column) +
           " is not a finite number; numbers are at most 3.4e38 either side of 0";
}

// A whole number when the text is one, else a number.
bool parse_number(std::string_view s, std::size_t column, ConsoleLiteral& out, std::string& error) {
    // The spelling picks the type: "3" gives an int and "3.0" a float, because parse_int refuses
    // the point. The whole number has to be tried first, since "3" would read as a float as well.
    long long i = 0;
    if (parse_int(s, i)) {
        // parse_int works in long long, so 3000000000 gets this far and has to be stopped before
        // the cast to int.
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) {
            error = std::string(s) + " is too large for a whole number";
            return false;
        }
        out = static_cast<int>(i);
        return true;
    }
    float f = 0;
    switch (read_console_float(s, f)) {
    case FloatRead::Ok:
        out = f;
        return true;
    case FloatRead::NotFinite:
        error = not_finite(s, column);
        return false;
    case FloatRead::NotANumber:
        break;
    }
    error = quoted(s) + " is not a number";
    return false;
}

// Splits the inside at commas, trims each part and lets the number of parts choose the type: three
// make a Vec3, four a Quat. An empty part, as in `(1,,2)` or `()`, is not a number and fails.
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
        float f = 0;
        FloatRead read = read_console_float(part, f);
        // `part` is still a view into t.text, so the distance between the two pointers is its
        // offset. With `(1, 1e39)` opened at column 5, the second part lies 3 characters in and is
        // reported at column 5 + 1 + 3 = 9.
        if (read != FloatRead::Ok) {
            // The column of the part on the whole line: just past the parenthesis, then its place inside.
            std::size_t column = t.column + 1 + static_cast<std::size_t>(part.data() - t.text.data());
            error = "(" + t.text + ") is not a vector: " +
                    (read == FloatRead::NotFinite ? not_finite(part, column) : quoted(part) + " is not a number");
            return false;
        }
        parts.push_back(f);
        // The last part has no comma after it, so it has to be stored before the loop ends.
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

// Expects `pos` on the # and leaves it just past the digits. Ordinals count from 1, unlike the
// bracketed indexes of a path, which count from 0.
bool parse_ordinal(std::string_view s, std::size_t& pos, int& out, std::string& error) {
    ++pos; // '#'
    std::size_t start = pos;
    while (pos < s.size() && is_digit(s[pos]))
        ++pos;
    long long k = 0;
    // With no digits after the #, start equals pos. The upper bound keeps the value inside an int.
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
    // A quoted name may hold the characters that end a bare one, such as a dot or a slash. The
    // stops apply to bare names only, and a bare name also ends at a quote.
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

// Reads a root, then a row of .member and [index] steps. The root is an object path from /, a tag,
// a stored key, or a bare identifier. Only the spelling is checked; whether the names exist is not
// asked. `p` is filled as the text is read, so after a failure it holds a partial path.
bool parse_path_text(std::string_view s, ConsolePath& p, std::string& error) {
    // Clears names and steps left from an earlier use of the same object, since the code below
    // appends to them.
    p = ConsolePath{};
    p.text = std::string(s);
    std::size_t pos = 0;
    if (s.empty()) {
        error = "missing path";
        return false;
    }
    if (s.front() == '/') {
        p.root = ConsolePath::Root::Object;
        // Each turn eats one slash and one name: `/Car/Body.speed[2]` gives the names Car and
        // Body, stops at the dot and leaves .speed and [2] to the step loop. A # is not a stop
        // here, so it belongs to the object's name.
        while (pos < s.size() && s[pos] == '/') {
            ++pos;
            std::string name;
            if (!read_name(s, pos, "/.[", name, error, "object name")) return false;
            p.names.push_back(std::move(name));
        }
    } else if (s.starts_with("tag:")) {
        // The prefixes "tag:" and "pref." are tested before the bare identifier, which would
        // otherwise take "tag" or "pref" as its name.
        p.root = ConsolePath::Root::Tag;
        pos = 4;
        if (!read_name(s, pos, "#.[", p.name, error, "tag")) return false;
        if (pos < s.size() && s[pos] == '#' && !parse_ordinal(s, pos, p.ordinal, error)) return false;
    } else if (s.starts_with("pref.")) {
        p.root = ConsolePath::Root::Pref;
        // Stays just past "pref.", so that the next test can tell the int store from the text
        // store.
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
            // A bare key takes the rest of the text, dots and brackets included:
            // `pref.int.Best.Score` is the key "Best.Score", not a key followed by a member.
            p.name = std::string(s.substr(pos));
            pos = s.size();
        }
        if (p.name.empty()) {
            error = "missing key in " + quoted(s);
            return false;
        }
        // Leaves before the step loop, so a stored key never has steps.
        return true;
    } else if (is_ident_start(s.front())) {
        // No root is assigned here; the one a fresh ConsolePath starts with stands for this form.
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
            // `start` is the index after the dot, which is also the dot's own position counted
            // from 1, so the message can print it unchanged: in "Cutter." the dot is at position
            // 7. Digits are let through by the scan and refused as a first character by the test
            // below.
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
            // Only digits are scanned, so a sign or a space inside the brackets fails at the test
            // for the closing bracket.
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

// Works out what a written value is. Quoted text stays text whatever it says, a tuple becomes a
// vector or a quaternion, and a word is tried as a keyword, then as a number, then as a path to
// read the value from.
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
    // The keywords, and inf and nan below, are tested ahead of the path parser because each is
    // also a valid identifier and would be taken for a path.
    if (w == "none") {
        out = NoneLiteral{};
        return true;
    }
    if (w == "true" || w == "false") {
        out = w == "true";
        return true;
    }
    if (is_non_finite_word(w)) {
        error = not_finite(w, t.column);
        return false;
    }
    // A lone "-" or "." is no attempt at a number, so it falls through to the path parser, whose
    // message says it is neither a value nor a path.
    if (looks_numeric(w) && w != "-" && w != ".") return parse_number(w, t.column, out, error);
    ConsolePath p;
    if (!parse_path_text(w, p, error)) return false;
    out = std::move(p);
    return true;
}

// Compares the whole word, so "<=" cannot be taken for "<" and the order of the table does not
// matter. compare_op_text does the reverse and has to use the same spellings.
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
    // A cursor over the tokens. The vector does not change after construction, so references from
    // take and peek stay valid while later tokens are read.
    Args(std::string verb, std::vector<Token> tokens) : verb_(std::move(verb)), tokens_(std::move(tokens)) {}

    std::size_t left() const { return tokens_.size() - next_; }
    const Token* peek() const { return next_ < tokens_.size() ? &tokens_[next_] : nullptr; }
    // Does no bounds check: call it only after need, left or peek has shown that a token remains.
    const Token& take() { return tokens_[next_++]; }

    bool need(std::string_view what, std::string& error) {
        if (left()) return true;
        error = verb_ + ": missing " + std::string(what);
        return false;
    }
    // Leaves the extra token where it is and only reports it. There are no comments after a
    // command, so in `frames 3 # wait` the # is the unexpected token.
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
        // parse_path_text knows nothing of the command, so the verb is put in front here. Callers
        // pass the error on as it is, or it would carry the verb twice.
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
        // A word with a quote inside still holds its raw quotes, so `a"b c"` would give a name
        // containing them; the whole name must be quoted or none of it.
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
            return quoted(t.text);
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
    // Splits at the first equals sign, so a later one belongs to the value. The value may come
    // back empty, or with its quotes still on, as in `tag="Big Car"`, and is left to the caller to
    // judge.
    std::size_t eq = t.text.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    key = t.text.substr(0, eq);
    value = t.text.substr(eq + 1);
    return true;
}

// A command whose words are all read: nothing may follow them.
template <class Command> bool finish(Args& a, Command&& c, ConsoleCommand& out, std::string& error) {
    // The check comes before the assignment, so a line with extra words leaves the output command
    // untouched.
    if (!a.end(error)) return false;
    out = std::forward<Command>(c);
    return true;
}

// Shared by enter and leave, which differ only in the report. Options may come in any order, so
// the rules about which of them go together are checked after the loop.
bool parse_trigger(Args& a, TriggerReport report, ConsoleCommand& out, std::string& error) {
    TriggerCommand c;
    c.report = report;
    if (!a.path(c.path, error)) return false;
    bool has_tag = false, has_layer = false;
    while (a.left()) {
        const Token& t = a.take();
        std::string key, value;
        if (!split_option(t, key, value)) {
            error = a.fail(Args::describe(t) + " is not from=<path>, tag=<Tag> or layer=<N>");
            return false;
        }
        // Each option is matched only while it has not been seen; a second one falls through to
        // the branch that reports it as given twice.
        if (key == "from" && !c.from) {
            c.from.emplace();
            if (!parse_path_text(value, *c.from, error)) {
                error = a.fail("from=: " + error);
                return false;
            }
        } else if (key == "tag" && !has_tag) {
            has_tag = true;
            if (value.starts_with('"')) {
                // The tokenizer left the quotes in place, so the tag is decoded here. An empty
                // error after a failed condition means that the text itself read well and
                // something follows the closing quote.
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
    // The two flags are equal when both options are given or neither is, so one test covers both
    // mistakes and the message tells them apart.
    if (c.from.has_value() == has_tag) {
        error = a.fail(c.from ? "give from=<path> or tag=<Tag>, not both"
                              : "say what enters: from=<path> or tag=<Tag> [layer=<N>]");
        return false;
    }
    if (has_layer && !has_tag) {
        error = a.fail("layer= goes with tag=, not with from=");
        return false;
    }
    out = std::move(c);
    return true;
}

bool parse_enter(Args& a, ConsoleCommand& out, std::string& error) {
    return parse_trigger(a, TriggerReport::Enter, out, error);
}

bool parse_leave(Args& a, ConsoleCommand& out, std::string& error) {
    return parse_trigger(a, TriggerReport::Leave, out, error);
}

// All three options are optional and may come in any order; one that is left out keeps the default
// of DriveCommand. The size of a value is not limited beyond being a finite float.
bool parse_drive(Args& a, ConsoleCommand& out, std::string& error) {
    DriveCommand c;
    if (!a.path(c.path, error)) return false;
    bool seen[3] = {false, false, false};
    while (a.left()) {
        const Token& t = a.take();
        std::string key, value;
        int which = -1;
        // A token without an equals sign and an unknown key both leave -1 and share one message.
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
        float& slot = which == 0 ? c.throttle : which == 1 ? c.brake : c.steer;
        switch (read_console_float(value, slot)) {
        case FloatRead::Ok:
            break;
        case FloatRead::NotFinite:
            // Points at the value and not at the option: for `throttle=1e39` at column 10 that is
            // 10 + 8 + 1 = 19.
            error = a.fail(key + "=: " + not_finite(value, t.column + key.size() + 1));
            return false;
        case FloatRead::NotANumber:
            error = a.fail(key + "= takes a number, not " + quoted(value));
            return false;
        }
    }
    out = std::move(c);
    return true;
}

// Handles the three list tests, whose word parse_expect has already taken. All need a quoted text;
// count also needs a comparison and a number, as in `expect log count "saved" >= 2`.
bool parse_expect_list(Args& a, ConsolePath path, const std::string& word, ConsoleCommand& out, std::string& error) {
    ExpectListCommand c;
    c.path = std::move(path);
    // The caller passes only contains, lacks or count, so what is left over is count.
    c.test = word == "contains" ? ListTest::Contains : word == "lacks" ? ListTest::Lacks : ListTest::Count;
    if (!a.need("quoted text", error)) return false;
    const Token& n = a.take();
    if (n.kind != Token::Kind::Text) {
        error = a.fail(word + " takes a quoted text, not " + Args::describe(n));
        return false;
    }
    c.needle = n.text;
    if (c.test == ListTest::Count) {
        if (!a.need("comparison after the counted text", error)) return false;
        const Token& o = a.take();
        // Near is a valid operator for values, but counts are whole numbers, so it is refused here
        // although parse_compare accepts it.
        if (o.kind != Token::Kind::Word || !parse_compare(o.text, c.op) || c.op == CompareOp::Near) {
            error = a.fail(Args::describe(o) + " is not a comparison (==, !=, <, <=, >, >=)");
            return false;
        }
        if (!a.need("count", error)) return false;
        const Token& v = a.take();
        long long k = 0;
        if (v.kind != Token::Kind::Word || !parse_int(v.text, k) || k < 0 || k > 1'000'000'000) {
            error = a.fail("a count is a whole number from 0, not " + Args::describe(v));
            return false;
        }
        c.count = static_cast<int>(k);
    }
    return finish(a, std::move(c), out, error);
}

bool parse_expect(Args& a, ConsoleCommand& out, std::string& error) {
    ExpectCommand c;
    if (!a.path(c.path, error)) return false;
    if (!a.need("comparison (==, !=, <, <=, >, >=, ~=, contains, lacks or count)", error)) return false;
    const Token& t = a.take();
    // A quoted text or a tuple leaves the word empty, so a quoted "contains" is not taken for the
    // test of that name.
    std::string word = t.kind == Token::Kind::Word ? t.text : std::string();
    if (word == "contains" || word == "lacks" || word == "count")
        return parse_expect_list(a, std::move(c.path), word, out, error);
    if (word.empty() || !parse_compare(word, c.op)) {
        error = a.fail(Args::describe(t) + " is not a comparison (==, !=, <, <=, >, >=, ~=, contains, lacks or count)");
        return false;
    }
    if (!a.literal(c.value, error)) return false;
    return finish(a, std::move(c), out, error);
}

bool parse_adnet(Args& a, ConsoleCommand& out, std::string& error) {
    AdnetCommand c;
    if (!a.need("fill, fail, latency, close_after or close", error)) return false;
    const Token& t = a.take();
    std::string sub = t.kind == Token::Kind::Word ? t.text : std::string();
    // Reads the amount shared by latency and close_after. Negative numbers pass, because
    // close_after uses them to mean "until closed"; latency refuses them itself.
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
        c.action = AdnetAction::Fill;
        if (!a.need("on or off", error)) return false;
        const Token& v = a.take();
        if (v.kind != Token::Kind::Word || (v.text != "on" && v.text != "off")) {
            error = a.fail("fill takes on or off, not " + Args::describe(v));
            return false;
        }
        c.fill = v.text == "on";
    } else if (sub == "fail") {
        c.action = AdnetAction::Fail;
        if (!a.need("number of loads to fail", error)) return false;
        const Token& v = a.take();
        long long n = -1;
        if (v.kind != Token::Kind::Word || !parse_int(v.text, n) || n < 0 || n > 1'000'000) {
            error = a.fail("fail takes a number of loads from 0, not " + Args::describe(v));
            return false;
        }
        c.fail_count = static_cast<int>(n);
        // The error code may be left out, and the default of AdnetCommand then stays.
        if (a.left()) {
            const Token& code = a.take();
            AdErrorCode parsed;
            // The code is parsed only to check that it exists; the command keeps its text.
            if (code.kind != Token::Kind::Word || !parse_error_code(code.text, parsed)) {
                error = a.fail(Args::describe(code) + " is not an ad error code (NoFill, NetworkTimeout ...)");
                return false;
            }
            c.error_code = code.text;
        }
    } else if (sub == "latency") {
        c.action = AdnetAction::Latency;
        if (!seconds("latency in seconds")) return false;
        if (c.seconds < 0) {
            error = a.fail("latency cannot be negative");
            return false;
        }
    } else if (sub == "close_after") {
        c.action = AdnetAction::CloseAfter;
        if (!seconds("seconds (negative: until closed)")) return false;
    } else if (sub == "close") {
        c.action = AdnetAction::Close;
    } else {
        error = a.fail(Args::describe(t) + " is not fill, fail, latency, close_after or close");
        return false;
    }
    return finish(a, std::move(c), out, error);
}

bool parse_load(Args& a, ConsoleCommand& out, std::string& error) {
    LoadCommand c;
    if (!a.need("scene name or #<position>", error)) return false;
    // Only peeked at, because name below takes the token itself when it is not a position.
    const Token& t = *a.peek();
    // A # starts a comment only at the beginning of a line, so `load #2` reaches this test. The
    // token must be a bare word: a scene whose name begins with # can still be loaded by quoting
    // it.
    if (t.kind == Token::Kind::Word && t.text.starts_with('#')) {
        a.take();
        long long n = -1;
        if (!parse_int(std::string_view(t.text).substr(1), n) || n < 0 || n > 1'000'000) {
            error = "load: " + quoted(t.text) + " is not a build position (#0 is the first scene)";
            return false;
        }
        c.build_index = static_cast<int>(n);
    } else if (!a.name("scene name", c.scene, error)) {
        return false;
    }
    return finish(a, std::move(c), out, error);
}

// `frames <N>` and `seconds <S>`: one amount from 0 to `most`, which `read` takes from the word.
template <class Command, class Read>
bool parse_amount(Args& a, const std::string& unit, long long most, Read read, ConsoleCommand& out,
                  std::string& error) {
    Command c;
    if (!a.need("number of " + unit, error)) return false;
    const Token& t = a.take();
    // `read` both converts and checks the range, so a word that is no number and one that is too
    // large get the same message, which states the range.
    if (t.kind != Token::Kind::Word || !read(t.text, c)) {
        error = a.fail(Args::describe(t) + " is not a number of " + unit + " from 0 to " + std::to_string(most));
        return false;
    }
    return finish(a, std::move(c), out, error);
}

bool parse_frames(Args& a, ConsoleCommand& out, std::string& error) {
    auto read = [](const std::string& w, FramesCommand& c) {
        return parse_int(w, c.frames) && c.frames >= 0 && c.frames <= max_frames;
    };
    return parse_amount<FramesCommand>(a, "frames", max_frames, read, out, error);
}

bool parse_seconds(Args& a, ConsoleCommand& out, std::string& error) {
    auto read = [](const std::string& w, SecondsCommand& c) {
        // The limit is 1,000,000 / 60.0, about 16666.7 seconds; the whole-number division below
        // gives the 16666 that the message prints.
        return parse_double(w, c.seconds) && c.seconds >= 0 && c.seconds <= max_frames / 60.0;
    };
    return parse_amount<SecondsCommand>(a, "seconds", max_frames / 60, read, out, error);
}

// The spelling chooses the stored type: a bare 5 is a whole number and a quoted "5" is text.
// Anything else, such as 1.5 or true, is refused.
bool parse_pref_set(Args& a, ConsoleCommand& out, std::string& error) {
    PrefSetCommand c;
    if (!a.name("key", c.key, error)) return false;
    if (!a.need("value (a whole number or \"text\")", error)) return false;
    const Token& v = a.take();
    long long n = 0;
    if (v.kind == Token::Kind::Text) {
        c.value = v.text;
    } else if (v.kind == Token::Kind::Word && parse_int(v.text, n) && n >= std::numeric_limits<int>::min() &&
               n <= std::numeric_limits<int>::max()) {
        c.value = static_cast<int>(n);
    } else {
        error = "pref set: " + Args::describe(v) + " is not a whole number or a quoted text (the store holds only those)";
        return false;
    }
    return finish(a, std::move(c), out, error);
}

bool parse_pref_get(Args& a, ConsoleCommand& out, std::string& error) {
    PrefGetCommand c;
    if (!a.name("key", c.key, error)) return false;
    return finish(a, std::move(c), out, error);
}

bool parse_pref(Args& a, ConsoleCommand& out, std::string& error) {
    if (!a.need("set or get", error)) return false;
    // The sub-command is taken here, so both parsers below start at the key.
    const Token& sub = a.take();
    if (sub.kind == Token::Kind::Word && sub.text == "set") return parse_pref_set(a, out, error);
    if (sub.kind == Token::Kind::Word && sub.text == "get") return parse_pref_get(a, out, error);
    error = "pref: " + Args::describe(sub) + " is not set or get";
    return false;
}

// The verbs whose whole line is one path.
template <class Command> bool parse_path_only(Args& a, ConsoleCommand& out, std::string& error) {
    Command c;
    if (!a.path(c.path, error)) return false;
    return finish(a, std::move(c), out, error);
}

bool parse_set(Args& a, ConsoleCommand& out, std::string& error) {
    SetCommand c;
    if (!a.path(c.path, error) || !a.literal(c.value, error)) return false;
    return finish(a, std::move(c), out, error);
}

// Reads the target and the operation as one path and then takes the last step off as the
// operation's name. A stored key has no steps, so it cannot be called.
bool parse_call(Args& a, ConsoleCommand& out, std::string& error) {
    CallCommand c;
    if (!a.path(c.path, error)) return false;
    if (c.path.steps.empty() || c.path.steps.back().is_index) {
        error = "call: write the operation after the behaviour, as in Cutter.Pause, not " + quoted(c.path.text);
        return false;
    }
    c.operation = c.path.steps.back().member;
    c.path.steps.pop_back();
    // Keeps the path's text in line with its shortened steps. Members cannot be quoted, so the
    // text ends in exactly a dot and the name: "Cutter.Pause" has 12 characters, less 5 and 1
    // leaves the 6 of "Cutter".
    c.path.text.resize(c.path.text.size() - c.operation.size() - 1);
    // The optional is filled only when a token remains, so a call without an argument stays
    // distinct from one given `none`.
    if (a.left() && !a.literal(c.argument.emplace(), error)) return false;
    return finish(a, std::move(c), out, error);
}

bool parse_help(Args& a, ConsoleCommand& out, std::string& error) {
    return finish(a, HelpCommand{}, out, error);
}

// The command words and their parsers (`echo` takes its line as it stands, and the
// recorded lists are commands too: console_lists.hpp).
struct VerbParser {
    // A parser returns false with a message that already names the verb, or true with the command
    // set.
    std::string_view word;
    bool (*parse)(Args&, ConsoleCommand&, std::string&);
};
// A new verb needs a parser and a row here. The table is searched before the recorded lists, so a
// verb spelled like a list would hide that list's command.
const VerbParser verb_parsers[] = {
    {"load", parse_load},
    {"frames", parse_frames},
    {"seconds", parse_seconds},
    {"pref", parse_pref},
    {"get", parse_path_only<GetCommand>},
    {"set", parse_set},
    {"call", parse_call},
    {"press", parse_path_only<PressCommand>},
    {"drive", parse_drive},
    {"enter", parse_enter},
    {"leave", parse_leave},
    {"expect", parse_expect},
    {"adnet", parse_adnet},
    {"help", parse_help},
};

} // namespace

// Gives the spelling that parse_compare reads. The return after the switch covers a value outside
// the enum.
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

// Opens the path grammar to callers that have no script line. No tokenizer runs first, so a bare
// object name may hold spaces here, while on a script line it has to be quoted. Errors carry no
// verb.
bool parse_console_path(std::string_view text, ConsolePath& out, std::string& error) {
    return parse_path_text(text, out, error);
}

// A blank line or a comment gives back the result as it was first constructed, an accepted line a
// command, and anything else an error.
ParsedLine parse_console_line(std::string_view line) {
    ParsedLine r;
    // Sets the kind again because it may already say Command by the time a parser fails.
    auto fail = [&](std::string message) {
        r.kind = ParsedLine::Kind::Error;
        r.error = std::move(message);
        return r;
    };
    // Scripts with Windows line ends leave a carriage return here. It has to go before the byte
    // check below, which would refuse it as control byte 0x0D.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > max_console_line)
        return fail("the line is " + std::to_string(line.size()) + " bytes long; the longest allowed is " +
                    std::to_string(max_console_line));
    for (std::size_t i = 0; i < line.size(); ++i) {
        // The cast matters where char is signed: bytes of UTF-8 text would be negative, fall below
        // 0x20 and be refused as control bytes.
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
    r.kind = ParsedLine::Kind::Command;

    // Handled before the tokenizer runs, so unbalanced quotes and repeated or trailing spaces come
    // through unchanged. An echo with nothing after it gives an empty text.
    if (verb == "echo") {
        std::size_t rest = verb_end;
        while (rest < line.size() && is_space(line[rest]))
            ++rest;
        r.command = EchoCommand{std::string(line.substr(rest))};
        return r;
    }

    std::vector<Token> tokens;
    std::string error;
    // Starts after the verb but passes the whole line, so that columns in messages match what the
    // author sees. Tokenizer errors lack the verb, which is added here.
    if (!tokenize(line, verb_end, tokens, error)) return fail(verb + ": " + error);
    Args a(verb, std::move(tokens));

    for (const VerbParser& v : verb_parsers)
        if (v.word == verb) {
            // The message already begins with the verb, so it is passed on unchanged.
            if (!v.parse(a, r.command, error)) return fail(error);
            return r;
        }
    // The names of the recorded lists are commands without arguments, so a list added to
    // console_lists can be printed without a change here.
    if (const ConsoleListInfo* list = find_console_list(verb)) {
        if (!a.end(error)) return fail(error);
        r.command = ShowCommand{list->list};
        return r;
    }
    return fail("unknown command " + quoted(verb) + " (help lists the commands)");
}

} // namespace hb::engine
