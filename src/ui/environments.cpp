/*
 * Lets the user pick and edit named sets of variables, and puts the active set into outgoing
 * requests. The thread's `selector` holds the environments the window works with; tooltips and
 * sends read their variables from it. The editor works on a separate EditorDraft: each button
 * first acts on the draft, and Save checks it, stores it, copies the stored result back to the
 * selector and then lets the cookie jars follow renames and deletions. Handlers hold the draft
 * weakly, while the Save action owns it until the dialog closes. wire_environment_selector has to
 * run before the selector shows or changes anything.
 */
#include "ui/environments.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "http/method_url.hpp"
#include "http/request.hpp"
#include "model/text.hpp"
#include "platform/try.hpp"
#include "ui/dialogs.hpp"
#include "ui/editor_io.hpp"
#include "ui/main_window.hpp"
#include "ui/markup.hpp"
#include "ui/report.hpp"
#include "ui/cookie_view.hpp"
#include "ui/rows.hpp"
#include "ui/splice.hpp"
#include "ui/tabs.hpp"
#include "ui/texts.hpp"

namespace larkspan::ui {

using namespace platform;

namespace {

// wire_environment_selector finds the box and the button by these names. The single slot takes the
// XAML namespaces.
constexpr std::string_view SELECTOR_TEMPLATE = R"xml(<StackPanel @@ Grid.Column="1" Orientation="Horizontal" Spacing="4" Padding="0,2,8,2" VerticalAlignment="Center">
  <ComboBox x:Name="EnvironmentBox" MinWidth="200" AutomationProperties.Name="{tr:Environment}" ToolTipService.ToolTip="{tr:The environment whose variables {{name}} refers to}"/>
  <Button x:Name="EditEnvironments" Width="36" Height="32" Padding="0" AutomationProperties.Name="{tr:Edit environments}" ToolTipService.ToolTip="{tr:Edit environments}">
    <FontIcon Glyph="&#xE70F;" FontSize="14"/>
  </Button>
</StackPanel>)xml";

// Goes in as the content of the common dialog. open_environment_editor looks up the named elements
// after loading, so renaming one here without changing the lookup makes opening fail.
constexpr std::string_view EDITOR_CONTENT = R"xml(<StackPanel Spacing="10" MinWidth="720">
  <StackPanel Orientation="Horizontal" Spacing="8">
    <ComboBox x:Name="EnvironmentChooser" MinWidth="260" AutomationProperties.Name="{tr:Environment to edit}"/>
    <Button x:Name="AddEnvironment" Content="{tr:Add}" AutomationProperties.Name="{tr:Add environment}"/>
    <Button x:Name="DuplicateEnvironment" Content="{tr:Duplicate}" AutomationProperties.Name="{tr:Duplicate environment}"/>
    <Button x:Name="DeleteEnvironment" Content="{tr:Delete}" AutomationProperties.Name="{tr:Delete environment}"/>
  </StackPanel>
  <TextBox x:Name="EnvironmentName" Header="{tr:Name}" IsSpellCheckEnabled="False" AutomationProperties.Name="{tr:Environment name}"/>
  <TextBlock x:Name="NoEnvironments" TextWrapping="Wrap" Text="{tr:No environments yet. Add one to give its variables values, then write {{name}} in a request.}" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
  <StackPanel Spacing="6">
  <Grid ColumnSpacing="8">
    <Grid.ColumnDefinitions>
      <ColumnDefinition Width="32"/>
      <ColumnDefinition Width="*"/>
      <ColumnDefinition Width="2*"/>
      <ColumnDefinition Width="124"/>
    </Grid.ColumnDefinitions>
    <TextBlock Grid.Column="1" Text="{tr:Variable}" FontSize="12" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
    <TextBlock Grid.Column="2" Text="{tr:Value}" FontSize="12" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
  </Grid>
  <ScrollViewer Height="280" VerticalScrollBarVisibility="Auto">
    <StackPanel x:Name="VariableList" Spacing="6"/>
  </ScrollViewer>
  </StackPanel>
  <Button x:Name="AddVariable" Background="Transparent" BorderThickness="0" AutomationProperties.Name="{tr:Add variable}">
    <StackPanel Orientation="Horizontal" Spacing="8">
      <FontIcon Glyph="&#xE710;" FontSize="12"/>
      <TextBlock Text="{tr:Add variable}"/>
    </StackPanel>
  </Button>
  <CheckBox x:Name="ShowSecretValues" Content="{tr:Show secret values}" AutomationProperties.Name="{tr:Show secret values}" ToolTipService.ToolTip="{tr:Shows the values of secret variables in clear}"/>
</StackPanel>)xml";

