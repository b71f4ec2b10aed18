// Our own reader rather than a library tokenizer. The records need, all at once, what the
// tokenizers at hand do not give together: the line and column of every fault, keys seen twice in
// one object, a depth limit enforced without recursion, integers kept as written (a fraction or an
// exponent is a type error, and no range is lost through a double), strict UTF-8 with lone
// surrogate escapes refused, and a description of each misplaced value for its message. A pull
// reader does exactly that in a few hundred lines, reads a history line at a few hundred MB/s and
// builds no document on the way.
#include "model/json_reader.hpp"

#include <array>
#include <bit>
#include <cstring>

#include "platform/try.hpp"
#include "platform/text_basics.hpp"

namespace larkspan {
namespace {

// Marks 0x20 to 0x7F except the quote and backslash, so DEL (0x7F) counts as plain; controls and
// bytes from 0x80 up stay false from the zero initialisation. The word test in plain_run_end must
// flag the same bytes, or the result would depend on where a byte falls in the eight-byte steps.
constexpr std::array<bool, 256> make_plain_table() {
    std::array<bool, 256> table{};
    for (int c = 0x20; c < 0x80; ++c)
        table[c] = c != '"' && c != '\\';
    return table;
}
constexpr std::array<bool, 256> PLAIN = make_plain_table();

// The first offset from i on whose byte is not plain string content (a quote, a backslash, a control
// or a non-ASCII byte), or n. Eight bytes at a time: a borrow only runs upward from a byte that
// matched, so the lowest flagged byte is a true match.
std::size_t plain_run_end(const char* p, std::size_t i, std::size_t n) {
    // The lowest flagged byte is the first in the text only when the word is loaded little-endian.
    // On other machines the table loop below does the whole scan.
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t ONES = 0x0101010101010101u;
        constexpr std::uint64_t HIGHS = 0x8080808080808080u;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t x;
            // memcpy because p + i need not be aligned for a 64-bit load.
            std::memcpy(&x, p + i, 8);
            const std::uint64_t quote = x ^ (ONES * '"');
            const std::uint64_t backslash = x ^ (ONES * '\\');
            // The high bit of a byte is set when it equals the quote or backslash (its XOR is
            // zero, and subtracting one borrows), when it is below 0x20, or when it is already
            // 0x80 or more.
            const std::uint64_t special =
                (((quote - ONES) & ~quote) | ((backslash - ONES) & ~backslash) | (x - ONES * 0x20) | x) &
                HIGHS;
            // A flagged byte k has its lowest set bit at 8k + 7. If byte 2 is the first match,
            // countr_zero gives 23, and 23 / 8 = 2.
            if (special != 0) return i + static_cast<std::size_t>(std::countr_zero(special) / 8);
        }
    }
    // Finishes the last bytes, fewer than eight after the word loop.
    while (i < n && PLAIN[static_cast<unsigned char>(p[i])])
        ++i;
    return i;
}

// Takes an int so that the -1 standing for the end of the text can be passed in and is simply not
// a digit.
bool is_digit(int c) {
    return c >= '0' && c <= '9';
}

} // namespace

// The fault carries just the offset, while the message stays in the reader. A later failure
// replaces it, so error_text must be asked of the same reader before anything else fails in it.
std::unexpected<JsonFault> JsonReader::fail(std::string message, std::size_t offset) {
    message_ = std::move(message);
    return std::unexpected(JsonFault{offset});
}

