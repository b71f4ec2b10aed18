#include "http/json_layout.hpp"
#include "platform/text_basics.hpp"

// Our own reader and writer rather than a library: the layout needs the exact integer tokens,
// the shortest round-trip doubles, last-duplicate-wins sorted members and a writer that can
// stop at the display cap, and it has to stay within a small factor of a SIMD parser. The
// document is parsed once into a flat tape of 8-byte nodes (values in document order, each
// container knowing where its subtree ends); members are sorted only when they are written.
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace larkspan {
namespace {

constexpr int MAX_DEPTH = 128;

enum Kind : std::uint32_t {
    K_NULL,
    K_TRUE,
    K_FALSE,
    K_INT,
    K_FLOAT,
    K_STRING,
    K_ESCAPED_STRING,
    K_ARRAY,
    K_OBJECT
};

constexpr std::uint32_t KIND_SHIFT = 28;
constexpr std::uint32_t SIZE_MASK = (1u << KIND_SHIFT) - 1;
// Offsets, lengths and counts live in 28 bits; the body limit is far below.
constexpr std::size_t MAX_TEXT = SIZE_MASK;

struct Node {
    // Scalars: offset of the token (strings: of their content). Containers: index after the subtree.
    std::uint32_t a;
    // Kind in the top bits; scalars: token length (strings: content length); containers: child count.
    std::uint32_t b;
};

Kind kind_of(Node n) {
    return static_cast<Kind>(n.b >> KIND_SHIFT);
}
std::uint32_t size_of(Node n) {
    return n.b & SIZE_MASK;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

constexpr std::array<std::int8_t, 256> HEX_VALUES = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (int c = '0'; c <= '9'; ++c)
        values[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c)
        values[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c)
        values[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'A' + 10);
    return values;
}();

// Four hex digits at s (the caller has checked there are four), or -1.
int hex4(const char* s) {
    const int a = HEX_VALUES[static_cast<unsigned char>(s[0])];
    const int b = HEX_VALUES[static_cast<unsigned char>(s[1])];
    const int c = HEX_VALUES[static_cast<unsigned char>(s[2])];
    const int d = HEX_VALUES[static_cast<unsigned char>(s[3])];
    if ((a | b | c | d) < 0) return -1;
    return (a << 12) | (b << 8) | (c << 4) | d;
}


// Decodes the \u escape at s ("\uXXXX", possibly a surrogate pair); the parser has validated it.
std::uint32_t unicode_escape(const char*& s) {
    std::uint32_t cp = static_cast<std::uint32_t>(hex4(s + 2));
    s += 6;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
        const auto low = static_cast<std::uint32_t>(hex4(s + 2));
        s += 6;
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    return cp;
}

struct FreeDeleter {
    void operator()(Node* nodes) const { std::free(nodes); }
};
using Tape = std::unique_ptr<Node[], FreeDeleter>;

// Room for `count` nodes, left unwritten: pages that the parse never reaches are never touched.
// A large tape asks Linux for transparent huge pages, which saves most of its page faults.
Tape allocate_tape(std::size_t count) {
    const std::size_t bytes = count * sizeof(Node);
#if defined(__linux__)
    constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;
    if (bytes >= HUGE_PAGE) {
        const std::size_t rounded = (bytes + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
        if (void* memory = std::aligned_alloc(HUGE_PAGE, rounded)) {
            (void)::madvise(memory, rounded, MADV_HUGEPAGE); // advice only: the tape works without it
            return Tape(static_cast<Node*>(memory));
        }
    }
#endif
    return Tape(static_cast<Node*>(std::malloc(bytes)));
}

class Parser {
  public:
    Parser(std::string_view text, Node* nodes, std::size_t node_count)
        : base_(text.data()), p_(text.data()), end_(text.data() + text.size()), nodes_(nodes), next_(nodes),
          nodes_end_(nodes + node_count) {}

    bool parse_document() {
        skip_white_space();
        if (!parse_value(0)) return false;
        skip_white_space();
        return p_ == end_;
    }

    // At least the size of the layout: the input's own bytes (no token grows when written, except
    // a number re-spelled as a double), plus line ends and indentation.
    [[nodiscard]] std::size_t layout_bound() const { return static_cast<std::size_t>(end_ - base_) + extra_; }

  private:
    const char* base_;
    const char* p_;
    const char* end_;
    Node* nodes_;
    Node* next_; // a pointer rather than an index: node stores cannot alias it
    Node* nodes_end_;
    std::size_t extra_ = 0;

    // A valid text never fills the tape; an invalid one (unclosed brackets) may try to.
    bool tape_full() const { return next_ == nodes_end_; }

    std::uint32_t count() const { return static_cast<std::uint32_t>(next_ - nodes_); }

    std::uint32_t offset(const char* p) const { return static_cast<std::uint32_t>(p - base_); }

    void emit(std::uint32_t a, std::uint32_t size, Kind kind) {
        *next_++ = Node{a, (static_cast<std::uint32_t>(kind) << KIND_SHIFT) | size};
    }

    void skip_white_space() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
    }

    bool parse_value(int depth) {
        if (p_ == end_ || tape_full()) return false;
        switch (*p_) {
        case '{':
            return parse_object(depth + 1);
        case '[':
            return parse_array(depth + 1);
        case '"':
            return parse_string();
        case 't':
            return parse_literal("true", K_TRUE);
        case 'f':
            return parse_literal("false", K_FALSE);
        case 'n':
            return parse_literal("null", K_NULL);
        default:
            return parse_number();
        }
    }

    bool parse_literal(std::string_view word, Kind kind) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() ||
            std::memcmp(p_, word.data(), word.size()) != 0)
            return false;
        emit(offset(p_), static_cast<std::uint32_t>(word.size()), kind);
        p_ += word.size();
        return true;
    }

    bool parse_array(int depth) {
        if (depth > MAX_DEPTH) return false;
        Node* const self = next_++;
        ++p_;
        std::uint32_t n = 0;
        skip_white_space();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
        } else {
            for (;;) {
                if (!parse_value(depth)) return false;
                ++n;
                extra_ += 2 + 2 * static_cast<std::size_t>(depth);
                skip_white_space();
                if (p_ == end_) return false;
                const char c = *p_++;
                if (c == ']') break;
                if (c != ',') return false;
                skip_white_space();
            }
        }
        extra_ += 1 + 2 * static_cast<std::size_t>(depth);
        *self = Node{count(), (static_cast<std::uint32_t>(K_ARRAY) << KIND_SHIFT) | n};
        return true;
    }

    bool parse_object(int depth) {
        if (depth > MAX_DEPTH) return false;
        Node* const self = next_++;
        ++p_;
        std::uint32_t n = 0;
        skip_white_space();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
        } else {
            for (;;) {
                if (p_ == end_ || *p_ != '"' || !parse_string()) return false;
                skip_white_space();
                if (p_ == end_ || *p_ != ':') return false;
                ++p_;
                skip_white_space();
                if (!parse_value(depth)) return false;
                ++n;
                extra_ += 2 + 2 * static_cast<std::size_t>(depth);
                skip_white_space();
                if (p_ == end_) return false;
                const char c = *p_++;
                if (c == '}') break;
                if (c != ',') return false;
                skip_white_space();
            }
        }
        extra_ += 1 + 2 * static_cast<std::size_t>(depth);
        *self = Node{count(), (static_cast<std::uint32_t>(K_OBJECT) << KIND_SHIFT) | n};
        return true;
    }

    // Moves p_ to the first quotation mark, backslash or control character, or to the end.
    void scan_plain() {
        if constexpr (std::endian::native == std::endian::little) {
            constexpr std::uint64_t ONES = 0x0101010101010101ULL;
            constexpr std::uint64_t HIGHS = 0x8080808080808080ULL;
            while (end_ - p_ >= 8) {
                std::uint64_t w;
                std::memcpy(&w, p_, 8);
                const std::uint64_t q = w ^ (ONES * '"');
                const std::uint64_t s = w ^ (ONES * '\\');
                // The lowest flagged byte of each term is a true match; higher ones may be borrows.
                const std::uint64_t hit = ((q - ONES) & ~q) | ((s - ONES) & ~s) | ((w - ONES * 0x20) & ~w);
                const std::uint64_t flagged = hit & HIGHS;
                if (flagged != 0) {
                    p_ += std::countr_zero(flagged) / 8;
                    return;
                }
                p_ += 8;
            }
        }
        while (p_ != end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20)
            ++p_;
    }

    bool parse_string() {
        if (tape_full()) return false;
        ++p_;
        const char* start = p_;
        bool escaped = false;
        for (;;) {
            scan_plain();
            if (p_ == end_) return false;
            const char c = *p_;
            if (c == '"') break;
            if (c != '\\') return false; // a raw control character
            escaped = true;
            if (end_ - p_ < 2) return false;
            const char e = p_[1];
            if (e == 'u') {
                if (!valid_unicode_escape()) return false;
            } else if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' ||
                       e == 't') {
                p_ += 2;
            } else {
                return false;
            }
        }
        emit(offset(start), static_cast<std::uint32_t>(p_ - start), escaped ? K_ESCAPED_STRING : K_STRING);
        ++p_;
        return true;
    }

    // A \u escape at p_: a lone surrogate cannot become UTF-8 text, so it fails the parse.
    bool valid_unicode_escape() {
        if (end_ - p_ < 6) return false;
        const int cp = hex4(p_ + 2);
        if (cp < 0 || (cp >= 0xDC00 && cp <= 0xDFFF)) return false;
        p_ += 6;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (end_ - p_ < 6 || p_[0] != '\\' || p_[1] != 'u') return false;
            const int low = hex4(p_ + 2);
            if (low < 0xDC00 || low > 0xDFFF) return false;
            p_ += 6;
        }
        return true;
    }

    bool parse_number() {
        const char* start = p_;
        const bool negative = *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_) return false;
        const char* int_start = p_;
        if (*p_ == '0') {
            ++p_;
        } else if (*p_ >= '1' && *p_ <= '9') {
            while (p_ != end_ && is_digit(*p_))
                ++p_;
        } else {
            return false;
        }
        const std::size_t int_digits = (*int_start == '0') ? 0 : static_cast<std::size_t>(p_ - int_start);
        bool integral = true;
        if (p_ != end_ && *p_ == '.') {
            integral = false;
            ++p_;
            if (p_ == end_ || !is_digit(*p_)) return false;
            while (p_ != end_ && is_digit(*p_))
                ++p_;
        }
        long exponent = 0;
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            integral = false;
            ++p_;
            bool exponent_negative = false;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) exponent_negative = *p_++ == '-';
            if (p_ == end_ || !is_digit(*p_)) return false;
            while (p_ != end_ && is_digit(*p_)) {
                if (exponent < 1'000'000) exponent = exponent * 10 + (*p_ - '0');
                ++p_;
            }
            if (exponent_negative) exponent = -exponent;
        }
        const std::string_view token(start, static_cast<std::size_t>(p_ - start));
        if (integral && fits_64_bits(token, negative)) {
            emit(offset(start), static_cast<std::uint32_t>(token.size()), K_INT);
            return true;
        }
        // Only a number this large can overflow a double; it then is no JSON value we can show.
        if (static_cast<long>(int_digits) + exponent > 300) {
            double value = 0;
            const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
            if (result.ec != std::errc() || std::isinf(value)) return false;
        }
        extra_ += 32; // the longest double text
        emit(offset(start), static_cast<std::uint32_t>(token.size()), K_FLOAT);
        return true;
    }

    static bool fits_64_bits(std::string_view token, bool negative) {
        const std::string_view digits = negative ? token.substr(1) : token;
        const std::string_view bound = negative ? "9223372036854775808" : "18446744073709551615";
        if (digits.size() < bound.size()) return true;
        return digits.size() == bound.size() && digits <= bound;
    }
};