constexpr std::string_view SENT_URL_TEMPLATE =
    R"xml(<TextBlock @@ Text="@@" ToolTipService.ToolTip="@@" AutomationProperties.Name="{tr:Sent URL}" MaxWidth="420" TextTrimming="CharacterEllipsis" VerticalAlignment="Center" FontFamily="@@" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>)xml";

// The main window's selector and what it shows. `filling` keeps the selector's own refill from
// counting as the user's choice.
struct SelectorState {
    Environments environments;
    ComboBox box;
    bool filling = false;
};
// Each thread has its own copy, so these functions must run on the thread that wired the selector.
thread_local SelectorState selector;

// The pointer refers into the given list and is valid only until that list changes or is replaced.
const Environment* find_environment(const Environments& environments, std::string_view name) {
    for (const Environment& environment : environments.list)
        if (environment.name == name) return &environment;
    return nullptr;
}

// Rebuilds the box from the state. Item 0 is the "no environment" entry, so the environment at
// list position i stands at index i + 1: with the second one active, i is 1 and index 2 is
// selected. An active name that is not in the list leaves index 0 selected.
void fill_selector() {
    if (!selector.box) return;
    // Clearing and selecting raise SelectionChanged; without the flag the handler would store
    // those steps as choices of the user.
    selector.filling = true;
    auto items = selector.box.Items();
    items.Clear();
    items.Append(PropertyValue::create(tr_plain(NO_ENVIRONMENT)));
    std::int32_t selected = 0;
    for (std::size_t i = 0; i < selector.environments.list.size(); ++i) {
        const std::string& name = selector.environments.list[i].name;
        items.Append(PropertyValue::create(name));
        if (selector.environments.active == name) selected = static_cast<std::int32_t>(i + 1);
    }
    selector.box.SetSelectedIndex(selected);
    selector.filling = false;
}

void refresh_all_url_tooltips() {
    if (!main_window_exists()) return;
    for (const auto& tab : ordered_tabs())
        refresh_url_tooltip(*tab);
}

// A name not yet in the list: `base`, else `base` with the first free number after it.
std::string free_name(const std::vector<Environment>& list, const std::string& base) {
    auto taken = [&](const std::string& name) {
        return std::any_of(list.begin(), list.end(), [&](const Environment& e) { return e.name == name; });
    };
    // With "Dev" and "Dev 2" taken, base "Dev" gives "Dev 3". The loop ends because a finite list
    // cannot hold every number.
    if (!taken(base)) return base;
    for (int n = 2;; ++n)
        if (std::string name = base + " " + std::to_string(n); !taken(name)) return name;
}

// The editor's working copy; Cancel drops it. The element handles are dropped when the dialog
// closes, since the handlers that hold this copy belong to those elements.
struct EditorDraft {
    std::vector<Environment> list;
    // Beside each entry, the stored name it was opened under (none for one added or duplicated
    // here), so that Save can take each cookie jar along with its environment's rename or deletion.
    std::vector<std::optional<std::string>> origins;
    std::vector<std::string> opened_names;
    // A failure after the environments were saved, shown once the editor has closed.
    std::string late_failure;
    // "Show secret values": off whenever the editor opens; the rows look at it when Secret changes.
    std::shared_ptr<bool> reveal_secrets = std::make_shared<bool>(false);
    // Positions in `list`, or -1 for none: `current` is the environment shown in the editor,
    // `active` the one requests use. Adding or removing entries must keep both pointing at the
    // same environments.
    std::int32_t current = -1;
    std::int32_t active = -1;
    bool filling = false;
    // Lets functions that receive only a reference to the draft hand a weak pointer to the row
    // handlers; a strong one would keep the draft alive through its own rows.
    std::weak_ptr<EditorDraft> self;
    ComboBox chooser;
    TextBox name;
    TextBlock empty_note;
    StackPanel rows;
    Button duplicate, remove, add_variable;
};
using Draft = std::shared_ptr<EditorDraft>;

// Remove of a variable row: reaches the list through the draft, weakly, since the row is the list's.
RemoveRow remover(const std::weak_ptr<EditorDraft>& weak) {
    return [weak](const Object& sender) {
        if (auto draft = weak.lock(); draft && draft->rows) remove_row_with_button(draft->rows, sender);
    };
}

