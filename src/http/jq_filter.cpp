#include "http/jq_filter.hpp"

// libjq 1.6 as Debian builds it keeps no mutable process-wide state on the evaluation path: the
// out-of-memory handler is thread-local (jq_start sets it for the running thread), the string
// hash seed is set once under pthread_once, and only jq_set_colors (never called here) writes a
// global. So a jq_state used by one thread at a time, with no jv value used by two threads at
// once, is safe: a compiled state kept for the next run passes between threads under a lock.
// The regular expression library it links is not: its encoding tables are set up on first use
// without a lock, so the first regex runs once, alone.
extern "C" { // libjq's headers do not say so themselves
#include <jq.h>
}

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <malloc.h>

#include "http/json_layout.hpp"
#include "model/text.hpp"
#include "platform/text_basics.hpp"

namespace larkspan {
namespace {

struct JqStateDeleter {
    void operator()(jq_state* state) const { jq_teardown(&state); }
};
using JqState = std::unique_ptr<jq_state, JqStateDeleter>;

struct ParserDeleter {
    void operator()(jv_parser* parser) const { jv_parser_free(parser); }
};
using Parser = std::unique_ptr<jv_parser, ParserDeleter>;

// A jv string's bytes. Takes the value; the text is copied out before it is freed.
std::string take_string(jv value) {
    std::string text(jv_string_value(value), static_cast<std::size_t>(jv_string_length_bytes(jv_copy(value))));
    jv_free(value);
    return text;
}

// Takes any jv and gives it as compact JSON text.
std::string take_dump(jv value) {
    return take_string(jv_dump_string(value, 0));
}

void collect_message(void* data, jv message) {
    auto& messages = *static_cast<std::string*>(data);
    if (!messages.empty()) messages += '\n';
    messages += take_string(jq_format_error(message));
}

void drop_message(void*, jv message) {
    jv_free(message);
}

// jq's values built straight from the body, for plain RFC 8259 text: jq's own reader is most of
// a filter's time on a large body. What this reader does not take (a fault, jq's extensions such
// as nan or 01, a number beyond a double, an irregular surrogate escape, invalid UTF-8, deep
// nesting) goes to jq's reader from the start of the body, so that its messages and positions
// are jq's. Equal values either way: objects through jv_object_set (the last duplicate wins in
// the first one's place), strings through jv_string_sized, numbers correctly rounded.
class DirectReader {
  public:
    explicit DirectReader(std::string_view body) : p_(body.data()), end_(body.data() + body.size()) {}

    enum class Step { Value, End, Refused };

    Step next(jv& out) {
        skip_space();
        if (p_ == end_) return Step::End;
        if (!value(out, 0)) return Step::Refused;
        return Step::Value;
    }

  private:
    static constexpr int MAX_DEPTH = 200; // below jq's own limit, which then says so itself

    void skip_space() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
    }

    // jq reads letters, digits and .+- after a number or a literal as one token with it.
    bool ends_token() const {
        if (p_ == end_) return true;
        const char c = *p_;
        return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                 c == '+' || c == '-');
    }

