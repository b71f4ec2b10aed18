#pragma once
// The tape, parser and writer of the JSON layout, for its two forms: json_layout.cpp writes the
// text in place, json_layout_stream.cpp hands it to a sink piece by piece. Each form compiles
// them in its own unit, so that the in-place writer is inlined as it is on its own (sharing one
// unit with the streamed writer cost the full layout 3% more instructions on the deep shape).
#include "http/json_layout_stream.hpp"
#include "platform/text_basics.hpp"

// Our own reader and writer rather than a library: the layout needs the exact integer tokens,
// the shortest round-trip doubles, last-duplicate-wins sorted members and a writer that can
// stop at the display cap, and it has to stay within a small factor of a SIMD parser. The
// document is parsed into a flat tape of 8-byte nodes (values in document order, each container
// knowing where its subtree ends); members are sorted only when they are written. A capped
// layout puts on the tape only about what it can show and checks the rest without writing it
// down, so a first call on a large body pays for the pages it shows, not for the whole body's.
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <type_traits>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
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
    K_OBJECT,
    K_DEFERRED, // an array or object at the offset, parsed when the writer reaches it
    K_REST      // the elements of an array from the one at the offset to the closing bracket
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

// Decodes the \u escape at s ("\uXXXX", possibly a surrogate pair); the parser has validated it.
std::uint32_t unicode_escape(const char*& s) {
    char32_t cp = static_cast<char32_t>(hex4(s + 2));
    s += 6;
    if (is_leading_surrogate(cp)) {
        const auto low = static_cast<char32_t>(hex4(s + 2));
        s += 6;
        cp = combine_surrogates(cp, low);
    }
    return cp;
}

