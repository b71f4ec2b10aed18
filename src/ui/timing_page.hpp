#pragma once
// The card's Timing section: the phases of the exchange as a small waterfall, where it went and
// how (address, protocol, reuse, TLS), and the redirects it followed. Held for the tab only.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "http/transport.hpp"
#include "platform/failure.hpp"
#include "ui/request_page.hpp"

namespace larkspan::ui {

// "12.34 ms": two decimals, so that six rounded phases stay within 0.03 ms of their total.
[[nodiscard]] std::string format_phase_ms(std::chrono::microseconds duration);

// "127.0.0.1:8080", "[::1]:8080".
[[nodiscard]] std::string format_remote_address(const std::string& ip, std::uint16_t port);

// The page's content for one outcome; a failed send or a response without figures says so.
[[nodiscard]] std::string timing_page_markup(const std::optional<WireTiming>& timing, bool failed);

// The same figures as plain lines, for the clipboard.
[[nodiscard]] std::string timing_summary_text(const WireTiming& timing);

// Adds the Timing item to the card's section bar and the page beside the body viewers in `host`.
[[nodiscard]] platform::Result<void> attach_timing_page(const platform::Grid& page, RequestTab& tab,
                                                        const platform::Grid& host);

// Rebuilds the page from the card's last outcome.
[[nodiscard]] platform::Result<void> show_timing(RequestTab& tab, bool failed);

} // namespace larkspan::ui
