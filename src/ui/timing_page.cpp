/*
 * Turns the timing figures of one exchange into XAML markup and into plain text, and keeps the
 * page on the response card that shows them. timing_page_markup joins string fragments into one
 * tree; show_timing loads that string and makes it the scroller's content. attach_timing_page has
 * to come first for a card, since it creates the scroller and the copy button that show_timing
 * works on. The phase table and the list from details() feed both the page and the clipboard text,
 * so a change to either shows in both. Labels and values are escaped where they enter markup; the
 * clipboard text stays raw.
 */
#include "ui/timing_page.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "platform/clipboard.hpp"
#include "platform/try.hpp"
#include "ui/markup.hpp"
#include "ui/response_view.hpp"
#include "ui/splice.hpp"
#include "ui/tabs.hpp"
#include "ui/texts.hpp"

namespace larkspan::ui {

std::string format_phase_ms(std::chrono::microseconds duration) {
    // Large enough for any 64-bit count: a sign, 16 digits, the point, two decimals and the unit
    // take 23 characters and the terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%.2f ms", static_cast<double>(duration.count()) / 1000.0);
    return text;
}

// A colon in the address marks it as IPv6, which needs brackets to keep its own colons apart from
// the port's. Port 0 counts as unknown and is left out: "::1" with 0 gives "[::1]". An empty
// address gives an empty string whatever the port, and detail_grid then shows a dash.
std::string format_remote_address(const std::string& ip, std::uint16_t port) {
    if (ip.empty()) return {};
    const std::string host = ip.find(':') != std::string::npos ? "[" + ip + "]" : ip;
    return port == 0 ? host : host + ":" + std::to_string(port);
}

namespace {

// One row of the waterfall and one line of the summary. The label is the English text, translated
// at each use because the table is built at compile time; the brush is the key of a theme
// resource.
struct Phase {
    std::string_view label;
    std::string_view name; // of its value, for tests and tools
    std::string_view brush;
    // A pointer to the member, so that one constant table can read its figure from whichever
    // WireTiming is being shown.
    std::chrono::microseconds WireTiming::*field;
};

// The order is the order in time: waterfall() starts each bar where the phases before it end, so
// moving an entry moves the bars as well as the rows.
constexpr std::array<Phase, 6> PHASES{{
    {"DNS lookup", "PhaseDns", "SystemFillColorNeutralBrush", &WireTiming::dns},
    {"Connect", "PhaseConnect", "SystemFillColorAttentionBrush", &WireTiming::connect},
    {"TLS handshake", "PhaseTls", "SystemFillColorCautionBrush", &WireTiming::tls},
    {"Request sent", "PhaseRequest", "SystemFillColorNeutralBrush", &WireTiming::request},
    {"Waiting for first byte", "PhaseWaiting", "AccentFillColorDefaultBrush", &WireTiming::waiting},
    {"Download", "PhaseDownload", "SystemFillColorSuccessBrush", &WireTiming::download},
}};

// The waterfall's width in pixels at the longest total; bars are placed by their start in it.
constexpr double TRACK = 360.0;

std::string pixels(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// A Grid without definitions has a single row, in which all cells would lie on top of each other.
// The argument is therefore a count, one more than the last row index used.
std::string rows(std::size_t count) {
    std::string defs;
    for (std::size_t i = 0; i < count; ++i)
        defs += R"(<RowDefinition Height="Auto"/>)";
    return defs;
}

// Escapes the text itself but takes extra as finished markup, so a caller that puts a value into
// extra has to escape it first.
std::string cell_text(std::size_t row, int column, std::string_view text, std::string_view extra = {}) {
    return splice(R"(<TextBlock Grid.Row="@@" Grid.Column="@@" Text="@@" VerticalAlignment="Center" @@/>)",
                  {std::to_string(row), std::to_string(column), escape_attr(text), extra});
}

// Scales the phases to TRACK by the total. With a total of 200 ms, a lookup of 20 ms gets a bar 36
// pixels wide at 0, and a connect of 30 ms after it gets 54 pixels starting at 36.
std::string waterfall(const WireTiming& t) {
    std::string cells;
    // At least 1, since a total of zero would make the divisions below divide by zero.
    const double total = static_cast<double>(std::max<std::int64_t>(t.total.count(), 1));
    std::int64_t start = 0;
    std::size_t row = 0;
    for (const Phase& phase : PHASES) {
        const std::int64_t length = (t.*phase.field).count();
        const std::string value = format_phase_ms(t.*phase.field);
        const std::string label = tr_plain(phase.label);
        cells += cell_text(row, 0, label);
        cells += cell_text(
            row, 1, value,
            splice(R"(x:Name="@@" TextAlignment="Right" FontFamily="@@")", {phase.name, CODE_FONT}));
        // A phase that took any time at all keeps a visible sliver.
        const double width = length > 0 ? std::max(2.0, TRACK * static_cast<double>(length) / total) : 0.0;
        // Rounding or phases that add up to more than the total could push a start past the end of
        // the track; the bar then begins at the end.
        const double left = std::min(TRACK, TRACK * static_cast<double>(start) / total);
        // The bar has no text of its own, so its label and value become its name for screen
        // readers. This markup does not pass through cell_text, hence the escaping here.
        cells += splice(
            R"(<Border Grid.Row="@@" Grid.Column="2" Width="@@" Height="12" Margin="@@,0,0,0" HorizontalAlignment="Left" VerticalAlignment="Center" CornerRadius="2" Background="{ThemeResource @@}" AutomationProperties.Name="@@"/>)",
            {std::to_string(row), pixels(width), pixels(left), phase.brush,
             escape_attr(label + ": " + value)});
        // Adds the measured length, not the drawn width: a phase widened to the 2 pixel minimum
        // does not shift the bars after it.
        start += length;
        ++row;
    }
    cells += cell_text(row, 0, tr_plain("Total"), R"(FontWeight="SemiBold")");
    cells +=
        cell_text(row, 1, format_phase_ms(t.total),
                  splice(R"(x:Name="PhaseTotal" TextAlignment="Right" FontWeight="SemiBold" FontFamily="@@")",
                         {CODE_FONT}));
    // Turns the index of the total's row into the number of rows: six phases and the total make 7.
    ++row;
    // The third column is 8 pixels wider than the track, so that a sliver starting at its very end
    // (360 to 362) still fits into the 368.
    return splice(
        R"(<Grid Grid.Row="1" x:Name="Waterfall" ColumnSpacing="16" RowSpacing="6" VerticalAlignment="Top">
  <Grid.ColumnDefinitions>
    <ColumnDefinition Width="Auto"/>
    <ColumnDefinition Width="Auto"/>
    <ColumnDefinition Width="@@"/>
  </Grid.ColumnDefinitions>
  <Grid.RowDefinitions>@@</Grid.RowDefinitions>
  @@
</Grid>)",
        {pixels(TRACK + 8), rows(row), cells});
}

// The label is already translated and both strings are unescaped: detail_grid escapes them for
// markup, timing_summary_text writes them as they are.
struct Detail {
    std::string label;
    std::string value;
    std::string_view name;
};

// Gives three entries for every exchange and five more when TLS details are present. Values may be
// empty; each user of the list decides how to show that.
std::vector<Detail> details(const WireTiming& t) {
    std::vector<Detail> list;
    list.push_back({tr_plain("Remote address"), format_remote_address(t.remote_ip, t.remote_port), "TimingRemote"});
    list.push_back({tr_plain("Protocol"), t.protocol, "TimingProtocol"});
    list.push_back({tr_plain("Connection"),
                    tr_plain(t.reused ? "Reused an open connection" : "New connection"), "TimingReused"});
    if (t.tls_details) {
        const TlsDetails& tls = *t.tls_details;
        list.push_back({tr_plain("TLS version"), tls.version, "TimingTlsVersion"});
        list.push_back({tr_plain("Cipher"), tls.cipher, "TimingCipher"});
        list.push_back({tr_plain("Certificate subject"), tls.subject, "TimingSubject"});
        list.push_back({tr_plain("Issuer"), tls.issuer, "TimingIssuer"});
        list.push_back({tr_plain("Expires"), tls.expires, "TimingExpires"});
    }
    return list;
}

// The place is finished markup with the attributes that position the title, and may be empty for
// the first cell of a grid.
std::string section_title(std::string_view text, std::string_view place) {
    return splice(R"(<TextBlock @@ Text="@@" FontWeight="SemiBold"/>)", {place, escape_attr(text)});
}

std::string detail_grid(const std::vector<Detail>& list, std::string_view place) {
    std::string cells;
    for (std::size_t i = 0; i < list.size(); ++i) {
        cells +=
            cell_text(i, 0, list[i].label, R"(Foreground="{ThemeResource TextFillColorSecondaryBrush}")");
        // An empty value is drawn as a dash so that the row does not look broken. The tooltip
        // carries the whole value, since the visible text is cut off when the column is too
        // narrow.
        cells +=
            cell_text(i, 1, list[i].value.empty() ? "\u2014" : list[i].value,
                      splice(R"(x:Name="@@" TextTrimming="CharacterEllipsis" ToolTipService.ToolTip="@@")",
                             {list[i].name, escape_attr(list[i].value)}));
    }
    return splice(
        R"(<Grid @@ x:Name="TimingDetails" ColumnSpacing="16" RowSpacing="6" VerticalAlignment="Top">
  <Grid.ColumnDefinitions>
    <ColumnDefinition Width="Auto"/>
    <ColumnDefinition Width="*"/>
  </Grid.ColumnDefinitions>
  <Grid.RowDefinitions>@@</Grid.RowDefinitions>
  @@
</Grid>)",
        {place, rows(list.size()), cells});
}

// Gives each hop one row, in the order of the list. The index goes into the element names because
// a name may occur only once in a loaded tree.
std::string redirect_grid(const WireTiming& t) {
    std::string cells;
    for (std::size_t i = 0; i < t.redirects.size(); ++i) {
        const RedirectHop& hop = t.redirects[i];
        cells += cell_text(i, 0, std::to_string(hop.status),
                           splice(R"(x:Name="@@" FontWeight="SemiBold" FontFamily="@@")",
                                  {"RedirectStatus" + std::to_string(i), CODE_FONT}));
        cells +=
            cell_text(i, 1, hop.location,
                      splice(R"(x:Name="@@" TextTrimming="CharacterEllipsis" ToolTipService.ToolTip="@@")",
                             {"RedirectLocation" + std::to_string(i), escape_attr(hop.location)}));
    }
    return splice(
        R"(<Grid Grid.Row="3" Grid.ColumnSpan="2" x:Name="TimingRedirects" ColumnSpacing="16" RowSpacing="6">
  <Grid.ColumnDefinitions>
    <ColumnDefinition Width="Auto"/>
    <ColumnDefinition Width="*"/>
  </Grid.ColumnDefinitions>
  <Grid.RowDefinitions>@@</Grid.RowDefinitions>
  @@
</Grid>)",
        {rows(t.redirects.size()), cells});
}

