/*
 * Lets the user accept a certificate that the TLS check refused, and shows and edits the list of
 * accepted ones. show_trust_offer puts a refusal into the card's bar, whose button runs
 * offer_trust; that reads the certificate on a worker thread and posts the result to
 * take_certificate on the UI thread. From there either Send again appears or a dialog opens, whose
 * primary button stores the key through keep_trust. The card's trust_run number ties a read to the
 * outcome it was started for, so that a late result is dropped. The list functions keep their
 * state in the dialog's rows, which are read back at the end.
 */
#include "ui/trust_certificate.hpp"

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/dispatcher_queue.hpp"
#include "platform/translation.hpp"
#include "platform/try.hpp"
#include "storage/settings.hpp"
#include "ui/markup.hpp"
#include "ui/report.hpp"
#include "ui/request_settings.hpp"
#include "ui/response_view.hpp"
#include "ui/send_cancel.hpp"
#include "ui/send_flow.hpp"
#include "ui/splice.hpp"
#include "ui/tabs.hpp"
#include "ui/texts.hpp"

namespace larkspan::ui {

using platform::Visibility;

namespace {

// The feature's texts, each given to the catalog (and listed for the extraction tool in texts.cpp).
constexpr std::string_view OFFER = "Trust this certificate for %1…";
constexpr std::string_view REFUSED = "The certificate of %1 was refused.";
// Takes the place of REFUSED when the refusal is marked as a key mismatch, both in the bar at
// first and again once the certificate has been read.
constexpr std::string_view CHANGED = "The certificate of %1 is not the one you trusted: its key has changed.";
constexpr std::string_view READING = "Reading the certificate of %1…";
// The host comes first and the reason second; the reason is the fetch's error or the one for which
// no thread could be started.
constexpr std::string_view READ_FAILED = "Could not read the certificate of %1: %2";
// For the case where a fresh read finds nothing left to ask: the certificate has no problems any
// more, or its key is already the trusted one.
constexpr std::string_view ACCEPTED_NOW = "The certificate of %1 is accepted now. Send the request again.";
constexpr std::string_view TRUSTED =
    "The certificate of %1 is trusted now. Send the request again to use it.";
constexpr std::string_view SEND_AGAIN = "Send again";
constexpr std::string_view TITLE = "Trust this certificate?";
constexpr std::string_view TRUST = "Trust";
constexpr std::string_view CANCEL = "Cancel";
constexpr std::string_view INTRO =
    "Compare the fingerprint with the one the server's owner gives you before you trust it.";
constexpr std::string_view SERVER = "Server";
constexpr std::string_view SUBJECT = "Subject";
constexpr std::string_view ISSUER = "Issued by";
constexpr std::string_view VALID_FROM = "Valid from";
constexpr std::string_view VALID_UNTIL = "Valid until";
constexpr std::string_view FINGERPRINT = "SHA-256 fingerprint";
constexpr std::string_view REASONS = "Refused because";
// The host appears twice in this pattern, which is why the mark %1 is repeated while tr_fill is
// given a single value.
constexpr std::string_view NOTE =
    "From now on this certificate's key is accepted for %1 on every port, without the checks "
    "above; any other certificate for %1 is refused. File > Settings... lists the trusted "
    "certificates and removes them.";
constexpr std::string_view REPLACES = "It replaces the certificate trusted for %1 until now.";
constexpr std::string_view SELF_SIGNED = "It is self-signed: no authority vouches for it.";
constexpr std::string_view UNKNOWN_ISSUER = "No trusted authority issued it.";
constexpr std::string_view EXPIRED = "It has expired.";
constexpr std::string_view NOT_YET_VALID = "It is not valid yet.";
constexpr std::string_view WRONG_NAME = "It was issued for other names than %1.";
constexpr std::string_view NOT_PINNED = "Its key is not the one you trusted for %1.";
// For faults without a text of their own; the mark takes the detail that came with the problem.
constexpr std::string_view OTHER = "The TLS check refused it: %1";

constexpr std::string_view TRUSTED_LIST = "Trusted certificates";
constexpr std::string_view NONE_TRUSTED = "No certificate is trusted.";
constexpr std::string_view REMOVE = "Remove";
// The name for screen readers: the visible text is the same on each row's button, so the host has
// to tell them apart.
constexpr std::string_view REMOVE_NAMED = "Remove the trusted certificate of %1";

// The first button has no content yet because its text names the host, which show_trust_offer
// fills in. The two buttons take turns: while one is offered, the other is collapsed.
constexpr std::string_view BAR_TEMPLATE =
    R"xml(<Grid x:Name="TrustBar" Grid.Row="1" ColumnSpacing="8" Visibility="Collapsed">
    <Grid.ColumnDefinitions>
      <ColumnDefinition Width="*"/>
      <ColumnDefinition Width="Auto"/>
      <ColumnDefinition Width="Auto"/>
    </Grid.ColumnDefinitions>
    <TextBlock x:Name="TrustMessage" VerticalAlignment="Center" TextWrapping="Wrap"/>
    <Button x:Name="TrustButton" Grid.Column="1" Content=""/>
    <Button x:Name="TrustResend" Grid.Column="2" Content="@@" AutomationProperties.Name="@@" Visibility="Collapsed"/>
  </Grid>)xml";

// The marks are filled by position, so the order of the values in open_trust_dialog must change
// together with this markup. Close is the default button, so that Enter does not trust the
// certificate. TrustReasons has no text here, as it is set from code, and DialogError stays hidden
// until storing fails.
constexpr std::string_view DIALOG_TEMPLATE = R"xml(<ContentDialog @@
    Style="{StaticResource DefaultContentDialogStyle}"
    Title="@@"
    PrimaryButtonText="@@"
    CloseButtonText="@@"
    DefaultButton="Close">
  <StackPanel Spacing="12" MinWidth="560" MaxWidth="680">
    <TextBlock x:Name="TrustIntro" Text="@@" TextWrapping="Wrap"/>
    <Grid ColumnSpacing="16" RowSpacing="6">
      <Grid.ColumnDefinitions>
        <ColumnDefinition Width="Auto"/>
        <ColumnDefinition Width="*"/>
      </Grid.ColumnDefinitions>
      <Grid.RowDefinitions>
        <RowDefinition Height="Auto"/>
        <RowDefinition Height="Auto"/>
        <RowDefinition Height="Auto"/>
        <RowDefinition Height="Auto"/>
        <RowDefinition Height="Auto"/>
        <RowDefinition Height="Auto"/>
        <RowDefinition Height="Auto"/>
      </Grid.RowDefinitions>
      <TextBlock Text="@@" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
      <TextBlock x:Name="TrustServer" Grid.Column="1" Text="@@" FontWeight="SemiBold" IsTextSelectionEnabled="True"/>
      <TextBlock Grid.Row="1" Text="@@" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
      <TextBlock x:Name="TrustSubject" Grid.Row="1" Grid.Column="1" Text="@@" TextWrapping="Wrap" IsTextSelectionEnabled="True"/>
      <TextBlock Grid.Row="2" Text="@@" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
      <TextBlock x:Name="TrustIssuer" Grid.Row="2" Grid.Column="1" Text="@@" TextWrapping="Wrap" IsTextSelectionEnabled="True"/>
      <TextBlock Grid.Row="3" Text="@@" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
      <TextBlock x:Name="TrustValidFrom" Grid.Row="3" Grid.Column="1" Text="@@" IsTextSelectionEnabled="True"/>
      <TextBlock Grid.Row="4" Text="@@" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
      <TextBlock x:Name="TrustValidUntil" Grid.Row="4" Grid.Column="1" Text="@@" IsTextSelectionEnabled="True"/>
      <TextBlock Grid.Row="5" Text="@@" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
      <TextBlock x:Name="TrustFingerprint" Grid.Row="5" Grid.Column="1" Text="@@" FontFamily="@@" TextWrapping="Wrap" IsTextSelectionEnabled="True"/>
      <TextBlock Grid.Row="6" Text="@@" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
      <TextBlock x:Name="TrustReasons" Grid.Row="6" Grid.Column="1" TextWrapping="Wrap" Foreground="{ThemeResource SystemFillColorCriticalBrush}"/>
    </Grid>
    <TextBlock x:Name="TrustNote" Text="@@" TextWrapping="Wrap" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
    <TextBlock x:Name="DialogError" TextWrapping="Wrap" Visibility="Collapsed" Foreground="{ThemeResource SystemFillColorCriticalBrush}"/>
  </StackPanel>
</ContentDialog>)xml";

