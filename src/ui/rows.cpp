/*
 * Builds editable rows from XAML templates and reads variable rows back into records. add_row
 * makes a plain key/value row whose Remove button finds it again through the tab id, while a
 * variable row leaves removal to a callback from its owner. A variable row has two value boxes,
 * one of them visible: show_value copies the text across at each switch, and row_value reads the
 * visible one. Controls are looked up by their x:Name, so the templates and the lookups have to
 * agree.
 */
#include "ui/rows.hpp"

#include "model/text.hpp"
#include "platform/try.hpp"
#include "ui/header_suggestions.hpp"
#include "ui/markup.hpp"
#include "ui/report.hpp"
#include "ui/splice.hpp"
#include "ui/tabs.hpp"
#include "ui/texts.hpp"

namespace larkspan::ui {

using namespace platform;

namespace {

// Both key templates take the same three splices in the same order (placeholder, font, accessible
// name) and name their control Key in column 1, so row_markup can put either into a row.
constexpr std::string_view TEXT_KEY_TEMPLATE =
    R"xml(<TextBox x:Name="Key" Grid.Column="1" PlaceholderText="@@" FontFamily="@@" AutomationProperties.Name="@@" IsSpellCheckEnabled="False"/>)xml";

constexpr std::string_view SUGGEST_KEY_TEMPLATE =
    R"xml(<AutoSuggestBox x:Name="Key" Grid.Column="1" PlaceholderText="@@" FontFamily="@@" AutomationProperties.Name="@@" UpdateTextOnSelect="True"/>)xml";

// The five @@ marks are filled in order: XMLNS, the whole key field, then the value box's
// placeholder, font and accessible name. A mark added or moved here needs the same change in
// row_markup's arguments.
constexpr std::string_view ROW_TEMPLATE = R"xml(<Grid @@ ColumnSpacing="8">
  <Grid.ColumnDefinitions>
    <ColumnDefinition Width="32"/>
    <ColumnDefinition Width="*"/>
    <ColumnDefinition Width="2*"/>
    <ColumnDefinition Width="Auto"/>
  </Grid.ColumnDefinitions>
  <CheckBox x:Name="Enabled" IsChecked="True" MinWidth="0" Padding="0" VerticalAlignment="Center" ToolTipService.ToolTip="{tr:Include in request}"/>
  @@
  <TextBox x:Name="Value" Grid.Column="2" PlaceholderText="@@" FontFamily="@@" AutomationProperties.Name="@@" IsSpellCheckEnabled="False"/>
  <Button x:Name="Remove" Grid.Column="3" Height="32" Width="36" Padding="0" Background="Transparent" BorderThickness="0" ToolTipService.ToolTip="{tr:Remove}" AutomationProperties.Name="{tr:Remove row}">
    <FontIcon Glyph="&#xE74D;" FontSize="14"/>
  </Button>
</Grid>)xml";

// Value and SecretValue share column 2 and SecretValue starts collapsed. show_value takes that
// visibility as the row's present state, so a new row counts as unmasked.
constexpr std::string_view VARIABLE_ROW_TEMPLATE = R"xml(<Grid @@ ColumnSpacing="8">
  <Grid.ColumnDefinitions>
    <ColumnDefinition Width="32"/>
    <ColumnDefinition Width="*"/>
    <ColumnDefinition Width="2*"/>
    <ColumnDefinition Width="Auto"/>
    <ColumnDefinition Width="Auto"/>
  </Grid.ColumnDefinitions>
  <CheckBox x:Name="Enabled" IsChecked="True" MinWidth="0" Padding="0" VerticalAlignment="Center" ToolTipService.ToolTip="{tr:Enabled}" AutomationProperties.Name="{tr:Variable enabled}"/>
  <TextBox x:Name="Key" Grid.Column="1" PlaceholderText="{tr:Name}" FontFamily="@@" AutomationProperties.Name="{tr:Variable name}" IsSpellCheckEnabled="False"/>
  <TextBox x:Name="Value" Grid.Column="2" PlaceholderText="{tr:Value}" FontFamily="@@" AutomationProperties.Name="{tr:Variable value}" IsSpellCheckEnabled="False"/>
  <PasswordBox x:Name="SecretValue" Grid.Column="2" PlaceholderText="{tr:Value}" PasswordRevealMode="Peek" Visibility="Collapsed" AutomationProperties.Name="{tr:Secret variable value}"/>
  <CheckBox x:Name="Secret" Grid.Column="3" Content="{tr:Secret}" VerticalAlignment="Center" ToolTipService.ToolTip="{tr:Stored protected and shown masked}" AutomationProperties.Name="{tr:Secret variable}"/>
  <Button x:Name="Remove" Grid.Column="4" Height="32" Width="36" Padding="0" Background="Transparent" BorderThickness="0" ToolTipService.ToolTip="{tr:Remove}" AutomationProperties.Name="{tr:Remove variable}">
    <FontIcon Glyph="&#xE74D;" FontSize="14"/>
  </Button>
</Grid>)xml";