// Copies the name box and the variable rows into the list entry they belong to. It must run before
// `current` moves or the rows are rebuilt, since until then the edits exist only in the controls.
// With nothing selected it does nothing.
[[nodiscard]] Result<void> commit_current(EditorDraft& draft) {
    if (draft.current < 0 || draft.current >= static_cast<std::int32_t>(draft.list.size())) return {};
    Environment& environment = draft.list[static_cast<std::size_t>(draft.current)];
    environment.name = std::string(trim_white_space(draft.name.Text()));
    environment.variables = TRY(read_variable_rows(draft.rows));
    return {};
}

// Rebuilds the chooser under the `filling` flag, which makes choose_environment ignore the
// selection changes this causes.
void fill_chooser(EditorDraft& draft) {
    draft.filling = true;
    auto items = draft.chooser.Items();
    items.Clear();
    for (const Environment& environment : draft.list)
        items.Append(PropertyValue::create(environment.name.empty() ? tr_plain("(no name)") : environment.name));
    draft.chooser.SetSelectedIndex(draft.current);
    draft.filling = false;
}

// Shows the current environment in the controls, or the empty state when `current` is -1. It
// discards what the rows held, so callers commit first unless the edits are meant to go.
[[nodiscard]] Result<void> load_current(EditorDraft& draft) {
    draft.rows.Children().Clear();
    const bool any = draft.current >= 0;
    draft.name.SetIsEnabled(any);
    draft.duplicate.SetIsEnabled(any);
    draft.remove.SetIsEnabled(any);
    draft.add_variable.SetIsEnabled(any);
    draft.chooser.SetIsEnabled(any);
    draft.empty_note.SetVisibility(any ? Visibility::Collapsed : Visibility::Visible);
    if (!any) {
        // Setting the text raises TextChanged, whose handler would rewrite a chooser item; the
        // flag stops it.
        draft.filling = true;
        draft.name.SetText("");
        draft.filling = false;
        return {};
    }
    const Environment& environment = draft.list[static_cast<std::size_t>(draft.current)];
    draft.filling = true;
    draft.name.SetText(environment.name);
    draft.filling = false;
    for (const Variable& variable : environment.variables)
        TRY(add_variable_row(draft.rows, &variable, remover(draft.self), draft.reveal_secrets));
    // A null variable adds a blank row, so there is always one to type in after the stored ones.
    TRY(add_variable_row(draft.rows, nullptr, remover(draft.self), draft.reveal_secrets));
    return {};
}

[[nodiscard]] Result<void> show_current(EditorDraft& draft) {
    fill_chooser(draft);
    return load_current(draft);
}

// Common entry for the editor's event handlers. A closed dialog leaves the draft gone or with null
// `rows`, and the event is then ignored. `step` is a plain function pointer, so lambdas passed
// here must not capture anything.
void run_on_draft(const std::weak_ptr<EditorDraft>& weak, Result<void> (*step)(EditorDraft&)) {
    auto draft = weak.lock();
    if (!draft || !draft->rows) return;
    if (auto done = step(*draft); !done) report_failure("environment editor: ", done.error());
}

[[nodiscard]] Result<void> add_environment(EditorDraft& draft) {
    TRY(commit_current(draft));
    draft.list.push_back({free_name(draft.list, tr_plain("New environment")), {}});
    // `origins` runs parallel to `list`, so each insertion or removal is made in both at the same
    // position. The empty value marks an environment without a stored name.
    draft.origins.emplace_back();
    draft.current = static_cast<std::int32_t>(draft.list.size() - 1);
    TRY(show_current(draft));
    draft.name.SelectAll();
    (void)draft.name.Focus(FocusState::Programmatic); // the name can be typed after a click too
    return {};
}

[[nodiscard]] Result<void> duplicate_environment(EditorDraft& draft) {
    if (draft.current < 0) return {};
    TRY(commit_current(draft));
    // Copied out before the insertion, which may move the elements of the vector.
    Environment copy = draft.list[static_cast<std::size_t>(draft.current)];
    copy.name = free_name(draft.list, tr_fill("%1 copy", {copy.name}));
    draft.list.insert(draft.list.begin() + draft.current + 1, std::move(copy));
    draft.origins.insert(draft.origins.begin() + draft.current + 1, std::nullopt); // a copy starts with no cookies
    // Entries behind the insertion point move up by one. With current 0 and active 2, the copy
    // goes to 1, active becomes 3 and current becomes 1. If the duplicated environment is the
    // active one, the original stays active.
    if (draft.active > draft.current) ++draft.active;
    ++draft.current;
    return show_current(draft);
}