    bool literal(std::string_view word, jv made, jv& out) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
        p_ += word.size();
        if (!ends_token()) return false;
        out = made;
        return true;
    }

    bool value(jv& out, int depth) {
        if (p_ == end_) return false;
        switch (*p_) {
        case '{':
            return object(out, depth + 1);
        case '[':
            return array(out, depth + 1);
        case '"':
            return string(out);
        case 't':
            return literal("true", jv_true(), out);
        case 'f':
            return literal("false", jv_false(), out);
        case 'n':
            return literal("null", jv_null(), out);
        default:
            return number(out);
        }
    }

    bool number(jv& out) {
        const char* start = p_;
        if (p_ != end_ && *p_ == '-') ++p_;
        auto digits = [&] {
            const char* from = p_;
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9')
                ++p_;
            return p_ - from;
        };
        if (p_ == end_ || *p_ < '0' || *p_ > '9') return false;
        if (*p_ == '0') ++p_;
        else digits();
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            if (digits() == 0) return false;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (digits() == 0) return false;
        }
        if (!ends_token()) return false;
        double number = 0;
        const auto parsed = std::from_chars(start, p_, number);
        if (parsed.ec != std::errc() || parsed.ptr != p_) return false;
        out = jv_number(number);
        return true;
    }

    static int hex4(const char* s) {
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = s[i];
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0) return -1;
            value = value * 16 + digit;
        }
        return value;
    }

    bool string(jv& out) {
        ++p_; // the opening quote
        const char* start = p_;
        bool high = false;
        while (p_ != end_ && *p_ != '"' && *p_ != '\\') {
            const auto c = static_cast<unsigned char>(*p_);
            if (c < 0x20) return false;
            high = high || c >= 0x80;
            ++p_;
        }
        if (p_ == end_) return false;
        if (*p_ == '"') {
            const std::string_view text(start, static_cast<std::size_t>(p_ - start));
            if (high && !is_valid_utf8(text)) return false;
            ++p_;
            out = jv_string_sized(text.data(), static_cast<int>(text.size()));
            return true;
        }
        std::string text(start, static_cast<std::size_t>(p_ - start));
        while (p_ != end_ && *p_ != '"') {
            const auto c = static_cast<unsigned char>(*p_);
            if (c < 0x20) return false;
            if (c != '\\') {
                high = high || c >= 0x80;
                text += *p_++;
                continue;
            }
            if (end_ - p_ < 2) return false;
            const char escape = p_[1];
            p_ += 2;
            switch (escape) {
            case '"': text += '"'; break;
            case '\\': text += '\\'; break;
            case '/': text += '/'; break;
            case 'b': text += '\b'; break;
            case 'f': text += '\f'; break;
            case 'n': text += '\n'; break;
            case 'r': text += '\r'; break;
            case 't': text += '\t'; break;
            case 'u': {
                if (end_ - p_ < 4) return false;
                int code = hex4(p_);
                p_ += 4;
                if (code < 0 || (code >= 0xDC00 && code <= 0xDFFF)) return false;
                if (code >= 0xD800 && code <= 0xDBFF) {
                    if (end_ - p_ < 6 || p_[0] != '\\' || p_[1] != 'u') return false;
                    const int low = hex4(p_ + 2);
                    if (low < 0xDC00 || low > 0xDFFF) return false;
                    p_ += 6;
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                append_utf8(text, static_cast<char32_t>(code));
                break;
            }
            default:
                return false;
            }
        }
        if (p_ == end_) return false;
        ++p_;
        if (high && !is_valid_utf8(text)) return false;
        if (text.size() > INT_MAX) return false;
        out = jv_string_sized(text.data(), static_cast<int>(text.size()));
        return true;
    }

    bool array(jv& out, int depth) {
        if (depth > MAX_DEPTH) return false;
        ++p_;
        jv items = jv_array();
        skip_space();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            out = items;
            return true;
        }
        for (;;) {
            jv item;
            skip_space();
            if (!value(item, depth)) {
                jv_free(items);
                return false;
            }
            items = jv_array_append(items, item);
            skip_space();
            if (p_ != end_ && *p_ == ',') {
                ++p_;
                continue;
            }
            if (p_ != end_ && *p_ == ']') {
                ++p_;
                out = items;
                return true;
            }
            jv_free(items);
            return false;
        }
    }

    bool object(jv& out, int depth) {
        if (depth > MAX_DEPTH) return false;
        ++p_;
        jv members = jv_object();
        skip_space();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            out = members;
            return true;
        }
        for (;;) {
            jv key, item;
            skip_space();
            if (p_ == end_ || *p_ != '"' || !string(key)) {
                jv_free(members);
                return false;
            }
            skip_space();
            if (p_ == end_ || *p_ != ':') {
                jv_free(key);
                jv_free(members);
                return false;
            }
            ++p_;
            skip_space();
            if (!value(item, depth)) {
                jv_free(key);
                jv_free(members);
                return false;
            }
            members = jv_object_set(members, key, item);
            skip_space();
            if (p_ != end_ && *p_ == ',') {
                ++p_;
                continue;
            }
            if (p_ != end_ && *p_ == '}') {
                ++p_;
                out = members;
                return true;
            }
            jv_free(members);
            return false;
        }
    }

    const char* p_;
    const char* end_;
};

