// Grid and stack geometry with the markup's rules, text that trims instead of pushing, and collapsed
// parts that get their widgets when first shown.
#include "gallery.hpp"

#include <QLineEdit>

namespace larkspan::platform_test {
namespace {

// Uses a window with nothing but the test's own markup, so that expected positions can be worked
// out by hand from the window's size. Each test calls show first; geometry and TearDown work on
// the window it leaves behind.
class LayoutTest : public ::testing::Test {
  protected:
    // Shows the markup as the whole content of a window of the given size.
    Grid show(const std::string& body, const std::string& attributes, int width, int height) {
        // Replaces the handle to a window shown earlier without closing it, so a test that calls
        // show more than once has to close each window itself.
        window = Window::create();
        // The attributes go on the outer grid and the body becomes its content, so track
        // definitions in the body belong to that grid.
        Grid grid = must(ui::load_xaml<Grid>("<Grid " + std::string(ui::XMLNS) + " " + attributes + ">" +
                                             body + "</Grid>"));
        window.SetContent(grid);
        window.Resize(width, height);
        window.Activate();
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns one.
        EXPECT_TRUE(testing::wait_until(
            [&] { return static_cast<QWidget*>(testing::window_widget(window))->isVisible(); }, 5000));
        // Lets pending layout work finish, so that the geometry read next is final.
        testing::process_events();
        return grid;
    }
    void TearDown() override {
        window.Close();
        testing::process_events();
    }
    // Gives the rectangle in window coordinates, however deep the element is nested, so parts of
    // different panels can be compared. An element without a widget records a failure and yields
    // an empty rectangle.
    QRect geometry(const Grid& grid, const char* name) {
        auto element = must(ui::find_named<UIElement>(grid, name));
        auto* w = static_cast<QWidget*>(testing::widget_of(element));
        EXPECT_NE(w, nullptr) << name;
        return w ? QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()) : QRect();
    }
    Window window;
};

TEST_F(LayoutTest, PixelAutoAndStarTracksWithSpacing) {
    auto grid = show(R"(
  <Grid.ColumnDefinitions><ColumnDefinition Width="100"/><ColumnDefinition Width="Auto"/><ColumnDefinition Width="*"/><ColumnDefinition Width="2*"/></Grid.ColumnDefinitions>
  <Grid.RowDefinitions><RowDefinition Height="40"/><RowDefinition Height="*"/><RowDefinition Height="1.5*" MinHeight="300"/></Grid.RowDefinitions>
  <Border x:Name="Pixel"/>
  <Border x:Name="Auto" Grid.Column="1" Width="70" Height="10" HorizontalAlignment="Left" VerticalAlignment="Top"/>
  <Border x:Name="Star" Grid.Column="2"/>
  <Border x:Name="TwoStar" Grid.Column="3"/>
  <Border x:Name="Middle" Grid.Row="1" Grid.ColumnSpan="4"/>
  <Border x:Name="Bottom" Grid.Row="2" Grid.ColumnSpan="4" Margin="5,6,7,8"/>
  <Border x:Name="Overlay" Grid.Row="2" Grid.ColumnSpan="4" Width="20" Height="20" HorizontalAlignment="Right" VerticalAlignment="Bottom"/>
)",
                     R"(Padding="10" ColumnSpacing="10" RowSpacing="4")", 650, 500);
    // 650 - 20 padding - 30 spacing = 600; 100 + 70 leave 430 for 1* and 2*.
    EXPECT_EQ(geometry(grid, "Pixel"), QRect(10, 10, 100, 40));
    // The column starts at 10 + 100 + 10 = 120 and is as wide as its only child. The child keeps
    // its height of 10 at the top of the 40 high row.
    EXPECT_EQ(geometry(grid, "Auto"), QRect(120, 10, 70, 10));
    // 430 / 3 is 143.33, so the single star gets 143 and the double one 287. The rounded widths
    // still add up to 430, leaving no gap at the right edge.
    EXPECT_EQ(geometry(grid, "Star").width(), 143);
    EXPECT_EQ(geometry(grid, "TwoStar").width(), 287);
    // 120 + 70 + 10 spacing.
    EXPECT_EQ(geometry(grid, "Star").x(), 200);
    // Rows: 500 - 20 - 8 - 40 = 432 for * and 1.5*: 172.8 and 259.2, but the second has a minimum of 300.
    EXPECT_EQ(geometry(grid, "Middle"), QRect(10, 54, 630, 132));
    // The minimum takes 300 of the 432 and leaves 132 for the other star row. This row starts at
    // 54 + 132 + 4 = 190, and the margins take 5 and 7 from the width of 630 and 6 and 8 from the
    // height of 300.
    EXPECT_EQ(geometry(grid, "Bottom"), QRect(15, 196, 618, 286));
    // Two children in one cell: both laid out, by their own alignment.
    EXPECT_EQ(geometry(grid, "Overlay"), QRect(620, 470, 20, 20));
}

