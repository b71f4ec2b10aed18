// What the main window shows matches what its markup says: sizes, limits and disabled looks,
// checked on the realized widgets' geometry and on the pixels they paint, in the light and the
// dark palette. Each case also saves its screenshots into the build folder, for people to look at.
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QCursor>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>

#include "platform/testing.hpp"
#include "ui/main_window_support.hpp"

namespace larkspan::ui_test {
namespace {

constexpr std::uint32_t BODY_SECTION = 2, AUTH_SECTION = 4;

class LooksTests : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        tab = tab_at(0);
        ASSERT_NE(tab, nullptr);
    }
    void TearDown() override {
        platform::testing::set_dark_theme(false);
        MainWindowTest::TearDown();
    }
    void show_section(std::uint32_t index) {
        named<platform::SelectorBar>(tab->tab_item.Content(), "RequestTabs")
            .Items()
            .GetAt(index)
            .SetIsSelected(true);
        platform::testing::process_events();
    }
    // Runs `check` in the light and then the dark palette, saving the window as name-light.png and
    // name-dark.png.
    void in_both_themes(const std::string& name, const std::function<void(bool dark)>& check) {
        for (bool dark : {false, true}) {
            SCOPED_TRACE(dark ? "dark" : "light");
            platform::testing::set_dark_theme(dark);
            platform::testing::process_events();
            check(dark);
            EXPECT_TRUE(save_main_window_screenshot(name + (dark ? "-dark.png" : "-light.png")));
        }
    }
    std::shared_ptr<ui::RequestTab> tab;
};

// The widget's rectangle as the window shows it: cut by every ancestor's rectangle.
QRect visible_rect(QWidget* widget) {
    QRect shown(QPoint(0, 0), widget->size());
    for (QWidget* w = widget; w->parentWidget(); w = w->parentWidget()) {
        shown.translate(w->pos());
        shown &= QRect(QPoint(0, 0), w->parentWidget()->size());
    }
    return shown;
}