// The string body from `start` (just past the opening quote) to its closing quote, escapes decoded
// into `out` when Keep. Returns the offset just past the closing quote.
template <bool Keep> JsonResult<std::size_t> JsonReader::scan_string(std::size_t start, std::string* out) {
    const std::string_view text = text_;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = start;
    std::size_t run = start;
    for (;;) {
        i = plain_run_end(text.data(), i, n);
        if (i >= n) return fail("EOF while parsing a string", n);
        const unsigned c = p[i];
        if (c == '"') {
            if constexpr (Keep) out->append(text.data() + run, i - run);
            return i + 1;
        }
        if (c == '\\') {
            if constexpr (Keep) out->append(text.data() + run, i - run);
            const std::size_t escape = i;
            if (i + 1 >= n) return fail("EOF while parsing a string", n);
            const char e = text[i + 1];
            char plain = 0;
            switch (e) {
            case '"':
                plain = '"';
                break;
            case '\\':
                plain = '\\';
                break;
            case '/':
                plain = '/';
                break;
            case 'b':
                plain = '\b';
                break;
            case 'f':
                plain = '\f';
                break;
            case 'n':
                plain = '\n';
                break;
            case 'r':
                plain = '\r';
                break;
            case 't':
                plain = '\t';
                break;
            case 'u':
                break;
            default:
                return fail("invalid escape", i + 1);
            }
            if (plain != 0) {
                if constexpr (Keep) *out += plain;
                i += 2;
                run = i;
                continue;
            }
            auto read_hex = [&](std::size_t at) -> JsonResult<char32_t> {
                char32_t v = 0;
                for (std::size_t k = 0; k < 4; ++k) {
                    if (at + k >= n) return fail("EOF while parsing a string", n);
                    const int h = hex_digit_value(text[at + k]);
                    if (h < 0) return fail("invalid escape", at + k);
                    v = (v << 4) | static_cast<char32_t>(h);
                }
                return v;
            };
            // i is still on the backslash, so the digits start at i + 2 and the escape spans six
            // bytes.
            char32_t cp = TRY(read_hex(i + 2));
            i += 6;
            if (is_trailing_surrogate(cp)) return fail("lone trailing surrogate in hex escape", escape);
            if (is_leading_surrogate(cp)) {
                if (i + 1 >= n || text[i] != '\\' || text[i + 1] != 'u')
                    return fail("lone leading surrogate in hex escape", escape);
                const char32_t low = TRY(read_hex(i + 2));
                if (!is_trailing_surrogate(low)) return fail("lone leading surrogate in hex escape", escape);
                cp = combine_surrogates(cp, low);
                i += 6;
            }
            if constexpr (Keep) append_utf8(*out, cp);
            run = i;
            continue;
        }
        if (c < 0x20) return fail("control character (\\u0000-\\u001F) found while parsing a string", i);
        // Only bytes from 0x80 up get here. A valid sequence is stepped over without moving `run`,
        // so it is copied as it stands along with the plain text around it.
        const int length = utf8_sequence(p + i, n - i);
        if (length < 0) return fail("invalid UTF-8", i);
        i += static_cast<std::size_t>(length);
    }
}

// Called with pos_ on the opening bracket. The depth counts containers entered and not yet closed;
// next_key and next_element lower it when they consume the closing bracket.
JsonResult<void> JsonReader::enter() {
    if (++depth_ > JSON_DEPTH_LIMIT) return fail("recursion limit exceeded", pos_);
    ++pos_;
    return {};
}

// A key of plain characters is returned as a view into the text, with no copy. Otherwise the view
// is into key_scratch_, which the next such key overwrites, even one inside this key's value, so a
// caller that needs the key after reading the value must copy it.
inline JsonResult<std::string_view> JsonReader::key_text() {
    const std::size_t start = pos_ + 1;
    const std::size_t i = plain_run_end(text_.data(), start, text_.size());
    if (i < text_.size() && text_[i] == '"') {
        pos_ = i + 1;
        return text_.substr(start, i - start);
    }
    key_scratch_.clear();
    pos_ = TRY(scan_string<true>(start, &key_scratch_));
    return std::string_view(key_scratch_);
}

// Call with `first` true right after enter(), then with false after each value has been read.
// False means the object has closed and its depth is released; true leaves pos_ just past the
// colon. key_end is the offset of the key's closing quote.
JsonResult<bool> JsonReader::next_key(bool first, std::string_view& key, std::size_t& key_end) {
    int c = peek();
    if (c == '}') {
        closed_at_ = pos_++;
        --depth_;
        return false;
    }
    if (!first) {
        if (c != ',') {
            if (c < 0) return fail("EOF while parsing an object", pos_);
            return fail("expected `,` or `}`", pos_);
        }
        ++pos_;
        c = peek();
        // The closing brace was tested before the comma, so one seen here can only follow a comma,
        // as in {"a":1,}.
        if (c == '}') return fail("trailing comma", pos_);
    }
    if (c < 0) return fail("EOF while parsing an object", pos_);
    if (c != '"') return fail("key must be a string", pos_);
    key = TRY(key_text());
    key_end = pos_ - 1;
    c = peek();
    if (c != ':') {
        if (c < 0) return fail("EOF while parsing an object", pos_);
        return fail("expected `:`", pos_);
    }
    ++pos_;
    return true;
}