class Writer {
  public:
    // Writes into out[0, capacity); what does not fit is cut off and ends the writing.
    Writer(std::string_view text, const Node* nodes, std::size_t limit, char* out, std::size_t capacity)
        : text_(text.data()), text_end_(text.data() + text.size()), nodes_(nodes), limit_(limit), out_(out),
          capacity_(capacity) {}

    void value(std::uint32_t i, int depth) {
        const Node n = nodes_[i];
        switch (kind_of(n)) {
        case K_NULL:
            put("null", 4);
            return;
        case K_TRUE:
            put("true", 4);
            return;
        case K_FALSE:
            put("false", 5);
            return;
        case K_INT:
            // -0 is the integer zero.
            if (size_of(n) == 2 && text_[n.a] == '-' && text_[n.a + 1] == '0')
                put("0", 1);
            else
                copy_token(text_ + n.a, size_of(n));
            return;
        case K_FLOAT:
            write_float(n);
            return;
        case K_STRING:
            put('"');
            copy_token(text_ + n.a, size_of(n));
            put('"');
            return;
        case K_ESCAPED_STRING:
            write_escaped_string(n);
            return;
        case K_ARRAY:
            write_array(i, depth);
            return;
        case K_OBJECT:
            write_object(i, depth);
            return;
        }
    }

