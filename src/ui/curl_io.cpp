/*
 * Turns curl commands into requests and requests into curl commands. A command pasted into the URL
 * box or entered in the dialog ends in import_curl_into, which parses it, loads the tab and queues
 * a note if the import has something to say. Copying runs the other way: the editor is captured,
 * variables are applied, and the exported text goes to the clipboard, with secrets only after a
 * confirmation. The URL lengths kept by tab tell a paste from typing, so both the text handler and
 * the import must keep them current.
 */
#include "ui/curl_io.hpp"

#include <unordered_map>
#include <utility>

#include "http/curl_export.hpp"
#include "http/curl_import.hpp"
#include "model/variables.hpp"
#include "platform/clipboard.hpp"
#include "platform/dispatcher_queue.hpp"
#include "platform/try.hpp"
#include "ui/dialogs.hpp"
#include "ui/editor_io.hpp"
#include "ui/environments.hpp"
#include "ui/main_window.hpp"
#include "ui/markup.hpp"
#include "ui/report.hpp"
#include "ui/splice.hpp"
#include "ui/tabs.hpp"
#include "ui/texts.hpp"

namespace larkspan::ui {

using namespace platform;

namespace {

constexpr std::string_view IMPORT_CONTENT =
    R"xml(<TextBox x:Name="CurlText" Header="{tr:curl command}" AcceptsReturn="True" TextWrapping="NoWrap" Height="240" MinWidth="640" FontFamily="@@" IsSpellCheckEnabled="False" AutomationProperties.Name="{tr:curl command}" PlaceholderText="curl 'https://api.example.com/items' -H 'Accept: application/json'" ScrollViewer.HorizontalScrollBarVisibility="Auto" ScrollViewer.VerticalScrollBarVisibility="Auto"/>)xml";

constexpr std::string_view NOTE_TEMPLATE = R"xml(<ContentDialog @@
    Style="{StaticResource DefaultContentDialogStyle}"
    Title="@@"
    CloseButtonText="{tr:OK}"
    DefaultButton="Close">
  <TextBlock x:Name="Message" Text="@@" TextWrapping="Wrap" MaxWidth="560"/>
</ContentDialog>)xml";

constexpr std::string_view SECRETS_WARNING =
    "The command will hold this request's password, token and API key, and the values of its secret "
    "variables, in clear text. Whatever reads the clipboard can read them.";

// The URL box's length before each change, by tab: a change that adds more than one character at
// once is a paste (or a load), never typing.
thread_local std::unordered_map<std::uint64_t, std::size_t> url_lengths;

// A note with an OK button. Shown once the dialog that may still be closing has gone, since a
// window holds one dialog at a time.
void show_note_later(std::string title, std::string message) {
    auto queue = DispatcherQueue::GetForCurrentThread();
    // A refused handler means the window is going away; there is nobody to tell.
    (void)queue.TryEnqueue([title = std::move(title), message = std::move(message)] {
        // The window may have closed between queueing and running.
        if (!main_window_exists()) return;
        auto note = load_xaml<ContentDialog>(
            splice(with_texts(NOTE_TEMPLATE), {XMLNS, escape_attr(title), escape_attr(message)}));
        if (!note) return report_failure("curl: ", note.error());
        const auto root = main_window_state().tabs.XamlRoot();
        if (!root) return;
        note->SetXamlRoot(root);
        if (auto shown = note->ShowAsync(); !shown) report_failure("curl: ", shown.error());
    });
}

// The active environment's variables with each secret one written back as its own reference, so
// that a command made without secrets shows where they go.
std::vector<Variable> without_secret_values(std::vector<Variable> variables) {
    // The list is a copy, so the environment keeps its values. A secret named token gets the value
    // {{token}}, and filling it in leaves that reference standing in the command.
    for (Variable& variable : variables)
        if (variable.secret) variable.value = "{{" + variable.name + "}}";
    return variables;
}

} // namespace