// Removes the row whose Remove button is `sender` from the first list that holds it.
void remove_row(std::uint64_t tab_id, const Object& sender) {
    auto tab = find_tab(tab_id);
    if (!tab) return;
    for (const StackPanel* list : {&tab->ParamsList, &tab->HeadersList, &tab->CookiesList}) {
        auto children = list->Children();
        for (std::uint32_t i = 0; i < children.Size(); ++i) {
            auto button = find_named<Button>(children.GetAt(i), "Remove");
            if (!button) {
                // A row without a Remove button ends the whole search with a report, whereas
                // remove_row_with_button passes over such a row.
                report_tab_failure(tab_id, button.error());
                return;
            }
            if (same_object(*button, sender)) {
                children.RemoveAt(i);
                return;
            }
        }
    }
}

} // namespace

// The descriptors are static, so the returned reference stays valid after the call. Params leaves
// the switch and shares the final return with any value outside the enum.
const ListDescriptor& list_descriptor(ListKind kind) {
    static constexpr ListDescriptor params{"Key", "Value", false};
    static constexpr ListDescriptor headers{"Header", "Value", true};
    static constexpr ListDescriptor cookies{"Name", "Value", false};
    switch (kind) {
    case ListKind::Headers:
        return headers;
    case ListKind::Cookies:
        return cookies;
    case ListKind::Params:
        break;
    }
    return params;
}

std::string row_markup(const ListDescriptor& descriptor) {
    const std::string key = tr(descriptor.key_placeholder);
    const std::string value = tr(descriptor.value_placeholder);
    // The key field is finished first because it fills a single mark of the row. For Headers that
    // is the suggest box, with the translated "Header" as both placeholder and accessible name.
    const std::string key_field =
        splice(descriptor.suggests_headers ? SUGGEST_KEY_TEMPLATE : TEXT_KEY_TEMPLATE, {key, CODE_FONT, key});
    // with_texts gets the bare template, before splicing, so the texts put in afterwards do not
    // pass through it.
    return splice(with_texts(ROW_TEMPLATE), {XMLNS, key_field, value, CODE_FONT, value});
}

// Every failure returns before the Append at the end, so a row that could not be fully built never
// reaches the list.
Result<void> add_row(std::uint64_t tab_id, const StackPanel& list, ListKind kind, const KeyValue* row) {
    const ListDescriptor& descriptor = list_descriptor(kind);
    auto root = TRY(load_xaml<UIElement>(row_markup(descriptor)));
    if (descriptor.suggests_headers) {
        auto key_field = TRY(find_named<AutoSuggestBox>(root, "Key"));
        attach_header_suggestions(key_field);
    }
    if (row) {
        auto key = TRY(find_named_object(root, "Key"));
        // The control is a TextBox or an AutoSuggestBox depending on the descriptor, so it is
        // fetched untyped and tried as each in turn; being neither is a failure.
        if (auto text_key = key.as<TextBox>()) {
            text_key->SetText(row->key);
        } else {
            auto suggest_key = TRY(key.as<AutoSuggestBox>());
            suggest_key.SetText(row->key);
        }
        auto value = TRY(find_named<TextBox>(root, "Value"));
        value.SetText(row->value);
        auto enabled = TRY(find_named<CheckBox>(root, "Enabled"));
        enabled.SetIsChecked(row->enabled);
    }
    auto remove = TRY(find_named<Button>(root, "Remove"));
    // Captures the tab id alone: holding the row would make a cycle through its own button. A tab
    // that is gone by the time of the click is simply not found.
    remove.Click([tab_id](const Object& sender, RoutedEventArgs&) { remove_row(tab_id, sender); });
    list.Children().Append(root);
    return {};
}

std::string variable_row_markup() {
    return splice(with_texts(VARIABLE_ROW_TEMPLATE), {XMLNS, CODE_FONT, CODE_FONT});
}

