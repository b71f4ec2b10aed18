// Loading and showing markup: a request-page-sized template, and 500 history-row fragments in a list;
// assigning large texts to a shown read-only box.
#include "platform/application.hpp"
#include "platform/testing.hpp"
#include "platform/xaml.hpp"
#include "ui/markup.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace larkspan::platform;
using larkspan::ui::CODE_FONT;
using larkspan::ui::XMLNS;

// Gives a std::string so that the font can stand between raw literals in a chain of +; two
// literals cannot be added to each other.
std::string code() {
    return std::string(CODE_FONT);
}

// One tab page as a fragment: column labels, a scrolling list with one sample row, and an Add
// button. It has no namespace declarations and uses the ColumnLabel style, so it loads only inside
// a page that supplies both, as request_page does. The three names become x:Name values and must
// differ from call to call, because the fragments end up in one document. They are inserted as
// they are, so a quote or an ampersand in them would break the markup.
std::string key_value_page(const std::string& name, const std::string& list, const std::string& add,
                           bool visible) {
    // The parentheses round the conditional below are needed: + binds tighter than ?:, so without
    // them the text built so far would become part of the condition.
    return R"x(<Grid x:Name=")x" + name +
           R"x(" Grid.Row="1" Padding="16,8,16,12" RowSpacing="6" Visibility=")x" +
           (visible ? "Visible" : "Collapsed") + R"x(">
  <Grid.RowDefinitions><RowDefinition Height="Auto"/><RowDefinition Height="*"/><RowDefinition Height="Auto"/></Grid.RowDefinitions>
  <Grid ColumnSpacing="8" Padding="0,0,0,2">
    <Grid.ColumnDefinitions><ColumnDefinition Width="32"/><ColumnDefinition Width="*"/><ColumnDefinition Width="2*"/><ColumnDefinition Width="36"/></Grid.ColumnDefinitions>
    <TextBlock Grid.Column="1" Text="Key" Style="{StaticResource ColumnLabel}"/>
    <TextBlock Grid.Column="2" Text="Value" Style="{StaticResource ColumnLabel}"/>
  </Grid>
  <ScrollViewer Grid.Row="1" VerticalScrollBarVisibility="Auto"><StackPanel x:Name=")x" +
           list + R"x(" Spacing="6">
    <Grid ColumnSpacing="8">
      <Grid.ColumnDefinitions><ColumnDefinition Width="32"/><ColumnDefinition Width="*"/><ColumnDefinition Width="2*"/><ColumnDefinition Width="Auto"/></Grid.ColumnDefinitions>
      <CheckBox IsChecked="True" MinWidth="0" Padding="0" VerticalAlignment="Center" ToolTipService.ToolTip="Include in request"/>
      <TextBox Grid.Column="1" PlaceholderText="Key" FontFamily=")x" +
           code() + R"x(" IsSpellCheckEnabled="False"/>
      <TextBox Grid.Column="2" PlaceholderText="Value" FontFamily=")x" +
           code() + R"x(" IsSpellCheckEnabled="False"/>
      <Button Grid.Column="3" Height="32" Width="36" Padding="0" Background="Transparent" BorderThickness="0"><FontIcon Glyph="&#xE74D;" FontSize="14"/></Button>
    </Grid>
  </StackPanel></ScrollViewer>
  <Button x:Name=")x" +
           add + R"x(" Grid.Row="2" Background="Transparent" BorderThickness="0">
    <StackPanel Orientation="Horizontal" Spacing="8"><FontIcon Glyph="&#xE710;" FontSize="12"/><TextBlock Text="Add"/></StackPanel>
  </Button>
</Grid>)x";
}