void on_url_text_for_curl(RequestTab& tab) {
    const std::string text = tab.UrlBox.Text();
    // A tab not seen before starts at 0, so its first change counts as a paste from two characters
    // on.
    std::size_t& before = url_lengths[tab.tab_id];
    // Typing takes 10 to 11, which is not above 11; a paste that takes 10 to 60 is.
    const bool inserted_at_once = text.size() > before + 1;
    // Updated before the early return, so that the next change is measured from this text whether
    // or not it was a command.
    before = text.size();
    if (!inserted_at_once || !looks_like_curl_command(text)) return;
    if (auto imported = import_curl_into(tab, text); !imported) report_tab_failure(tab.tab_id, imported.error());
}

Result<void> import_curl_into(RequestTab& tab, std::string_view command) {
    auto imported = import_curl_command(command);
    if (!imported) return std::unexpected(Failure{E_INVALIDARG_CODE, imported.error().message});
    // Set before the load: a change event raised while the box is being filled then finds no jump
    // in length and does not take the URL for a paste.
    url_lengths[tab.tab_id] = imported->entry.url.size();
    TRY(load_request(tab, imported->entry));
    // Read back from the box, whose text is what the next change is compared with.
    url_lengths[tab.tab_id] = tab.UrlBox.Text().size();
    if (std::string message = curl_import_message(*imported); !message.empty())
        show_note_later(tr_plain("curl command imported"), std::move(message));
    return {};
}

Result<ContentDialog> open_curl_import_dialog(const UIElement& anchor) {
    DialogAction import = [](const ContentDialog& dialog) -> Result<void> {
        const std::string command = TRY(find_named<TextBox>(dialog, "CurlText")).Text();
        // Parsed here only as a check, so that a bad command fails before a page is created for
        // it; import_curl_into parses it again.
        auto imported = import_curl_command(command);
        if (!imported) return std::unexpected(Failure{E_INVALIDARG_CODE, imported.error().message});
        auto target = selected_tab();
        if (!target) target = TRY(create_request_page());
        return import_curl_into(*target, command);
    };
    auto dialog = TRY(show_dialog(anchor, "Import curl command", "Import",
                                  splice(IMPORT_CONTENT, {CODE_FONT}), std::move(import), {}));
    if (auto box = find_named<TextBox>(dialog, "CurlText"))
        (void)box->Focus(FocusState::Programmatic); // the box can be clicked into as well
    return dialog;
}

Result<std::string> curl_command_for(const RequestTab& tab, bool include_secrets) {
    const HistoryEntry entry = TRY(capture_request(tab));
    const std::vector<Variable> variables =
        include_secrets ? active_variables() : without_secret_values(active_variables());
    auto applied = apply_variables(entry, variables);
    if (!applied) return std::unexpected(Failure{E_INVALIDARG_CODE, applied.error().message});
    // The flag is needed here as well: the request's own password, token and API key are not
    // variables, so masking the variables does not cover them.
    auto command = export_curl_command(applied->entry, CurlExportOptions{.include_secrets = include_secrets});
    if (!command) return std::unexpected(Failure{E_INVALIDARG_CODE, command.error()});
    return std::move(*command);
}

Result<void> copy_as_curl(std::uint64_t tab_id) {
    auto tab = find_tab(tab_id);
    if (!tab) return {};
    auto command = curl_command_for(*tab, false);
    if (!command) {
        // The failure is told in a note and the caller gets success, so it is not reported twice.
        show_note_later(tr_plain("Copy as curl"), command.error().message);
        return {};
    }
    set_clipboard_text(*command);
    return {};
}

Result<void> copy_as_curl_with_secrets(std::uint64_t tab_id) {
    auto tab = find_tab(tab_id);
    if (!tab) return {};
    return show_confirmation_dialog(main_window_state().tabs, "Copy as curl with secrets", tr_plain(SECRETS_WARNING),
                                    "Copy with secrets", [tab_id]() -> Result<void> {
                                        // Looked up again by id, since the tab may have closed
                                        // while the question was open.
                                        auto found = find_tab(tab_id);
                                        if (!found) return {};
                                        // The command is built only after the confirmation, from
                                        // the editor as it is then; if that fails, the clipboard
                                        // is left as it was.
                                        set_clipboard_text(TRY(curl_command_for(*found, true)));
                                        return {};
                                    });
}

} // namespace larkspan::ui