    [[nodiscard]] std::size_t length() const { return length_; }

  private:
    struct Member {
        std::string_view key;
        std::uint32_t key_node;
        std::uint32_t value_node;
    };

    const char* text_;
    const char* text_end_;
    const Node* nodes_;
    std::size_t limit_;
    char* out_;
    std::size_t capacity_;
    std::size_t length_ = 0;
    bool cut_ = false;
    std::vector<Member> members_;       // a stack: each object uses the slice above its parent's
    std::deque<std::string> key_store_; // decoded keys that held escapes, same discipline

    bool full() const { return cut_ || length_ > limit_; }

    std::size_t room() const { return capacity_ - length_; }
    void put(const char* s, std::size_t n) {
        if (n > room()) {
            n = room();
            cut_ = true;
        }
        std::memcpy(out_ + length_, s, n);
        length_ += n;
    }
    void put(char c) {
        if (room() == 0) {
            cut_ = true;
            return;
        }
        out_[length_++] = c;
    }
    // A token of the input: short ones are copied as one fixed block when both sides allow it.
    void copy_token(const char* s, std::size_t n) {
        if (n <= 16 && room() >= 16 && text_end_ - s >= 16) {
            std::memcpy(out_ + length_, s, 16);
            length_ += n;
        } else {
            put(s, n);
        }
    }