// Puts the whole page into one string: the address row, the card with the request tabs and the
// card with the response. Of the five request pages only Params is visible, in step with the tab
// marked as selected. The others are Collapsed, which in XAML takes them out of layout but not out
// of the document, so loading still has to parse them.
std::string request_page() {
    std::string methods;
    // Gives seven items, <x:String>GET</x:String> first; SelectedIndex="0" in the box below
    // therefore picks GET.
    for (const char* m : {"GET", "POST", "PUT", "PATCH", "DELETE", "HEAD", "OPTIONS"})
        methods += "<x:String>" + std::string(m) + "</x:String>";
    // The root alone declares the namespaces and the fragments inside inherit them. The styles
    // stand first because a StaticResource cannot refer to something defined later. The x in the
    // raw string delimiters is needed: the placeholder "(empty response body)" contains a
    // parenthesis followed by a quote, which would end a plain raw string. In the body box's
    // placeholder the leading {} tells XAML that the brace after it is text and not a markup
    // extension. The two star rows share the height left over as 1 to 1.3, so 460 would split into
    // 200 and 260.
    return "<Grid " + std::string(XMLNS) + R"x( Padding="16" RowSpacing="12" VerticalAlignment="Stretch">
  <Grid.Resources>
    <Style x:Key="Card" TargetType="Border">
      <Setter Property="Background" Value="{ThemeResource CardBackgroundFillColorDefaultBrush}"/>
      <Setter Property="BorderBrush" Value="{ThemeResource CardStrokeColorDefaultBrush}"/>
      <Setter Property="BorderThickness" Value="1"/><Setter Property="CornerRadius" Value="8"/>
    </Style>
    <Style x:Key="ColumnLabel" TargetType="TextBlock">
      <Setter Property="Foreground" Value="{ThemeResource TextFillColorSecondaryBrush}"/><Setter Property="FontSize" Value="12"/>
    </Style>
  </Grid.Resources>
  <Grid.RowDefinitions><RowDefinition Height="Auto"/><RowDefinition Height="*" MinHeight="200"/><RowDefinition Height="1.3*" MinHeight="200"/></Grid.RowDefinitions>
  <Grid ColumnSpacing="8">
    <Grid.ColumnDefinitions><ColumnDefinition Width="130"/><ColumnDefinition Width="*"/><ColumnDefinition Width="Auto"/><ColumnDefinition Width="Auto"/><ColumnDefinition Width="Auto"/></Grid.ColumnDefinitions>
    <ComboBox x:Name="MethodBox" SelectedIndex="0" HorizontalAlignment="Stretch" IsEditable="True" FontFamily=")x" +
           code() + R"x(" FontWeight="SemiBold">)x" + methods + R"x(</ComboBox>
    <TextBox x:Name="UrlBox" Grid.Column="1" FontFamily=")x" +
           code() +
           R"x(" Height="36" Padding="10,8,6,5" IsSpellCheckEnabled="False" PlaceholderText="Enter request URL, e.g. https://httpbin.example/get"/>
    <Button x:Name="SendButton" Grid.Column="2" Width="48" Height="36" Padding="0" Style="{StaticResource AccentButtonStyle}"><FontIcon Glyph="&#xE724;" FontSize="16"/></Button>
    <Button x:Name="FavoriteButton" Grid.Column="3" Width="48" Height="36" Padding="0"><FontIcon Glyph="&#xE734;" FontSize="16"/></Button>
    <Button x:Name="HistoryButton" Grid.Column="4" Width="48" Height="36" Padding="0"><FontIcon Glyph="&#xE81C;" FontSize="16"/></Button>
  </Grid>
  <Border Grid.Row="1" Style="{StaticResource Card}"><Grid>
    <Grid.RowDefinitions><RowDefinition Height="Auto"/><RowDefinition Height="*"/></Grid.RowDefinitions>
    <SelectorBar x:Name="RequestTabs" Margin="4,0"><SelectorBarItem Text="Params" IsSelected="True"/><SelectorBarItem Text="Headers"/><SelectorBarItem Text="Body"/><SelectorBarItem Text="Cookies"/><SelectorBarItem Text="Auth"/></SelectorBar>
)x" + key_value_page("ParamsPage", "ParamsList", "AddParam", true) +
           key_value_page("HeadersPage", "HeadersList", "AddHeader", false) +
           key_value_page("CookiesPage", "CookiesList", "AddCookie", false) + R"x(
    <ScrollViewer x:Name="AuthPage" Grid.Row="1" Visibility="Collapsed" VerticalScrollBarVisibility="Auto">
      <StackPanel Padding="16,8,16,16" Spacing="16" MaxWidth="720" HorizontalAlignment="Left">
        <StackPanel Orientation="Horizontal" Spacing="12"><TextBlock Text="Type" VerticalAlignment="Center" Style="{StaticResource ColumnLabel}"/>
          <ComboBox x:Name="AuthTypeBox" SelectedIndex="0" MinWidth="200"><ComboBoxItem Content="No auth"/><ComboBoxItem Content="Basic"/><ComboBoxItem Content="Bearer token"/><ComboBoxItem Content="API key"/></ComboBox></StackPanel>
        <TextBlock x:Name="AuthNone" TextWrapping="Wrap" Foreground="{ThemeResource TextFillColorSecondaryBrush}" Text="This request does not use any authorization."/>
        <StackPanel x:Name="BasicPanel" Spacing="12" Visibility="Collapsed">
          <TextBox x:Name="BasicUsernameBox" Header="Username" FontFamily=")x" +
           code() + R"x(" MinWidth="480" IsSpellCheckEnabled="False"/>
          <StackPanel Spacing="6"><PasswordBox x:Name="BasicPasswordBox" Header="Password" MinWidth="480" PasswordRevealMode="Peek"/>
            <TextBlock Style="{StaticResource ColumnLabel}" TextWrapping="Wrap" Text="Sent as the header  Authorization: Basic &lt;base64 of username:password&gt;"/></StackPanel>
        </StackPanel>
        <StackPanel x:Name="BearerPanel" Spacing="6" Visibility="Collapsed">
          <TextBox x:Name="BearerTokenBox" Header="Token" FontFamily=")x" +
           code() + R"x(" MinWidth="480" IsSpellCheckEnabled="False"/>
          <TextBlock Style="{StaticResource ColumnLabel}" TextWrapping="Wrap" Text="Sent as the header  Authorization: Bearer &lt;token&gt;"/>
        </StackPanel>
        <StackPanel x:Name="ApiKeyPanel" Spacing="12" Visibility="Collapsed">
          <TextBox x:Name="ApiKeyNameBox" Header="Key" FontFamily=")x" +
           code() + R"x(" MinWidth="480" PlaceholderText="e.g. X-API-Key"/>
          <TextBox x:Name="ApiKeyValueBox" Header="Value" FontFamily=")x" +
           code() + R"x(" MinWidth="480"/>
          <StackPanel Spacing="4"><TextBlock Text="Add to" Style="{StaticResource ColumnLabel}"/>
            <StackPanel Orientation="Horizontal" Spacing="24"><RadioButton x:Name="ApiKeyInHeader" Content="Header" IsChecked="True"/><RadioButton x:Name="ApiKeyInQuery" Content="Query params"/></StackPanel></StackPanel>
        </StackPanel>
      </StackPanel>
    </ScrollViewer>
    <Grid x:Name="BodyPage" Grid.Row="1" Padding="16,8,16,16" RowSpacing="8" Visibility="Collapsed">
      <Grid.RowDefinitions><RowDefinition Height="Auto"/><RowDefinition Height="*"/></Grid.RowDefinitions>
      <StackPanel Orientation="Horizontal" Spacing="12"><TextBlock Text="Content type" VerticalAlignment="Center" Style="{StaticResource ColumnLabel}"/>
        <ComboBox x:Name="BodyTypeBox" SelectedIndex="1" MinWidth="200"><ComboBoxItem Content="None"/><ComboBoxItem Content="JSON"/><ComboBoxItem Content="Text"/><ComboBoxItem Content="Form"/><ComboBoxItem Content="XML"/></ComboBox></StackPanel>
      <TextBox x:Name="BodyBox" Grid.Row="1" AcceptsReturn="True" TextWrapping="NoWrap" FontFamily=")x" +
           code() +
           R"x(" IsSpellCheckEnabled="False" ScrollViewer.HorizontalScrollBarVisibility="Auto" ScrollViewer.VerticalScrollBarVisibility="Auto" PlaceholderText='{}{ "name": "value" }'/>
    </Grid>
  </Grid></Border>
  <Border Grid.Row="2" Style="{StaticResource Card}"><Grid>
    <Grid.RowDefinitions><RowDefinition Height="Auto"/><RowDefinition Height="*"/></Grid.RowDefinitions>
    <Grid Padding="4,0,16,0" ColumnSpacing="12">
      <Grid.ColumnDefinitions><ColumnDefinition Width="*"/><ColumnDefinition Width="Auto"/><ColumnDefinition Width="Auto"/></Grid.ColumnDefinitions>
      <SelectorBar x:Name="ResponseTabs"><SelectorBarItem Text="Body" IsSelected="True"/><SelectorBarItem Text="Headers"/></SelectorBar>
      <ProgressRing x:Name="Busy" Grid.Column="1" Width="20" Height="20" IsActive="False" Visibility="Collapsed"/>
      <StackPanel x:Name="StatusHost" Grid.Column="2" Orientation="Horizontal" Spacing="12" VerticalAlignment="Center"/>
    </Grid>
    <Grid Grid.Row="1" Padding="16,4,16,16">
      <TextBlock x:Name="ResponsePlaceholder" HorizontalAlignment="Center" VerticalAlignment="Center" TextAlignment="Center" Foreground="{ThemeResource TextFillColorSecondaryBrush}" Text="Enter a URL and click Send to see the response here."/>
      <TextBox x:Name="ResponseBody" IsReadOnly="True" AcceptsReturn="True" TextWrapping="NoWrap" FontFamily=")x" +
           code() +
           R"x(" Visibility="Collapsed" PlaceholderText="(empty response body)" IsSpellCheckEnabled="False" ScrollViewer.HorizontalScrollBarVisibility="Auto" ScrollViewer.VerticalScrollBarVisibility="Auto"/>
      <TextBox x:Name="ResponseHeaders" IsReadOnly="True" AcceptsReturn="True" TextWrapping="NoWrap" FontFamily=")x" +
           code() +
           R"x(" Visibility="Collapsed" IsSpellCheckEnabled="False" ScrollViewer.HorizontalScrollBarVisibility="Auto" ScrollViewer.VerticalScrollBarVisibility="Auto"/>
    </Grid>
  </Grid></Border>