// The fetch has its own bound, shorter than a send's: only a handshake is waited for.
constexpr std::chrono::milliseconds FETCH_LIMIT{15'000};

// Gives one sentence for one problem. Other leaves the switch and gets the general text with the
// problem's detail; there is no default label, which lets a compiler point out a fault added later
// without a case.
std::string line_of(const CertificateProblem& problem, const std::string& host) {
    switch (problem.fault) {
    case CertificateFault::SelfSigned:
        return tr_plain(SELF_SIGNED);
    case CertificateFault::UnknownIssuer:
        return tr_plain(UNKNOWN_ISSUER);
    case CertificateFault::Expired:
        return tr_plain(EXPIRED);
    case CertificateFault::NotYetValid:
        return tr_plain(NOT_YET_VALID);
    case CertificateFault::WrongName:
        return tr_fill(WRONG_NAME, {host});
    case CertificateFault::NotThePinnedKey:
        return tr_fill(NOT_PINNED, {host});
    case CertificateFault::Other:
        break;
    }
    return tr_fill(OTHER, {problem.detail});
}

std::string server_text(const PeerCertificate& peer) {
    return peer.host + ":" + std::to_string(peer.port);
}

// Entries without a public key are passed over, since there is no key to compare. The loop runs to
// the end so that a later entry for the same host wins. The result is null when there is none, and
// otherwise points into the given settings, so it must not be used after their list has changed.
const TrustedCertificateSetting* trusted_for(const RequestSettings& settings, std::string_view host) {
    const TrustedCertificateSetting* found = nullptr; // the host's last, as the transport takes it
    for (const auto& entry : settings.trusted_certificates)
        if (!entry.public_key.empty() && same_trusted_host(entry.host, host)) found = &entry;
    return found;
}

void set_message(const ResponseCard& card, std::string_view text) {
    card.TrustMessage.SetText(text);
}

// After trusting, or when there is nothing left to trust: the offer gives way to Send again.
void offer_send_again(const ResponseCard& card, std::string_view message) {
    set_message(card, message);
    card.TrustButton.SetVisibility(Visibility::Collapsed);
    card.TrustResend.SetVisibility(Visibility::Visible);
    (void)card.TrustResend.Focus(platform::FocusState::Programmatic); // a hidden window takes none
}

// On the UI thread, with what the worker read.
void take_certificate(std::uint64_t tab_id, std::uint64_t run,
                      const std::expected<PeerCertificate, std::string>& peer) {
    // Comes before the check below, because the transfer has ended even if its result is no longer
    // wanted.
    show_send_state(tab_id);
    auto tab = find_tab(tab_id);
    // The number differs once show_trust_offer or a further offer_trust has run. If the read
    // started as run 4 and a new response made it 5, this result is dropped and the newer message
    // stays.
    if (!tab || !tab->card || tab->card->trust_run != run || !tab->card->refusal)
        return; // a newer outcome came
    ResponseCard& card = *tab->card;
    // offer_trust disabled the button for the time of the read; after a failed read the user can
    // try again.
    card.TrustButton.SetIsEnabled(true);
    const std::string& host = card.refusal->host;
    if (!peer) {
        set_message(card, tr_fill(READ_FAILED, {host, peer.error()}));
        return;
    }
    // Looked up again now, since the host may have been trusted from elsewhere while the
    // certificate was being read.
    const TrustedCertificateSetting* trusted = trusted_for(current_request_settings(), peer->host);
    // A matching key is enough even if problems are listed: the user has already accepted this key
    // despite them.
    if (peer->problems.empty() || (trusted && trusted->public_key == peer->public_key)) {
        offer_send_again(card, tr_fill(ACCEPTED_NOW, {host}));
        return;
    }
    // Replaces the message about reading before the dialog opens, so that the bar shows the
    // refusal again if the dialog is cancelled.
    set_message(card, tr_fill(card.refusal->key_mismatch ? CHANGED : REFUSED, {host}));
    if (auto opened = open_trust_dialog(tab_id, *peer); !opened) report_tab_failure(tab_id, opened.error());
}

// Stores first and puts the resulting settings to use afterwards, so a failure to store leaves the
// running settings as they were. The tab may be gone by then; the trust is kept all the same, and
// there is just no bar to update.
[[nodiscard]] platform::Result<void> keep_trust(std::uint64_t tab_id, const PeerCertificate& peer) {
    auto stored = store_trusted_certificate({peer.host, peer.fingerprint, peer.public_key});
    if (!stored) return std::unexpected(platform::Failure{platform::E_FAIL_CODE, stored.error()});
    use_request_settings(std::move(*stored));
    auto tab = find_tab(tab_id);
    if (tab && tab->card) offer_send_again(*tab->card, tr_fill(TRUSTED, {peer.host}));
    return {};
}

} // namespace