// Nothing here has a fixed outer size, so the column's rectangle shows what the stack itself asks
// for.
TEST_F(LayoutTest, StackSpacingCollapsedChildrenAndAlignment) {
    auto grid = show(R"(
  <StackPanel x:Name="Column" Spacing="6" HorizontalAlignment="Left" VerticalAlignment="Top">
    <Border x:Name="A" Width="50" Height="20"/>
    <Border x:Name="Gone" Width="50" Height="20" Visibility="Collapsed"/>
    <Border x:Name="B" Width="80" Height="30" HorizontalAlignment="Right"/>
    <StackPanel x:Name="Row" Orientation="Horizontal" Spacing="12">
      <Border x:Name="C" Width="10" Height="10" VerticalAlignment="Center"/>
      <Border x:Name="D" Width="10" Height="40"/>
    </StackPanel>
  </StackPanel>
)",
                     "", 400, 300);
    // The widest child gives the width of 80. The collapsed child adds neither its height of 20
    // nor a spacing of 6, so there are two gaps and not three.
    EXPECT_EQ(geometry(grid, "Column"), QRect(0, 0, 80, 20 + 6 + 30 + 6 + 40));
    // A child with a set width and no alignment is centred: (80 - 50) / 2 = 15.
    EXPECT_EQ(geometry(grid, "A"), QRect(15, 0, 50, 20));
    EXPECT_EQ(geometry(grid, "B"), QRect(0, 26, 80, 30));
    // The inner row starts at 26 + 30 + 6 = 62 and is 40 high because of D, so C is centred 15
    // lower.
    EXPECT_EQ(geometry(grid, "C"), QRect(0, 62 + 15, 10, 10));
    // 10 for C and 12 spacing.
    EXPECT_EQ(geometry(grid, "D"), QRect(22, 62, 10, 40));
    // Once shown, the child takes its height and one more spacing: 20 + 6 + 20 + 6 = 52.
    must(ui::find_named<UIElement>(grid, "Gone")).SetVisibility(Visibility::Visible);
    testing::process_events();
    EXPECT_EQ(geometry(grid, "B").y(), 52);
}

// An element exists from loading on, but its widget is made only when it and its ancestors are
// shown. Until then the element alone holds what is set on it.
TEST_F(LayoutTest, CollapsedPartsGetWidgetsWhenFirstShownWithWhatWasSetMeanwhile) {
    auto grid = show(R"(
  <Grid x:Name="Page" Visibility="Collapsed" Padding="8">
    <StackPanel>
      <TextBox x:Name="Field" Text="first"/>
      <ScrollViewer x:Name="Scroller"><TextBlock x:Name="Note" Text="a note" Visibility="Collapsed"/></ScrollViewer>
    </StackPanel>
  </Grid>
)",
                     "", 400, 300);
    auto page = must(ui::find_named<UIElement>(grid, "Page"));
    auto field = must(ui::find_named<TextBox>(grid, "Field"));
    auto note = must(ui::find_named<UIElement>(grid, "Note"));
    EXPECT_EQ(testing::widget_of(page), nullptr);
    // Field is not collapsed itself; its collapsed ancestor is enough to hold back its widget.
    EXPECT_EQ(testing::widget_of(field), nullptr);
    // There is no widget to pass these two on to, so they must be kept and applied when it is
    // made.
    field.SetText("changed while hidden");
    field.SetIsEnabled(false);
    page.SetVisibility(Visibility::Visible);
    testing::process_events();
    auto* top = static_cast<QWidget*>(testing::window_widget(window));
    // Found by object name under the window, which also shows that the late widget was named and
    // put into the tree.
    auto* line = top->findChild<QLineEdit*>("Field");
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), "changed while hidden");
    EXPECT_FALSE(line->isEnabled());
    EXPECT_EQ(testing::widget_of(note), nullptr); // still collapsed inside the scroll viewer
    note.SetVisibility(Visibility::Visible);
    testing::process_events();
    ASSERT_NE(top->findChild<QWidget*>("Note"), nullptr);
    EXPECT_TRUE(top->findChild<QWidget*>("Note")->isVisible());
    // Collapsing again keeps the widgets, hidden.
    page.SetVisibility(Visibility::Collapsed);
    testing::process_events();
    // The same pointer means the widget was kept, and with it state that only the widget holds.
    EXPECT_EQ(top->findChild<QLineEdit*>("Field"), line);
    EXPECT_FALSE(line->isVisible());
}