</Grid>)x";
}

// One list row as a document of its own, so unlike key_value_page it declares the namespaces
// itself and uses no style of the request page, only theme resources. The index changes nothing
// but the end of the shown URL, as in /items/7, so the rows are equal in structure and cost about
// the same to load.
std::string history_row(int index) {
    return "<Grid " + std::string(XMLNS) +
           R"x( ColumnSpacing="16" Padding="0,8" ToolTipService.ToolTip="GET https://example.test">
  <Grid.ColumnDefinitions><ColumnDefinition Width="96"/><ColumnDefinition Width="*"/><ColumnDefinition Width="64"/><ColumnDefinition Width="Auto"/></Grid.ColumnDefinitions>
  <TextBlock Text="GET" FontFamily=")x" +
           code() +
           R"x(" FontWeight="SemiBold" VerticalAlignment="Center" TextTrimming="CharacterEllipsis" Foreground="{ThemeResource AccentTextFillColorPrimaryBrush}"/>
  <StackPanel Grid.Column="1" VerticalAlignment="Center" Spacing="2">
    <TextBlock Text="https://example.test/items/)x" +
           std::to_string(index) + R"x(" FontFamily=")x" + code() + R"x(" TextTrimming="CharacterEllipsis"/>
    <TextBlock Text="2 headers · JSON body · 200 OK" FontSize="12" TextTrimming="CharacterEllipsis" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
  </StackPanel>
  <Border Grid.Column="2" CornerRadius="4" Padding="8,2" HorizontalAlignment="Center" VerticalAlignment="Center" Background="{ThemeResource SystemFillColorSuccessBackgroundBrush}">
    <TextBlock Text="200" FontWeight="SemiBold" Foreground="{ThemeResource SystemFillColorSuccessBrush}"/>
  </Border>
  <TextBlock Grid.Column="3" Text="Dec 20 12:04" VerticalAlignment="Center" Foreground="{ThemeResource TextFillColorSecondaryBrush}"/>
</Grid>)x";
}