// Does not commit first, because the edits in the controls belong to the environment being
// removed.
[[nodiscard]] Result<void> delete_environment(EditorDraft& draft) {
    if (draft.current < 0) return {};
    draft.list.erase(draft.list.begin() + draft.current);
    draft.origins.erase(draft.origins.begin() + draft.current);
    // Removing the active environment leaves none active; one behind the removed entry moves down
    // by one.
    if (draft.active == draft.current)
        draft.active = -1;
    else if (draft.active > draft.current)
        --draft.active;
    // The following entry becomes current, or the new last one when the last was removed: of three
    // entries, removing index 2 gives min(2, 1) = 1. Removing the only entry gives -1, the empty
    // state. The size is cast before the subtraction so that 0 - 1 is -1 and does not wrap.
    draft.current = std::min(draft.current, static_cast<std::int32_t>(draft.list.size()) - 1);
    return show_current(draft);
}

[[nodiscard]] Result<void> choose_environment(EditorDraft& draft) {
    if (draft.filling) return {};
    // Must come before `current` changes, or the old environment's edits would be written into the
    // newly chosen one.
    TRY(commit_current(draft));
    draft.current = draft.chooser.SelectedIndex();
    return show_current(draft); // the list shows a name changed in the box before the switch
}

// Refuses what could not be told apart or referred to later. The active choice and the cookie jars
// go by environment name, so names must be present and unique; the comparison is exact, including
// case. The first problem found is returned and appears in the dialog, which stays open.
[[nodiscard]] Result<void> check_draft(const std::vector<Environment>& list) {
    auto refuse = [](std::string message) {
        return std::unexpected(Failure{E_INVALIDARG_CODE, std::move(message)});
    };
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Environment& environment = list[i];
        if (environment.name.empty()) return refuse(tr_plain("Every environment needs a name."));
        for (std::size_t j = 0; j < i; ++j)
            if (list[j].name == environment.name)
                return refuse(tr_fill("Two environments are named \"%1\".", {environment.name}));
        for (const Variable& variable : environment.variables)
            if (!is_variable_name(variable.name))
                return refuse(tr_fill("\"%1\" in \"%2\" is not a variable name: use letters, digits, _ . and -.",
                                      {variable.name, environment.name}));
    }
    return {};
}

// Runs as the dialog's primary action, so a returned failure keeps the editor open with the draft
// intact. The order matters: controls into the draft, check, store, and only then the window state
// and the cookie jars.
[[nodiscard]] Result<void> save_draft(EditorDraft& draft) {
    TRY(commit_current(draft));
    TRY(check_draft(draft.list));
    // The active environment is stored by name, and the name is taken after the commit, so
    // renaming the active environment keeps it active. Which environment is being edited has no
    // influence.
    std::optional<std::string> active;
    if (draft.active >= 0 && draft.active < static_cast<std::int32_t>(draft.list.size()))
        active = draft.list[static_cast<std::size_t>(draft.active)].name;
    Environments saved;
    // The draft replaces the whole list. `saved` takes a copy of the result, which reaches the
    // selector only if storing succeeded.
    auto stored = update_environments([&](Environments& environments) {
        environments.list = draft.list;
        environments.active = active;
        saved = environments;
    });
    if (!stored) return std::unexpected(Failure{E_FAIL_CODE, stored.error()});
    selector.environments = std::move(saved);
    fill_selector();
    refresh_all_url_tooltips();

    // Compares the names at opening with those now. If "Dev" was renamed to "Test" and "Old" was
    // deleted, the entry with origin "Dev" gives the rename Dev to Test, and "Old", found in no
    // origin, goes to `deleted`. Added and duplicated entries have no origin and appear in neither
    // list.
    std::vector<EnvironmentRename> renames;
    std::vector<std::string> deleted;
    for (std::size_t i = 0; i < draft.list.size(); ++i)
        if (draft.origins[i] && *draft.origins[i] != draft.list[i].name)
            renames.push_back({*draft.origins[i], draft.list[i].name});
    for (const std::string& opened : draft.opened_names)
        if (std::ranges::find(draft.origins, std::optional<std::string>(opened)) == draft.origins.end())
            deleted.push_back(opened);
    // The environments are saved whatever happens to the jars: the failure is shown once the
    // editor has closed, and a Save again would find nothing left to rename.
    if (auto followed = follow_environment_changes(std::move(renames), deleted); !followed) {
        draft.late_failure = followed.error();
        report_failure("environments: ", Failure{E_FAIL_CODE, followed.error()});
    }
    // The saved names become the new starting point, so a later comparison sees only changes made
    // after this save.
    for (std::size_t i = 0; i < draft.list.size(); ++i)
        draft.origins[i] = draft.list[i].name;
    draft.opened_names.clear();
    for (const Environment& environment : draft.list)
        draft.opened_names.push_back(environment.name);
    return {};
}

} // namespace

