/*
 * Turns the outcome of a send into display texts and shows them on a tab's response card.
 * outcome_texts does the costly part without touching a control, so it can run on the send's
 * worker; show_outcome_texts then writes the result into the controls. Panes are shown or hidden
 * in update_response_panes from the state kept in the tab and its card, so code that changes that
 * state calls it afterwards. Handlers and workers hold a tab id instead of a reference and look
 * the tab up again, since it may have closed meanwhile. attach_response_card builds the card and
 * has to run once the page's own elements and the tab id are set.
 */
#include "ui/response_view.hpp"

#include <system_error>
#include <thread>

#include "http/response_text.hpp"
#include "platform/accelerators.hpp"
#include "platform/dispatcher_queue.hpp"
#include "platform/picture.hpp"
#include "platform/try.hpp"
#include "storage/file_store.hpp"
#include "ui/body_filter.hpp"
#include "ui/find_bar.hpp"
#include "ui/markup.hpp"
#include "ui/report.hpp"
#include "ui/save_body.hpp"
#include "ui/splice.hpp"
#include "ui/tabs.hpp"
#include "ui/texts.hpp"
#include "ui/timing_page.hpp"
#include "ui/trust_certificate.hpp"

namespace larkspan::ui {

using platform::Visibility;

// Picks theme resource keys by status class, both range ends included: 204 is success, 302
// attention, 404 caution. The keys end up inside ThemeResource references, so they must name
// existing brushes.
StatusBrushes status_class_brushes(std::uint16_t status) {
    if (status >= 200 && status <= 299)
        return {"SystemFillColorSuccessBrush", "SystemFillColorSuccessBackgroundBrush"};
    if (status >= 300 && status <= 399)
        return {"SystemFillColorAttentionBrush", "SystemFillColorAttentionBackgroundBrush"};
    if (status >= 400 && status <= 499)
        return {"SystemFillColorCautionBrush", "SystemFillColorCautionBackgroundBrush"};
    // Whatever lies outside 200 to 499 lands here: 503, but also 101, 0 or 600.
    return failure_brushes();
}

StatusBrushes failure_brushes() {
    return {"SystemFillColorCriticalBrush", "SystemFillColorCriticalBackgroundBrush"};
}

// splice fills the @@ slots in order, so the list must keep the template's sequence: namespaces,
// background, text, foreground. The text is escaped because a reason phrase comes from the server;
// the brush keys go in as they are.
std::string status_badge_markup(std::string_view text, const StatusBrushes& brushes) {
    return splice(
        R"(<Border @@ CornerRadius="4" Padding="8,2" VerticalAlignment="Center" Background="{ThemeResource @@}">
  <TextBlock Text="@@" FontWeight="SemiBold" Foreground="{ThemeResource @@}"/>
</Border>)",
        {XMLNS, brushes.background, escape_attr(text), brushes.foreground});
}

std::string plain_badge_markup(std::string_view text) {
    return splice(
        R"(<TextBlock @@ Text="@@" VerticalAlignment="Center" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>)",
        {XMLNS, escape_attr(text)});
}

namespace {

// Past the default body limit, so that every body the default settings allow is laid out.
constexpr std::uint64_t LAYOUT_FILE_LIMIT = std::uint64_t{64} << 20;

} // namespace