namespace {

// A secret's value is typed into a password box (its eye shows it while pressed) unless the
// editor shows secret values; the other box keeps the same text, taken over at each switch.
void show_value(const TextBox& plain, const PasswordBox& masked, bool mask) {
    const bool masked_now = masked.Visibility() == Visibility::Visible;
    // Without this return a repeated call would copy the hidden box's older text over newer
    // typing: with "abc" in the visible password box and "ab" still in the plain one, masking
    // again would bring back "ab".
    if (mask == masked_now) return;
    if (mask)
        masked.SetPassword(plain.Text());
    else
        plain.SetText(masked.Password());
    // Read before the boxes change places, since a collapsed control loses focus; the other box
    // gets it only once it is visible, since a collapsed one cannot take it.
    const bool had_focus = (mask ? plain.FocusState() : masked.FocusState()) != FocusState::Unfocused;
    plain.SetVisibility(mask ? Visibility::Collapsed : Visibility::Visible);
    masked.SetVisibility(mask ? Visibility::Visible : Visibility::Collapsed);
    if (had_focus) (void)(mask ? masked.Focus(FocusState::Programmatic) : plain.Focus(FocusState::Programmatic));
}

[[nodiscard]] Result<void> show_row_value(const UIElement& row, bool reveal) {
    const bool secret = TRY(find_named<ToggleButton>(row, "Secret")).IsChecked();
    show_value(TRY(find_named<TextBox>(row, "Value")), TRY(find_named<PasswordBox>(row, "SecretValue")),
               secret && !reveal);
    return {};
}

[[nodiscard]] Result<std::string> row_value(const UIElement& row) {
    auto masked = TRY(find_named<PasswordBox>(row, "SecretValue"));
    // Typing changes only the visible box, so the hidden one may hold text from before the last
    // switch.
    if (masked.Visibility() == Visibility::Visible) return masked.Password();
    return TRY(find_named<TextBox>(row, "Value")).Text();
}

} // namespace

Result<void> add_variable_row(const StackPanel& list, const Variable* variable, RemoveRow on_remove,
                              std::shared_ptr<const bool> reveal) {
    auto root = TRY(load_xaml<UIElement>(variable_row_markup()));
    if (variable) {
        TRY(find_named<TextBox>(root, "Key")).SetText(variable->name);
        // The value goes into the plain box even for a secret; show_row_value below moves it to
        // the password box, and needs the Secret box set by then.
        TRY(find_named<TextBox>(root, "Value")).SetText(variable->value);
        TRY(find_named<CheckBox>(root, "Enabled")).SetIsChecked(variable->enabled);
        TRY(find_named<CheckBox>(root, "Secret")).SetIsChecked(variable->secret);
    }
    // Setting IsChecked from code raises no Click, so the starting state is applied here.
    TRY(show_row_value(root, reveal && *reveal));
    // The check box holds this handler, so it holds the two boxes beside it, never the row.
    auto secret = TRY(find_named<CheckBox>(root, "Secret"));
    secret.Click([plain = TRY(find_named<TextBox>(root, "Value")),
                  masked = TRY(find_named<PasswordBox>(root, "SecretValue")),
                  weak_reveal = std::weak_ptr<const bool>(reveal)](const Object& sender, RoutedEventArgs&) {
        auto box = sender.as<ToggleButton>();
        if (!box) return;
        // The flag is read at each click, not when the row is made. Once its owner has dropped it,
        // lock gives null and a secret is masked.
        const auto shown = weak_reveal.lock();
        show_value(plain, masked, box->IsChecked() && !(shown && *shown));
    });
    auto remove = TRY(find_named<Button>(root, "Remove"));
    remove.Click([on_remove = std::move(on_remove)](const Object& sender, RoutedEventArgs&) {
        if (on_remove) on_remove(sender);
    });
    list.Children().Append(root);
    return {};
}

Result<void> show_variable_values(const StackPanel& list, bool reveal) {
    auto children = list.Children();
    // The first failing row ends the loop with earlier rows already switched. Calling again does
    // no harm, as show_value skips boxes already in the wanted state.
    for (std::uint32_t i = 0; i < children.Size(); ++i)
        TRY(show_row_value(children.GetAt(i), reveal));
    return {};
}

void remove_row_with_button(const StackPanel& list, const Object& sender) {
    auto children = list.Children();
    for (std::uint32_t i = 0; i < children.Size(); ++i) {
        auto button = find_named<Button>(children.GetAt(i), "Remove");
        if (button && same_object(*button, sender)) {
            children.RemoveAt(i);
            return;
        }
    }
}

// A failed lookup in any row fails the whole read, so the caller never gets a partial list.
// Repeated names are all kept.
Result<std::vector<Variable>> read_variable_rows(const StackPanel& list) {
    std::vector<Variable> variables;
    auto children = list.Children();
    for (std::uint32_t i = 0; i < children.Size(); ++i) {
        const UIElement row = children.GetAt(i);
        Variable v;
        v.name = std::string(trim_white_space(TRY(find_named<TextBox>(row, "Key")).Text()));
        v.value = TRY(row_value(row));
        v.enabled = TRY(find_named<ToggleButton>(row, "Enabled")).IsChecked();
        v.secret = TRY(find_named<ToggleButton>(row, "Secret")).IsChecked();
        // The value is not trimmed: a row with a blank name and a single space as value stays,
        // while a blank name with an empty value is dropped.
        if (!v.name.empty() || !v.value.empty()) variables.push_back(std::move(v));
    }
    return variables;
}

} // namespace larkspan::ui