// Maps the pages of [begin, begin + bytes) in one system call instead of one page fault each. A
// large layout's time in the kernel is mostly getting fresh pages, far more than zeroing them;
// mapping them in batches saves about a tenth of it (50 MB bodies, measured in a virtual machine).
void prefault(void* begin, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t first = (start + page - 1) & ~(page - 1);
    const std::uintptr_t last = (start + bytes) & ~(page - 1);
    if (last < first + 16 * page) return; // a small range: its faults cost less than the call
    // Advice only: a kernel without it (before 5.14) faults the pages in as they are written.
    (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
    (void)begin;
    (void)bytes;
#endif
}

// The nodes of one layout: the document's tape, and above it the tapes of the parts that were
// left for later (see Parser). One block grown by doubling; a large block grows by remapping, so
// growing costs no copy, and pages that no parse reaches are never touched.
class Tape {
  public:
    explicit Tape(std::size_t capacity) : nodes_(static_cast<Node*>(std::malloc(capacity * sizeof(Node)))) {
        if (nodes_) capacity_ = capacity;
    }
    ~Tape() { std::free(nodes_); }
    Tape(const Tape&) = delete;
    Tape& operator=(const Tape&) = delete;

    [[nodiscard]] Node* data() const { return nodes_; }
    [[nodiscard]] std::size_t capacity() const { return capacity_; }

    // Maps the next stretch of nodes from `at` before the parse reaches it; returns where the
    // mapped stretch ends.
    std::size_t prefault_from(std::size_t at) {
        constexpr std::size_t STRETCH = (std::size_t{1} << 20) / sizeof(Node);
        if (at < prefaulted_) return std::min(prefaulted_, capacity_);
        const std::size_t end = std::min(capacity_, at + STRETCH);
        prefault(nodes_ + at, (end - at) * sizeof(Node));
        prefaulted_ = end;
        return end;
    }

    // Room for at least `count` nodes; false when there is no memory for them.
    bool grow(std::size_t count) {
        std::size_t wanted = std::max<std::size_t>(capacity_ * 2, 1024);
        while (wanted < count)
            wanted *= 2;
        auto* grown = static_cast<Node*>(std::realloc(nodes_, wanted * sizeof(Node)));
        if (!grown) return false;
        nodes_ = grown;
        capacity_ = wanted;
        return true;
    }

  private:
    Node* nodes_;
    std::size_t capacity_ = 0;
    std::size_t prefaulted_ = 0; // nodes below are mapped (a growth that copies may unmap them: no harm)
};

constexpr std::size_t NO_BUDGET = static_cast<std::size_t>(-1);

// Reads JSON text into the tape. A parse with a budget writes nodes in document order until it
// has spent the budget, then only checks the rest: each later array or object becomes a single
// K_DEFERRED node, and the rest of an array that is still open becomes one K_REST node. Objects
// still open keep their members, which their sorting needs. The writer parses a deferred part
// when it reaches it, so a capped layout of a large body touches the pages of what it shows and
// not those of the whole body.
class Parser {
  public:
    // Parses from `start`, writing nodes from index `first` of the tape.
    Parser(std::string_view text, std::size_t start, Tape& tape, std::size_t first, std::size_t budget)
        : base_(text.data()), p_(text.data() + start), end_(text.data() + text.size()), tape_(tape),
          next_(tape.data() + first), nodes_end_(tape.data() + tape.capacity()),
          soft_index_(budget == NO_BUDGET ? NO_BUDGET : first + budget), soft_end_(next_) {}

    bool parse_document() {
        skip_white_space();
        if (!parse_value<true>(0)) return false;
        skip_white_space();
        return p_ == end_;
    }

    // A deferred value, at the depth it has in the document; it was checked with the document.
    bool parse_deferred_value(int depth) { return parse_value<true>(depth); }

    // The deferred rest of an array, up to its closing bracket; `count` is the number of nodes at
    // the top of the rest's tape.
    bool parse_deferred_rest(int depth, std::uint32_t& count) { return elements<true>(depth, count); }

    // The index after the last node written.
    [[nodiscard]] std::size_t end_index() const { return static_cast<std::size_t>(next_ - tape_.data()); }

    // At least the size of the layout: the input's own bytes (no token grows when written, except
    // a number re-spelled as a double), plus line ends and indentation.
    [[nodiscard]] std::size_t layout_bound() const { return static_cast<std::size_t>(end_ - base_) + extra_; }

  private:
    const char* base_;
    const char* p_;
    const char* end_;
    Tape& tape_;
    Node* next_; // a pointer rather than an index: node stores cannot alias it
    Node* nodes_end_;
    std::size_t soft_index_; // where the budget is spent
    Node* soft_end_;         // the nearest of that, the end of the block and of its mapped stretch
    bool deferring_ = false;
    std::size_t extra_ = 0;

    std::uint32_t offset(const char* p) const { return static_cast<std::uint32_t>(p - base_); }
    std::size_t index() const { return static_cast<std::size_t>(next_ - tape_.data()); }

    // Room for one more node, growing the tape when it is full; false when memory runs out.
    bool reserve_node() {
        if (next_ < soft_end_) [[likely]]
            return true;
        const std::size_t at = index();
        if (at >= soft_index_) deferring_ = true;
        if (next_ == nodes_end_) {
            if (!tape_.grow(at + 1)) return false;
            next_ = tape_.data() + at;
            nodes_end_ = tape_.data() + tape_.capacity();
        }
        const std::size_t mapped = tape_.prefault_from(at);
        soft_end_ = tape_.data() + (deferring_ ? mapped : std::min(soft_index_, mapped));
        return true;
    }

    void emit(std::uint32_t a, std::uint32_t size, Kind kind) {
        *next_++ = Node{a, (static_cast<std::uint32_t>(kind) << KIND_SHIFT) | size};
    }

    void skip_white_space() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
    }

    // EMIT: whether nodes are written; the checks are the same either way.
    template <bool EMIT>
    bool parse_value(int depth) {
        if (p_ == end_) return false;
        if constexpr (EMIT) {
            if (!reserve_node()) return false;
            if (deferring_ && (*p_ == '{' || *p_ == '[')) {
                emit(offset(p_), 0, K_DEFERRED);
                return *p_ == '{' ? parse_object<false>(depth + 1) : parse_array<false>(depth + 1);
            }
        }
        switch (*p_) {
        case '{':
            return parse_object<EMIT>(depth + 1);
        case '[':
            return parse_array<EMIT>(depth + 1);
        case '"':
            return parse_string<EMIT>();
        case 't':
            return parse_literal<EMIT>("true", K_TRUE);
        case 'f':
            return parse_literal<EMIT>("false", K_FALSE);
        case 'n':
            return parse_literal<EMIT>("null", K_NULL);
        default:
            return parse_number<EMIT>();
        }
    }

    template <bool EMIT>
    bool parse_literal(std::string_view word, Kind kind) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() ||
            std::memcmp(p_, word.data(), word.size()) != 0)
            return false;
        if constexpr (EMIT) emit(offset(p_), static_cast<std::uint32_t>(word.size()), kind);
        p_ += word.size();
        return true;
    }

    template <bool EMIT>
    bool parse_array(int depth) {
        if (depth > MAX_DEPTH) return false;
        std::size_t self = 0;
        if constexpr (EMIT) {
            self = index();
            ++next_;
        }
        ++p_;
        std::uint32_t n = 0;
        skip_white_space();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
        } else if (!elements<EMIT>(depth, n)) {
            return false;
        }
        extra_ += 1 + 2 * static_cast<std::size_t>(depth);
        if constexpr (EMIT)
            tape_.data()[self] = Node{static_cast<std::uint32_t>(index()),
                                      (static_cast<std::uint32_t>(K_ARRAY) << KIND_SHIFT) | n};
        return true;
    }

    // The elements of an array from the first one to the closing bracket; `n` counts their nodes.
    template <bool EMIT>
    bool elements(int depth, std::uint32_t& n) {
        for (;;) {
            if (!parse_value<EMIT>(depth)) return false;
            ++n;
            extra_ += 2 + 2 * static_cast<std::size_t>(depth);
            skip_white_space();
            if (p_ == end_) return false;
            const char c = *p_++;
            if (c == ']') return true;
            if (c != ',') return false;
            skip_white_space();
            if constexpr (EMIT) {
                if (deferring_) {
                    if (!reserve_node()) return false;
                    emit(offset(p_), 0, K_REST);
                    ++n;
                    std::uint32_t rest = 0;
                    return elements<false>(depth, rest);
                }
            }
        }
    }

    template <bool EMIT>
    bool parse_object(int depth) {
        if (depth > MAX_DEPTH) return false;
        std::size_t self = 0;
        if constexpr (EMIT) {
            self = index();
            ++next_;
        }
        ++p_;
        std::uint32_t n = 0;
        skip_white_space();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
        } else {
            for (;;) {
                if (p_ == end_ || *p_ != '"') return false;
                if constexpr (EMIT) {
                    if (!reserve_node()) return false;
                }
                if (!parse_string<EMIT>()) return false;
                skip_white_space();
                if (p_ == end_ || *p_ != ':') return false;
                ++p_;
                skip_white_space();
                if (!parse_value<EMIT>(depth)) return false;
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
        if constexpr (EMIT)
            tape_.data()[self] = Node{static_cast<std::uint32_t>(index()),
                                      (static_cast<std::uint32_t>(K_OBJECT) << KIND_SHIFT) | n};
        return true;
    }

    // Moves p_ to the first quotation mark, backslash or control character, or to the end.
    void scan_plain() {
#if defined(__SSE2__)
        // Sixteen bytes at a time: x <= 0x1F exactly when max(x, 0x1F) == 0x1F, unsigned.
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        const __m128i control = _mm_set1_epi8(0x1F);
        while (end_ - p_ >= 16) {
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_));
            const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(w, quote), _mm_cmpeq_epi8(w, backslash)),
                                             _mm_cmpeq_epi8(_mm_max_epu8(w, control), control));
            const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
            if (mask != 0) {
                p_ += std::countr_zero(mask);
                return;
            }
            p_ += 16;
        }