// On a failure only the error fields are filled: bytes stays null and the elapsed and size texts
// stay empty, so readers check failed before they use those.
OutcomeTexts outcome_texts(const SendOutcome& outcome) {
    OutcomeTexts texts;
    if (!outcome) {
        texts.failed = true;
        texts.status = tr_plain("Error");
        texts.brushes = failure_brushes();
        texts.body = tr_plain("Could not send request:") + "\n\n" + outcome.error();
        return texts;
    }
    const ResponseData& response = *outcome;
    texts.status = format_status_text(response.status, response.reason);
    texts.brushes = status_class_brushes(response.status);
    texts.elapsed = format_elapsed_text(response.elapsed);
    texts.size = format_size_text(response.body_size);
    texts.headers = format_headers_text(response.version, response.status, response.reason, response.headers);
    // raw_body, when there is one, holds the bytes as received, and they win over the text in
    // body. Classification and picture decoding read these bytes, while the layouts below read
    // body. They are shared so that a decoding worker can keep them alive without a copy.
    texts.bytes =
        std::make_shared<const std::string>(response.raw_body.empty() ? response.body : response.raw_body);
    texts.spooled = adopt_spooled_body(response.body_file);
    texts.body_size = response.body_size;
    texts.body_class = classify_body(*texts.bytes, response.headers);
    // The start in memory is no whole JSON text, so a streamed JSON body is laid out from its file
    // (this runs on the send's worker). Only up to a size whose reading and check stay well under a
    // second and whose copy keeps memory bounded; and not when the start already held invalid
    // UTF-8, which the layout refuses.
    std::optional<std::string> whole;
    // The limit is inclusive: a streamed body of exactly 67,108,864 bytes is still read whole, one
    // byte more is laid out from its start alone.
    if (texts.spooled && texts.body_class.kind == ContentKind::Json && response.raw_body.empty() &&
        texts.spooled->size() <= LAYOUT_FILE_LIMIT) {
        // Two checks: the read may fail, or succeed without yielding a text. Either way whole
        // stays empty and the layout falls back to the start held in memory.
        if (auto read = storage::read_whole_file(texts.spooled->path()); read && *read) whole = std::move(**read);
    }
    texts.body = format_body_text(whole ? *whole : response.body, response.headers);
    texts.raw = format_raw_body_text(response.body);
    // An empty raw means that there is no second layout. The card relies on this to hide the
    // Pretty and Raw switch and to show body even in Raw mode.
    if (texts.raw == texts.body) texts.raw.clear();
    texts.response_headers = response.headers;
    texts.timing = response.timing;
    return texts;
}

namespace {

// Badges stand in the order of the calls. Markup that does not load returns its error before the
// host is changed.
[[nodiscard]] platform::Result<void> append_badge(const RequestTab& tab, const std::string& xaml) {
    auto badge = TRY(load_xaml<platform::UIElement>(xaml));
    auto badges = tab.StatusHost.Children();
    badges.Append(badge);
    return {};
}

} // namespace

// The size is that of the whole body, not of the part in memory. For 640 by 480 pixels and the
// type image/png the untranslated text reads "640 × 480 px, ", then the size, then "(image/png)";
// without a media type the brackets are left out.
std::string picture_caption(platform::SizeInt32 pixels, const OutcomeTexts& texts) {
    const std::string width = std::to_string(pixels.Width);
    const std::string height = std::to_string(pixels.Height);
    const std::string size = format_size_text(texts.body_size);
    const std::string& type = texts.body_class.media_type;
    if (type.empty()) return tr_fill("%1 × %2 px, %3", {width, height, size});
    return tr_fill("%1 × %2 px, %3 (%4)", {width, height, size, type});
}

std::string binary_line(std::uint64_t size, std::string_view media_type) {
    if (media_type.empty()) return tr_fill("Binary body, %1", {format_size_text(size)});
    return tr_fill("Binary body, %1 (%2)", {format_size_text(size), media_type});
}

std::string cut_notice(std::uint64_t shown, std::uint64_t total) {
    return tr_fill("Showing the first %1 of %2", {format_size_text(shown), format_size_text(total)});
}