// The benchmarks that show something call this before their loops, which keeps the first showing
// of a window out of their times. The caller closes the window.
Window shown_window() {
    Window window = Window::create();
    // A fixed size gives each benchmark the same area to lay out and paint.
    window.Resize(1200, 900);
    window.Activate();
    testing::wait_until([&] { return window.IsVisible(); }, 5000);
    return window;
}

// Times the way from markup text to a painted page: parse, put into the window, handle the events.
// The string itself is built once, before the loop.
void BM_LoadAndShowRequestPage(benchmark::State& state) {
    const std::string markup = request_page();
    Window window = shown_window();
    for (auto _ : state) {
        auto page = larkspan::ui::load_xaml<Grid>(markup);
        if (!page) {
            // The loader's message becomes the benchmark's error, and leaving by break still
            // reaches the Close below.
            state.SkipWithError(to_text(page.error()).c_str());
            break;
        }
        window.SetContent(*page);
        testing::process_events(); // realizes, lays out and paints
        // Taking the page out of the window is not part of the figure. It has to happen all the
        // same: otherwise the next SetContent would replace a full page instead of filling an
        // empty window, and that work would be timed.
        state.PauseTiming();
        window.SetContent(UIElement());
        testing::process_events();
        state.ResumeTiming();
    }
    // The events are handled once more so that the closing is dealt with here and not in the next
    // benchmark's time.
    window.Close();
    testing::process_events();
}
BENCHMARK(BM_LoadAndShowRequestPage)->Unit(benchmark::kMillisecond);