// The text comes from tr() and is already escaped for an attribute, so it goes into the template
// as it is, once as the content and once as the name for screen readers.
std::string trust_bar_markup() {
    const std::string again = tr(SEND_AGAIN);
    return splice(BAR_TEMPLATE, {again, again});
}

// Has to run before show_trust_offer, which uses the elements found here. Needs tab.card to be
// set.
platform::Result<void> wire_trust_bar(RequestTab& tab, const platform::UIElement& card_root) {
    ResponseCard& card = *tab.card;
    card.TrustBar = TRY(find_named<platform::Grid>(card_root, "TrustBar"));
    card.TrustMessage = TRY(find_named<platform::TextBlock>(card_root, "TrustMessage"));
    card.TrustButton = TRY(find_named<platform::Button>(card_root, "TrustButton"));
    card.TrustResend = TRY(find_named<platform::Button>(card_root, "TrustResend"));
    // The handlers hold the tab's number and not the tab itself: both callees get the number, so a
    // click does not depend on this reference still being valid.
    const std::uint64_t id = tab.tab_id;
    card.TrustButton.Click([id](const platform::Object&, platform::RoutedEventArgs&) { offer_trust(id); });
    card.TrustResend.Click([id](const platform::Object&, platform::RoutedEventArgs&) { start_send(id); });
    return {};
}

