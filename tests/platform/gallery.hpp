/*
 * Builds markup for a sample window, its list rows, tab headers and tab menu, and gives tests a
 * fixture that loads and shows the main markup. The text functions return self-contained fragments
 * with the namespace declarations on the root, so each can be loaded alone. SetUp creates the
 * window, loads the grid into root, makes it the content and waits until the top-level widget is
 * visible. A test then reaches a part by its x:Name from two sides: named gives the platform
 * element, widget the Qt widget behind it.
 */
#pragma once
// A window showing every element of the layer once, for input tests and screenshots.
#include "platform/testing.hpp"
#include "platform/xaml.hpp"
#include "ui/markup.hpp"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace larkspan::platform_test {

using namespace larkspan::platform;

// The raw string is closed and reopened around the code font, which is spliced into three
// FontFamily attributes. The x:Name values are what tests look up, so renaming one breaks the
// lookups. Tabs and HistoryList start without items; the tests fill them.
inline std::string gallery_markup() {
    // A std::string copy, so that it can be joined with + to the literals around it.
    const std::string code(ui::CODE_FONT);
    return "<Grid " + std::string(ui::XMLNS) + R"( Padding="12" RowSpacing="8">
  <Grid.Resources>
    <Style x:Key="Card" TargetType="Border">
      <Setter Property="Background" Value="{ThemeResource CardBackgroundFillColorDefaultBrush}"/>
      <Setter Property="BorderBrush" Value="{ThemeResource CardStrokeColorDefaultBrush}"/>
      <Setter Property="BorderThickness" Value="1"/>
      <Setter Property="CornerRadius" Value="8"/>
    </Style>
  </Grid.Resources>
  <Grid.RowDefinitions>
    <RowDefinition Height="Auto"/><RowDefinition Height="Auto"/><RowDefinition Height="Auto"/><RowDefinition Height="*" MinHeight="120"/>
  </Grid.RowDefinitions>
  <MenuBar x:Name="Menu">
    <MenuBarItem Title="File">
      <MenuFlyoutItem x:Name="NewItem" Text="New request">
        <MenuFlyoutItem.Icon><FontIcon Glyph="&#xE710;"/></MenuFlyoutItem.Icon>
        <MenuFlyoutItem.KeyboardAccelerators><KeyboardAccelerator Modifiers="Control" Key="T"/></MenuFlyoutItem.KeyboardAccelerators>
      </MenuFlyoutItem>
      <MenuFlyoutSeparator/>
      <MenuFlyoutItem x:Name="HelpItem" Text="Help">
        <MenuFlyoutItem.KeyboardAccelerators><KeyboardAccelerator Modifiers="None" Key="F1"/></MenuFlyoutItem.KeyboardAccelerators>
      </MenuFlyoutItem>
    </MenuBarItem>
  </MenuBar>
  <Grid Grid.Row="1" ColumnSpacing="8">
    <Grid.ColumnDefinitions><ColumnDefinition Width="130"/><ColumnDefinition Width="*"/><ColumnDefinition Width="Auto"/><ColumnDefinition Width="Auto"/></Grid.ColumnDefinitions>
    <ComboBox x:Name="MethodBox" SelectedIndex="0" HorizontalAlignment="Stretch" IsEditable="True" FontFamily=")" +
           code +
           R"(" FontWeight="SemiBold" AutomationProperties.Name="HTTP method" ToolTipService.ToolTip="HTTP method"><x:String>GET</x:String><x:String>POST</x:String><x:String>PUT</x:String></ComboBox>
    <TextBox x:Name="UrlBox" Grid.Column="1" FontFamily=")" +
           code +
           R"(" Height="36" Padding="10,8,6,5" IsSpellCheckEnabled="False" PlaceholderText="Enter request URL"/>
    <Button x:Name="SendButton" Grid.Column="2" Width="48" Height="36" Padding="0" Style="{StaticResource AccentButtonStyle}" AutomationProperties.Name="Send"><FontIcon Glyph="&#xE724;" FontSize="16"/></Button>
    <Button x:Name="FavoriteButton" Grid.Column="3" Width="48" Height="36" Padding="0"><FontIcon Glyph="&#xE734;" FontSize="16"/></Button>
  </Grid>
  <Border Grid.Row="2" Style="{StaticResource Card}" Padding="12">
    <StackPanel Spacing="8">
      <SelectorBar x:Name="Pages"><SelectorBarItem x:Name="FirstPage" Text="Params" IsSelected="True"/><SelectorBarItem x:Name="SecondPage" Text="Headers"/></SelectorBar>
      <StackPanel Orientation="Horizontal" Spacing="12">
        <CheckBox x:Name="Enabled" IsChecked="True" Content="Include"/>
        <RadioButton x:Name="InHeader" Content="Header" IsChecked="True"/>
        <RadioButton x:Name="InQuery" Content="Query params"/>
        <ComboBox x:Name="AuthTypeBox" SelectedIndex="0" MinWidth="160"><ComboBoxItem Content="No auth"/><ComboBoxItem Content="Basic"/><ComboBoxItem Content="Bearer token"/></ComboBox>
        <ProgressRing x:Name="Busy" Width="20" Height="20" IsActive="True"/>
        <HyperlinkButton x:Name="Website" Content="larkspan.example" Padding="0"/>
      </StackPanel>
      <StackPanel Orientation="Horizontal" Spacing="12">
        <AutoSuggestBox x:Name="Key" PlaceholderText="Header" Width="200" UpdateTextOnSelect="True" FontFamily=")" +
           code + R"("/>
        <PasswordBox x:Name="Secret" Header="Password" Width="200" PasswordRevealMode="Peek"/>
        <Border CornerRadius="4" Padding="8,2" VerticalAlignment="Center" Background="{ThemeResource SystemFillColorSuccessBackgroundBrush}">
          <TextBlock Text="200 OK" FontWeight="SemiBold" Foreground="{ThemeResource SystemFillColorSuccessBrush}"/>
        </Border>
        <TextBlock Text="142 ms" VerticalAlignment="Center" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
        <Button x:Name="Remove" Background="Transparent" BorderThickness="0" Width="36" Height="32" Padding="0"><FontIcon Glyph="&#xE74D;" FontSize="14"/></Button>
        <Button x:Name="Copy"><StackPanel Orientation="Horizontal" Spacing="8"><FontIcon Glyph="&#xE8C8;" FontSize="12"/><TextBlock Text="Copy"/></StackPanel></Button>
        <FontIcon Glyph="&#xE711;"/><FontIcon Glyph="&#xE897;"/><FontIcon Glyph="&#xE946;"/><FontIcon Glyph="&#xE81C;"/>
      </StackPanel>
    </StackPanel>
  </Border>
  <Grid Grid.Row="3" ColumnSpacing="8">
    <Grid.ColumnDefinitions><ColumnDefinition Width="*"/><ColumnDefinition Width="*"/></Grid.ColumnDefinitions>
    <TabView x:Name="Tabs" IsAddTabButtonVisible="True" TabWidthMode="Equal" Padding="4,4,4,0"/>
    <Border Grid.Column="1" Style="{StaticResource Card}">
      <ListView x:Name="HistoryList" SelectionMode="Single" Padding="0,4"/>
    </Border>
  </Grid>
</Grid>)";
}