// The body's JSON values one at a time: from the direct reader while it takes them, else from
// jq's parser, fed in 64 KiB pieces as the command reads its files (it takes int lengths).
struct BodyInput {
    jv_parser* parser;
    std::string_view body;
    DirectReader direct{body};
    bool direct_refused = false;
    std::size_t delivered = 0; // values the direct reader gave
    std::size_t fed = 0;
    bool started = false;
    std::string parse_error;

    // The next value; invalid at the end of the body or at a parse error (recorded).
    jv next() {
        if (!direct_refused) {
            jv value;
            switch (direct.next(value)) {
            case DirectReader::Step::Value:
                ++delivered;
                return value;
            case DirectReader::Step::End:
                return jv_invalid();
            case DirectReader::Step::Refused:
                direct_refused = true;
                // jq's reader starts over, past the values already given.
                for (; delivered > 0; --delivered) {
                    jv again = from_parser();
                    if (!jv_is_valid(again)) return again;
                    jv_free(again);
                }
            }
        }
        return from_parser();
    }

    jv from_parser() {
        for (;;) {
            if (started) {
                jv value = jv_parser_next(parser);
                if (jv_is_valid(value)) return value;
                if (jv_invalid_has_msg(jv_copy(value))) {
                    parse_error = "parse error: " + take_string(jv_invalid_get_msg(value));
                    return jv_invalid();
                }
                jv_free(value);
                if (fed == body.size()) return jv_invalid();
            }
            constexpr std::size_t PIECE = std::size_t{1} << 16;
            const std::size_t size = std::min(PIECE, body.size() - fed);
            const bool more = fed + size < body.size();
            jv_parser_set_buf(parser, body.data() + fed, static_cast<int>(size), more ? 1 : 0);
            fed += size;
            started = true;
        }
    }
};

jv next_input(jq_state*, void* data) {
    auto& input = *static_cast<BodyInput*>(data);
    jv value = input.next();
    if (jv_is_valid(value) || input.parse_error.empty()) return value;
    return jv_invalid_with_msg(jv_string(input.parse_error.c_str()));
}

JqState new_state(std::string& messages) {
    JqState state(jq_init());
    if (!state) return state;
    jq_set_error_cb(state.get(), collect_message, &messages);
    jq_set_debug_cb(state.get(), drop_message, nullptr);
    // Without a search path libjq 1.6 aborts on the first import; an empty one makes a module
    // a compile error.
    jq_set_attr(state.get(), jv_string("JQ_LIBRARY_PATH"), jv_array());
    return state;
}

// Whether the expression can reach the regular expression library: only through a builtin it
// names (jq has no calls by computed name, and modules are off), all of whose names hold one of
// these. A name that merely contains one (a key "subtotal") costs one needless warm-up.
bool may_use_regex(std::string_view expression) {
    constexpr std::array<std::string_view, 6> PARTS{"match", "test", "capture", "scan", "split", "sub"};
    return std::ranges::any_of(
        PARTS, [&](std::string_view part) { return expression.find(part) != std::string_view::npos; });
}

// Compiling `test` itself takes as long as any filter (jq compiles its builtins each time), so
// this runs only for filters that may use a regex.
void warm_up_regex() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::string messages;
        JqState state = new_state(messages);
        if (!state || !jq_compile(state.get(), "test(\"a\"; \"x\")")) return;
        jq_start(state.get(), jv_string("a"), 0);
        jv_free(jq_next(state.get()));
    });
}

