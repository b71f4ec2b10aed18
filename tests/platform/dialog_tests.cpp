// Content dialogs over a window: at once, one at a time, Tab kept inside, Escape, Enter, Cancel;
// content taller than the window scrolls between the title and the buttons.
#include "gallery.hpp"

#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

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

// A form of `fields` text boxes with headers, a list box after the third.
std::string tall_markup(int fields, bool problem_line = false) {
    std::string rows;
    for (int i = 0; i < fields; ++i) {
        const std::string n = std::to_string(i);
        rows += R"(<TextBox x:Name="Field)" + n + R"(" Header="Field )" + n + R"(" IsSpellCheckEnabled="False"/>)";
        if (i == 2)
            rows += R"(<ComboBox x:Name="Choice" SelectedIndex="0" MinWidth="200"><x:String>One</x:String><x:String>Two</x:String><x:String>Three</x:String></ComboBox>)";
    }
    if (problem_line)
        rows += R"(<TextBlock x:Name="Problem" TextWrapping="Wrap" Visibility="Collapsed" Foreground="{ThemeResource SystemFillColorCriticalBrush}"/>)";
    return "<ContentDialog " + std::string(ui::XMLNS) +
           R"( Title="Settings" PrimaryButtonText="Save" CloseButtonText="Cancel" DefaultButton="Primary">
  <StackPanel x:Name="Form" Spacing="8" MinWidth="520">)" +
           rows + R"(</StackPanel>
</ContentDialog>)";
}