namespace {

// Pictures from this size, and every streamed one, decode on a worker: a large one takes a good
// part of a second to unpack, and the window stays responsive meanwhile. Smaller ones take a few
// milliseconds and show with the outcome.
constexpr std::size_t DECODE_AT_ONCE = std::size_t{1} << 20;

// The picture, or the binary line when it did not decode as one, with the line under it.
void show_picture(RequestTab& tab, const platform::DecodedPicture& decoded) {
    // The caption and the fallback line come from card.shown, so the decoded picture must belong
    // to the outcome on show; the worker's handler compares picture_run for that reason. The line
    // has to be emptied on success, because a line with text counts as a binary body in
    // update_response_panes.
    ResponseCard& card = *tab.card;
    card.picture = card.BodyImage.SetPicture(decoded);
    card.BinaryLine.SetText(card.picture ? std::string()
                                         : binary_line(card.shown.body_size, card.shown.body_class.media_type));
    card.BodyNote.SetText(card.picture ? picture_caption(decoded.PixelSize(), card.shown) : std::string());
    update_response_panes(tab);
}

// Decodes the shown outcome's picture on a worker (from its file when it was streamed: memory
// keeps only its start) and shows it unless another outcome came first.
void decode_picture_later(RequestTab& tab) {
    ResponseCard& card = *tab.card;
    // The lambda captures its own handles to the bytes and the file, so the worker never reads the
    // card, which a newer outcome may overwrite while the decoding runs.
    auto decode = [bytes = card.shown.bytes, spooled = card.shown.spooled] {
        return spooled ? platform::decode_picture_file(spooled->path()) : platform::decode_picture(*bytes);
    };
    // Without a queue on this thread a worker could not hand its result back, so the picture is
    // then decoded in place at the end of the function.
    auto queue = platform::DispatcherQueue::GetForCurrentThread();
    if (queue) {
        // tr() escapes for markup; this text and its translations hold nothing it escapes.
        card.BinaryLine.SetText(tr_plain("Decoding the picture…"));
        try {
            // The run number is captured by value at the start. If this is run 4 and another
            // outcome has raised the card to 5 by the time the handler runs, the picture is
            // dropped; a closed tab drops it as well.
            std::thread([tab_id = tab.tab_id, run = card.picture_run, decode, queue] {
                auto decoded = std::make_shared<const platform::DecodedPicture>(decode());
                // A refused handler means the UI thread is gone; nothing can show the picture.
                (void)queue.TryEnqueue([tab_id, run, decoded] {
                    auto found = find_tab(tab_id);
                    if (found && found->card && found->card->picture_run == run) show_picture(*found, *decoded);
                });
            }).detach();
            return;
        } catch (const std::system_error&) {
            // No thread to spare: decoded here, as a small one is.
        }
    }
    show_picture(tab, decode());
}

} // namespace

// The Send button and the busy ring are reset first, so that an error returned by a later step
// does not leave the tab looking as if a send were still in flight.
platform::Result<void> show_outcome_texts(RequestTab& tab, const OutcomeTexts& texts) {
    tab.SendButton.SetIsEnabled(true);
    tab.Busy.SetIsActive(false);
    tab.Busy.SetVisibility(Visibility::Collapsed);
    tab.ResponsePlaceholder.SetVisibility(Visibility::Collapsed);
    tab.StatusHost.Children().Clear();

    TRY(append_badge(tab, status_badge_markup(texts.status, texts.brushes)));
    if (!texts.failed) {
        TRY(append_badge(tab, plain_badge_markup(texts.elapsed)));
        TRY(append_badge(tab, plain_badge_markup(texts.size)));
    }
    if (tab.card) {
        ResponseCard& card = *tab.card;
        card.has_response = !texts.failed;
        // After a failed send the record is emptied, so nothing of the response before can be
        // filtered, searched or captioned. Its bytes pointer is then null, which is why the
        // picture checks below test failed first.
        card.shown = texts.failed ? OutcomeTexts{} : texts;
        card.url = tab.UrlBox.Text();
        const ContentKind kind = card.shown.body_class.kind;
        const bool text_body = kind == ContentKind::Text || kind == ContentKind::Json;
        // A picture that does not decode as one is shown as what it is: bytes.
        ++card.picture_run; // a picture still decoding for the outcome before is not shown
        const bool picture_body = !texts.failed && kind == ContentKind::Image;
        // A streamed picture goes to the worker whatever its size; one held in memory does from
        // 1,048,576 bytes on. bytes is only dereferenced once picture_body is known to be true.
        const bool decode_later =
            picture_body && (card.shown.spooled || card.shown.bytes->size() >= DECODE_AT_ONCE);
        // For a picture decoded later this is false for now, so the next line clears the old image
        // instead of leaving it up under the new status.
        card.picture = picture_body && !decode_later && card.BodyImage.SetSource(*card.shown.bytes);
        if (!card.picture) card.BodyImage.ClearSource();
        // A failure has no raw text, so its message in body shows even in Raw mode. For pictures
        // and other binary bodies the box is emptied, so that no text of an earlier response stays
        // behind.
        tab.ResponseBody.SetText(texts.failed || text_body
                                     ? (card.raw && !texts.raw.empty() ? texts.raw : texts.body)
                                     : std::string());
        // The line stays empty for a picture that is still to be decoded, because
        // decode_picture_later writes its own progress text there.
        card.BinaryLine.SetText(
            texts.failed || text_body || card.picture || decode_later
                ? std::string()
                : binary_line(card.shown.body_size, card.shown.body_class.media_type));
        std::string note;
        // The notice depends on the whole body's size, so a body of exactly DISPLAY_CAP bytes gets
        // none.
        if (!texts.failed && text_body && card.shown.body_size > DISPLAY_CAP)
            note = cut_notice(DISPLAY_CAP, card.shown.body_size);
        if (card.picture) note = picture_caption(card.BodyImage.PixelSize(), card.shown);
        card.BodyNote.SetText(note);
        // This must follow the note and the line above: when no worker can be used, the picture is
        // shown before the call returns, and those assignments would overwrite its caption.
        if (decode_later) decode_picture_later(tab);
    } else {
        tab.ResponseBody.SetText(texts.body);
    }
    tab.ResponseHeaders.SetText(texts.headers);
    if (tab.card) TRY(show_timing(tab, texts.failed));
    if (tab.card) show_trust_offer(tab, texts.failed ? texts.refusal : std::nullopt);
    update_response_panes(tab);
    if (tab.card) {
        // The old filter result goes first, since shown_viewer_text prefers it to the new body and
        // the find bar would otherwise search the previous response.
        tab.card->filtered.reset();
        refresh_find(tab, true);
        apply_body_filter(tab); // the tab's filter applies to each new response
    }
    return {};
}