std::string environment_selector_markup() {
    return splice(with_texts(SELECTOR_TEMPLATE), {XMLNS});
}

// Resets the thread's state, so it can be called again for a new window. If the environments
// cannot be loaded, the failure is reported and the selector starts with an empty list. The box is
// filled before the handler is attached, so the first fill is not taken for a choice.
Result<void> wire_environment_selector(const Object& root) {
    selector = SelectorState{};
    if (auto loaded = load_environments())
        selector.environments = std::move(*loaded);
    else
        report_failure("environments: ", Failure{E_FAIL_CODE, loaded.error()});
    selector.box = TRY(find_named<ComboBox>(root, "EnvironmentBox"));
    fill_selector();
    selector.box.SelectionChanged([](const Object&, SelectionChangedEventArgs&) {
        if (selector.filling) return;
        const std::int32_t index = selector.box.SelectedIndex();
        std::string name;
        // Turns the box index back into a list position by subtracting the "no environment" entry.
        // Index 0 or -1 leaves the name empty, which select_environment treats as no environment.
        if (index > 0 && index <= static_cast<std::int32_t>(selector.environments.list.size()))
            name = selector.environments.list[static_cast<std::size_t>(index - 1)].name;
        if (auto done = select_environment(name); !done) report_failure("environments: ", done.error());
    });
    auto edit = TRY(find_named<Button>(root, "EditEnvironments"));
    edit.Click([](const Object&, RoutedEventArgs&) {
        if (auto opened = open_environment_editor(main_window_state().tabs); !opened)
            report_failure("failed to open the environment editor: ", opened.error());
    });
    return {};
}

// Returns a reference to the live state: a later selection, save or opening of the editor changes
// what it shows, so copy it to keep a snapshot.
const Environments& known_environments() {
    return selector.environments;
}

// Gives an empty list both when no environment is active and when the active name is no longer in
// the list.
std::vector<Variable> active_variables() {
    if (!selector.environments.active) return {};
    const Environment* environment = find_environment(selector.environments, *selector.environments.active);
    return environment ? environment->variables : std::vector<Variable>{};
}

// Makes the named environment active for this window and stores the choice; an unknown or empty
// name means none. The failure is returned only after the box and tooltips have been refreshed, so
// they match the new choice either way.
Result<void> select_environment(std::string_view name) {
    std::optional<std::string> active;
    if (find_environment(selector.environments, name)) active = std::string(name);
    selector.environments.active = active;
    Environments stored_now;
    auto stored = update_environments([&](Environments& environments) {
        // Checks the name again in the list being updated, which can differ from the one this
        // window holds. If it is missing there, no active environment is stored.
        environments.active = active && find_environment(environments, *active) ? active : std::nullopt;
        stored_now = environments;
    });
    // The choice holds for this window even when the file cannot take it.
    if (stored) selector.environments = std::move(stored_now);
    fill_selector();
    refresh_all_url_tooltips();
    if (!stored) return std::unexpected(Failure{E_FAIL_CODE, stored.error()});
    return {};
}