    void indent(int depth) {
        static constexpr std::size_t SPACES = 2 * (MAX_DEPTH + 1) + 32;
        static const std::string line_start = "\n" + std::string(SPACES, ' ');
        const std::size_t n = 1 + 2 * static_cast<std::size_t>(depth);
        if (room() < n + 16) {
            put(line_start.data(), n);
            return;
        }
        for (std::size_t done = 0; done < n; done += 16)
            std::memcpy(out_ + length_ + done, line_start.data() + done, 16);
        length_ += n;
    }

    std::uint32_t next_of(std::uint32_t i) const {
        const Node n = nodes_[i];
        const Kind k = kind_of(n);
        return (k == K_ARRAY || k == K_OBJECT) ? n.a : i + 1;
    }

    void write_array(std::uint32_t i, int depth) {
        const std::uint32_t count = size_of(nodes_[i]);
        if (count == 0) {
            put("[]", 2);
            return;
        }
        put('[');
        std::uint32_t child = i + 1;
        for (std::uint32_t k = 0; k < count; ++k) {
            if (k != 0) put(',');
            indent(depth + 1);
            value(child, depth + 1);
            if (full()) return;
            child = next_of(child);
        }
        indent(depth);
        put(']');
    }

    void write_object(std::uint32_t i, int depth) {
        const std::uint32_t count = size_of(nodes_[i]);
        if (count == 0) {
            put("{}", 2);
            return;
        }
        const std::size_t base = members_.size();
        const std::size_t store_base = key_store_.size();
        std::uint32_t child = i + 1;
        for (std::uint32_t k = 0; k < count; ++k) {
            const Node key = nodes_[child];
            std::string_view key_text(text_ + key.a, size_of(key));
            if (kind_of(key) == K_ESCAPED_STRING) key_text = key_store_.emplace_back(decode_string(key));
            members_.push_back({key_text, child, child + 1});
            child = next_of(child + 1);
        }
        order_members(base);

        put('{');
        const std::size_t end = members_.size();
        for (std::size_t m = base; m < end; ++m) {
            const Member member = members_[m];
            if (m != base) put(',');
            indent(depth + 1);
            value(member.key_node, depth + 1);
            put(": ", 2);
            value(member.value_node, depth + 1);
            if (full()) break;
        }
        if (!full()) {
            indent(depth);
            put('}');
        }
        members_.resize(base);
        key_store_.resize(store_base);
    }

    // Byte order of keys; most keys differ in their first byte, which is decided inline.
    static int compare_keys(std::string_view x, std::string_view y) {
        if (!x.empty() && !y.empty() && x[0] != y[0])
            return static_cast<unsigned char>(x[0]) < static_cast<unsigned char>(y[0]) ? -1 : 1;
        return x.compare(y);
    }