// Both steps run on the calling thread, including the reading and layout of a streamed JSON body.
// A caller with a worker calls outcome_texts there and passes the result to show_outcome_texts.
platform::Result<void> show_outcome(RequestTab& tab, const SendOutcome& outcome) {
    return show_outcome_texts(tab, outcome_texts(outcome));
}

// Only reads state and sets visibilities, so it can be repeated after any change. While the
// placeholder is visible, both viewers, the timing page, the picture and the binary line stay
// collapsed. A tab without a card just switches between its two viewers.
void update_response_panes(const RequestTab& tab) {
    const bool placeholder_shown = tab.ResponsePlaceholder.Visibility() != Visibility::Collapsed;
    auto body = tab.ResponseBody;
    auto headers = tab.ResponseHeaders;
    // True for a picture and for any text in the line, the progress text included, so the empty
    // text box does not show while a picture is being decoded.
    const bool binary = tab.card && (!tab.card->BinaryLine.Text().empty() || tab.card->picture);
    body.SetVisibility(!placeholder_shown && tab.response_shows_body && !binary ? Visibility::Visible
                                                                                : Visibility::Collapsed);
    // Two flags tell three sections apart: Body sets response_shows_body, Headers sets neither,
    // Timing sets shows_timing alone. Without this test the headers would show together with the
    // timing page.
    const bool timing = tab.card && tab.card->shows_timing;
    headers.SetVisibility(!placeholder_shown && !tab.response_shows_body && !timing ? Visibility::Visible
                                                                                    : Visibility::Collapsed);
    if (!tab.card) return;
    const ResponseCard& card = *tab.card;
    card.TimingPage.SetVisibility(!placeholder_shown && timing ? Visibility::Visible : Visibility::Collapsed);
    const bool body_pane = !placeholder_shown && tab.response_shows_body;
    card.BinaryLine.SetVisibility(body_pane && binary && !card.picture ? Visibility::Visible
                                                                       : Visibility::Collapsed);
    card.BodyImage.SetVisibility(body_pane && card.picture ? Visibility::Visible : Visibility::Collapsed);
    card.BodyBar.SetVisibility(card.has_response && tab.response_shows_body ? Visibility::Visible
                                                                            : Visibility::Collapsed);
    // Pretty and Raw differ only where the body was laid out, and not under a filter's result.
    card.BodyMode.SetVisibility(card.has_response && !binary && !card.shown.raw.empty() && !card.filtered
                                    ? Visibility::Visible
                                    : Visibility::Collapsed);
    // The note tells of the body's cut: a filter's result in its place says its own.
    card.BodyNote.SetVisibility(card.BodyNote.Text().empty() || card.filtered ? Visibility::Collapsed
                                                                               : Visibility::Visible);
    const bool json = card.has_response && card.shown.body_class.kind == ContentKind::Json;
    card.FilterBox.SetVisibility(json && tab.response_shows_body ? Visibility::Visible
                                                                 : Visibility::Collapsed);
}