// 200 wide letters cannot fit in 300 pixels. The star column has to give way, while the Auto
// column keeps the full width of its text.
TEST_F(LayoutTest, TrimmedTextShrinksAndElides) {
    const std::string long_text(200, 'w');
    auto grid = show(R"(
  <Grid.ColumnDefinitions><ColumnDefinition Width="*"/><ColumnDefinition Width="Auto"/></Grid.ColumnDefinitions>
  <TextBlock x:Name="Trimmed" TextTrimming="CharacterEllipsis" Text=")" +
                         long_text + R"("/>
  <TextBlock x:Name="Fixed" Grid.Column="1" Text="12:04"/>
)",
                     "", 300, 100);
    const QRect trimmed = geometry(grid, "Trimmed");
    const QRect fixed = geometry(grid, "Fixed");
    auto* w = static_cast<QWidget*>(testing::widget_of(must(ui::find_named<UIElement>(grid, "Trimmed"))));
    // The size hint still asks for the whole text, so a smaller width proves that the block was
    // squeezed.
    EXPECT_LT(trimmed.width(), w->sizeHint().width());
    // QRect::right() is the last pixel inside, left + width - 1, so 1 is added to get the edge.
    EXPECT_EQ(trimmed.right() + 1, fixed.left());
    EXPECT_EQ(fixed.right() + 1, 300);
    // The text itself stays whole.
    EXPECT_EQ(must(ui::find_named<TextBlock>(grid, "Trimmed")).Text(), long_text);
}

// An underscore reaches below the font's descent at some sizes; a block that clips it shows
// "csrf_token" as "csrf token". Each block holds only underscores: something must be painted.
TEST_F(LayoutTest, AnUnderscoreIsPaintedWholeAtEverySizeAndMode) {
    // The attributes serve as markup and as the trace text that names a failing case.
    const struct {
        const char* attributes;
    } cases[] = {
        {R"(FontSize="14")"},
        {R"(FontSize="14" FontFamily="DejaVu Sans Mono")"},
        {R"(FontSize="14" FontFamily="DejaVu Sans Mono" TextTrimming="CharacterEllipsis")"},
        {R"(FontSize="14" FontFamily="DejaVu Sans Mono" TextWrapping="Wrap")"},
        {R"(FontSize="12" FontFamily="DejaVu Sans Mono")"},
        {R"(FontSize="20" FontFamily="DejaVu Sans Mono")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        auto grid = show(std::string(R"(<TextBlock x:Name="Line" VerticalAlignment="Top" Text="___" )") + c.attributes + "/>",
                         "", 300, 100);
        auto* w = static_cast<QWidget*>(testing::widget_of(must(ui::find_named<UIElement>(grid, "Line"))));
        ASSERT_NE(w, nullptr);
        // Renders this widget alone, so paint that falls outside its bounds is missing from the
        // image, just as it would be on screen.
        const QImage image = w->grab().toImage();
        // The top left pixel is background in either theme: the underscores lie along the bottom.
        const int background = image.pixelColor(0, 0).lightness();
        // Counts pixels whose lightness, on a scale of 0 to 255, differs from the background by
        // more than 60. The absolute difference works for dark text on light and light on dark,
        // and the threshold skips faint edge smoothing.
        int painted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (std::abs(image.pixelColor(x, y).lightness() - background) > 60) ++painted;
        EXPECT_GT(painted, 0) << "nothing of the underscores painted in " << w->width() << "x" << w->height();
        // The next show replaces the window handle, and TearDown closes only the last one.
        window.Close();
        testing::process_events();
    }
}

} // namespace
} // namespace larkspan::platform_test
