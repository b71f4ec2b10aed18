/*
 * Builds each list row as XAML text and then parses it into an element. Badge, detail line and
 * local time are worked out as plain text first. Everything taken from an entry or favorite then
 * passes through attribute_text before it is spliced into a template, so stored text cannot change
 * the markup around it. The *_markup functions stop at the string, and history_row and
 * favorite_row load that string. Nothing is kept between calls; only the time depends on outside
 * state, the process's time zone.
 */
#include "history_window/history_rows.hpp"

#include <cstdio>
#include <ctime>

#include "http/body_types.hpp"
#include "model/text.hpp"
#include "ui/markup.hpp"
#include "ui/splice.hpp"
#include "ui/texts.hpp"

namespace larkspan::ui {
namespace {

// Joins the parts of a detail line, and also the URL to its details in a favorite's row.
constexpr std::string_view SEPARATOR = " \u00B7 ";

// `forms`: the text for one, then for any other count.
void append_count(std::string& parts, std::size_t count, const std::string_view (&forms)[2]) {
    // A zero count adds neither text nor separator, so the line names only what the entry has.
    if (count == 0) return;
    if (!parts.empty()) parts += SEPARATOR;
    parts += tr_fill(forms[count == 1 ? 0 : 1], {std::to_string(count)});
}

void append_part(std::string& parts, std::string_view part) {
    if (!parts.empty()) parts += SEPARATOR;
    parts += part;
}

// "a\r\nb" gives "a"; a text without '\n' comes back whole, even with a '\r' in it. The result is
// a view into the argument, which must outlive it.
std::string_view first_line(std::string_view text) {
    auto end = text.find('\n');
    if (end == std::string_view::npos) return text;
    auto line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

std::string url_text(const std::string& url) {
    return url.empty() ? tr_plain("(no URL)") : url;
}

// Tests the character at `at`, which must lie inside the text, and sets `length` to the bytes the
// caller should step over. Other multi-byte characters are passed one byte at a time, since their
// bytes are all 0x80 or above and cannot look like a control character.
bool markup_forbids(std::string_view text, std::size_t at, std::size_t& length) {
    auto c = static_cast<unsigned char>(text[at]);
    length = 1;
    if (c < 0x20) return c != '\t' && c != '\n' && c != '\r';
    // U+FFFE and U+FFFF.
    if (c == 0xEF && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0xBF &&
        (static_cast<unsigned char>(text[at + 2]) & 0xFE) == 0xBE) {
        // The two are EF BF BE and EF BF BF. They differ in the lowest bit alone, which the mask
        // 0xFE clears, so one comparison finds both.
        length = 3;
        return true;
    }
    return false;
}

} // namespace

// Repairs the UTF-8 first, then only scans: a text with nothing forbidden is returned without a
// second copy. The rebuilding pass starts over from the beginning once a forbidden character is
// found.
std::string markup_safe(std::string_view value) {
    std::string valid = to_valid_utf8(value);
    std::size_t length = 0;
    std::size_t at = 0;
    while (at < valid.size() && !markup_forbids(valid, at, length))
        ++at;
    if (at == valid.size()) return valid;
    std::string safe;
    // A control character grows from one byte to the three of U+FFFD, so the spare 8 bytes cover
    // four of them; with more, the string simply grows.
    safe.reserve(valid.size() + 8);
    // The step is the length set in the loop body, so the three bytes of U+FFFF become one U+FFFD
    // and not three.
    for (at = 0; at < valid.size(); at += length) {
        if (markup_forbids(valid, at, length)) {
            safe += "\uFFFD";
        } else {
            safe += valid[at];
        }
    }
    return safe;
}

HistoryBadge history_badge(const HistoryEntry& entry) {
    // A status wins even when the entry also holds an error; the error text then still shows in
    // the detail line and the tooltip.
    if (entry.status) return {std::to_string(*entry.status), status_class_brushes(*entry.status)};
    return {entry.error ? tr_plain("Error") : "\u2014", failure_brushes()};
}

// Parts appear in a fixed order: counts, body, time, error. Two params, no headers, one cookie and
// 1500 ms give "2 params · 1 cookie · 1.50 s" when untranslated.
std::string detail_line(const HistoryEntry& entry) {
    std::string parts;
    append_count(parts, entry.params.size(), {"%1 param", "%1 params"});
    append_count(parts, entry.headers.size(), {"%1 header", "%1 headers"});
    append_count(parts, entry.cookies.size(), {"%1 cookie", "%1 cookies"});
    // Both tests are needed: text kept under the type "None" is not mentioned, and neither is a
    // chosen type with an empty body.
    if (entry.body_type != "None" && !entry.body.empty()) {
        // A stored label is translated only when it is one of the program's own.
        const bool known = body_type_position(entry.body_type) != BODY_NONE;
        append_part(parts, tr_fill("%1 body", {known ? tr_plain(entry.body_type) : entry.body_type}));
    }
    if (entry.elapsed_ms) {
        auto ms = *entry.elapsed_ms;
        // 999 stays "999 ms", while 1000 becomes "1.00 s".
        if (ms < 1000) {
            append_part(parts, std::to_string(ms) + " ms");
        } else {
            // A 64-bit count of milliseconds gives at most 17 digits before the point, so 48 bytes
            // are enough.
            char seconds[48];
            std::snprintf(seconds, sizeof seconds, "%.2f s", static_cast<double>(ms) / 1000.0);
            append_part(parts, seconds);
        }
    }
    // Only the first line fits the row; history_row_markup puts the whole error in the tooltip.
    if (entry.error) append_part(parts, first_line(*entry.error));
    return parts.empty() ? tr_plain("No params, headers or body") : parts;
}

std::string format_local_time(std::int64_t timestamp) {
    auto seconds = static_cast<std::time_t>(timestamp);
    std::tm local{};
    // Null means that the year does not fit an int. tm_year counts from 1900, so the range check
    // below lets through the years 0 to 9999.
    if (localtime_r(&seconds, &local) == nullptr) return {};
    // The form has room for four digits of year only.
    if (local.tm_year < -1900 || local.tm_year > 9999 - 1900) return {};
    // Sized for any int fields, so the compiler can see that nothing is cut.
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// The order matters: forbidden characters are replaced first, then the text is escaped, and the
// numeric references are added last so that their own ampersands are not escaped again. A value
// "{a", a tab and "b" ends up as "{}{a&#9;b".
std::string attribute_text(std::string_view value) {
    auto escaped = escape_attr(markup_safe(value));
    // The reader turns literal tabs and line ends in an attribute into spaces; references keep them.
    std::string text;
    // The two extra bytes are for the "{}" prefix; references may need more, and the string then
    // grows.
    text.reserve(escaped.size() + 2);
    // A leading brace would start a markup extension; "{}" makes the rest literal.
    if (escaped.starts_with('{')) text += "{}";
    for (char c : escaped) {
        switch (c) {
        case '\t':
            text += "&#9;";
            break;
        case '\n':
            text += "&#10;";
            break;
        case '\r':
            text += "&#13;";
            break;
        default:
            text += c;
        }
    }
    return text;
}

std::string history_row_markup(const HistoryEntry& entry) {
    auto badge = history_badge(entry);
    // The tooltip carries what the row may cut short: the full error with all its lines, or else
    // the URL.
    const std::string& tooltip = entry.error ? *entry.error : entry.url;
    // The values below fill the "@@" slots from first to last, so a slot added to the template
    // needs its value at the same place in the list. Only constants and brush keys go in without
    // attribute_text. The "*" column takes the width left over, and its long texts end in an
    // ellipsis.
    return splice(
        R"(<Grid @@ ColumnSpacing="16" Padding="0,8" ToolTipService.ToolTip="@@">
  <Grid.ColumnDefinitions>
    <ColumnDefinition Width="96"/>
    <ColumnDefinition Width="*"/>
    <ColumnDefinition Width="64"/>
    <ColumnDefinition Width="Auto"/>
  </Grid.ColumnDefinitions>
  <TextBlock Text="@@" FontFamily="@@" FontWeight="SemiBold" VerticalAlignment="Center" TextTrimming="CharacterEllipsis" Foreground="{ThemeResource AccentTextFillColorPrimaryBrush}"/>
  <StackPanel Grid.Column="1" VerticalAlignment="Center" Spacing="2">
    <TextBlock Text="@@" FontFamily="@@" TextTrimming="CharacterEllipsis"/>
    <TextBlock Text="@@" FontSize="12" TextTrimming="CharacterEllipsis" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
  </StackPanel>
  <Border Grid.Column="2" CornerRadius="4" Padding="8,2" HorizontalAlignment="Center" VerticalAlignment="Center" Background="{ThemeResource @@}">
    <TextBlock Text="@@" FontWeight="SemiBold" Foreground="{ThemeResource @@}"/>
  </Border>
  <TextBlock Grid.Column="3" Text="@@" VerticalAlignment="Center" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
</Grid>)",
        {XMLNS, attribute_text(tooltip), attribute_text(entry.method), CODE_FONT,
         attribute_text(url_text(entry.url)), CODE_FONT, attribute_text(detail_line(entry)),
         badge.brushes.background, attribute_text(badge.text), badge.brushes.foreground,
         attribute_text(format_local_time(entry.timestamp))});
}

// The name takes the upper line, and the URL moves down in front of the details. There is no
// badge, and the tooltip is the URL even for a failed request, whose error shows only in the
// detail line. An empty URL leaves the tooltip empty while the row reads "(no URL)".
std::string favorite_row_markup(const Favorite& favorite) {
    const auto& entry = favorite.entry;
    return splice(
        R"(<Grid @@ ColumnSpacing="16" Padding="0,8" ToolTipService.ToolTip="@@">
  <Grid.ColumnDefinitions>
    <ColumnDefinition Width="96"/>
    <ColumnDefinition Width="*"/>
    <ColumnDefinition Width="Auto"/>
  </Grid.ColumnDefinitions>
  <TextBlock Text="@@" FontFamily="@@" FontWeight="SemiBold" VerticalAlignment="Center" TextTrimming="CharacterEllipsis" Foreground="{ThemeResource AccentTextFillColorPrimaryBrush}"/>
  <StackPanel Grid.Column="1" VerticalAlignment="Center" Spacing="2">
    <TextBlock Text="@@" FontWeight="SemiBold" TextTrimming="CharacterEllipsis"/>
    <TextBlock Text="@@" FontSize="12" TextTrimming="CharacterEllipsis" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
  </StackPanel>
  <TextBlock Grid.Column="2" Text="@@" VerticalAlignment="Center" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
</Grid>)",
        {XMLNS, attribute_text(entry.url), attribute_text(entry.method), CODE_FONT,
         attribute_text(favorite.name),
         attribute_text(url_text(entry.url) + std::string(SEPARATOR) + detail_line(entry)),
         attribute_text(format_local_time(entry.timestamp))});
}

// Markup that does not load is reported through the Result, which the caller must check before
// using the element.
platform::Result<platform::UIElement> history_row(const HistoryEntry& entry) {
    return load_xaml<platform::UIElement>(history_row_markup(entry));
}

platform::Result<platform::UIElement> favorite_row(const Favorite& favorite) {
    return load_xaml<platform::UIElement>(favorite_row_markup(favorite));
}

} // namespace larkspan::ui
