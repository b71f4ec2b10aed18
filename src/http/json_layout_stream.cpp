/*
 * Parses the whole text onto a tape, then walks that tape with a writer that feeds the sink
 * through one small buffer, so bad input fails before the sink is ever called.
 */
#include "http/json_layout_stream.hpp"
#include "http/json_layout_core.hpp"

#include <memory>

namespace larkspan {

std::expected<void, LayoutFailure> layout_json_streamed(std::string_view text, std::size_t chunk,
                                                        const LayoutSink& sink) {
    if (text.size() > MAX_TEXT) return std::unexpected(LayoutFailure::not_json);
    Tape tape(text.size() / 8 + 64);
    if (!tape.data()) return std::unexpected(LayoutFailure::not_json);
    Parser parser(text, 0, tape, 0, NO_BUDGET);
    if (!parser.parse_document()) return std::unexpected(LayoutFailure::not_json);
    // One buffer, touched once and then reused from the cache; never larger than the layout.
    const std::size_t capacity = std::clamp<std::size_t>(chunk, 1, parser.layout_bound());
    // Left uninitialised. A chunk of 0 still gives one byte here.
    const auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
    Writer<true> writer(text, tape, parser.end_index(), buffer.get(), capacity, sink);
    writer.value(0, 0);
    writer.flush();
    // Tested after the flush, since the sink can refuse the last piece too.
    if (writer.stopped()) return std::unexpected(LayoutFailure::stopped);
    return {};
}

} // namespace larkspan