void BM_Load500RowsIntoAListAndShow(benchmark::State& state) {
    std::vector<std::string> rows;
    // The 500 strings are made up front, so the loop times the parsing of the rows but not the
    // joining of their text.
    for (int i = 0; i < 500; ++i)
        rows.push_back(history_row(i));
    Window window = shown_window();
    auto root = larkspan::ui::load_xaml<Grid>(
        "<Grid " + std::string(XMLNS) +
        "><ListView x:Name=\"HistoryList\" SelectionMode=\"Single\" Padding=\"0,4\"/></Grid>");
    if (!root) return;
    window.SetContent(*root);
    testing::process_events();
    // The dereference relies on the markup above naming a ListView HistoryList; change the two
    // together.
    ListView list = *larkspan::ui::find_named<ListView>(*root, "HistoryList");
    for (auto _ : state) {
        for (const auto& row : rows) {
            // Each row is parsed separately, 500 loads an iteration. One that does not load is
            // passed over, and the list is then shorter by one.
            auto element = larkspan::ui::load_xaml<UIElement>(row);
            if (element) list.Items().Append(*element);
        }
        // Called once after the last append and not after each, so the figure is for filling the
        // list in one go.
        testing::process_events();
        // The count is read inside the timed part but not reported; DoNotOptimize only keeps the
        // call's result in use.
        benchmark::DoNotOptimize(testing::realized_row_count(list));
        // Without this the list would grow, to 1,000 rows in the second iteration and 1,500 in the
        // third, and the iterations would no longer measure the same thing.
        state.PauseTiming();
        list.Items().Clear();
        testing::process_events();
        state.ResumeTiming();
    }
    window.Close();
    testing::process_events();
}
// The time is for all 500 rows together: 50 ms would mean 0.1 ms a row.
BENCHMARK(BM_Load500RowsIntoAListAndShow)->Unit(benchmark::kMillisecond);