// This text block is the root of the markup that gets loaded, so it has to carry the namespace
// declarations itself.
std::string note(std::string_view text) {
    return splice(
        R"(<TextBlock @@ x:Name="TimingNote" Text="@@" HorizontalAlignment="Center" VerticalAlignment="Center" TextAlignment="Center" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>)",
        {XMLNS, escape_attr(text)});
}

// Singular and plural are two whole patterns, so each can be translated as a sentence. Two hops
// that took 35000 microseconds give "Redirects: 2 hops, 35.00 ms before the final request".
std::string redirects_title(const WireTiming& t) {
    const std::size_t n = t.redirects.size();
    return tr_fill(n == 1 ? "Redirects: %1 hop, %2 before the final request"
                          : "Redirects: %1 hops, %2 before the final request",
                   {std::to_string(n), format_phase_ms(t.redirected)});
}

} // namespace

// The failure is tested first, so a failed send gets its own message even if figures are passed
// along with it.
std::string timing_page_markup(const std::optional<WireTiming>& timing, bool failed) {
    if (failed) return note(tr_plain("No timing: the request got no response."));
    if (!timing) return note(tr_plain("No timing figures for this response."));
    const WireTiming& t = *timing;
    // The waterfall and the connection side by side, the redirect chain under both.
    std::string parts = section_title(tr_plain("Final request"), "") + waterfall(t) +
                        section_title(tr_plain("Connection"), R"(Grid.Column="1")") +
                        detail_grid(details(t), R"(Grid.Row="1" Grid.Column="1")");
    if (!t.redirects.empty())
        parts += section_title(redirects_title(t), R"(Grid.Row="2" Grid.ColumnSpan="2" Margin="0,12,0,0")") +
                 redirect_grid(t);
    // Row 0 holds the two titles, row 1 the waterfall and the details, rows 2 and 3 the redirects.
    // All four are declared in any case; without redirects the last two stay empty.
    return splice(R"(<Grid @@ ColumnSpacing="48" RowSpacing="8" Margin="0,4,0,8">
  <Grid.ColumnDefinitions>
    <ColumnDefinition Width="Auto"/>
    <ColumnDefinition Width="*"/>
  </Grid.ColumnDefinitions>
  <Grid.RowDefinitions>@@</Grid.RowDefinitions>
  @@
</Grid>)",
                  {XMLNS, rows(4), parts});
}

