// A response body as the response card shows it, once under a JSON content type and once under a
// plain one (where only a leading brace or bracket makes it try JSON). Laying out is idempotent:
// a laid-out body lays out to the same text; capped and streamed layouts agree with the full one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.hpp"
#include "http/json_layout.hpp"
#include "http/json_layout_stream.hpp"
#include "http/response_text.hpp"
#include "model/json_reader.hpp"
#include "model/text.hpp"

using namespace larkspan;

namespace {

const std::vector<NameValue> JSON_HEADERS = {{"date", "Sun, 20 Dec 2026 23:00:00 GMT"},
                                             {"content-type", "application/problem+json; charset=utf-8"}};
const std::vector<NameValue> PLAIN_HEADERS = {{"content-type", "text/plain; charset=utf-8"},
                                              {"x-note", "json"}};

#if LARKSPAN_FUZZ_JSON_TYPE
const std::vector<NameValue>& HEADERS = JSON_HEADERS;
#else
const std::vector<NameValue>& HEADERS = PLAIN_HEADERS;
#endif

// Whether the text may hold a number that a double cannot reach: an exponent, or a long run of digits.
bool may_overflow_double(std::string_view text) {
    std::size_t digits = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (++digits > 300) return true;
            continue;
        }
        if ((c == 'e' || c == 'E') && i > 0 && text[i - 1] >= '0' && text[i - 1] <= '9') return true;
        if (c != '.') digits = 0;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view received(reinterpret_cast<const char*>(data), size);
    // Bodies reach the card repaired; the raw bytes must not break the functions either.
    (void)format_body_text(received, HEADERS);
    (void)layout_json(received);
    if (!is_valid_utf8(received)) return 0;

    const std::string shown = format_body_text(received, HEADERS);
    FUZZ_CHECK(shown.size() <= DISPLAY_CAP + TRUNCATION_NOTICE.size(), "shown size");
    const auto laid = layout_json(received);
    // The records' reader and the body layout read the same JSON: one grammar, one depth limit.
    // Only the layout refuses numbers beyond the range of a double (it has to write them).
    const auto valid = validate_json_text(received);
    if (laid)
        FUZZ_CHECK(valid.has_value(), "the layout takes what the records' reader refuses: " + valid.error());
    if (valid && !may_overflow_double(received))
        FUZZ_CHECK(laid.has_value(), "the layout refuses valid JSON");
    if (laid && LARKSPAN_FUZZ_JSON_TYPE)
        FUZZ_CHECK(shown == *laid, "shown: " + shown + "\nlaid out: " + *laid);
    if (shown != received) FUZZ_CHECK(laid && shown == *laid, "shown: " + shown);
    // A capped layout parses only what it shows and the rest when it gets there: wherever the
    // cap falls, it refuses what the full layout refuses and is the full layout's start.
    for (const std::size_t limit : {received.size() / 4, received.size() / 2}) {
        const auto capped = layout_json_limited(received, limit);
        FUZZ_CHECK(capped.has_value() == laid.has_value(), "capped at " + std::to_string(limit));
        if (capped) FUZZ_CHECK(laid->starts_with(*capped), "capped at " + std::to_string(limit) + ": " + *capped);
    }
    // The streamed layout is the full one wherever its pieces end, and refuses what it refuses
    // without handing anything over.
    for (const std::size_t chunk : {std::size_t{1} + size % 67, std::size_t{4096}}) {
        std::string joined;
        bool pieces_fit = true;
        const auto streamed = layout_json_streamed(received, chunk, [&](std::string_view piece) {
            pieces_fit = pieces_fit && !piece.empty() && piece.size() <= chunk;
            joined += piece;
            return true;
        });
        FUZZ_CHECK(pieces_fit, "a piece empty or over " + std::to_string(chunk) + " bytes");
        FUZZ_CHECK(streamed.has_value() == laid.has_value(), "streamed in pieces of " + std::to_string(chunk));
        FUZZ_CHECK(joined == (laid ? *laid : std::string()),
                   "streamed in pieces of " + std::to_string(chunk) + ": " + joined);
    }
    if (!laid) return 0;

    FUZZ_CHECK(is_valid_utf8(*laid), *laid);
    FUZZ_CHECK(validate_json_text(*laid).has_value(), "laid out text is not JSON: " + *laid);
    const auto again = layout_json(*laid);
    FUZZ_CHECK(again.has_value(), "laid out text does not parse: " + *laid);
    FUZZ_CHECK(*again == *laid, "first: " + *laid + "\nsecond: " + *again);
    // A laid-out body shows as itself under either content type (when the cap leaves it whole).
    if (laid->size() > DISPLAY_CAP) return 0;
    const std::string reshown = format_body_text(*laid, HEADERS);
    FUZZ_CHECK(reshown == *laid, "laid out: " + *laid + "\nshown again: " + reshown);
    return 0;
}
