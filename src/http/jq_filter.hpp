#pragma once
// A jq expression run over a response body through libjq, each result laid out like the body.
#include <cstddef>
#include <expected>
#include <stop_token>
#include <string>
#include <string_view>

namespace larkspan {

struct JqOutput {
    // The results one after another, each laid out like a JSON body and separated by a line feed,
    // as the jq command prints them (without its last line feed).
    std::string text;
    std::size_t results = 0;
    // Writing stopped at the output limit; `text` ends at a character boundary.
    bool cut = false;
    // jq's message when evaluation stopped early: a runtime error, the body's parse error,
    // halt_error's text, or "Cancelled". The results before it are in `text`.
    std::string error;
    bool operator==(const JqOutput&) const = default;
};

// Evaluates `expression` on each JSON value of `body` in turn (a stream of values, as the jq
// command reads its input; `input` and `inputs` take the following ones). An expression that does
// not compile gives jq's own compile messages, one per line. Modules (`import`, `include`) find
// no search path: a filter never reads files. Each call has its own jq state, so calls on several
// threads at once are safe. `stop` is checked between results; a computation that produces no
// result cannot be interrupted.
[[nodiscard]] std::expected<JqOutput, std::string> run_jq_filter(std::string_view body, std::string_view expression,
                                                                 std::size_t output_limit, std::stop_token stop = {});

} // namespace larkspan
