/*
 * Formats the parts of a received response as display text, with no state kept between calls. The
 * body takes the longest path: says_json decides whether a layout is tried, a failed layout falls
 * back to the received text, and both outcomes pass through cap_for_display. The badge texts pick
 * their unit from the unrounded value and leave the rounding to fixed.
 */
#include "http/response_text.hpp"

#include <charconv>
#include <utility>

#include "http/json_layout.hpp"
#include "model/text.hpp"

namespace larkspan {
namespace {

// Rounds to `decimals` from the exact value of the double, whatever the locale.
std::string fixed(double value, int decimals) {
    // Large enough for the callers here: the biggest 64-bit size is about 1.8e13 MB, 16 characters
    // with its decimal. The error code of to_chars is not looked at, so a caller with values near
    // 1e300 would need a larger buffer.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

// Either sign is enough: "json" anywhere in a Content-Type, as in application/problem+json, or a
// body whose first character after white space opens an object or array. A wrong guess costs only
// a parse attempt, because format_body_text falls back to the plain text.
bool says_json(const std::vector<NameValue>& headers, std::string_view body) {
    for (const auto& header : headers) {
        if (equals_ignoring_ascii_case(header.name, "content-type") &&
            ascii_lower(header.value).find("json") != std::string::npos)
            return true;
    }
    const std::string_view rest = trim_white_space(body);
    return !rest.empty() && (rest.front() == '{' || rest.front() == '[');
}

// Where the display cap cuts the text: at a character boundary at most DISPLAY_CAP bytes in.
std::size_t display_cut(std::string_view text) {
    // The text must be longer than DISPLAY_CAP, since text[cut] reads the first byte that would be
    // left out. If that is a continuation byte, the cut would split a character, so it moves back
    // to the lead byte and the whole character goes. A three-byte character starting at 1,999,999
    // moves the cut from 2,000,000 to 1,999,999.
    std::size_t cut = DISPLAY_CAP;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

// The cap covers the text alone; the notice comes on top, so a capped result may be up to 29 bytes
// longer than DISPLAY_CAP.
std::string cap_for_display(std::string_view text) {
    if (text.size() <= DISPLAY_CAP) return std::string(text);
    std::string capped(text.substr(0, display_cut(text)));
    capped += TRUNCATION_NOTICE;
    return capped;
}

// The same for a text of our own, cut where it is rather than copied.
std::string cap_for_display(std::string&& text) {
    if (text.size() <= DISPLAY_CAP) return std::move(text);
    text.resize(display_cut(text));
    text += TRUNCATION_NOTICE;
    return std::move(text);
}

} // namespace

// The view refers to a string literal and so stays valid for the whole run. A code without a case,
// such as 306 or 599, gives an empty view, and format_status_text then yields "599 " with the
// space still there.
std::string_view reason_phrase(std::uint16_t status) {
    switch (status) {
    case 100:
        return "Continue";
    case 101:
        return "Switching Protocols";
    case 102:
        return "Processing";
    case 103:
        return "Early Hints";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 203:
        return "Non Authoritative Information";
    case 204:
        return "No Content";
    case 205:
        return "Reset Content";
    case 206:
        return "Partial Content";
    case 207:
        return "Multi-Status";
    case 208:
        return "Already Reported";
    case 226:
        return "IM Used";
    case 300:
        return "Multiple Choices";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 305:
        return "Use Proxy";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 402:
        return "Payment Required";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 406:
        return "Not Acceptable";
    case 407:
        return "Proxy Authentication Required";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 410:
        return "Gone";
    case 411:
        return "Length Required";
    case 412:
        return "Precondition Failed";
    case 413:
        return "Payload Too Large";
    case 414:
        return "URI Too Long";
    case 415:
        return "Unsupported Media Type";
    case 416:
        return "Range Not Satisfiable";
    case 417:
        return "Expectation Failed";
    case 418:
        return "I'm a teapot";
    case 421:
        return "Misdirected Request";
    case 422:
        return "Unprocessable Entity";
    case 423:
        return "Locked";
    case 424:
        return "Failed Dependency";
    case 425:
        return "Too Early";
    case 426:
        return "Upgrade Required";
    case 428:
        return "Precondition Required";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 451:
        return "Unavailable For Legal Reasons";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    case 505:
        return "HTTP Version Not Supported";
    case 506:
        return "Variant Also Negotiates";
    case 507:
        return "Insufficient Storage";
    case 508:
        return "Loop Detected";
    case 510:
        return "Not Extended";
    case 511:
        return "Network Authentication Required";
    default:
        return {};
    }
}

std::string format_status_text(std::uint16_t status, std::string_view reason) {
    return std::to_string(status) + " " + std::string(reason);
}

std::string format_elapsed_text(std::chrono::nanoseconds elapsed) {
    const auto count = elapsed.count();
    // Whole seconds and the remainder are converted apart because a double holds every integer
    // only up to 2^53, about 104 days in nanoseconds. Each part is well below that.
    const auto seconds = static_cast<double>(count / 1'000'000'000);
    const auto nanoseconds = static_cast<double>(count % 1'000'000'000);
    const double ms = (seconds + nanoseconds / 1e9) * 1000;
    // The unit is chosen before rounding: 999.6 ms is shown as "1000 ms", while exactly 1000 ms
    // becomes "1.00 s".
    if (ms >= 1000) return fixed(ms / 1000, 2) + " s";
    return fixed(ms, 0) + " ms";
}

// Units step by 1024, so 1536 gives "1.5 KB". Here too the unit is fixed before rounding, and
// 1,048,575 gives "1024.0 KB".
std::string format_size_text(std::uint64_t size) {
    if (size < 1024) return std::to_string(size) + " B";
    if (size < 1'048'576) return fixed(static_cast<double>(size) / 1024, 1) + " KB";
    return fixed(static_cast<double>(size) / 1'048'576, 1) + " MB";
}

std::string format_body_text(std::string_view body, const std::vector<NameValue>& headers) {
    if (says_json(headers, body)) {
        // The layout stops just past the cap: only what is shown gets written.
        if (auto laid_out = layout_json_limited(body, DISPLAY_CAP)) return cap_for_display(std::move(*laid_out));
    }
    // Reached by text that does not look like JSON and by JSON that gave no layout, so a malformed
    // body is still shown.
    return cap_for_display(body);
}

std::string format_raw_body_text(std::string_view body) {
    return cap_for_display(body);
}

// Writes the status line, a blank line, then one "name: value" line per header in the given order,
// repeats included. An empty reason leaves a space after the code.
std::string format_headers_text(std::string_view version, std::uint16_t status, std::string_view reason,
                                const std::vector<NameValue>& headers) {
    std::string text(version);
    text += ' ';
    text += std::to_string(status);
    text += ' ';
    text += reason;
    text += "\n\n";
    for (const auto& header : headers) {
        text += header.name;
        text += ": ";
        text += header.value;
        text += '\n';
    }
    return text;
}

std::optional<std::string> layout_json(std::string_view text) {
    // The largest size_t stands for no limit, so this shares the layout code of format_body_text
    // but never cuts its result.
    return layout_json_limited(text, static_cast<std::size_t>(-1));
}

} // namespace larkspan