// Call it for each new outcome, with no refusal when the certificate was not the trouble: this
// hides the bar and also cuts off a read that is still under way. The offer starts afresh each
// time, with Send again hidden and the trust button enabled, whatever an earlier read left behind.
void show_trust_offer(RequestTab& tab, const std::optional<CertificateRefusal>& refusal) {
    ResponseCard& card = *tab.card;
    ++card.trust_run; // a certificate still being read belongs to the outcome shown before
    card.refusal = refusal;
    card.TrustResend.SetVisibility(Visibility::Collapsed);
    if (!refusal) {
        card.TrustBar.SetVisibility(Visibility::Collapsed);
        return;
    }
    set_message(card, tr_fill(refusal->key_mismatch ? CHANGED : REFUSED, {refusal->host}));
    const std::string offer = tr_fill(OFFER, {refusal->host});
    card.TrustButton.SetContent(platform::PropertyValue::create(offer));
    card.TrustButton.SetToolTip(offer);
    card.TrustButton.SetIsEnabled(true);
    card.TrustButton.SetVisibility(Visibility::Visible);
    card.TrustBar.SetVisibility(Visibility::Visible);
}

// Reads the refused certificate without blocking the UI thread. It has to be called on that
// thread, because the queue taken here is the one on which the result is delivered.
void offer_trust(std::uint64_t tab_id) {
    auto tab = find_tab(tab_id);
    if (!tab || !tab->card || !tab->card->refusal) return;
    ResponseCard& card = *tab->card;
    auto queue = platform::DispatcherQueue::GetForCurrentThread();
    if (!queue) return;
    // Each read gets a number of its own, so an earlier read that finishes late can no longer
    // change the card.
    const std::uint64_t run = ++card.trust_run;
    TransportOptions options = transport_options_for(current_request_settings());
    // Takes the shorter of the two: a limit of 30 s in the settings becomes 15 s here, while one
    // of 5 s stays.
    options.overall_limit = std::min(options.overall_limit, FETCH_LIMIT);
    // One of the tab's transfers: Escape, closing the tab or the window and the exit stop it.
    TransferTicket ticket = begin_transfer(tab_id);
    // Set before the options move into the thread, as the worker could not be stopped without the
    // token.
    options.cancel = ticket.token;
    // Disabled while the certificate is read, so that a second click does not start a second
    // transfer.
    card.TrustButton.SetIsEnabled(false);
    set_message(card, tr_fill(READING, {card.refusal->host}));
    // Starting a thread can fail with system_error when the system has no resources for one. The
    // ticket is copied into the worker and not moved, so it can still be ended in the handler
    // below.
    try {
        // The handshake may take as long as the server likes: never on the UI thread.
        std::thread([queue, url = card.refusal->url, options = std::move(options), ticket, tab_id, run] {
            // Works on the copied address and options alone; the card and the tab belong to the UI
            // thread and may be gone before the handshake ends.
            auto peer = fetch_peer_certificate(url, options);
            // Ended before the result is posted, so the transfer is closed even if the queue
            // refuses the handler.
            end_transfer(ticket);
            // A refused handler (the UI thread has shut down) has nobody to show the certificate to.
            (void)queue.TryEnqueue(
                [tab_id, run, peer = std::move(peer)] { take_certificate(tab_id, run, peer); });
        }).detach();
    } catch (const std::system_error& error) {
        end_transfer(ticket);
        // Already on the UI thread, so the failure takes the same path as a failed read: the
        // message appears and the button is enabled again.
        take_certificate(tab_id, run, std::unexpected(std::string(error.what())));
    }
}