// The array counterpart of next_key, with the same use of `first`. On true, pos_ is on the first
// character of the element, which the caller must then read.
JsonResult<bool> JsonReader::next_element(bool first) {
    int c = peek();
    if (c == ']') {
        closed_at_ = pos_++;
        --depth_;
        return false;
    }
    if (!first) {
        if (c != ',') {
            if (c < 0) return fail("EOF while parsing a list", pos_);
            return fail("expected `,` or `]`", pos_);
        }
        ++pos_;
        c = peek();
        if (c == ']') return fail("trailing comma", pos_);
    }
    if (c < 0) return fail("EOF while parsing a list", pos_);
    return true;
}

// pos_ must be on the opening quote. A string with no escape or non-ASCII byte is copied in one
// step; others are scanned again from their start by the slow path. `out` is replaced, not
// appended to.
JsonResult<void> JsonReader::read_string(std::string& out) {
    const std::size_t start = pos_ + 1;
    const std::size_t i = plain_run_end(text_.data(), start, text_.size());
    if (i < text_.size() && text_[i] == '"') {
        out.assign(text_.data() + start, i - start);
        pos_ = i + 1;
        return {};
    }
    return read_string_slow(out, start);
}

JsonResult<void> JsonReader::read_string_slow(std::string& out, std::size_t start) {
    out.clear();
    // On failure pos_ stays on the opening quote and `out` may hold the part decoded so far.
    pos_ = TRY(scan_string<true>(start, &out));
    return {};
}

// Skipping still refuses bad escapes, control characters and invalid UTF-8, so an ignored value is
// held to the same rules as one that is read.
JsonResult<void> JsonReader::skip_string() {
    pos_ = TRY(scan_string<false>(pos_ + 1, nullptr));
    return {};
}

// Checks the grammar and keeps the spelling without converting, so range checks are left to the
// caller. For -12.5e3 the text is all seven characters, `negative` is true, `integer` is false and
// `last` is the offset of the 3. 1.0 and 1e3 are not integers either.
JsonResult<JsonNumber> JsonReader::read_number() {
    const std::size_t n = text_.size();
    const std::size_t start = pos_;
    std::size_t i = pos_;
    JsonNumber number;
    // Past the end this gives -1, which matches no character, so the tests below need no bounds
    // checks.
    auto at = [&](std::size_t k) { return k < n ? static_cast<unsigned char>(text_[k]) : -1; };
    if (at(i) == '-') {
        number.negative = true;
        ++i;
    }
    if (at(i) == '0') {
        ++i;
        // A leading zero must stand alone: 01 fails at the 1, while 0 and -0 pass.
        if (is_digit(at(i))) return fail("invalid number", i);
    } else if (is_digit(at(i))) {
        while (is_digit(at(i)))
            ++i;
    } else {
        return fail(i < n ? "invalid number" : "EOF while parsing a value", i);
    }
    if (at(i) == '.') {
        ++i;
        number.integer = false;
        if (!is_digit(at(i))) return fail(i < n ? "invalid number" : "EOF while parsing a value", i);
        while (is_digit(at(i)))
            ++i;
    }
    if (at(i) == 'e' || at(i) == 'E') {
        ++i;
        number.integer = false;
        if (at(i) == '+' || at(i) == '-') ++i;
        if (!is_digit(at(i))) return fail(i < n ? "invalid number" : "EOF while parsing a value", i);
        while (is_digit(at(i)))
            ++i;
    }
    number.text = text_.substr(start, i - start);
    number.last = i - 1;
    pos_ = i;
    return number;
}

// The caller has already seen t, f or n, so any other first character would be taken for null
// here. What follows the word is left to the next step: in truex the x is reported by whichever
// call comes after.
JsonResult<void> JsonReader::read_literal() {
    std::string_view word;
    switch (text_[pos_]) {
    case 't':
        word = "true";
        break;
    case 'f':
        word = "false";
        break;
    default:
        word = "null";
        break;
    }
    for (std::size_t k = 1; k < word.size(); ++k) {
        const std::size_t i = pos_ + k;
        if (i >= text_.size()) return fail("EOF while parsing a value", i);
        if (text_[i] != word[k]) return fail("invalid literal", i);
    }
    pos_ += word.size();
    return {};
}