#endif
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

    template <bool EMIT>
    bool parse_string() {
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
        if constexpr (EMIT)
            emit(offset(start), static_cast<std::uint32_t>(p_ - start), escaped ? K_ESCAPED_STRING : K_STRING);
        ++p_;
        return true;
    }

    // A \u escape at p_: a lone surrogate cannot become UTF-8 text, so it fails the parse.
    bool valid_unicode_escape() {
        if (end_ - p_ < 6) return false;
        const int cp = hex4(p_ + 2);
        if (cp < 0 || is_trailing_surrogate(static_cast<char32_t>(cp))) return false;
        p_ += 6;
        if (is_leading_surrogate(static_cast<char32_t>(cp))) {
            if (end_ - p_ < 6 || p_[0] != '\\' || p_[1] != 'u') return false;
            const int low = hex4(p_ + 2);
            if (low < 0 || !is_trailing_surrogate(static_cast<char32_t>(low))) return false;
            p_ += 6;
        }
        return true;
    }

    template <bool EMIT>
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
            if constexpr (EMIT) emit(offset(start), static_cast<std::uint32_t>(token.size()), K_INT);
            return true;
        }
        // Only a number this large can overflow a double; it then is no JSON value we can show.
        if (static_cast<long>(int_digits) + exponent > 300) {
            double value = 0;
            const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
            if (result.ec != std::errc() || std::isinf(value)) return false;
        }
        extra_ += 32; // the longest double text
        if constexpr (EMIT) emit(offset(start), static_cast<std::uint32_t>(token.size()), K_FLOAT);
        return true;
    }

    static bool fits_64_bits(std::string_view token, bool negative) {
        const std::string_view digits = negative ? token.substr(1) : token;
        const std::string_view bound = negative ? "9223372036854775808" : "18446744073709551615";
        if (digits.size() < bound.size()) return true;
        return digits.size() == bound.size() && digits <= bound;
    }
};

