#pragma once
// The JSON layout streamed: the same text as the uncapped layout, never held whole.
#include <cstddef>
#include <expected>
#include <functional>
#include <string_view>

namespace larkspan {

// Takes the next piece of a streamed layout; false stops the layout there.
using LayoutSink = std::function<bool(std::string_view piece)>;

enum class LayoutFailure {
    not_json, // the text does not parse (or there is no memory for its nodes): nothing was handed over
    stopped,  // the sink refused a piece
};

// The uncapped layout's bytes, handed to `sink` in order in pieces of at most `chunk` bytes
// through one reused buffer. The text is checked whole before the first piece.
[[nodiscard]] std::expected<void, LayoutFailure> layout_json_streamed(std::string_view text, std::size_t chunk,
                                                                      const LayoutSink& sink);

} // namespace larkspan