// Builds and shows the dialog and returns without waiting for the answer, which arrives in the
// click handler. A tab that is gone gives an empty dialog as a success, so a caller that uses the
// result has to test it.
platform::Result<platform::ContentDialog> open_trust_dialog(std::uint64_t tab_id,
                                                            const PeerCertificate& peer) {
    auto tab = find_tab(tab_id);
    if (!tab) return platform::ContentDialog{};
    std::string reasons;
    for (const auto& line : problem_lines(peer)) {
        if (!reasons.empty()) reasons += '\n';
        reasons += line;
    }
    std::string note = tr_fill(NOTE, {peer.host});
    // A host that already has a trusted key gets a further sentence in front, since accepting this
    // certificate replaces that key.
    if (trusted_for(current_request_settings(), peer.host) != nullptr)
        note = tr_fill(REPLACES, {peer.host}) + " " + note;
    // For values read from the certificate and for the filled note, which are not escaped yet. The
    // texts from tr() already are, and escaping them twice would show the entities to the user.
    const auto e = [](std::string_view text) { return escape_attr(text); };
    auto dialog = TRY(load_xaml<platform::ContentDialog>(splice(DIALOG_TEMPLATE, {XMLNS,
                                                                                  tr(TITLE),
                                                                                  tr(TRUST),
                                                                                  tr(CANCEL),
                                                                                  tr(INTRO),
                                                                                  tr(SERVER),
                                                                                  e(server_text(peer)),
                                                                                  tr(SUBJECT),
                                                                                  e(peer.details.subject),
                                                                                  tr(ISSUER),
                                                                                  e(peer.details.issuer),
                                                                                  tr(VALID_FROM),
                                                                                  e(peer.valid_from),
                                                                                  tr(VALID_UNTIL),
                                                                                  e(peer.details.expires),
                                                                                  tr(FINGERPRINT),
                                                                                  e(peer.fingerprint),
                                                                                  CODE_FONT,
                                                                                  tr(REASONS),
                                                                                  e(note)})));
    // Set, not spliced: an attribute's line ends would be read as spaces.
    TRY(find_named<platform::TextBlock>(dialog, "TrustReasons")).SetText(reasons);
    // A ContentDialog needs the root of the window it is to appear in. The tab's send button
    // supplies it, and has none while it is not part of a window's tree.
    const auto root = tab->SendButton.XamlRoot();
    if (!root) return std::unexpected(platform::Failure{});
    dialog.SetXamlRoot(root);
    // The certificate is copied into the handler, because the caller's reference ends long before
    // the user clicks. What gets stored is thus exactly what the dialog shows, even if the server
    // presents another certificate meanwhile.
    dialog.PrimaryButtonClick([tab_id, peer](const platform::ContentDialog& sender,
                                             platform::ContentDialogButtonClickEventArgs& args) {
        auto kept = keep_trust(tab_id, peer);
        if (kept) return;
        args.SetCancel(true); // the dialog stays, with the reason in its error line
        if (auto error = find_named<platform::TextBlock>(sender, "DialogError")) {
            error->SetText(kept.error().message);
            error->SetVisibility(Visibility::Visible);
        }
    });
    TRY(dialog.ShowAsync());
    // Remembered once showing has succeeded, so the card does not hold a dialog that failed to
    // open.
    if (tab->card) tab->card->trust_dialog = dialog;
    return dialog;
}