// The containers' and the rare tokens' writing stays out of line, so that writing a plain
// scalar, the most frequent node, costs a small call.
// STREAM: out is a reused buffer handed to a sink whenever it fills, instead of the whole text.
// Only the paths taken when room runs out differ, so the in-place writer is the same code.
template <bool STREAM>
class Writer {
  public:
    // Writes into out[0, capacity); what does not fit is cut off and ends the writing. The
    // document's nodes end at `top`; deferred parts are parsed above it with twice `budget`.
    Writer(std::string_view text, Tape& tape, std::size_t top, std::size_t budget, std::size_t limit, char* out,
           std::size_t capacity)
        requires(!STREAM)
        : text_(text.data()), text_end_(text.data() + text.size()), text_view_(text), tape_(tape),
          nodes_(tape.data()), top_(top), budget_(budget), limit_(limit), out_(out), capacity_(capacity) {}

    // Writes the whole layout through out[0, capacity) into `sink`.
    Writer(std::string_view text, Tape& tape, std::size_t top, char* out, std::size_t capacity, const LayoutSink& sink)
        requires STREAM
        : text_(text.data()), text_end_(text.data() + text.size()), text_view_(text), tape_(tape),
          nodes_(tape.data()), top_(top), budget_(NO_BUDGET), limit_(NO_BUDGET), out_(out), capacity_(capacity),
          stream_{&sink, capacity - capacity / 16} {}

    // Hands over what the buffer holds.
    void flush()
        requires STREAM
    {
        if (length_ != 0 && !cut_ && !(*stream_.sink)(std::string_view(out_, length_))) cut_ = true;
        length_ = 0;
    }

    // Whether the sink refused a piece.
    [[nodiscard]] bool stopped() const
        requires STREAM
    {
        return cut_;
    }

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
        case K_DEFERRED:
            write_deferred(n.a, depth);
            return;
        case K_REST: // only ever the last element of an array, which write_elements handles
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
    std::string_view text_view_;
    Tape& tape_;
    const Node* nodes_; // the tape's block, again after every parse of a deferred part
    std::size_t top_;   // the tape's first free node
    std::size_t budget_;
    std::size_t limit_;
    char* out_;
    std::size_t capacity_;
    std::size_t length_ = 0;
    std::size_t mapped_ = 0; // the output is mapped below this
    bool cut_ = false;
    std::vector<Member> members_;       // a stack: each object uses the slice above its parent's
    std::deque<std::string> key_store_; // decoded keys that held escapes, same discipline
    struct Stream {
        const LayoutSink* sink;
        std::size_t flush_at; // a buffer filled to here is handed over before the next value
    };
    struct InPlace {};
    [[no_unique_address]] std::conditional_t<STREAM, Stream, InPlace> stream_{};

