#include "http/jq_filter.hpp"

// libjq 1.6 as Debian builds it keeps no mutable process-wide state on the evaluation path: the
// out-of-memory handler is thread-local, the string hash seed is set once under pthread_once, and
// only jq_set_colors (never called here) writes a global. So one jq_state per call, with no jv
// value crossing threads, is safe. The regular expression library it links is not: its
// encoding tables are set up on first use without a lock, so the first regex runs once, alone.
extern "C" { // libjq's headers do not say so themselves
#include <jq.h>
}

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>

#include <malloc.h>

#include "http/json_layout.hpp"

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

// The body's JSON values one at a time, fed to jq's parser in 64 KiB pieces as the command reads
// its files (the parser takes int lengths).
struct BodyInput {
    jv_parser* parser;
    std::string_view body;
    std::size_t fed = 0;
    bool started = false;
    std::string parse_error;

    // The next value; invalid at the end of the body or at a parse error (recorded).
    jv next() {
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

// Writes one result after the others, laid out; false once the limit is reached.
bool append_result(JqOutput& out, jv result, std::size_t limit) {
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
    jv copy = jv_copy(result);
    const std::string compact = take_dump(result);
    if (auto laid_out = layout_json_limited(compact, room)) {
        out.text += *laid_out;
        jv_free(copy);
    } else {
        // Nested deeper than the layout reads: jq's own sorted two-space layout is the same form.
        out.text += take_string(jv_dump_string(copy, JV_PRINT_INDENT_FLAGS(2) | JV_PRINT_SORTED));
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
    warm_up_regex();
    std::string messages;
    JqState state = new_state(messages);
    if (!state) return std::unexpected("jq: error: cannot start jq");
    const std::string program(expression);
    if (!jq_compile(state.get(), program.c_str())) {
        if (messages.empty()) messages = "jq: error: the expression does not compile";
        return std::unexpected(std::move(messages));
    }
    jq_set_error_cb(state.get(), drop_message, nullptr);

    Parser parser(jv_parser_new(0));
    BodyInput input{.parser = parser.get(), .body = body, .parse_error = {}};
    jq_set_input_cb(state.get(), next_input, &input);

    JqOutput out;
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
            if (!append_result(out, result, output_limit)) return out;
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
