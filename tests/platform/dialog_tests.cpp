// Content dialogs over a window: at once, one at a time, Tab kept inside, Escape, Enter, Cancel.
#include "gallery.hpp"

#include <QLineEdit>

#include <set>

namespace larkspan::platform_test {
namespace {

std::string dialog_markup(const char* default_button) {
    return "<ContentDialog " + std::string(ui::XMLNS) +
           R"( Style="{StaticResource DefaultContentDialogStyle}" Title="Save to favorites" PrimaryButtonText="Save" CloseButtonText="Cancel" DefaultButton=")" +
           default_button + R"(">
  <StackPanel Spacing="12">
    <TextBox x:Name="Input" Header="Name" MinWidth="420" IsSpellCheckEnabled="False"/>
    <TextBlock x:Name="DialogError" TextWrapping="Wrap" Visibility="Collapsed" Foreground="{ThemeResource SystemFillColorCriticalBrush}"/>
  </StackPanel>
</ContentDialog>)";
}

class DialogTest : public GalleryTest {
  protected:
    ContentDialog open(const char* default_button = "Primary") {
        ContentDialog dialog = must(ui::load_xaml<ContentDialog>(dialog_markup(default_button)));
        dialog.SetXamlRoot(named<UIElement>("UrlBox").XamlRoot());
        dialog.Opened([this](const ContentDialog& sender, ContentDialogOpenedEventArgs&) {
            ++opened;
            auto input = must(ui::find_named<TextBox>(sender, "Input"));
            input.SelectAll();
            input.Focus(FocusState::Programmatic);
        });
        dialog.Closed([this](const ContentDialog&, ContentDialogClosedEventArgs& args) {
            results.push_back(args.Result());
        });
        must(ui::find_named<TextBox>(dialog, "Input")).SetText("GET example.test");
        EXPECT_TRUE(dialog.ShowAsync().has_value());
        return dialog;
    }
    QLineEdit* input_of(const ContentDialog& dialog) {
        return static_cast<QWidget*>(testing::dialog_widget(dialog))->findChild<QLineEdit*>("Input");
    }
    int opened = 0;
    std::vector<ContentDialogResult> results;
};

TEST_F(DialogTest, ShowsAtOnceThenOpensWithItsContentFocused) {
    auto dialog = open();
    EXPECT_EQ(opened, 0); // Opened comes after ShowAsync has returned
    EXPECT_TRUE(dialog.IsOpen());
    ASSERT_TRUE(testing::wait_until([&] { return opened == 1; }, 5000));
    QLineEdit* input = input_of(dialog);
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(testing::wait_until([&] { return input->hasFocus(); }, 5000));
    EXPECT_EQ(input->selectedText(), "GET example.test");
    EXPECT_TRUE(must(ui::find_named<UIElement>(dialog, "Input")).XamlRoot());
}

TEST_F(DialogTest, TabGoesRoundTheDialogOnly) {
    auto dialog = open();
    ASSERT_TRUE(testing::wait_until([&] { return opened == 1; }, 5000));
    auto* overlay = static_cast<QWidget*>(testing::dialog_widget(dialog));
    ASSERT_TRUE(testing::wait_until([&] { return input_of(dialog)->hasFocus(); }, 5000));
    std::set<QWidget*> visited;
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), i < 4 ? Qt::Key_Tab : Qt::Key_Backtab,
                        i < 4 ? Qt::NoModifier : Qt::ShiftModifier);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_TRUE(overlay->isAncestorOf(focused)) << focused->objectName().toStdString();
        visited.insert(focused);
    }
    // The name box and both buttons take their turns.
    EXPECT_TRUE(visited.count(input_of(dialog)));
    EXPECT_TRUE(visited.count(overlay->findChild<QWidget*>("PrimaryButton")));
    EXPECT_TRUE(visited.count(overlay->findChild<QWidget*>("CloseButton")));
}

