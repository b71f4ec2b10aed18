// A response body as the response card shows it, once under a JSON content type and once under a
// plain one (where only a leading brace or bracket makes it try JSON). Laying out is idempotent:
// a laid-out body lays out to the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.hpp"
#include "http/response_text.hpp"
#include "model/text.hpp"

using namespace larkspan;

namespace {

const std::vector<NameValue> JSON_HEADERS = {{"date", "Sun, 20 Dec 2026 23:00:00 GMT"},
                                             {"content-type", "application/problem+json; charset=utf-8"}};
const std::vector<NameValue> PLAIN_HEADERS = {{"content-type", "text/plain; charset=utf-8"}, {"x-note", "json"}};

#if LARKSPAN_FUZZ_JSON_TYPE
const std::vector<NameValue>& HEADERS = JSON_HEADERS;
#else
const std::vector<NameValue>& HEADERS = PLAIN_HEADERS;
#endif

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
    if (laid && LARKSPAN_FUZZ_JSON_TYPE) FUZZ_CHECK(shown == *laid, "shown: " + shown + "\nlaid out: " + *laid);
    if (shown != received) FUZZ_CHECK(laid && shown == *laid, "shown: " + shown);
    if (!laid) return 0;

    FUZZ_CHECK(is_valid_utf8(*laid), *laid);
    const auto again = layout_json(*laid);
    FUZZ_CHECK(again.has_value(), "laid out text does not parse: " + *laid);
    FUZZ_CHECK(*again == *laid, "first: " + *laid + "\nsecond: " + *again);
    // A laid-out body shows as itself under either content type (when the cap leaves it whole).
    if (laid->size() > DISPLAY_CAP) return 0;
    const std::string reshown = format_body_text(*laid, HEADERS);
    FUZZ_CHECK(reshown == *laid, "laid out: " + *laid + "\nshown again: " + reshown);
    return 0;
}