// Shows the editor and returns while it is open. If the reload below fails, the editor starts from
// the environments already held.
Result<ContentDialog> open_environment_editor(const UIElement& anchor) {
    // Another window or instance may have changed the file since this one read it.
    if (auto loaded = load_environments()) {
        selector.environments = std::move(*loaded);
        fill_selector();
    }
    auto draft = std::make_shared<EditorDraft>();
    draft->self = draft;
    draft->list = selector.environments.list;
    for (const Environment& environment : draft->list) {
        draft->origins.emplace_back(environment.name);
        draft->opened_names.push_back(environment.name);
    }
    for (std::size_t i = 0; i < draft->list.size(); ++i)
        if (selector.environments.active == draft->list[i].name) draft->active = static_cast<std::int32_t>(i);
    // Starts on the active environment, else on the first; -1 only for an empty list.
    draft->current = draft->list.empty() ? -1 : std::max<std::int32_t>(draft->active, 0);

    // This strong reference keeps the draft alive while the dialog exists. The draft in turn holds
    // the dialog's elements, a cycle that the Closed handler breaks.
    DialogAction save = [draft](const ContentDialog&) { return save_draft(*draft); };
    // Returns as soon as the dialog is shown, so the elements can be looked up and wired
    // afterwards.
    auto dialog = TRY(show_dialog(anchor, "Environments", "Save", EDITOR_CONTENT, std::move(save), {}));
    draft->chooser = TRY(find_named<ComboBox>(dialog, "EnvironmentChooser"));
    draft->name = TRY(find_named<TextBox>(dialog, "EnvironmentName"));
    draft->empty_note = TRY(find_named<TextBlock>(dialog, "NoEnvironments"));
    draft->rows = TRY(find_named<StackPanel>(dialog, "VariableList"));
    draft->duplicate = TRY(find_named<Button>(dialog, "DuplicateEnvironment"));
    draft->remove = TRY(find_named<Button>(dialog, "DeleteEnvironment"));
    draft->add_variable = TRY(find_named<Button>(dialog, "AddVariable"));
    auto add = TRY(find_named<Button>(dialog, "AddEnvironment"));

    const std::weak_ptr<EditorDraft> weak = draft;
    TRY(find_named<CheckBox>(dialog, "ShowSecretValues")).Click([weak](const Object& sender, RoutedEventArgs&) {
        auto draft = weak.lock();
        auto box = sender.as<ToggleButton>();
        if (!draft || !draft->rows || !box || !draft->reveal_secrets) return;
        *draft->reveal_secrets = box->IsChecked();
        if (auto shown = show_variable_values(draft->rows, *draft->reveal_secrets); !shown)
            report_failure("environment editor: ", shown.error());
    });
    add.Click([weak](const Object&, RoutedEventArgs&) { run_on_draft(weak, add_environment); });
    draft->duplicate.Click([weak](const Object&, RoutedEventArgs&) { run_on_draft(weak, duplicate_environment); });
    draft->remove.Click([weak](const Object&, RoutedEventArgs&) { run_on_draft(weak, delete_environment); });
    draft->add_variable.Click([weak](const Object&, RoutedEventArgs&) {
        // Adds to the rows alone; the list entry receives the variable at the next commit.
        run_on_draft(weak, [](EditorDraft& d) {
            return add_variable_row(d.rows, nullptr, remover(d.self), d.reveal_secrets);
        });
    });
    draft->chooser.SelectionChanged(
        [weak](const Object&, SelectionChangedEventArgs&) { run_on_draft(weak, choose_environment); });
    // The list follows the name as it is typed.
    draft->name.TextChanged([weak](const Object&, TextChangedEventArgs&) {
        run_on_draft(weak, [](EditorDraft& d) -> Result<void> {
            // Skips text set by load_current and the state in which no environment is selected.
            if (d.filling || d.current < 0) return {};
            // Replacing the item disturbs the selection. Under the flag that does not count as
            // choosing another environment, which would rebuild the rows in the middle of typing.
            d.filling = true;
            auto items = d.chooser.Items();
            const auto at = static_cast<std::uint32_t>(d.current);
            const std::string name(trim_white_space(d.name.Text()));
            items.RemoveAt(at);
            items.InsertAt(at, PropertyValue::create(name.empty() ? tr_plain("(no name)") : name));
            d.chooser.SetSelectedIndex(d.current);
            d.filling = false;
            return {};
        });
    });
    dialog.Closed([weak](const ContentDialog&, ContentDialogClosedEventArgs&) {
        auto held = weak.lock();
        if (!held) return;
        // Taken out before the reset, which clears it along with the element handles. The message
        // waits until now because a second ContentDialog cannot open while the editor is still
        // showing.
        const std::string late = std::move(held->late_failure);
        *held = EditorDraft{};
        if (!late.empty() && main_window_exists())
            if (auto shown = open_confirmation_dialog(main_window_state().tabs, "Cookies not moved",
                                                      tr_fill("The environments were saved, but %1.", {late}), "OK",
                                                      nullptr);
                !shown)
                report_failure("environments: ", shown.error());
    });
    // Comes last, when all element handles are set; it fills the chooser, the name and the rows.
    TRY(show_current(*draft));
    return dialog;
}