// On the Timing page this still gives the headers box, although it is collapsed; shown_viewer_text
// returns an empty text there, so the pair offers nothing to search.
platform::TextBox shown_viewer(const RequestTab& tab) {
    return tab.response_shows_body ? tab.ResponseBody : tab.ResponseHeaders;
}

// The order of the cases decides: timing, headers, binary, filter result, then Raw before Pretty.
// The reference points into the card and holds only until the next outcome or filter result
// replaces that text; the static empty string gives the other cases something that outlives the
// call.
const std::string& shown_viewer_text(const RequestTab& tab) {
    static const std::string none;
    if (!tab.card) return none;
    const ResponseCard& card = *tab.card;
    if (card.shows_timing) return none;
    if (!tab.response_shows_body) return card.shown.headers;
    if (!card.BinaryLine.Text().empty() || card.picture) return none;
    if (card.filtered) return *card.filtered;
    return card.raw && !card.shown.raw.empty() ? card.shown.raw : card.shown.body;
}

namespace {

[[nodiscard]] platform::Result<void> switch_response_pane(std::uint64_t tab_id,
                                                          const platform::SelectorBar* sender) {
    // A tab that closed before the event arrived is no error.
    auto tab = find_tab(tab_id);
    if (!tab) return {};
    platform::SelectorBar bar;
    if (sender)
        bar = *sender;
    else
        bar = TRY(find_named<platform::SelectorBar>(tab->tab_item.Content(), "ResponseTabs"));
    const auto item = bar.SelectedItem();
    if (!item) return std::unexpected(platform::Failure{}); // no item yields no text to read
    // The sections by place (their texts are translated): Body, Headers, then the Timing page.
    std::uint32_t section = 0;
    // The index decides both flags, so reordering the bar's items changes what each one shows: 0
    // gives the body, 1 the headers, 2 the timing page.
    if (!bar.Items().IndexOf(item, section)) return std::unexpected(platform::Failure{});
    tab->response_shows_body = section == 0;
    if (tab->card) tab->card->shows_timing = section == 2;
    update_response_panes(*tab);
    // The find bar works on the visible text, which has just changed.
    if (tab->card) refresh_find(*tab, true);
    return {};
}

void report_pane_failure(std::uint64_t tab_id, const platform::Result<void>& done) {
    if (!done) report_tab_failure(tab_id, done.error());
}

} // namespace

void on_response_tabs_selection_changed(std::uint64_t tab_id) {
    report_pane_failure(tab_id, switch_response_pane(tab_id, nullptr));
}

void on_response_tabs_selection_changed(std::uint64_t tab_id, const platform::SelectorBar& bar) {
    // The address of the bar is used only during this call, so the event's own reference is
    // enough; the overload without a bar looks it up in the tab's content.
    report_pane_failure(tab_id, switch_response_pane(tab_id, &bar));
}

