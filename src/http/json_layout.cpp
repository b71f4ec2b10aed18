#include "http/json_layout.hpp"
#include "http/json_layout_core.hpp"

namespace larkspan {

std::optional<std::string> layout_json_limited(std::string_view text, std::size_t limit) {
    if (text.size() > MAX_TEXT) return std::nullopt;
    // A capped layout parses in document order about as many nodes as it could show (each shown
    // node takes at least one byte) and leaves the rest for when the writer reaches it. A full
    // layout parses everything; a body has about one node per eight bytes of text.
    const bool capped = limit < text.size();
    const std::size_t budget = capped ? std::max<std::size_t>(limit / 8, 16) : NO_BUDGET;
    Tape tape(capped ? budget + 1024 : text.size() / 8 + 64);
    if (!tape.data()) return std::nullopt; // no memory for the layout: the body is shown as received
    Parser parser(text, 0, tape, 0, budget);
    if (!parser.parse_document()) return std::nullopt;
    // Written in place: the bound is never exceeded, and room beyond the layout is never touched.
    // A capped layout needs only a little more than its limit to show that it goes past it (the
    // sum saturates: a caller's remaining room can be just below the largest size).
    const std::size_t capacity = std::min(
        parser.layout_bound(), limit > static_cast<std::size_t>(-1) - 64 ? static_cast<std::size_t>(-1) : limit + 64);
    std::string laid_out;
    laid_out.resize_and_overwrite(capacity, [&](char* out, std::size_t size) {
        Writer<false> writer(text, tape, parser.end_index(), budget, limit, out, size);
        writer.value(0, 0);
        return writer.length();
    });
    return laid_out;
}

} // namespace larkspan
