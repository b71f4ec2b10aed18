#pragma once
// The response card of a request page: badges, body and headers texts, and the Body / Headers /
// Timing switch.
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "http/body_kind.hpp"
#include "ui/spooled_body.hpp"
#include "http/text_find.hpp"
#include "http/transport.hpp"
#include "platform/failure.hpp"
#include "ui/request_page.hpp"

namespace larkspan::ui {

// The theme brushes of a status badge, by status class. Shared with the history rows.
struct StatusBrushes {
    std::string_view foreground;
    std::string_view background;
    bool operator==(const StatusBrushes&) const = default;
};

// Success for 2xx, Attention for 3xx, Caution for 4xx, Critical for everything else.
[[nodiscard]] StatusBrushes status_class_brushes(std::uint16_t status);
// The Critical brushes, which every failure uses.
[[nodiscard]] StatusBrushes failure_brushes();

// One loadable badge fragment each; the text is escaped here.
[[nodiscard]] std::string status_badge_markup(std::string_view text, const StatusBrushes& brushes);
[[nodiscard]] std::string plain_badge_markup(std::string_view text);

// The card's texts of one outcome, made before anything is touched so that they can be
// prepared away from the UI thread.
struct OutcomeTexts {
    bool failed = false;
    std::string status; // badge text ("Error" for a failure)
    StatusBrushes brushes;
    std::string elapsed; // empty for a failure
    std::string size;    // empty for a failure
    std::string body;
    std::string headers;
    // The body as received (charset-decoded), capped like `body`; empty when it is `body`.
    std::string raw;
    // The whole body, byte for byte as received after content decoding, for saving; only its
    // start when the body was streamed to `spooled`, which then holds all of it.
    std::shared_ptr<const std::string> bytes;
    std::shared_ptr<const SpooledBody> spooled;
    std::uint64_t body_size = 0;
    BodyClass body_class;
    std::vector<NameValue> response_headers;
    std::optional<WireTiming> timing; // the wire's figures, for the Timing section
    // A send refused at the certificate check: which server, for the card's offer to trust it.
    std::optional<CertificateRefusal> refusal;
};

// The card's reading tools of one tab: the find bar, the Pretty / Raw switch, the note under the
// body and Save; built around the page's body and headers viewers.
struct ResponseCard {
    platform::Grid FindBar;
    platform::TextBox FindBox;
    platform::TextBlock FindCount;
    platform::CheckBox FindCase;
    platform::Button FindPrevious;
    platform::Button FindNext;
    platform::Button FindClose;
    platform::Grid BodyBar;
    platform::SelectorBar BodyMode;
    platform::TextBlock BodyNote;
    platform::Button SaveBody;
    platform::TextBlock BinaryLine;
    platform::Image BodyImage;
    platform::TextBox FilterBox;
    platform::Grid TimingPage;
    platform::ScrollViewer TimingScroller;
    platform::UIElement TimingContent; // the page's figures for the last outcome
    platform::Button CopyTiming;
    platform::Grid TrustBar; // the offer to trust a refused certificate
    platform::TextBlock TrustMessage;
    platform::Button TrustButton;
    platform::Button TrustResend;

    OutcomeTexts shown; // of the last response; a failure leaves it empty
    bool has_response = false;
    bool picture = false; // the body shows as BodyImage
    std::uint64_t picture_run = 0; // numbers the outcomes, so that a late decode shows only for its own
    bool raw = false;
    bool shows_timing = false; // the Timing section is selected
    // Find over the shown viewer's text; `current` indexes find.matches.
    bool find_open = false;
    FindResult find;
    std::size_t current = 0;
    std::string url; // of the request that brought the response, for the save name
    // The JSON filter's text while one is applied; runs are numbered so that only the last shows.
    std::optional<std::string> filtered;
    std::uint64_t filter_run = 0;
    std::stop_source filter_stop;
    // The refusal the offer is for; runs are numbered so that a certificate read for an earlier
    // outcome never opens a dialog.
    std::optional<CertificateRefusal> refusal;
    std::uint64_t trust_run = 0;
    platform::ContentDialog trust_dialog; // the last one opened
};

[[nodiscard]] OutcomeTexts outcome_texts(const SendOutcome& outcome);

// The line under a picture: "320 × 200 px, 106.9 KB (image/png)".
[[nodiscard]] std::string picture_caption(platform::SizeInt32 pixels, const OutcomeTexts& texts);
// The line shown for bytes instead of a body: "Binary body, 48.2 KB (application/octet-stream)",
// without the parentheses when the type is empty.
[[nodiscard]] std::string binary_line(std::uint64_t size, std::string_view media_type);
// The note under a body cut for display: "Showing the first 1.9 MB of 2.4 MB", in the size badge's units.
[[nodiscard]] std::string cut_notice(std::uint64_t shown, std::uint64_t total);

// Leaves the busy state and replaces the card's badges and texts; the first failing UI call
// ends it and is returned.
[[nodiscard]] platform::Result<void> show_outcome(RequestTab& tab, const SendOutcome& outcome);
[[nodiscard]] platform::Result<void> show_outcome_texts(RequestTab& tab, const OutcomeTexts& texts);

// Shows the body or the headers text by the selector, both hidden while the placeholder shows.
void update_response_panes(const RequestTab& tab);

// Builds the card's reading tools around the page's viewers and wires their keys (Ctrl+F, F3,
// Ctrl+S); called once when the page is made.
[[nodiscard]] platform::Result<void> attach_response_card(const platform::Grid& page, RequestTab& tab);

// The UTF-8 text of the viewer that shows now (body as Pretty or Raw, or headers).
[[nodiscard]] const std::string& shown_viewer_text(const RequestTab& tab);
[[nodiscard]] platform::TextBox shown_viewer(const RequestTab& tab);

// SelectionChanged of the card's ResponseTabs bar; the first form finds the bar in the tab's page.
void on_response_tabs_selection_changed(std::uint64_t tab_id);
void on_response_tabs_selection_changed(std::uint64_t tab_id, const platform::SelectorBar& bar);

} // namespace larkspan::ui