namespace {

// The four @@ slots take, in order, the namespaces, the find bar, the trust bar and the code font,
// as listed in attach_response_card. That function also finds the elements by their x:Name, so a
// renamed one has to change in both places. Row 2 takes the spare height and holds the viewers.
constexpr std::string_view CARD_TEMPLATE = R"xml(<Grid @@ RowSpacing="6">
  <Grid.RowDefinitions>
    <RowDefinition Height="Auto"/>
    <RowDefinition Height="Auto"/>
    <RowDefinition Height="*"/>
    <RowDefinition Height="Auto"/>
    <RowDefinition Height="Auto"/>
  </Grid.RowDefinitions>
  @@
  @@
  <Grid x:Name="BodyHost" Grid.Row="2">
    <Image x:Name="BodyImage" Visibility="Collapsed" AutomationProperties.Name="{tr:Response picture}"/>
    <TextBlock x:Name="BinaryLine" HorizontalAlignment="Center" VerticalAlignment="Center" TextAlignment="Center" Foreground="{ThemeResource TextFillColorSecondaryBrush}" Visibility="Collapsed"/>
  </Grid>
  <Grid x:Name="BodyBar" Grid.Row="3" ColumnSpacing="12" Visibility="Collapsed">
    <Grid.ColumnDefinitions>
      <ColumnDefinition Width="Auto"/>
      <ColumnDefinition Width="*"/>
      <ColumnDefinition Width="Auto"/>
    </Grid.ColumnDefinitions>
    <SelectorBar x:Name="BodyMode" AutomationProperties.Name="{tr:Body layout}">
      <SelectorBarItem Text="{tr:Pretty}" IsSelected="True"/>
      <SelectorBarItem Text="{tr:Raw}"/>
    </SelectorBar>
    <TextBlock x:Name="BodyNote" Grid.Column="1" VerticalAlignment="Center" Foreground="{ThemeResource TextFillColorSecondaryBrush}" Visibility="Collapsed"/>
    <Button x:Name="SaveBody" Grid.Column="2" Content="{tr:Save response body…}" ToolTipService.ToolTip="{tr:Save the whole body as received (Ctrl+S)}"/>
  </Grid>
  <TextBox x:Name="FilterBox" Grid.Row="4" MinHeight="32" FontFamily="@@" PlaceholderText="{tr:Filter with jq, e.g. .items[] | select(.id > 3) | .name}" AutomationProperties.Name="{tr:JSON filter (jq expression)}" IsSpellCheckEnabled="False" Visibility="Collapsed"/>
</Grid>)xml";

// The panel whose children hold `child`, searched below `from`.
platform::Panel parent_panel_of(const platform::UIElement& from, const platform::UIElement& child) {
    // Direct children are checked before the search goes deeper. It descends through panels and
    // borders only, so an element inside another kind of container is not found, and the result is
    // then an empty Panel that tests false.
    if (auto panel = from.as<platform::Panel>()) {
        auto children = panel->Children();
        std::uint32_t index = 0;
        if (children.IndexOf(child, index)) return *panel;
        for (std::uint32_t i = 0; i < children.Size(); ++i)
            if (auto found = parent_panel_of(children.GetAt(i), child)) return found;
    } else if (auto border = from.as<platform::Border>()) {
        if (auto inner = border->Child()) return parent_panel_of(inner, child);
    }
    return {};
}

// The element type is deduced from the field, so each lookup names only the element and its
// destination; a missing element returns the error with the field unchanged.
template <class T>
platform::Result<void> look_up(const platform::Object& root, std::string_view name, T& field) {
    field = TRY(find_named<T>(root, name));
    return {};
}

// The action is a plain function pointer, so a lambda passed here cannot capture; it gets what it
// needs from the tab.
void with_card_tab(std::uint64_t tab_id, void (*action)(RequestTab&)) {
    if (auto tab = find_tab(tab_id); tab && tab->card) action(*tab);
}

} // namespace