namespace {

// The inner panel starts empty and is filled by fill_trusted_list, which finds it by its name in
// the loaded dialog.
constexpr std::string_view LIST_TEMPLATE = R"xml(<StackPanel Spacing="4">
    <TextBlock Text="@@" Margin="0,4,0,0"/>
    <StackPanel x:Name="TrustedList" Spacing="4"/>
  </StackPanel>)xml";

// The host alone in the first text block: kept_trusted_certificates reads it back.
constexpr std::string_view ROW_TEMPLATE = R"xml(<Grid @@ ColumnSpacing="8">
    <Grid.ColumnDefinitions>
      <ColumnDefinition Width="Auto"/>
      <ColumnDefinition Width="*"/>
      <ColumnDefinition Width="Auto"/>
    </Grid.ColumnDefinitions>
    <TextBlock Text="@@" VerticalAlignment="Center" FontWeight="SemiBold"/>
    <TextBlock Grid.Column="1" Text="@@" VerticalAlignment="Center" FontFamily="@@" FontSize="11" TextTrimming="CharacterEllipsis" ToolTipService.ToolTip="@@" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
    <Button Grid.Column="2" Content="@@" AutomationProperties.Name="@@"/>
  </Grid>)xml";

// The message is a bare text block, not a Grid like the rows, and kept_trusted_certificates relies
// on that difference to pass over it.
[[nodiscard]] platform::Result<void> show_none_trusted(const platform::StackPanel& list) {
    auto none = TRY(load_xaml<platform::TextBlock>(
        splice(R"(<TextBlock @@ Text="@@" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>)",
               {XMLNS, tr(NONE_TRUSTED)})));
    list.Children().Append(none);
    return {};
}

} // namespace

std::string trusted_list_markup() {
    return splice(LIST_TEMPLATE, {tr(TRUSTED_LIST)});
}