// jq's number text (what jv_dump_string writes): the shortest digits that read back as the same
// double, in fixed form unless the exponent is below -4 or it would take more than 15 zeros
// after the digits; a two-digit exponent at least, with its sign. NaN is null and the
// infinities are the largest doubles. Tested against libjq's own output.
void append_number(std::string& out, double number) {
    if (number != number) {
        out += "null";
        return;
    }
    number = std::clamp(number, -DBL_MAX, DBL_MAX);
    std::array<char, 32> buffer{};
    const auto written =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), number, std::chars_format::scientific);
    const std::string_view text(buffer.data(), static_cast<std::size_t>(written.ptr - buffer.data()));
    std::size_t at = 0;
    if (text[0] == '-') {
        out += '-';
        at = 1;
    }
    const std::size_t e = text.find('e');
    std::array<char, 20> digits{};
    int count = 0;
    for (std::size_t i = at; i < e; ++i)
        if (text[i] != '.') digits[static_cast<std::size_t>(count++)] = text[i];
    int exponent = 0;
    (void)std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    const int point = exponent + 1; // digits before the decimal point
    const char* d = digits.data();
    if (point <= -4 || point > count + 15) {
        out += d[0];
        if (count > 1) out.append(1, '.').append(d + 1, static_cast<std::size_t>(count - 1));
        out += exponent < 0 ? "e-" : "e+";
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10) out += '0';
        std::array<char, 4> power{};
        const auto end = std::to_chars(power.data(), power.data() + power.size(), magnitude).ptr;
        out.append(power.data(), end);
    } else if (point <= 0) {
        out.append("0.").append(static_cast<std::size_t>(-point), '0').append(d, static_cast<std::size_t>(count));
    } else if (point >= count) {
        out.append(d, static_cast<std::size_t>(count)).append(static_cast<std::size_t>(point - count), '0');
    } else {
        out.append(d, static_cast<std::size_t>(point))
            .append(1, '.')
            .append(d + point, static_cast<std::size_t>(count - point));
    }
}

// A string as jv_dump_string quotes it: the two JSON escapes, controls and DEL as \b \f \n \r \t or
// \u00xx, everything else (UTF-8, which jq's strings always are) as it is.
void append_quoted(std::string& out, std::string_view text) {
    out += '"';
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\' && c != 0x7F) continue;
        out.append(text.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            constexpr char HEX[] = "0123456789abcdef";
            const char escape[] = {'\\', 'u', '0', '0', HEX[c >> 4], HEX[c & 0xF]};
            out.append(escape, sizeof escape);
        }
        }
    }
    out.append(text.data() + plain, text.size() - plain);
    out += '"';
}

// Deeper than any layout reads: such a result goes to jq's own writer, as it did before.
constexpr int COMPACT_DEPTH = 1000;