inline std::string history_row(int index) {
    return "<Grid " + std::string(ui::XMLNS) +
           R"( ColumnSpacing="16" Padding="0,8" ToolTipService.ToolTip="row">
  <Grid.ColumnDefinitions><ColumnDefinition Width="96"/><ColumnDefinition Width="*"/><ColumnDefinition Width="64"/><ColumnDefinition Width="Auto"/></Grid.ColumnDefinitions>
  <TextBlock Text="GET" FontFamily=")" +
           std::string(ui::CODE_FONT) +
           R"(" FontWeight="SemiBold" VerticalAlignment="Center" TextTrimming="CharacterEllipsis" Foreground="{ThemeResource AccentTextFillColorPrimaryBrush}"/>
  <StackPanel Grid.Column="1" VerticalAlignment="Center" Spacing="2">
    <TextBlock Text="https://example.test/items/)" +
           std::to_string(index) + R"(" TextTrimming="CharacterEllipsis"/>
    <TextBlock Text="2 headers · 200 OK" FontSize="12" TextTrimming="CharacterEllipsis" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
  </StackPanel>
  <Border Grid.Column="2" CornerRadius="4" Padding="8,2" HorizontalAlignment="Center" VerticalAlignment="Center" Background="{ThemeResource SystemFillColorSuccessBackgroundBrush}">
    <TextBlock Text="200" FontWeight="SemiBold" Foreground="{ThemeResource SystemFillColorSuccessBrush}"/>
  </Border>
  <TextBlock Grid.Column="3" Text="12:04" VerticalAlignment="Center" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
</Grid>)";
}