// Call it once the dialog's markup is loaded, since the panel is looked up in it. Rows left from
// before are cleared first.
platform::Result<void> fill_trusted_list(const platform::ContentDialog& dialog,
                                         const std::vector<TrustedCertificateSetting>& trusted) {
    auto list = TRY(find_named<platform::StackPanel>(dialog, "TrustedList"));
    list.Children().Clear();
    // The buttons reach the list through the dialog's own hold on it: a row's handler that held
    // the list would keep the rows alive through themselves.
    auto held = std::make_shared<platform::StackPanel>(list);
    // The handler does nothing; its capture is the point. It keeps the shared pointer alive as
    // long as the dialog keeps the handler, and without it the weak pointer would be empty as soon
    // as this function returns.
    dialog.Closed([held](const platform::ContentDialog&, platform::ContentDialogClosedEventArgs&) {});
    std::weak_ptr<platform::StackPanel> weak = held;
    for (const auto& entry : trusted) {
        // An entry may come without a fingerprint; its public key then stands in, so that the row
        // still shows something to tell it by.
        const std::string fingerprint = entry.sha256.empty() ? entry.public_key : entry.sha256;
        auto row = TRY(load_xaml<platform::Grid>(
            splice(ROW_TEMPLATE,
                   {XMLNS, escape_attr(entry.host), escape_attr(fingerprint), CODE_FONT,
                    escape_attr(fingerprint), tr(REMOVE), escape_attr(tr_fill(REMOVE_NAMED, {entry.host}))})));
        // Fetched by position: the button is the third child in ROW_TEMPLATE, so a new element
        // placed before it there changes this index.
        auto remove = TRY(row.Children().GetAt(2).as<platform::Button>());
        // Gone from the list now, from the file when the dialog saves; Cancel keeps it.
        remove.Click([weak](const platform::Object& sender, platform::RoutedEventArgs&) {
            auto list = weak.lock();
            if (!list) return;
            auto rows = list->Children();
            // Looks for the row that contains the clicked button instead of remembering an index,
            // because each removal shifts the rows after it. With three rows, removing the first
            // makes the last one number 1 instead of 2.
            for (std::uint32_t i = 0; i < rows.Size(); ++i) {
                auto row = rows.GetAt(i).as<platform::Grid>();
                std::uint32_t at = 0;
                if (row && row->Children().IndexOf(sender, at)) {
                    rows.RemoveAt(i);
                    // Needed after the removal: the positions have shifted, and the button belongs
                    // to one row alone.
                    break;
                }
            }
            if (rows.Size() == 0) (void)show_none_trusted(*list); // without it, the heading would stand alone
        });
        list.Children().Append(row);
    }
    if (trusted.empty()) TRY(show_none_trusted(list));
    return {};
}

// Works out which entries are left by reading the hosts from the rows and filtering the given list
// by them. It changes neither the dialog nor the list, so storing the result is up to the caller.
// Pass the list that filled the dialog.
platform::Result<std::vector<TrustedCertificateSetting>>
kept_trusted_certificates(const platform::ContentDialog& dialog,
                          const std::vector<TrustedCertificateSetting>& trusted) {
    auto list = TRY(find_named<platform::StackPanel>(dialog, "TrustedList"));
    std::vector<std::string> hosts;
    // The text block that stands for an empty list is no Grid and is skipped; with no rows left
    // the result is empty.
    for (std::uint32_t i = 0; i < list.Children().Size(); ++i)
        if (auto row = list.Children().GetAt(i).as<platform::Grid>())
            hosts.push_back(TRY(row->Children().GetAt(0).as<platform::TextBlock>()).Text());
    std::vector<TrustedCertificateSetting> kept;
    // Copies the entries from the given list, since a row holds just the host in a form that can
    // be read back. The order stays that of the list, which matters because trusted_for takes a
    // host's last entry.
    for (const auto& entry : trusted)
        if (std::ranges::find(hosts, entry.host) != hosts.end()) kept.push_back(entry);
    return kept;
}

// Keeps the order of the problems and gives one line for each; a certificate without problems
// gives an empty list.
std::vector<std::string> problem_lines(const PeerCertificate& peer) {
    std::vector<std::string> lines;
    for (const auto& problem : peer.problems)
        lines.push_back(line_of(problem, peer.host));
    return lines;
}

} // namespace larkspan::ui