// Appends `value` (borrowed) in jq's compact form, byte for byte what jv_dump_string(value, 0)
// gives: jq's own writer grows a jv string and formats each number through dtoa, which was over
// half of a whole `.` run on a large body. False past COMPACT_DEPTH.
bool append_compact(std::string& out, jv value, int depth = 0) {
    switch (jv_get_kind(value)) {
    case JV_KIND_NULL: out += "null"; return true;
    case JV_KIND_TRUE: out += "true"; return true;
    case JV_KIND_FALSE: out += "false"; return true;
    case JV_KIND_NUMBER: append_number(out, jv_number_value(value)); return true;
    case JV_KIND_STRING:
        append_quoted(out, std::string_view(jv_string_value(value),
                                            static_cast<std::size_t>(jv_string_length_bytes(jv_copy(value)))));
        return true;
    case JV_KIND_ARRAY: {
        if (depth >= COMPACT_DEPTH) return false;
        out += '[';
        const int length = jv_array_length(jv_copy(value));
        for (int i = 0; i < length; ++i) {
            if (i > 0) out += ',';
            jv item = jv_array_get(jv_copy(value), i);
            const bool written = append_compact(out, item, depth + 1);
            jv_free(item);
            if (!written) return false;
        }
        out += ']';
        return true;
    }
    case JV_KIND_OBJECT: {
        if (depth >= COMPACT_DEPTH) return false;
        out += '{';
        bool first = true;
        for (int it = jv_object_iter(value); jv_object_iter_valid(value, it); it = jv_object_iter_next(value, it)) {
            if (!first) out += ',';
            first = false;
            jv key = jv_object_iter_key(value, it);
            append_quoted(out, std::string_view(jv_string_value(key),
                                                static_cast<std::size_t>(jv_string_length_bytes(jv_copy(key)))));
            jv_free(key);
            out += ':';
            jv item = jv_object_iter_value(value, it);
            const bool written = append_compact(out, item, depth + 1);
            jv_free(item);
            if (!written) return false;
        }
        out += '}';
        return true;
    }
    case JV_KIND_INVALID:
        return false;
    }
    return false;
}

// Compiled filters kept for the next run of the same text: jq 1.6 compiles its whole builtin
// library with every filter (about 25 ms), and a tab's filter runs again on each new response.
// Each run is on a thread of its own, so the pool is shared under a lock rather than kept per
// thread; a state is out of the pool while a run uses it. Never destroyed: a run still going on
// a detached worker at exit gives its state back to it. The kept states themselves go at exit:
// libjq 1.6 points at the end of a state's stack, so a leak checker takes a kept one for lost.
class CompiledFilters {
  public:
    static CompiledFilters& instance() {
        static CompiledFilters& pool = [] -> CompiledFilters& {
            auto* made = new CompiledFilters;
            (void)std::atexit([] { instance().forget(); }); // none registered: the states stay, unfreed
            return *made;
        }();
        return pool;
    }

    // A compiled state of `program` for one run: a kept one, else a new one.
    std::expected<JqState, std::string> take(const std::string& program) {
        {
            const std::lock_guard guard(lock_);
            const auto kept = std::ranges::find(idle_, program, &Kept::program);
            if (kept != idle_.end()) {
                JqState state = std::move(kept->state);
                idle_.erase(kept);
                return state;
            }
        }
        return compile(program);
    }

    // Keeps a used state, the newest few at most. It lets go of the run's values first: an
    // interrupted run still holds the body's on its stack. A halted state is torn down instead:
    // libjq 1.6 frees the halt's message on each reset without forgetting it, so a second reset
    // (the next run's, or the teardown after one) would free it twice.
    void give_back(std::string program, JqState state) {
        if (jq_halted(state.get())) return;
        jq_start(state.get(), jv_null(), 0);
        jq_set_input_cb(state.get(), nullptr, nullptr);
        const std::lock_guard guard(lock_);
        idle_.push_back({std::move(program), std::move(state)});
        if (idle_.size() > KEEP) idle_.erase(idle_.begin());
    }

    void forget() {
        const std::lock_guard guard(lock_);
        idle_.clear();
    }

  private:
    static constexpr std::size_t KEEP = 4; // each a few tens of kilobytes (the builtins it uses)

    struct Kept {
        std::string program;
        JqState state;
    };

    static std::expected<JqState, std::string> compile(const std::string& program) {
        std::string messages;
        JqState state = new_state(messages);
        if (!state) return std::unexpected("jq: error: cannot start jq");
        if (!jq_compile(state.get(), program.c_str())) {
            if (messages.empty()) messages = "jq: error: the expression does not compile";
            return std::unexpected(std::move(messages));
        }
        // Runtime messages are reported by the run itself; `messages` ends here.
        jq_set_error_cb(state.get(), drop_message, nullptr);
        return state;
    }