// Uses an explicit stack instead of recursion. For [1,{}]: `[` is pushed, 1 is read, the comma
// leads on to `{`, which is pushed and popped at once as empty, then `]` pops the array and the
// value is done.
JsonResult<void> JsonReader::skip_value() {
    // Opened containers of this value; the depth limit bounds it.
    std::array<char, JSON_DEPTH_LIMIT + 1> open{};
    int top = 0;
    std::string_view key;
    std::size_t key_end = 0;
    for (;;) {
        const int c = peek();
        if (c == '{') {
            // enter() must succeed before the push: its depth check is what keeps `top` within the
            // array.
            TRY(enter());
            open[top++] = '{';
            // With a first key found, the loop goes on to read its value. An empty container is
            // popped and falls through as a complete value.
            if (TRY(next_key(true, key, key_end))) continue;
            --top;
        } else if (c == '[') {
            TRY(enter());
            open[top++] = '[';
            if (TRY(next_element(true))) continue;
            --top;
        } else if (c == '"') {
            TRY(skip_string());
        } else if (c == '-' || is_digit(c)) {
            TRY(read_number());
        } else if (c == 't' || c == 'f' || c == 'n') {
            TRY(read_literal());
        } else {
            return std::unexpected(unexpected_here());
        }
        // A value is complete: close every container that ends here.
        for (;;) {
            if (top == 0) return {};
            const bool more =
                open[top - 1] == '{' ? TRY(next_key(false, key, key_end)) : TRY(next_element(false));
            if (more) break;
            --top;
        }
    }
}

// Consumes a scalar in order to describe it, and puts the fault on its last character; for a
// container it is the opening bracket. An expected string that finds 42 gives "integer `42`" with
// the column of the 2. If the scalar is itself malformed, that fault is returned instead.
JsonFault JsonReader::invalid_type(std::string_view expected, bool show_value) {
    const int c = peek();
    std::string found;
    std::size_t at = pos_;
    if (c == '{') {
        found = "map";
    } else if (c == '[') {
        found = "sequence";
    } else if (c == '"') {
        std::string s;
        if (auto read = read_string(s); !read) return read.error();
        found = show_value ? "string " + describe_string(s) : "string";
        at = pos_ - 1;
    } else if (c == 't' || c == 'f' || c == 'n') {
        if (auto read = read_literal(); !read) return read.error();
        found = c == 'n' ? "null" : !show_value ? "boolean" : c == 't' ? "boolean `true`" : "boolean `false`";
        at = pos_ - 1;
    } else if (c == '-' || is_digit(c)) {
        auto number = read_number();
        if (!number) return number.error();
        found = number->integer ? "integer" : "floating point";
        if (show_value) found += " `" + std::string(number->text) + "`";
        at = number->last;
    } else {
        return unexpected_here();
    }
    return fail("invalid type: " + found + ", expected " + std::string(expected), at).error();
}

JsonFault JsonReader::unexpected_here(std::string_view what) {
    if (pos_ >= text_.size()) return fail("EOF while parsing a value", text_.size()).error();
    return fail(std::string(what), pos_).error();
}

// Reading one value stops right after it, so a whole document needs this call as well to refuse
// something like `{} x`.
JsonResult<void> JsonReader::expect_end() {
    if (peek() >= 0) return fail("trailing characters", pos_);
    return {};
}

std::string JsonReader::error_text(const JsonFault& fault) const {
    const std::size_t offset = fault.offset < text_.size() ? fault.offset : text_.size();
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text_[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    return message_ + " at line " + std::to_string(line) + " column " +
           std::to_string(offset - line_start + 1);
}

std::string describe_string(std::string_view text) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char ch : text) {
        // Made unsigned so that bytes from 0x80 up do not compare as below 0x20.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                out += "\\u00";
                out += HEX[c >> 4];
                out += HEX[c & 0xF];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

std::expected<void, std::string> validate_json_text(std::string_view text) {
    JsonReader reader(text);
    auto checked = reader.skip_value();
    if (checked) checked = reader.expect_end();
    if (!checked) return std::unexpected(reader.error_text(checked.error()));
    return {};
}

} // namespace larkspan