class TallDialogTest : public GalleryTest {
  protected:
    ContentDialog open(int fields, bool problem_line = false) {
        ContentDialog dialog = must(ui::load_xaml<ContentDialog>(tall_markup(fields, problem_line)));
        dialog.SetXamlRoot(named<UIElement>("UrlBox").XamlRoot());
        EXPECT_TRUE(dialog.ShowAsync().has_value());
        EXPECT_TRUE(testing::wait_until([&] { return field(0) && field(0)->hasFocus(); }, 5000));
        return dialog;
    }
    // The window at a size of its own, past the test screen's if need be.
    void resize_window(QSize size) {
        top()->resize(size);
        EXPECT_TRUE(testing::wait_until([&] { return top()->size() == size; }, 5000));
        testing::process_events();
    }
    QWidget* overlay() const { return top()->findChild<QWidget*>("DialogOverlay"); }
    QWidget* card() const { return top()->findChild<QWidget*>("DialogCard"); }
    QScrollArea* area() const { return top()->findChild<QScrollArea*>("DialogScroller"); }
    QLineEdit* field(int i) const {
        return top()->findChild<QLineEdit*>(QString("Field%1").arg(i));
    }
    // Where a widget is, in the window.
    QRect in_window(const QWidget* w) const { return QRect(w->mapTo(top(), QPoint(0, 0)), w->size()); }
    QRect view() const { return in_window(area()->viewport()); }
    // What shows of a field: its box and the header above it, whole, inside the content area.
    bool shown_whole(const QLineEdit* edit) const {
        const QRect box = in_window(edit->parentWidget()); // the box of the header and the field
        return edit->isVisible() && view().contains(box) && view().contains(in_window(edit));
    }
    void expect_buttons_and_title_in_window() const {
        for (const char* name : {"PrimaryButton", "CloseButton", "DialogTitle"}) {
            SCOPED_TRACE(name);
            QWidget* w = overlay()->findChild<QWidget*>(name);
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(w->isVisible());
            EXPECT_TRUE(top()->rect().contains(in_window(w)));
            EXPECT_FALSE(view().intersects(in_window(w))) << "covered by the content area";
        }
        EXPECT_TRUE(top()->rect().contains(card()->geometry()));
    }
    // The wheel turned over a widget, delivered as the display delivers it: to the window.
    void wheel(QWidget* over, int notches) const {
        const QPointF at = QPointF(in_window(over).center());
        QWheelEvent event(at, top()->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Spontaneous, as QTest makes its keys (sendEvent would mark it the program's own).
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(top()->windowHandle(), &event);
    }
};

TEST_F(TallDialogTest, ContentTallerThanTheWindowScrollsAndEveryFieldIsReachedByTab) {
    constexpr int FIELDS = 16; // about 1000 pixels of form
    for (const QSize size : {QSize(1280, 720), QSize(800, 600)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        resize_window(size);
        ContentDialog dialog = open(FIELDS);
        ASSERT_NE(area(), nullptr);
        expect_buttons_and_title_in_window();
        QScrollBar* bar = area()->verticalScrollBar();
        EXPECT_TRUE(bar->isVisible());
        EXPECT_GT(bar->maximum(), 0);
        EXPECT_EQ(bar->value(), 0);
        // The content keeps its width beside the bar, and its full height inside the area.
        EXPECT_GE(area()->widget()->width(), 520);
        EXPECT_GE(area()->widget()->height(), area()->widget()->heightForWidth(area()->widget()->width()));
        EXPECT_FALSE(shown_whole(field(FIELDS - 1)));

        // Tab walks down the form (the list box after the third field), each field scrolled in whole.
        for (int i = 1; i < FIELDS; ++i) {
            SCOPED_TRACE(i);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (i == 3) {
                EXPECT_EQ(QApplication::focusWidget(), top()->findChild<QWidget*>("Choice"));
                EXPECT_TRUE(view().contains(in_window(QApplication::focusWidget())));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            ASSERT_EQ(QApplication::focusWidget(), field(i));
            EXPECT_TRUE(shown_whole(field(i)));
        }
        EXPECT_EQ(bar->value(), bar->maximum());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), overlay()->findChild<QWidget*>("PrimaryButton"));
        // Round to the top again, and focus set by the program scrolls as well.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), field(0));
        EXPECT_TRUE(shown_whole(field(0)));
        EXPECT_EQ(bar->value(), 0);
        must(ui::find_named<TextBox>(dialog, "Field12")).Focus(FocusState::Programmatic);
        EXPECT_TRUE(testing::wait_until([&] { return field(12)->hasFocus() && shown_whole(field(12)); }, 5000));
        if (size.height() == 720) {
            EXPECT_TRUE(testing::save_screenshot(window, std::string(LARKSPAN_BINARY_DIR) + "/dialog_scrolled.png"));
        }
        dialog.Hide();
    }
}

TEST_F(TallDialogTest, TheWheelScrollsTheFormAndLeavesAListBoxWithoutFocusAlone) {
    resize_window({800, 600});
    ContentDialog dialog = open(16);
    QScrollBar* bar = area()->verticalScrollBar();
    wheel(field(1), 2);
    EXPECT_GT(bar->value(), 0);
    const int after_field = bar->value();
    auto* choice = top()->findChild<QComboBox*>("Choice");
    ASSERT_NE(choice, nullptr);
    ASSERT_TRUE(choice->isVisible());
    wheel(choice, 1);
    EXPECT_GT(bar->value(), after_field);
    EXPECT_EQ(choice->currentIndex(), 0);
    // Focused, it takes the wheel as a list box does.
    choice->setFocus(Qt::TabFocusReason);
    const int before = bar->value();
    wheel(choice, 1);
    EXPECT_EQ(choice->currentIndex(), 1);
    EXPECT_EQ(bar->value(), before);
    wheel(area()->viewport(), -100); // back up, over whatever field is in the middle
    EXPECT_EQ(bar->value(), 0);
    // Page Down from a field that leaves it alone pages the form.
    QTest::keyClick(field(0), Qt::Key_PageDown);
    EXPECT_GT(bar->value(), 0);
    dialog.Hide();
}

TEST_F(TallDialogTest, ResizingTheWindowWhileOpenScrollsOnlyWhileTheFormDoesNotFit) {
    resize_window({1280, 720});
    ContentDialog dialog = open(16);
    QScrollBar* bar = area()->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    const int scrolling_width = card()->width();
    must(ui::find_named<TextBox>(dialog, "Field10")).Focus(FocusState::Programmatic);
    ASSERT_TRUE(testing::wait_until([&] { return shown_whole(field(10)); }, 5000));

    // Taller than the form: no bar, the card as tall as its content asks and the bar's room gone.
    resize_window({1280, 1400});
    EXPECT_TRUE(testing::wait_until([&] { return !bar->isVisible(); }, 5000));
    EXPECT_EQ(card()->height(), card()->heightForWidth(card()->width()));
    EXPECT_EQ(area()->widget()->height(), area()->viewport()->height());
    EXPECT_LT(card()->width(), scrolling_width);
    expect_buttons_and_title_in_window();

    // Smaller again: the bar is back, the field with the focus in view, the buttons in the window.
    resize_window({800, 600});
    EXPECT_TRUE(testing::wait_until([&] { return bar->isVisible(); }, 5000));
    EXPECT_EQ(card()->width(), scrolling_width);
    expect_buttons_and_title_in_window();
    must(ui::find_named<TextBox>(dialog, "Field10")).Focus(FocusState::Programmatic);
    QTest::keyClick(field(10), Qt::Key_Tab);
    EXPECT_TRUE(shown_whole(field(11)));
    dialog.Hide();
}

// Save refused with the reason below the fields in view: the reason is scrolled into view, not left
// where the user cannot see why nothing happened.
TEST_F(TallDialogTest, TheReasonARefusedButtonShowsIsBroughtIntoView) {
    resize_window({800, 600});
    ContentDialog dialog = open(16, true);
    int refused = 0;
    dialog.PrimaryButtonClick([&](const ContentDialog& sender, ContentDialogButtonClickEventArgs& args) {
        args.SetCancel(true);
        auto problem = must(ui::find_named<TextBlock>(sender, "Problem"));
        problem.SetText("Field 0: a whole number from 1 to 86400 is needed (try " + std::to_string(++refused) + ")");
        problem.SetVisibility(Visibility::Visible);
    });
    ASSERT_EQ(area()->verticalScrollBar()->value(), 0);
    QTest::keyClick(field(0), Qt::Key_Return);
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(dialog.IsOpen());
    const auto problem_shown = [&] {
        QWidget* problem = top()->findChild<QWidget*>("Problem");
        return problem && problem->isVisible() && view().contains(in_window(problem));
    };
    EXPECT_TRUE(testing::wait_until(problem_shown, 5000));
    // Scrolled back up and refused again (already shown, the line only changes its text): it comes
    // into view again only when it shows anew; the user's place is kept otherwise.
    area()->verticalScrollBar()->setValue(0);
    QTest::mouseClick(overlay()->findChild<QWidget*>("PrimaryButton"), Qt::LeftButton);
    EXPECT_EQ(refused, 2);
    testing::process_events();
    EXPECT_EQ(area()->verticalScrollBar()->value(), 0);
    dialog.Hide();
}

// A dialog with room is sized by its content alone: no bar, no room kept for one, nothing squeezed,
// and content that grows while open (a line shown) grows the card.
TEST_F(TallDialogTest, ADialogThatFitsIsSizedByItsContent) {
    resize_window({1280, 720});
    ContentDialog dialog = open(4);
    QWidget* content = area()->widget();
    EXPECT_FALSE(area()->verticalScrollBar()->isVisible());
    EXPECT_EQ(area()->viewport()->geometry(), area()->rect());
    EXPECT_EQ(content->geometry(), area()->viewport()->rect());
    EXPECT_FALSE(content->hasHeightForWidth()); // no wrapped text: its hint is its height
    EXPECT_EQ(content->height(), content->sizeHint().height());
    EXPECT_EQ(card()->height(), card()->sizeHint().height());
    EXPECT_EQ(card()->width(), content->sizeHint().width() + 48); // the content's width and the margins
    const int before = card()->height();
    auto line = must(ui::load_xaml<TextBlock>("<TextBlock " + std::string(ui::XMLNS) +
                                              R"( x:Name="Added" Text="One more line" TextWrapping="Wrap"/>)"));
    must(ui::find_named<StackPanel>(dialog, "Form")).Children().Append(line);
    EXPECT_TRUE(testing::wait_until([&] { return card()->height() > before; }, 5000));
    ASSERT_TRUE(content->hasHeightForWidth());
    EXPECT_EQ(content->height(), content->heightForWidth(content->width()));
    EXPECT_EQ(card()->height(), card()->heightForWidth(card()->width()));
    EXPECT_FALSE(area()->verticalScrollBar()->isVisible());
    EXPECT_GT(testing::painted_pixels_in_dialog(dialog, line), 20);
    dialog.Hide();
}

} // namespace
} // namespace larkspan::platform_test