// Follows the page's order, one line per figure, each with its line end. An empty value leaves
// just the label and colon here, without the page's dash.
std::string timing_summary_text(const WireTiming& t) {
    std::string text;
    for (const Phase& phase : PHASES)
        text += tr_plain(phase.label) + ": " + format_phase_ms(t.*phase.field) + "\n";
    text += tr_plain("Total") + ": " + format_phase_ms(t.total) + "\n";
    for (const Detail& d : details(t))
        text += d.label + ": " + d.value + "\n";
    if (!t.redirects.empty()) {
        text += redirects_title(t) + "\n";
        for (const RedirectHop& hop : t.redirects)
            text += std::to_string(hop.status) + " " + hop.location + "\n";
    }
    return text;
}

namespace {

// Collapsed from the start, so the page stays hidden until something selects it. It has two kinds
// of marks: with_texts replaces the tr ones, then splice fills in the namespaces.
constexpr std::string_view PAGE_TEMPLATE =
    R"xml(<Grid @@ x:Name="TimingPage" RowSpacing="6" Visibility="Collapsed">
  <Grid.RowDefinitions>
    <RowDefinition Height="*"/>
    <RowDefinition Height="Auto"/>
  </Grid.RowDefinitions>
  <ScrollViewer x:Name="TimingScroller" AutomationProperties.Name="{tr:Timing of the exchange}" ScrollViewer.VerticalScrollBarVisibility="Auto" ScrollViewer.HorizontalScrollBarVisibility="Auto"/>
  <Button x:Name="CopyTiming" Grid.Row="1" HorizontalAlignment="Right" Content="{tr:Copy timing}" AutomationProperties.Name="{tr:Copy timing}" ToolTipService.ToolTip="{tr:Copy the timing and connection details as text}"/>
</Grid>)xml";

} // namespace