// Produces the entry to send with variables replaced and, beside it, an address fit for display.
// It fails only when the variables cannot be applied. `shown_url` stays empty when the replacement
// changed nothing or the address cannot be built.
std::expected<PreparedSend, VariableFailure> apply_active_environment(const HistoryEntry& entry) {
    auto applied = apply_variables(entry, active_variables());
    if (!applied) return std::unexpected(std::move(applied.error()));
    PreparedSend prepared{std::move(applied->entry), {}};
    if (prepared.entry == entry) return prepared;
    // The card shows the address as it went out, with each secret's value masked wherever it
    // stands in it, as typed or percent-encoded.
    auto request = build_outgoing_request(prepared.entry, body_kind_of(prepared.entry));
    // Only the display address needs this request, so a failure here is not passed on; the entry
    // is returned without one.
    if (!request) return prepared;
    auto url = compose_url(request->url, request->query_pairs);
    if (!url) return prepared;
    std::string shown = std::move(*url);
    for (const UsedSecret& secret : applied->secrets) {
        // An empty value would match at every position, so it has to be skipped.
        if (secret.value.empty()) continue;
        for (const std::string& form : {secret.value, encode_component(secret.value)}) {
            // The search resumes behind the inserted mask. Resuming at `at` would never end for a
            // secret whose text also occurs in the mask.
            for (std::size_t at = shown.find(form); at != std::string::npos;
                 at = shown.find(form, at + SECRET_MASK.size()))
                shown.replace(at, form.size(), SECRET_MASK);
        }
    }
    prepared.shown_url = std::move(shown);
    return prepared;
}

// Gives one line for each distinct name, in the order of first reference:
// "{{host}}/{{id}}/{{host}}" gives a line for host and one for id. Text without references gives
// an empty tip.
std::string url_variables_tooltip(std::string_view url, const std::vector<Variable>& variables) {
    std::string tip;
    std::vector<std::string> seen;
    for (const VariableReference& reference : variable_references(url)) {
        if (std::find(seen.begin(), seen.end(), reference.name) != seen.end()) continue;
        seen.push_back(reference.name);
        if (!tip.empty()) tip += '\n';
        tip += describe_variable(reference.name, variables);
    }
    return tip;
}

// The callback holds the id and looks up the tab, its text and the active variables at each hover,
// so it survives the closing of the tab and needs no refresh when the environment changes.
void attach_url_hover(const RequestTab& tab) {
    const std::uint64_t id = tab.tab_id;
    tab.UrlBox.SetHoverToolTip([id](std::size_t position) -> std::string {
        auto found = find_tab(id);
        if (!found) return {};
        const std::string text = found->UrlBox.Text();
        // The boundary nearest the mouse may be just past the reference's last brace.
        auto reference = variable_at(text, position);
        // For "{{id}}" the boundary after the last brace is 6, so 5 is tried as well. The check
        // for 0 keeps the unsigned position from wrapping.
        if (!reference && position > 0) reference = variable_at(text, position - 1);
        return reference ? describe_variable(reference->name, active_variables()) : std::string();
    });
}

void refresh_url_tooltip(const RequestTab& tab) {
    // A tab without a URL box is passed over, which lets refresh_all_url_tooltips go through the
    // open tabs without checking.
    if (!tab.UrlBox) return;
    tab.UrlBox.SetToolTip(url_variables_tooltip(tab.UrlBox.Text(), active_variables()));
}

// Appends the address to the tab's status area. It shows the text as given and masks nothing
// itself, so callers must pass the masked form. Escaping is needed because the address goes into
// XAML attributes, where a character such as & would break the markup.
Result<void> show_sent_url(const RequestTab& tab, std::string_view url) {
    const std::string text = escape_attr(url);
    auto block = TRY(load_xaml<TextBlock>(
        splice(with_texts(SENT_URL_TEMPLATE), {XMLNS, escape_attr(tr_fill("Sent to %1", {url})), text, CODE_FONT})));
    tab.StatusHost.Children().Append(block);
    return {};
}

} // namespace larkspan::ui