// The title lands inside a double-quoted attribute, so it goes through escape_attr; a quote or
// ampersand in it would otherwise end the value early or make the markup malformed. HeaderMethod
// and HeaderTitle are names in this fragment's own scope, so several headers can use them at once.
inline std::string tab_header(const std::string& title) {
    return "<StackPanel " + std::string(ui::XMLNS) + R"( Orientation="Horizontal" Spacing="6">
  <TextBlock x:Name="HeaderMethod" Text="GET" FontSize="12" FontWeight="SemiBold" VerticalAlignment="Center" Foreground="{ThemeResource AccentTextFillColorPrimaryBrush}"/>
  <TextBlock x:Name="HeaderTitle" Text=")" +
           ui::escape_attr(title) + R"(" VerticalAlignment="Center" TextTrimming="CharacterEllipsis"/>
</StackPanel>)";
}

// The root is a MenuFlyout, which is no UIElement, so it has to be loaded as a flyout and cannot
// be put among a panel's children.
inline std::string tab_menu() {
    return "<MenuFlyout " + std::string(ui::XMLNS) + R"(>
  <MenuFlyoutItem Text="New request"><MenuFlyoutItem.Icon><FontIcon Glyph="&#xE710;"/></MenuFlyoutItem.Icon></MenuFlyoutItem>
  <MenuFlyoutSeparator/>
  <MenuFlyoutItem Text="Close others"/>
</MenuFlyout>)";
}

// Unwraps a result inside an expression. A failure is recorded with the error's text but does not
// stop the test: the caller gets a default-made T and goes on, so a later failure in the same test
// may only follow from this one.
template <class T> T must(Result<T> result) {
    EXPECT_TRUE(result.has_value()) << (result ? std::string() : to_text(result.error()));
    return result ? *result : T();
}

// A shown window holding the gallery; widgets are found by their element names.
class GalleryTest : public ::testing::Test {
  protected:
    // The window exists before the markup is loaded, and the content and size are set before
    // Activate, so the first showing already has its final parts. A derived SetUp must call this
    // one before using named or widget.
    void SetUp() override {
        window = Window::create();
        window.SetTitle("Gallery");
        window.SetAppIcon();
        root = must(ui::load_xaml<Grid>(gallery_markup()));
        window.SetContent(root);
        window.Resize(1100, 760);
        window.Activate();
        // A fatal failure here keeps the test body from running, while TearDown still runs.
        ASSERT_TRUE(testing::wait_until([&] { return top()->isVisible(); }, 5000));
        // Qt gives keyboard focus only within its active window. Setting it here lets key and
        // focus tests work without waiting for the desktop to activate the window; the events this
        // causes are handled on the next line.
        QApplication::setActiveWindow(top());
        testing::process_events();
    }
    // Handles the events left by closing before the next test opens its window, so that they do
    // not reach into it.
    void TearDown() override {
        window.Close();
        testing::process_events();
    }
    // Asks for the widget anew on each call instead of keeping a pointer, so the fixture holds
    // nothing that could outlive the widget.
    QWidget* top() const { return static_cast<QWidget*>(testing::window_widget(window)); }
    // Searches the whole tree under the window for an object name and a type together, so a widget
    // of that name but another type also counts as missing. It records the failure and returns
    // null; a test that goes on to use the pointer should assert on it first. A part that has been
    // collapsed since the start has no widget yet.
    template <class W = QWidget> W* widget(const char* name) const {
        W* found = top()->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Looks in the scope of the gallery's own markup. Names in rows or headers loaded separately
    // are not found from root, even after they have been added to it.
    template <class T> T named(const char* name) const { return must(ui::find_named<T>(root, name)); }

    // Both handles start empty and are filled by SetUp, not by a constructor, so that a failure
    // there is reported as a test failure.
    Window window;
    Grid root;
};

} // namespace larkspan::platform_test
