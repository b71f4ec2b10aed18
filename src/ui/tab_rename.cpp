/*
 * Gives a tab a name of its own, or takes it away, through a dialog with one text box. A double
 * tap opens the dialog, its action reads the box, and the trimmed text is stored in the tab before
 * the header is redrawn. The handlers hold the tab's id and look the tab up when they run, because
 * it may have been closed since they were made.
 */
#include "ui/tab_rename.hpp"

#include <string>
#include <utility>

#include "model/text.hpp"
#include "platform/try.hpp"
#include "ui/dialogs.hpp"
#include "ui/main_window.hpp"
#include "ui/markup.hpp"
#include "ui/report.hpp"
#include "ui/tabs.hpp"
#include "ui/texts.hpp"

namespace larkspan::ui {

namespace {

// Named Input so that the common dialog selects and focuses it on opening.
constexpr std::string_view RENAME_CONTENT =
    R"(<TextBox x:Name="Input" Header="{tr:Name}" MinWidth="420" IsSpellCheckEnabled="False" PlaceholderText="{tr:Empty: named after its URL}" AutomationProperties.Name="{tr:Tab name}"/>)";

} // namespace

platform::Result<void> rename_tab(std::uint64_t tab_id, std::string_view name) {
    auto tab = find_tab(tab_id);
    if (!tab) return {};
    // A name of blanks trims to an empty one, which makes refresh_tab_header fall back to the URL.
    tab->title = std::string(trim_white_space(name));
    return refresh_tab_header(*tab);
}

platform::Result<platform::ContentDialog> open_rename_dialog(std::uint64_t tab_id) {
    auto tab = find_tab(tab_id);
    if (!tab) return platform::ContentDialog{};
    DialogAction rename = [tab_id](const platform::ContentDialog& dialog) -> platform::Result<void> {
        return rename_tab(tab_id, TRY(find_named<platform::TextBox>(dialog, "Input")).Text());
    };
    // Over the tab view, which a tab whose page is not built yet has as well.
    return show_dialog(main_window_state().tabs, "Rename request", "Rename", RENAME_CONTENT, std::move(rename),
                       {{"Input", tab->HeaderTitle.Text()}});
}

void rename_on_double_tap(const platform::TabViewItem& item, std::uint64_t tab_id) {
    item.DoubleTapped([tab_id](const platform::Object&, platform::DoubleTappedRoutedEventArgs& args) {
        args.SetHandled(true);
        if (auto shown = open_rename_dialog(tab_id); !shown) report_tab_failure(tab_id, shown.error());
    });
}

} // namespace larkspan::ui