QImage grab(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int distance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

TEST_F(LooksTests, TypeComboBoxesShowTheirWholeHeight) {
    const std::pair<std::uint32_t, platform::ComboBox> boxes[] = {{AUTH_SECTION, tab->AuthTypeBox},
                                                                  {BODY_SECTION, tab->BodyTypeBox}};
    for (const auto& [section, element] : boxes) {
        SCOPED_TRACE(section);
        show_section(section);
        auto* box = widget_of<QComboBox>(element);
        ASSERT_NE(box, nullptr);
        in_both_themes(section == AUTH_SECTION ? "looks-auth-type" : "looks-body-type", [box](bool) {
            EXPECT_GE(box->height(), box->fontMetrics().height() + 8);
            // Nothing of the box is cut off by the row or page that holds it.
            EXPECT_EQ(visible_rect(box).size(), box->size());
        });
    }
}

TEST_F(LooksTests, AuthFormKeepsItsMaxWidthInAWideWindow) {
    main_window_widget()->resize(1600, 900);
    show_section(AUTH_SECTION);
    tab->AuthTypeBox.SetSelectedIndex(1); // Basic: the widest form
    platform::testing::process_events();
    auto* page = widget_of<QScrollArea>(tab->AuthPage);
    ASSERT_NE(page, nullptr);
    ASSERT_GT(page->viewport()->width(), 1000);
    QWidget* form = page->widget();
    ASSERT_NE(form, nullptr);
    in_both_themes("looks-auth-width", [&](bool) {
        EXPECT_LE(form->width(), 720);
        EXPECT_EQ(form->x(), 0); // aligned left, as the markup says
        auto* user = widget_of(tab->BasicUsernameBox);
        ASSERT_NE(user, nullptr);
        EXPECT_LE(user->mapTo(page->viewport(), QPoint(user->width(), 0)).x(), 720);
    });
}

TEST_F(LooksTests, ADisabledBodyBoxLooksDisabled) {
    show_section(BODY_SECTION);
    auto* box = widget_of<QPlainTextEdit>(tab->BodyBox);
    ASSERT_NE(box, nullptr);
    in_both_themes("looks-body-disabled", [&](bool) {
        tab->BodyTypeBox.SetSelectedIndex(1);
        platform::testing::process_events();
        const QPoint inside(box->viewport()->width() * 3 / 4, box->viewport()->height() / 2);
        const QRgb enabled = grab(box->viewport()).pixel(inside);
        tab->BodyTypeBox.SetSelectedIndex(0);
        platform::testing::process_events();
        ASSERT_FALSE(box->isEnabled());
        const QRgb disabled = grab(box->viewport()).pixel(inside);
        EXPECT_GE(distance(enabled, disabled), 18) << std::hex << enabled << " " << disabled;
    });
    tab->BodyTypeBox.SetSelectedIndex(1);
}

TEST_F(LooksTests, AScrollBarThumbStandsOutFromItsGroove) {
    show_section(BODY_SECTION);
    std::string lines;
    for (int i = 0; i < 400; ++i)
        lines += "\"line\": " + std::to_string(i) + ",\n";
    tab->BodyBox.SetText(lines);
    platform::testing::process_events();
    auto* box = widget_of<QPlainTextEdit>(tab->BodyBox);
    ASSERT_NE(box, nullptr);
    QScrollBar* bar = box->verticalScrollBar();
    ASSERT_TRUE(wait_until([bar] { return bar->isVisible() && bar->maximum() > 0; }));
    bar->setValue(bar->maximum() / 2);
    in_both_themes("looks-scroll-bar", [&](bool) {
        const QImage shot = grab(bar);
        // The middle of the thumb against the middle of the groove far from it.
        const QPoint thumb(bar->width() / 2, bar->height() / 2);
        const QPoint groove(bar->width() / 2, bar->height() / 2 > 60 ? 30 : bar->height() - 30);
        const int contrast = distance(shot.pixel(thumb), shot.pixel(groove));
        EXPECT_GE(contrast, 120) << std::hex << shot.pixel(thumb) << " " << shot.pixel(groove);
    });
}

QWidget* tab_strip_widget(std::size_t index) {
    auto tab = tab_at(index);
    return tab ? static_cast<QWidget*>(platform::testing::tab_widget_of(tab->tab_item)) : nullptr;
}

// A point of a tab's background that no title or close button covers.
QRgb tab_background(QWidget* tab_widget) {
    return grab(tab_widget).pixel(tab_widget->width() / 2, 5);
}

TEST_F(LooksTests, ATabThatMovesAwayFromTheCursorLosesItsHover) {
    open_tabs_until(7);
    select(*tab_at(0));
    platform::testing::process_events();
    in_both_themes("looks-tab-hover", [&](bool) {
        // Each round starts from seven tabs, wide enough that three more make them narrower.
        while (ui::ordered_tabs().size() > 7)
            ui::close_tab_by_id(ui::ordered_tabs().back()->tab_id);
        select(*tab_at(0));
        platform::testing::process_events();
        QWidget* hovered = tab_strip_widget(4);
        ASSERT_NE(hovered, nullptr);
        QCursor::setPos(hovered->mapToGlobal(hovered->rect().center()));
        ASSERT_TRUE(wait_until([hovered] { return hovered->underMouse(); }));
        const QRgb plain = tab_background(tab_strip_widget(2));
        EXPECT_NE(tab_background(hovered), plain); // the hover is shown
        // More tabs shrink the strip's tabs: the hovered one slides left, away from the cursor.
        open_tabs_until(ui::ordered_tabs().size() + 3);
        select(*tab_at(0));
        platform::testing::process_events();
        ASSERT_FALSE(hovered->rect().contains(hovered->mapFromGlobal(QCursor::pos())));
        EXPECT_EQ(tab_background(hovered), tab_background(tab_strip_widget(2)));
        QCursor::setPos(QPoint(0, 800));
        platform::testing::process_events();
    });
}

} // namespace
} // namespace larkspan::ui_test