// Needs tab.card to be set. Each TRY leaves at the first failure and hands it to the caller.
platform::Result<void> attach_timing_page(const platform::Grid& page, RequestTab& tab,
                                          const platform::Grid& host) {
    auto bar = TRY(find_named<platform::SelectorBar>(page, "ResponseTabs"));
    auto item = TRY(load_xaml<platform::SelectorBarItem>(
        splice(with_texts(R"(<SelectorBarItem @@ Text="{tr:Timing}" AutomationProperties.Name="{tr:Timing}"/>)"),
               {XMLNS})));
    bar.Items().Append(item);

    auto timing = TRY(load_xaml<platform::Grid>(splice(with_texts(PAGE_TEMPLATE), {XMLNS})));
    ResponseCard& card = *tab.card;
    card.TimingPage = timing;
    card.TimingScroller = TRY(find_named<platform::ScrollViewer>(timing, "TimingScroller"));
    card.CopyTiming = TRY(find_named<platform::Button>(timing, "CopyTiming"));
    host.Children().Append(timing);

    // The handler keeps the number rather than the tab, because the tab may be closed while the
    // button still exists.
    const std::uint64_t id = tab.tab_id;
    // Reads the figures at the time of the click, so the button needs no rewiring when a later
    // response replaces them.
    card.CopyTiming.Click([id](const platform::Object&, platform::RoutedEventArgs&) {
        auto found = find_tab(id);
        if (!found || !found->card || !found->card->shown.timing) return;
        platform::set_clipboard_text(timing_summary_text(*found->card->shown.timing));
    });
    // Has to come last: show_timing does nothing while the card has no scroller.
    return show_timing(tab, false);
}

// Takes the figures from card.shown, which the caller must have updated before. A card without the
// page counts as success, so callers need not check for it.
platform::Result<void> show_timing(RequestTab& tab, bool failed) {
    ResponseCard& card = *tab.card;
    if (!card.TimingScroller) return {};
    // Loaded before anything on the card changes, so a failure here leaves the old content in
    // place.
    auto content = TRY(load_xaml<platform::UIElement>(timing_page_markup(card.shown.timing, failed)));
    card.TimingScroller.SetContent(content);
    card.TimingContent = content;
    card.CopyTiming.SetVisibility(card.shown.timing ? platform::Visibility::Visible
                                                    : platform::Visibility::Collapsed);
    return {};
}

} // namespace larkspan::ui