    // Sorts the members from `base` by key bytes; of equal keys only the last one stays.
    void order_members(std::size_t base) {
        const auto first = members_.begin() + static_cast<std::ptrdiff_t>(base);
        bool ordered = true;
        for (auto it = first; it + 1 < members_.end(); ++it) {
            if (compare_keys(it->key, (it + 1)->key) >= 0) {
                ordered = false;
                break;
            }
        }
        if (ordered) return;
        std::sort(first, members_.end(), [](const Member& x, const Member& y) {
            const int c = compare_keys(x.key, y.key);
            return c < 0 || (c == 0 && x.value_node < y.value_node);
        });
        auto out = first;
        for (auto it = first; it != members_.end(); ++it) {
            if (it + 1 != members_.end() && (it + 1)->key == it->key) continue;
            *out++ = *it;
        }
        members_.erase(out, members_.end());
    }

    std::string decode_string(Node n) const {
        std::string decoded;
        const char* s = text_ + n.a;
        const char* e = s + size_of(n);
        while (s < e) {
            if (*s != '\\') {
                decoded += *s++;
                continue;
            }
            const char c = s[1];
            if (c == 'u') {
                platform::append_utf8(decoded, unicode_escape(s));
                continue;
            }
            s += 2;
            switch (c) {
            case 'b':
                decoded += '\b';
                break;
            case 'f':
                decoded += '\f';
                break;
            case 'n':
                decoded += '\n';
                break;
            case 'r':
                decoded += '\r';
                break;
            case 't':
                decoded += '\t';
                break;
            default:
                decoded += c; // " \ /
            }
        }
        return decoded;
    }

    void put_code_point(std::uint32_t cp) {
        static constexpr char HEX[] = "0123456789abcdef";
        switch (cp) {
        case '"':
            put("\\\"", 2);
            return;
        case '\\':
            put("\\\\", 2);
            return;
        case '\b':
            put("\\b", 2);
            return;
        case '\f':
            put("\\f", 2);
            return;
        case '\n':
            put("\\n", 2);
            return;
        case '\r':
            put("\\r", 2);
            return;
        case '\t':
            put("\\t", 2);
            return;
        default:
            break;
        }
        if (cp < 0x20) {
            const char escape[6] = {'\\', 'u', '0', '0', HEX[cp >> 4], HEX[cp & 0xF]};
            put(escape, 6);
            return;
        }
        char bytes[4];
        put(bytes, static_cast<std::size_t>(platform::encode_utf8(cp, bytes)));
    }

    void write_escaped_string(Node n) {
        const char* s = text_ + n.a;
        const char* e = s + size_of(n);
        put('"');
        while (s < e) {
            const char* backslash =
                static_cast<const char*>(std::memchr(s, '\\', static_cast<std::size_t>(e - s)));
            const char* stop = backslash ? backslash : e;
            put(s, static_cast<std::size_t>(stop - s));
            s = stop;
            if (s == e) break;
            const char c = s[1];
            if (c == 'u') {
                put_code_point(unicode_escape(s));
                continue;
            }
            s += 2;
            if (c == '/') {
                put('/');
            } else {
                const char kept[2] = {'\\', c}; // \" \\ \b \f \n \r \t stay as they are
                put(kept, 2);
            }
        }
        put('"');
    }

    // A plain decimal token with at most 15 significant digits and a magnitude in the range that
    // is written without exponent is already the shortest text of its double, once trailing zeros
    // of the fraction are dropped: no two such decimals round to the same double.
    bool write_plain_decimal(const char* s, std::size_t length) {
        const char* end = s + length;
        const char* p = s;
        if (*p == '-') ++p;
        const char* int_start = p;
        while (p < end && is_digit(*p))
            ++p;
        const auto int_digits = static_cast<std::size_t>(p - int_start);
        if (p == end || *p != '.') return false;
        const char* dot = p++;
        const char* frac_start = p;
        while (p < end && is_digit(*p))
            ++p;
        if (p != end) return false; // an exponent
        const char* last = end;
        while (last > frac_start + 1 && last[-1] == '0')
            --last;
        const bool int_zero = *int_start == '0';
        std::size_t significant;
        if (!int_zero) {
            if (int_digits > 16) return false;
            significant = int_digits + static_cast<std::size_t>(last - frac_start);
        } else {
            const char* first = frac_start;
            while (first < last && *first == '0')
                ++first;
            if (first == last) { // zero: only the fraction's first digit stays
                last = frac_start + 1;
                significant = 0;
            } else {
                if (first - frac_start > 4) return false; // below 1e-5
                significant = static_cast<std::size_t>(last - first);
            }
        }
        if (significant > 15) return false;
        copy_token(s, static_cast<std::size_t>(dot + 1 - s));
        copy_token(frac_start, static_cast<std::size_t>(last - frac_start));
        return true;
    }