    bool full() const { return cut_ || length_ > limit_; }

    // Maps the output a stretch ahead of the writing, at each element and member: the bound the
    // output was sized by can exceed the layout by a fifth, and those pages should stay untouched.
    // Streamed, the same places hand over a nearly full buffer, so that the next value most
    // likely fits whole and takes the fast paths.
    void map_ahead() {
        if constexpr (STREAM) {
            if (length_ >= stream_.flush_at) flush();
            return;
        }
        constexpr std::size_t STRETCH = std::size_t{1} << 20;
        if (length_ + STRETCH / 2 < mapped_ || mapped_ == capacity_) return;
        const std::size_t end = std::min(capacity_, std::max(mapped_, length_) + STRETCH);
        prefault(out_ + mapped_, end - mapped_);
        mapped_ = end;
    }

    std::size_t room() const { return capacity_ - length_; }
    void put(const char* s, std::size_t n) {
        if (n > room()) {
            if constexpr (STREAM) {
                spill(s, n);
                return;
            }
            n = room();
            cut_ = true;
        }
        std::memcpy(out_ + length_, s, n);
        length_ += n;
    }
    void put(char c) {
        if (room() == 0) {
            if constexpr (STREAM) {
                flush();
            } else {
                cut_ = true;
                return;
            }
        }
        out_[length_++] = c;
    }
    // Streamed: what does not fit goes through the buffer a buffer's worth at a time.
    [[gnu::noinline]] void spill(const char* s, std::size_t n) {
        for (;;) {
            const std::size_t part = std::min(n, room());
            std::memcpy(out_ + length_, s, part);
            length_ += part;
            s += part;
            n -= part;
            if (n == 0) return;
            flush();
        }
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

    [[gnu::noinline]] void write_array(std::uint32_t i, int depth) {
        const std::uint32_t count = size_of(nodes_[i]);
        if (count == 0) {
            put("[]", 2);
            return;
        }
        put('[');
        bool first = true;
        if (!write_elements(i + 1, count, depth + 1, first)) return;
        indent(depth);
        put(']');
    }

    // `count` elements from node `child`, the last of which may be the rest of the array; false
    // once the text is full.
    bool write_elements(std::uint32_t child, std::uint32_t count, int depth, bool& first) {
        for (std::uint32_t k = 0; k < count; ++k) {
            if (kind_of(nodes_[child]) == K_REST) return write_rest(nodes_[child].a, depth, first);
            map_ahead();
            if (!first) put(',');
            first = false;
            indent(depth);
            value(child, depth);
            if (full()) return false;
            child = next_of(child);
        }
        return true;
    }

    // Parses a deferred part above the nodes in use, writes it, and gives the nodes back. The
    // document has been checked whole, so the parse cannot fail; if it did, the text ends here.
    template <typename Write>
    void with_deferred(Write write) {
        const std::size_t saved_top = top_;
        const std::size_t saved_budget = budget_;
        budget_ = budget_ > NO_BUDGET / 2 ? NO_BUDGET : budget_ * 2;
        write(saved_top);
        top_ = saved_top;
        budget_ = saved_budget;
        nodes_ = tape_.data();
    }

    [[gnu::noinline]] void write_deferred(std::uint32_t offset, int depth) {
        with_deferred([&](std::size_t first) {
            Parser parser(text_view_, offset, tape_, first, budget_);
            const bool parsed = parser.parse_deferred_value(depth);
            nodes_ = tape_.data();
            if (!parsed) {
                cut_ = true;
                return;
            }
            top_ = parser.end_index();
            value(static_cast<std::uint32_t>(first), depth);
        });
    }

    [[gnu::noinline]] bool write_rest(std::uint32_t offset, int depth, bool& first) {
        bool more = true;
        with_deferred([&](std::size_t start) {
            Parser parser(text_view_, offset, tape_, start, budget_);
            std::uint32_t count = 0;
            const bool parsed = parser.parse_deferred_rest(depth, count);
            nodes_ = tape_.data();
            if (!parsed) {
                cut_ = true;
                more = false;
                return;
            }
            top_ = parser.end_index();
            more = write_elements(static_cast<std::uint32_t>(start), count, depth, first);
        });
        return more;
    }

    [[gnu::noinline]] void write_object(std::uint32_t i, int depth) {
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
            map_ahead();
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
    [[gnu::noinline]] void order_members(std::size_t base) {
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
                append_utf8(decoded, unicode_escape(s));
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

    // The text of a code point decoded from an escape, at `out`; returns its end. At most six
    // bytes, and never more than the escape it came from.
    static char* code_point_text(std::uint32_t cp, char* out) {
        static constexpr char HEX[] = "0123456789abcdef";
        const auto escape = [out](char c) {
            out[0] = '\\';
            out[1] = c;
            return out + 2;
        };
        switch (cp) {
        case '"':
            return escape('"');
        case '\\':
            return escape('\\');
        case '\b':
            return escape('b');
        case '\f':
            return escape('f');
        case '\n':
            return escape('n');
        case '\r':
            return escape('r');
        case '\t':
            return escape('t');
        default:
            break;
        }
        if (cp < 0x20) {
            const char text[6] = {'\\', 'u', '0', '0', HEX[cp >> 4], HEX[cp & 0xF]};
            std::memcpy(out, text, 6);
            return out + 6;
        }
        return out + encode_utf8(cp, out);
    }

    // The escapes of a string: \uXXXX decoded (what must stay escaped, the record escaping's
    // way), \/ as a slash, the others as they are.
    [[gnu::noinline]] void write_escaped_string(Node n) {
        // No escape grows when written, so with room for the whole token the text goes straight
        // to the output, a word at a time between escapes; 16 more bytes let a word overshoot.
        // Streamed, a string that fits an empty buffer starts one.
        if constexpr (STREAM) {
            if (room() < size_of(n) + 2 + 16 && capacity_ >= size_of(n) + 2 + 16) flush();
        }
        if (room() < size_of(n) + 2 + 16) {
            write_escaped_string_near_end(n);
            return;
        }
        const char* s = text_ + n.a;
        const char* const e = s + size_of(n);
        char* out = out_ + length_;
        *out++ = '"';
        while (s < e) {
            if constexpr (std::endian::native == std::endian::little) {
                constexpr std::uint64_t ONES = 0x0101010101010101ULL;
                while (e - s >= 8) {
                    std::uint64_t w;
                    std::memcpy(&w, s, 8);
                    std::memcpy(out, &w, 8);
                    const std::uint64_t b = w ^ (ONES * '\\');
                    const std::uint64_t hit = (b - ONES) & ~b & (ONES * 0x80);
                    if (hit != 0) {
                        const int k = std::countr_zero(hit) / 8;
                        s += k;
                        out += k;
                        break;
                    }
                    s += 8;
                    out += 8;
                }
            }
            while (s < e && *s != '\\')
                *out++ = *s++;
            if (s == e) break;
            const char c = s[1];
            if (c == 'u') {
                out = code_point_text(unicode_escape(s), out);
                continue;
            }
            s += 2;
            if (c == '/') {
                *out++ = '/';
            } else {
                *out++ = '\\'; // \" \\ \b \f \n \r \t stay as they are
                *out++ = c;
            }
        }
        *out++ = '"';
        length_ = static_cast<std::size_t>(out - out_);
    }

    // The same where the output may end inside the string.
    void write_escaped_string_near_end(Node n) {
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
                char text[6];
                put(text, static_cast<std::size_t>(code_point_text(unicode_escape(s), text) - text));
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

    [[gnu::noinline]] void write_float(Node n) {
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
} // namespace larkspan