    std::mutex lock_;
    std::vector<Kept> idle_; // oldest first
};

// A kept state out of the pool for one run, back to it when the run ends however it ends.
class Lease {
  public:
    Lease(std::string program, JqState state) : program_(std::move(program)), state_(std::move(state)) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() { CompiledFilters::instance().give_back(std::move(program_), std::move(state_)); }
    jq_state* get() const { return state_.get(); }

  private:
    std::string program_;
    JqState state_;
};

// Writes one result after the others, laid out; false once the limit is reached. `compact` is
// the run's buffer for a result's compact text.
bool append_result(JqOutput& out, jv result, std::size_t limit, std::string& compact) {
    if (out.results > 0) {
        if (out.text.size() == limit) {
            jv_free(result);
            out.cut = true;
            return false;
        }
        out.text += '\n';
    }
    if (out.text.size() == limit) {
        jv_free(result);
        out.cut = true;
        return false;
    }
    ++out.results;
    const std::size_t room = limit - out.text.size();
    compact.clear();
    std::optional<std::string> laid_out;
    if (append_compact(compact, result)) laid_out = layout_json_limited(compact, room);
    if (laid_out) {
        jv_free(result);
        if (out.text.empty()) out.text = std::move(*laid_out);
        else out.text += *laid_out;
    } else {
        // Nested deeper than the layout reads: jq's own sorted two-space layout is the same form.
        out.text += take_string(jv_dump_string(result, JV_PRINT_INDENT_FLAGS(2) | JV_PRINT_SORTED));
    }
    if (out.text.size() <= limit) return true;
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(out.text[cut]) & 0xC0) == 0x80)
        --cut;
    out.text.resize(cut);
    out.cut = true;
    return false;
}

} // namespace

std::expected<JqOutput, std::string> run_jq_filter(std::string_view body, std::string_view expression,
                                                   std::size_t output_limit, std::stop_token stop) {
    if (expression.find('\0') != std::string_view::npos)
        return std::unexpected("jq: error: the expression holds a NUL character");
    if (may_use_regex(expression)) warm_up_regex();
    std::string program(expression);
    auto compiled = CompiledFilters::instance().take(program);
    if (!compiled) return std::unexpected(std::move(compiled.error()));
    const Lease state(std::move(program), std::move(*compiled));

    Parser parser(jv_parser_new(0));
    BodyInput input{.parser = parser.get(), .body = body, .parse_error = {}};
    jq_set_input_cb(state.get(), next_input, &input);

    JqOutput out;
    std::string compact;
    for (;;) {
        if (stop.stop_requested()) {
            out.error = "Cancelled";
            return out;
        }
        jv value = input.next();
        if (!jv_is_valid(value)) {
            jv_free(value);
            out.error = std::move(input.parse_error);
            return out;
        }
        jq_start(state.get(), value, 0);
        jv result;
        while (jv_is_valid(result = jq_next(state.get()))) {
            if (!append_result(out, result, output_limit, compact)) return out;
            if (stop.stop_requested()) {
                out.error = "Cancelled";
                return out;
            }
        }
        if (jq_halted(state.get())) {
            jv_free(result);
            // halt_error's value: a string as it is, anything else as JSON. A plain halt says nothing.
            jv message = jq_get_error_message(state.get());
            if (jv_get_kind(message) == JV_KIND_STRING) out.error = take_string(message);
            else if (jv_is_valid(message)) out.error = take_dump(message);
            else jv_free(message);
            return out;
        }
        if (jv_invalid_has_msg(jv_copy(result))) {
            jv message = jv_invalid_get_msg(result);
            if (jv_get_kind(message) == JV_KIND_STRING) out.error = "jq: error: " + take_string(message);
            else out.error = "jq: error (not a string): " + take_dump(message);
            return out;
        }
        jv_free(result);
    }
}

} // namespace larkspan