platform::Result<void> attach_response_card(const platform::Grid& page, RequestTab& tab) {
    auto reader = TRY(load_xaml<platform::Grid>(
        splice(with_texts(CARD_TEMPLATE), {XMLNS, find_bar_markup(), trust_bar_markup(), CODE_FONT})));
    auto card = std::make_shared<ResponseCard>();
    // The lookups come before any change to the page, so a template without one of these names
    // fails with the viewers still in their old cell.
    TRY(look_up(reader, "FindBar", card->FindBar));
    TRY(look_up(reader, "FindBox", card->FindBox));
    TRY(look_up(reader, "FindCount", card->FindCount));
    TRY(look_up(reader, "FindCase", card->FindCase));
    TRY(look_up(reader, "FindPrevious", card->FindPrevious));
    TRY(look_up(reader, "FindNext", card->FindNext));
    TRY(look_up(reader, "FindClose", card->FindClose));
    TRY(look_up(reader, "BodyBar", card->BodyBar));
    TRY(look_up(reader, "BodyMode", card->BodyMode));
    TRY(look_up(reader, "BodyNote", card->BodyNote));
    TRY(look_up(reader, "SaveBody", card->SaveBody));
    TRY(look_up(reader, "BinaryLine", card->BinaryLine));
    TRY(look_up(reader, "FilterBox", card->FilterBox));
    TRY(look_up(reader, "BodyImage", card->BodyImage));
    auto host = TRY(find_named<platform::Grid>(reader, "BodyHost"));

    // The viewers move into the reader, which takes their cell beside the placeholder.
    auto cell = parent_panel_of(page, tab.ResponseBody);
    if (!cell)
        return std::unexpected(platform::Failure{platform::E_INVALIDARG_CODE, "the card has no body cell"});
    // The cell had to be found before this step, since the viewers' parent changes here. Places 0
    // and 1 put them before the picture and the binary line, which stack above them in the same
    // grid cell.
    host.Children().InsertAt(0, tab.ResponseBody);
    host.Children().InsertAt(1, tab.ResponseHeaders);
    cell.Children().Append(reader);
    tab.card = std::move(card);
    TRY(attach_timing_page(page, tab, host));

    // The handlers below capture this copy, so the tab's id must be final by now; a handler for a
    // closed tab finds nothing and does nothing.
    const std::uint64_t id = tab.tab_id;
    using platform::VirtualKey;
    using platform::VirtualKeyModifiers;
    platform::add_scoped_accelerator(page, VirtualKeyModifiers::Control, VirtualKey::F,
                                     [id] { open_find(id); });
    platform::add_scoped_accelerator(page, VirtualKeyModifiers::Control, VirtualKey::S,
                                     [id] { save_response_body(id); });
    tab.card->SaveBody.Click(
        [id](const platform::Object&, platform::RoutedEventArgs&) { save_response_body(id); });
    tab.card->BodyMode.SelectionChanged(
        [id](const platform::SelectorBar& bar, platform::SelectorBarSelectionChangedEventArgs&) {
            auto item = bar.SelectedItem();
            std::uint32_t mode = 0;
            const bool raw = item && bar.Items().IndexOf(item, mode) && mode == 1; // Pretty, Raw
            auto found = find_tab(id);
            // Selecting the current mode again ends here, which spares resetting the text and the
            // find matches.
            if (!found || !found->card || found->card->raw == raw) return;
            // The choice is kept even with no text on show, and show_outcome_texts applies it to
            // the next response.
            found->card->raw = raw;
            with_card_tab(id, [](RequestTab& t) {
                const OutcomeTexts& texts = t.card->shown;
                // The box is left alone when it does not hold the plain body: after a failure it
                // has the error message, under a filter the filter's result, and for binary
                // content nothing.
                if (!t.card->has_response || !t.card->BinaryLine.Text().empty() || t.card->picture ||
                    t.card->filtered)
                    return;
                t.ResponseBody.SetText(t.card->raw && !texts.raw.empty() ? texts.raw : texts.body);
                refresh_find(t, true);
            });
        });
    // The card's sections from the keyboard, wherever the focus is in the page: Alt+1, 2, 3.
    auto sections = TRY(find_named<platform::SelectorBar>(page, "ResponseTabs"));
    // The bound of 9 keeps the keys within the digits 1 to 9.
    for (std::uint32_t i = 0; i < sections.Items().Size() && i < 9; ++i) {
        auto item = sections.Items().GetAt(i);
        item.SetToolTip(tr_fill("%1 (Alt+%2)", {item.Text(), std::to_string(i + 1)}));
        // The third section has i = 2, which gives Number3, matching the "(Alt+3)" in its tooltip.
        const auto digit = static_cast<VirtualKey>(static_cast<std::int32_t>(VirtualKey::Number1) + i);
        platform::add_scoped_accelerator(page, VirtualKeyModifiers::Menu, digit, [id, i] {
            auto found = find_tab(id);
            if (!found) return;
            auto bar = find_named<platform::SelectorBar>(found->tab_item.Content(), "ResponseTabs");
            // Setting the selection, instead of switching the pane directly, moves the bar's
            // highlight too.
            if (bar) bar->Items().GetAt(i).SetIsSelected(true);
        });
    }
    // An error from here on comes when the reader is already in the page and tab.card is set, so
    // it means a partly wired page, not an untouched one.
    TRY(wire_find_bar(tab, page));
    TRY(wire_body_filter(tab));
    TRY(wire_trust_bar(tab, reader));
    return {};
}

} // namespace larkspan::ui