TEST_F(DialogTest, OnlyOneOpenPerWindow) {
    auto first = open();
    ContentDialog second = must(ui::load_xaml<ContentDialog>(dialog_markup("Primary")));
    second.SetXamlRoot(first.XamlRoot());
    auto shown = second.ShowAsync();
    ASSERT_FALSE(shown.has_value());
    EXPECT_NE(shown.error().code, 0);
    first.Hide();
    EXPECT_TRUE(second.ShowAsync().has_value());
    second.Hide();
    ContentDialog rootless = must(ui::load_xaml<ContentDialog>(dialog_markup("Primary")));
    EXPECT_FALSE(rootless.ShowAsync().has_value());
}

TEST_F(DialogTest, TheWindowsAcceleratorsWaitWhileItIsOpen) {
    int created = 0;
    named<MenuFlyoutItem>("NewItem").Click([&](const Object&, RoutedEventArgs&) { ++created; });
    auto dialog = open();
    ASSERT_TRUE(testing::wait_until([&] { return opened == 1; }, 5000));
    QTest::keyClick(input_of(dialog), Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(created, 0);
    dialog.Hide();
    auto* url = top()->findChild<QWidget*>("UrlBox");
    url->setFocus();
    QTest::keyClick(url, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(created, 1);
}

TEST_F(DialogTest, EscapeAndTheCloseButtonClose) {
    auto dialog = open();
    ASSERT_TRUE(testing::wait_until([&] { return opened == 1; }, 5000));
    QTest::keyClick(input_of(dialog), Qt::Key_Escape);
    EXPECT_FALSE(dialog.IsOpen());
    auto again = open();
    auto* overlay = static_cast<QWidget*>(testing::dialog_widget(again));
    QTest::mouseClick(overlay->findChild<QWidget*>("CloseButton"), Qt::LeftButton);
    EXPECT_FALSE(again.IsOpen());
    EXPECT_EQ(results,
              (std::vector<ContentDialogResult>{ContentDialogResult::None, ContentDialogResult::None}));
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonAndCancelKeepsItOpen) {
    auto dialog = open("Primary");
    int attempts = 0;
    dialog.PrimaryButtonClick([&](const ContentDialog& sender, ContentDialogButtonClickEventArgs& args) {
        if (++attempts == 1) {
            args.SetCancel(true);
            auto error = must(ui::find_named<TextBlock>(sender, "DialogError"));
            error.SetText("Could not save");
            error.SetVisibility(Visibility::Visible);
        }
    });
    ASSERT_TRUE(testing::wait_until([&] { return opened == 1; }, 5000));
    QLineEdit* input = input_of(dialog);
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(attempts, 1);
    EXPECT_TRUE(dialog.IsOpen());
    auto* overlay = static_cast<QWidget*>(testing::dialog_widget(dialog));
    EXPECT_FALSE(overlay->findChild<QWidget*>("DialogError")->isHidden());
    // Shown at once, without a resize of the window: laid out inside the card and painted.
    auto error = must(ui::find_named<UIElement>(dialog, "DialogError"));
    EXPECT_TRUE(
        testing::wait_until([&] { return testing::painted_pixels_in_dialog(dialog, error) > 20; }, 2000));
    // What tests read of a text block: its widget's "text" property and the element's text.
    EXPECT_EQ(overlay->findChild<QWidget*>("DialogError")->property("text").toString(), "Could not save");
    EXPECT_EQ(testing::text_of(must(ui::find_named<TextBlock>(dialog, "DialogError"))), "Could not save");
    EXPECT_EQ(testing::text_of(must(ui::find_named<TextBox>(dialog, "Input"))), "GET example.test");
    QTest::mouseClick(overlay->findChild<QWidget*>("PrimaryButton"), Qt::LeftButton);
    EXPECT_EQ(attempts, 2);
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_EQ(results, std::vector<ContentDialogResult>{ContentDialogResult::Primary});

    // With the close button as default, Enter closes without the primary action.
    auto about = open("Close");
    ASSERT_TRUE(testing::wait_until([&] { return opened == 2; }, 5000));
    QTest::keyClick(input_of(about), Qt::Key_Return);
    EXPECT_FALSE(about.IsOpen());
    EXPECT_EQ(attempts, 2);
}

} // namespace
} // namespace larkspan::platform_test