// About two megabytes into a shown read-only multi-line box, assigned and painted: one line
// (range 0) or 40-character lines (range 1). Two texts alternate so that each assignment is new.
void BM_SetLargeTextIntoShownReadOnlyBox(benchmark::State& state) {
    const bool lines = state.range(0) == 1;
    std::string texts[2];
    // The first text is made of x or a, the second of y or b, so the two differ in content but not
    // in length or shape.
    for (int i = 0; i < 2; ++i) {
        if (!lines) {
            texts[i] = std::string(2'000'000, i == 0 ? 'x' : 'y');
            continue;
        }
        // 39 letters and the newline make 40 bytes, and 2,000,000 divides by 40 without a rest.
        // The <= below lets the last line in, so the text is 50,000 lines and as long as the
        // one-line text.
        const std::string line = std::string(39, i == 0 ? 'a' : 'b') + "\n";
        while (texts[i].size() + line.size() <= 2'000'000)
            texts[i] += line;
    }
    Window window = shown_window();
    auto root = larkspan::ui::load_xaml<Grid>(
        "<Grid " + std::string(XMLNS) +
        R"x(><TextBox x:Name="Body" IsReadOnly="True" AcceptsReturn="True" TextWrapping="NoWrap" FontFamily=")x" +
        code() + R"x(" IsSpellCheckEnabled="False"/></Grid>)x");
    if (!root) {
        state.SkipWithError(to_text(root.error()).c_str());
        return;
    }
    // The empty box is shown before the clock starts, so even the first assignment meets a box
    // that is already laid out.
    window.SetContent(*root);
    testing::process_events();
    // Relies on the x:Name in the markup above, as the list lookup does.
    TextBox box = *larkspan::ui::find_named<TextBox>(*root, "Body");
    std::size_t turn = 0;
    for (auto _ : state) {
        // turn lives outside the loop and counts on, so the choice goes 0, 1, 0, 1. With one text
        // only, a box that compares old and new could skip the work.
        box.SetText(texts[turn++ % 2]);
        testing::process_events(); // lays out and paints
    }
    // Both texts have the same size, so the first one's stands for either.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(texts[0].size()));
    window.Close();
    testing::process_events();
}
BENCHMARK(BM_SetLargeTextIntoShownReadOnlyBox)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The loading half of BM_LoadAndShowRequestPage, with no window involved: the difference between
// the two is roughly what showing costs. The loaded tree is a temporary, so giving it up at the
// end of the statement is timed as well.
void BM_LoadRequestPageOnly(benchmark::State& state) {
    const std::string markup = request_page();
    for (auto _ : state)
        benchmark::DoNotOptimize(larkspan::ui::load_xaml<Grid>(markup));
}
BENCHMARK(BM_LoadRequestPageOnly)->Unit(benchmark::kMicrosecond);

} // namespace

// Written out instead of BENCHMARK_MAIN because the platform has to be running before a benchmark
// creates a window. The last argument 0 of setenv leaves a value that is already set alone, so
// QT_QPA_PLATFORM=xcb from the shell still wins over offscreen. Qt reads the variable when its
// application object is made, so it is set before the platform starts.
int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto started = initialize_platform(argc, argv);
    if (!started) {
        // Nothing has run yet at this point, so there is no benchmark to report the failure
        // through and it goes to stderr.
        std::fprintf(stderr, "Error: %s\n", to_text(started.error()).c_str());
        return 1;
    }
    // Takes its own flags, such as --benchmark_filter, out of argc and argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Comes last, since the benchmarks use windows and events up to the end of their run.
    shutdown_platform();
    return 0;
}