    void write_float(Node n) {
        const char* s = text_ + n.a;
        if (write_plain_decimal(s, size_of(n))) return;
        double value = 0;
        const auto parsed = std::from_chars(s, s + size_of(n), value);
        // Too small for a double: the parser has already refused the ones too large.
        if (parsed.ec == std::errc::result_out_of_range) value = (*s == '-') ? -0.0 : 0.0;
        write_double(value);
    }

    void write_double(double value) {
        if (value == 0) {
            if (std::signbit(value))
                put("-0.0", 4);
            else
                put("0.0", 3);
            return;
        }
        char buffer[40];
        const auto result =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
        // buffer: [-]d[.ddd]e(+|-)xx
        const char* p = buffer;
        char digits[24];
        std::size_t digit_count = 0;
        const bool negative = *p == '-';
        if (negative) ++p;
        while (p < result.ptr && *p != 'e') {
            if (*p != '.') digits[digit_count++] = *p;
            ++p;
        }
        ++p; // 'e'
        const bool exponent_negative = *p == '-';
        ++p; // sign
        int exponent = 0;
        while (p < result.ptr)
            exponent = exponent * 10 + (*p++ - '0');
        if (exponent_negative) exponent = -exponent;

        char text[48];
        std::size_t n = 0;
        if (negative) text[n++] = '-';
        if (exponent >= -5 && exponent < 16) {
            if (exponent >= 0) {
                const auto int_count = static_cast<std::size_t>(exponent) + 1;
                for (std::size_t k = 0; k < int_count; ++k)
                    text[n++] = k < digit_count ? digits[k] : '0';
                text[n++] = '.';
                if (digit_count > int_count) {
                    for (std::size_t k = int_count; k < digit_count; ++k)
                        text[n++] = digits[k];
                } else {
                    text[n++] = '0';
                }
            } else {
                text[n++] = '0';
                text[n++] = '.';
                for (int k = 0; k < -exponent - 1; ++k)
                    text[n++] = '0';
                for (std::size_t k = 0; k < digit_count; ++k)
                    text[n++] = digits[k];
            }
        } else {
            text[n++] = digits[0];
            if (digit_count > 1) {
                text[n++] = '.';
                for (std::size_t k = 1; k < digit_count; ++k)
                    text[n++] = digits[k];
            }
            text[n++] = 'e';
            const auto exp_text = std::to_chars(text + n, text + sizeof text, exponent);
            n = static_cast<std::size_t>(exp_text.ptr - text);
        }
        put(text, n);
    }
};

} // namespace

std::optional<std::string> layout_json_limited(std::string_view text, std::size_t limit) {
    if (text.size() > MAX_TEXT) return std::nullopt;
    // Every value takes at least one byte and all but the first follow a separator, so this
    // bounds the node count.
    const std::size_t node_count = text.size() / 2 + 2;
    const Tape nodes = allocate_tape(node_count);
    if (!nodes) return std::nullopt; // no memory for the layout: the body is shown as received
    Parser parser(text, nodes.get(), node_count);
    if (!parser.parse_document()) return std::nullopt;
    // Written in place: the bound is never exceeded, and room beyond the layout is never touched.
    // A capped layout needs only a little more than its limit to show that it goes past it.
    const std::size_t capacity =
        std::min(parser.layout_bound(), limit == static_cast<std::size_t>(-1) ? limit : limit + 64);
    std::string laid_out;
    laid_out.resize_and_overwrite(capacity, [&](char* out, std::size_t size) {
        Writer writer(text, nodes.get(), limit, out, size);
        writer.value(0, 0);
        return writer.length();
    });
    return laid_out;
}

} // namespace larkspan
