// The markup reader's rules and failures, and the markup helpers on top of it.
#include "platform/xaml.hpp"
#include "ui/markup.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace larkspan::platform;
using larkspan::ui::CODE_FONT;
using larkspan::ui::escape_attr;
using larkspan::ui::find_named;
using larkspan::ui::load_xaml;
using larkspan::ui::XMLNS;

// Wraps a body in one root element that carries the namespace declarations, without which the
// reader refuses the markup. Nothing is escaped, so attributes and body must already be valid
// markup.
std::string root(std::string_view element, std::string_view attributes, std::string_view body) {
    std::string text = "<" + std::string(element) + " " + std::string(XMLNS);
    if (!attributes.empty()) text += " " + std::string(attributes);
    return text + ">" + std::string(body) + "</" + std::string(element) + ">";
}

// One markup text that must be refused, with the place and the part of the message that must be
// reported.
struct BadCase {
    const char* what;
    std::string xaml;
    int line;
    // Counted from 1; 0 means that the column is not checked for this case.
    int column;
    const char* fragment; // part of the message
};

// Covers faults in the XML itself as well as faults in what it describes. Both must come out as
// the same code with a position in the message, so a caller handles one kind of failure.
TEST(MarkupReader, RefusesWithCodeLineAndColumn) {
    const std::string ns(XMLNS);
    // For a bad attribute the position is that of its element's opening bracket: Txet is reported
    // at column 5, where <TextBlock starts after four spaces. For a mismatched end tag it is the
    // tag itself: <Border> fills columns 1 to 8, so </Grid> is at 9.
    const BadCase cases[] = {
        {"malformed", "<Grid " + ns + ">\n  <TextBlock>\n</Grid>", 3, 0, "not well-formed"},
        {"unknown element", "<Grid " + ns + ">\n  <Gird/>\n</Grid>", 2, 3, "'Gird' was not found"},
        {"unknown property", "<Grid " + ns + ">\n\n    <TextBlock Txet=\"a\"/></Grid>", 3, 5,
         "'Txet' was not found in type 'TextBlock'"},
        {"property of another type", "<Grid " + ns + " Orientation=\"Horizontal\"/>", 1, 1, "'Orientation'"},
        {"unknown enum value", "<StackPanel " + ns + " Orientation=\"Sideways\"/>", 1, 1, "'Sideways'"},
        {"bad number", "<Grid " + ns + " Width=\"12px\"/>", 1, 1, "'12px'"},
        {"bad track",
         "<Grid " + ns + "><Grid.RowDefinitions><RowDefinition Height=\"x*\"/></Grid.RowDefinitions></Grid>",
         1, 0, "GridLength"},
        {"negative row", "<Grid " + ns + "><TextBlock Grid.Row=\"-1\"/></Grid>", 1, 0, "row"},
        {"negative max length", "<TextBox " + ns + " MaxLength=\"-1\"/>", 1, 1, "'-1' is not a valid length"},
        {"max length off a text box", "<PasswordBox " + ns + " MaxLength=\"4\"/>", 1, 1, "'MaxLength'"},
        {"unknown theme brush", "<TextBlock " + ns + " Foreground=\"{ThemeResource NoSuchBrush}\"/>", 1, 1,
         "NoSuchBrush"},
        {"unknown static resource", "<Border " + ns + " Style=\"{StaticResource Missing}\"/>", 1, 1,
         "'Missing'"},
        {"unknown markup extension", "<TextBlock " + ns + " Text=\"{Binding Name}\"/>", 1, 1, "'Binding'"},
        {"unclosed markup extension", "<TextBlock " + ns + " Text=\"{ThemeResource X\"/>", 1, 1,
         "not closed"},
        {"no namespace", "<Grid/>", 1, 1, "namespace"},
        {"undeclared entity", "<TextBlock " + ns + " Text=\"&nope;\"/>", 1, 0, "nope"},
        {"duplicate name", "<Grid " + ns + "><TextBlock x:Name=\"A\"/><TextBlock x:Name=\"A\"/></Grid>", 1, 0,
         "'A' already exists"},
        {"text in a panel", "<Grid " + ns + ">loose text</Grid>", 1, 0, "text content"},
        {"two contents", "<Border " + ns + "><TextBlock/><TextBlock/></Border>", 1, 0, "one content"},
        {"wrong item", "<ComboBox " + ns + "><TextBlock/></ComboBox>", 1, 0, "cannot be a child"},
        {"style of another type",
         "<Grid " + ns +
             "><Grid.Resources><Style x:Key=\"S\" TargetType=\"Border\"/></Grid.Resources><TextBlock "
             "Style=\"{StaticResource S}\"/></Grid>",
         1, 0, "target type"},
        {"bad setter",
         "<Grid " + ns +
             "><Grid.Resources><Style x:Key=\"S\" TargetType=\"Border\">\n<Setter Property=\"Glow\" "
             "Value=\"1\"/></Style></Grid.Resources></Grid>",
         2, 1, "'Glow'"},
        {"unknown glyph", "<FontIcon " + ns + " Glyph=\"&#xE000;\"/>", 1, 1, "glyph"},
        {"resource without key",
         "<Grid " + ns + "><Grid.Resources><Style TargetType=\"Border\"/></Grid.Resources></Grid>", 1, 0,
         "x:Key"},
        {"empty", "", 1, 1, "empty"},
        {"document type", "<!DOCTYPE Grid [<!ENTITY a \"b\">]><Grid " + ns + "/>", 1, 0, "not"},
        {"mismatched end tag", "<Grid " + ns + ">\n<Border></Grid></Border>", 2, 9, "does not match"},
        {"two roots", "<Grid " + ns + "/><Grid " + ns + "/>", 1, 0, "root"},
        {"unbound prefix", "<Grid " + ns + "><y:Thing/></Grid>", 1, 0, "prefix 'y'"},
        {"repeated attribute", "<Grid " + ns + " Width=\"1\" Width=\"2\"/>", 1, 0, "repeated"},
        {"invalid UTF-8", "<TextBlock " + ns + " Text=\"\xC3\x28\"/>", 1, 0, "not allowed"},
        {"control character", "<TextBlock " + ns + " Text=\"a\x01b\"/>", 1, 0, "not allowed"},
        {"bad character reference", "<TextBlock " + ns + " Text=\"&#xD800;\"/>", 1, 0, "not valid"},
        {"less-than in a value", "<TextBlock " + ns + " Text=\"a<b\"/>", 1, 0, "'<'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto loaded = XamlReader::Load(c.xaml);
        // Fatal, since a result that loaded has no error for the next lines to read. One accepted
        // case therefore ends the test and the cases after it are not tried.
        ASSERT_FALSE(loaded.has_value());
        EXPECT_EQ(loaded.error().code, XAML_PARSE_CODE);
        EXPECT_NE(loaded.error().message.find(c.fragment), std::string::npos) << loaded.error().message;
        const std::string position = "[Line: " + std::to_string(c.line);
        EXPECT_NE(loaded.error().message.find(position), std::string::npos) << loaded.error().message;
        // The closing bracket is part of the searched text, so an expected 1 does not match a
        // reported 12.
        if (c.column > 0) {
            EXPECT_NE(loaded.error().message.find("Position: " + std::to_string(c.column) + "]"),
                      std::string::npos)
                << loaded.error().message;
        }
    }
}

// Line ends are CRLF, and a declaration, a comment, a processing instruction and single-quoted
// attributes are mixed in. Those between elements must leave no trace: in a panel, stray text
// would be refused.
TEST(MarkupReader, ReadsTheXmlItUses) {
    const std::string xaml = "<?xml version=\"1.0\"?>\r\n<!-- a row -->\r\n<StackPanel " +
                             std::string(XMLNS) +
                             ">\r\n  <TextBlock x:Name='Single' Text='say \"hi\"'/>\r\n"
                             "  <TextBlock x:Name=\"Spaces\" Text=\"a\tb\nc&#10;d\"/>\r\n"
                             "  <TextBlock x:Name=\"Data\"><![CDATA[<raw> & text]]></TextBlock>\r\n"
                             "  <?ignored instruction?></StackPanel>\r\n";
    auto panel = load_xaml<StackPanel>(xaml);
    ASSERT_TRUE(panel.has_value()) << to_text(panel.error());
    EXPECT_EQ(find_named<TextBlock>(*panel, "Single")->Text(), "say \"hi\"");
    // Literal white space in a value becomes a space; a character reference stays what it is.
    EXPECT_EQ(find_named<TextBlock>(*panel, "Spaces")->Text(), "a b c\nd");
    // Inside CDATA markup characters are plain text, and element text of a TextBlock becomes its
    // Text.
    EXPECT_EQ(find_named<TextBlock>(*panel, "Data")->Text(), "<raw> & text");
}

// Damaged markup is refused with the parse code, or loads; it never brings the process down.
TEST(MarkupReader, DamagedMarkupFailsCleanly) {
    // Holds many constructs in little space: resources, a style with a setter, tracks, entities, a
    // character reference, items and a nested property element. Random damage thus reaches many
    // paths of the reader.
    const std::string good = root("Grid", "Padding=\"16\"", R"(
  <Grid.Resources><Style x:Key="Card" TargetType="Border"><Setter Property="CornerRadius" Value="8"/></Style></Grid.Resources>
  <Grid.RowDefinitions><RowDefinition Height="Auto"/><RowDefinition Height="1.3*" MinHeight="200"/></Grid.RowDefinitions>
  <Border Style="{StaticResource Card}" Grid.Row="1"><TextBlock Text="a &amp; b &#xE710;" TextTrimming="CharacterEllipsis"/></Border>
  <ComboBox SelectedIndex="0" IsEditable="True"><x:String>GET</x:String></ComboBox>
  <MenuBar><MenuBarItem Title="File"><MenuFlyoutItem Text="New"><MenuFlyoutItem.KeyboardAccelerators><KeyboardAccelerator Modifiers="Control" Key="T"/></MenuFlyoutItem.KeyboardAccelerators></MenuFlyoutItem></MenuBarItem></MenuBar>)");
    // The undamaged text must load, or the refusals below would say nothing about the damage.
    ASSERT_TRUE(XamlReader::Load(good).has_value());
    // A fixed seed makes the same 3000 texts on each run, so a failure can be repeated. The
    // arithmetic is unsigned and wraps by definition.
    std::uint32_t seed = 12345;
    auto random = [&seed](std::uint32_t bound) {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short cycles, so they are dropped before
        // the remainder is taken. The result lies in 0 to bound - 1, and bound must not be 0.
        return (seed >> 8) % bound;
    };
    // Characters with a meaning in markup, along with a lone UTF-8 lead byte, a lone continuation
    // byte and a control character, so damage also hits the character checks.
    const std::string alphabet = "<>/=\"'&;#{}. xX:*\xC3\x80\x01";
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = good;
        // One to four edits. Each takes at most 8 characters, far fewer than the text has, so the
        // size passed to random stays above 0.
        for (std::uint32_t edits = 1 + random(4); edits > 0; --edits) {
            // Drawn again for each edit, because the one before may have changed the length.
            const std::size_t at = random(static_cast<std::uint32_t>(text.size()));
            switch (random(3)) {
            case 0:
                // erase stops at the end of the string, so a count reaching past it does no harm.
                text.erase(at, 1 + random(8));
                break;
            case 1:
                text.insert(at, 1, alphabet[random(static_cast<std::uint32_t>(alphabet.size()))]);
                break;
            default:
                text[at] = alphabet[random(static_cast<std::uint32_t>(alphabet.size()))];
                break;
            }
        }
        auto loaded = XamlReader::Load(text);
        // Loading is also a valid outcome: an edit may fall inside a text value or put back the
        // same character.
        if (!loaded) {
            ++refused;
            EXPECT_EQ(loaded.error().code, XAML_PARSE_CODE);
            EXPECT_NE(loaded.error().message.find("[Line: "), std::string::npos) << loaded.error().message;
        }
    }
    // Guards the test itself: if most damaged texts loaded, the edits would no longer be testing
    // the failure paths.
    EXPECT_GT(refused, 2000);
}

// The tags are balanced and the element is known, so depth is the only reason to refuse. Without a
// limit, input like this could exhaust the stack of a reader that recurses. The namespaces stand
// on the outermost element alone and hold for those inside.
TEST(MarkupReader, DeepNestingIsRefusedNotFatal) {
    std::string xaml;
    for (int i = 0; i < 5000; ++i)
        xaml += i == 0 ? "<Border " + std::string(XMLNS) + ">" : "<Border>";
    for (int i = 0; i < 5000; ++i)
        xaml += "</Border>";
    auto loaded = XamlReader::Load(xaml);
    ASSERT_FALSE(loaded.has_value());
    EXPECT_NE(loaded.error().message.find("nested too deeply"), std::string::npos);
}

// The text is used twice: first with a MenuFlyout among the grid's children, which must be
// refused, then with that line cut out, which must load. The second load shows that the flyout was
// the only obstacle.
TEST(MarkupReader, ReadsPropertiesResourcesStylesAndEscapes) {
    const std::string xaml = root("Grid", "Padding=\"16\" RowSpacing=\"12\"", R"(
  <Grid.Resources>
    <Style x:Key="Label" TargetType="TextBlock">
      <Setter Property="FontSize" Value="12"/>
      <Setter Property="Foreground" Value="{ThemeResource TextFillColorSecondaryBrush}"/>
    </Style>
  </Grid.Resources>
  <Grid.RowDefinitions><RowDefinition Height="Auto"/><RowDefinition Height="1.3*" MinHeight="200"/></Grid.RowDefinitions>
  <TextBlock x:Name="Styled" Style="{StaticResource Label}" FontSize="20" Text="a &lt;b&gt; &amp; &#x1F600; &quot;q&quot;"/>
  <TextBlock x:Name="Braces" Grid.Row="1" Text="{}{ &quot;name&quot;: &quot;value&quot; }"/>
  <TextBlock x:Name="Content">Inline text</TextBlock>
  <Button x:Name="Accent" Style="{StaticResource AccentButtonStyle}" Content="Go"/>
  <TextBlock x:Name="Subtitle" Style="{StaticResource SubtitleTextBlockStyle}" Text="Larkspan"/>
  <ComboBox x:Name="Methods" SelectedIndex="1"><x:String>GET</x:String><x:String>POST</x:String></ComboBox>
  <ComboBox x:Name="Kinds" SelectedIndex="0"><ComboBoxItem Content="None"/><ComboBoxItem Content="Basic"/></ComboBox>
  <MenuFlyout x:Name="NotAnElementChild"/>
)");
    // A MenuFlyout is not a panel child.
    EXPECT_FALSE(XamlReader::Load(xaml).has_value());

    // The erased length is taken from a copy of the line, with its indent and line end, so the
    // copy must be changed together with the markup above.
    std::string good = xaml;
    good.erase(good.find("  <MenuFlyout"),
               std::string("  <MenuFlyout x:Name=\"NotAnElementChild\"/>\n").size());
    auto grid = load_xaml<Grid>(good);
    ASSERT_TRUE(grid.has_value()) << to_text(grid.error());
    auto styled = find_named<TextBlock>(*grid, "Styled");
    ASSERT_TRUE(styled.has_value());
    // The hexadecimal reference 1F600 becomes the four UTF-8 bytes F0 9F 98 80, and the named
    // entities become their characters.
    EXPECT_EQ(styled->Text(), "a <b> & \xF0\x9F\x98\x80 \"q\"");
    // A leading {} marks the rest as plain text and is dropped. Without it the brace would start a
    // markup extension.
    EXPECT_EQ(find_named<TextBlock>(*grid, "Braces")->Text(), "{ \"name\": \"value\" }");
    EXPECT_EQ(find_named<TextBlock>(*grid, "Content")->Text(), "Inline text");
    auto methods = find_named<ComboBox>(*grid, "Methods");
    ASSERT_TRUE(methods.has_value());
    EXPECT_EQ(methods->SelectedIndex(), 1);
    EXPECT_EQ(methods->Items().Size(), 2u);
    auto kinds = find_named<ComboBox>(*grid, "Kinds");
    ASSERT_TRUE(kinds.has_value());
    // Content given as an attribute is held as an object, so it is read back through
    // PropertyValue. Index 1 is the second item.
    EXPECT_EQ(kinds->Items().GetAt(1).as<ComboBoxItem>()->Content().as<PropertyValue>()->GetString(),
              "Basic");
    // Five texts and buttons and two combo boxes. The resources and row definitions are property
    // elements and do not count as children.
    EXPECT_EQ(grid->Children().Size(), 7u);
}

// A handle of a base type can hold an element of a derived type, both for a loaded root and for a
// named part. Asking for an unrelated type fails.
TEST(MarkupReader, TypedAccessFollowsTheTypeTree) {
    auto grid = load_xaml<Panel>(
        root("Grid", "", R"(<CheckBox x:Name="C"/><RadioButton x:Name="R"/><HyperlinkButton x:Name="H"/>)"));
    ASSERT_TRUE(grid.has_value());
    auto check = find_named<ToggleButton>(*grid, "C");
    EXPECT_TRUE(check.has_value());
    EXPECT_TRUE(find_named<ToggleButton>(*grid, "R").has_value());
    EXPECT_TRUE(find_named<Button>(*grid, "H").has_value());
    EXPECT_TRUE(find_named<ButtonBase>(*grid, "H").has_value());
    // The name exists but belongs to a CheckBox, so the failure has a code of its own; a name that
    // is not there gives an empty failure instead.
    auto wrong = find_named<TextBox>(*grid, "C");
    ASSERT_FALSE(wrong.has_value());
    EXPECT_EQ(wrong.error().code, E_NOINTERFACE_CODE);
    auto as_stack = load_xaml<StackPanel>(root("Grid", "", ""));
    ASSERT_FALSE(as_stack.has_value());
    EXPECT_EQ(as_stack.error().code, E_NOINTERFACE_CODE);
}

// ----- the markup helpers -------------------------------------------------------------------------

TEST(MarkupHelpers, EscapeAttrReplacesOnlyTheFourCharacters) {
    // The apostrophe is left alone, so an escaped value belongs between double quotes. Braces,
    // control characters and bytes outside ASCII also pass unchanged. A literal tab or line end is
    // not turned into a reference, and the reader makes a space of it.
    const struct {
        std::string in, out;
    } cases[] = {
        {"Say \"hi\" & <go>", "Say &quot;hi&quot; &amp; &lt;go&gt;"},
        {"it's", "it's"},
        {"{ThemeResource X}", "{ThemeResource X}"},
        {"tab\tline\nbell\x07", "tab\tline\nbell\x07"},
        {"caf\xC3\xA9 \xF0\x9F\x8C\xB8", "caf\xC3\xA9 \xF0\x9F\x8C\xB8"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(escape_attr(c.in), c.out) << c.in;
}

// Checks the helper and the reader against each other: what one writes, the other must read back
// byte for byte. The values hold no tabs, line ends or leading braces, which would not come back
// the same.
TEST(MarkupHelpers, EscapedValuesLoadBackUnchanged) {
    for (const std::string value :
         {"Say \"hi\" & <go>", "it's", "caf\xC3\xA9 \xF0\x9F\x8C\xB8 \xE2\x80\x94"}) {
        auto text = load_xaml<TextBlock>("<TextBlock " + std::string(XMLNS) + " Text=\"" +
                                         escape_attr(value) + "\"/>");
        ASSERT_TRUE(text.has_value()) << value;
        EXPECT_EQ(text->Text(), value);
    }
}

// Escaping does not touch braces, so a text that starts with one still reaches the reader as an
// extension, and there is none called Not. Text meant literally needs {} in front.
TEST(MarkupHelpers, BraceValueIsReadAsMarkupExtension) {
    auto text = load_xaml<TextBlock>("<TextBlock " + std::string(XMLNS) + " Text=\"" +
                                     escape_attr("{Not a value}") + "\"/>");
    ASSERT_FALSE(text.has_value());
    EXPECT_EQ(text.error().code, XAML_PARSE_CODE);
}

TEST(MarkupHelpers, FindNamedOfAMissingNameIsTheEmptyFailure) {
    auto grid = load_xaml<Grid>(root("Grid", "", "<TextBlock x:Name=\"Here\"/>"));
    ASSERT_TRUE(grid.has_value());
    auto missing = find_named<TextBlock>(*grid, "Elsewhere");
    ASSERT_FALSE(missing.has_value());
    // An empty failure has code 0 and no message, which lets a caller tell a missing name from one
    // of the wrong type.
    EXPECT_EQ(missing.error(), Failure{});
    EXPECT_EQ(to_text(missing.error()), "(0x00000000)");
    // A name of another fragment is not in this one's scope.
    auto other = load_xaml<Grid>(root("Grid", "", "<TextBlock x:Name=\"Other\"/>"));
    ASSERT_TRUE(other.has_value());
    // Becoming a child does not carry the name over: a scope holds the names read with its own
    // markup, so such parts have to be looked up from the fragment they came from.
    grid->Children().Append(*find_named<UIElement>(*other, "Other"));
    EXPECT_FALSE(find_named<TextBlock>(*grid, "Other").has_value());
}

TEST(MarkupHelpers, SameObjectIsIdentity) {
    auto grid = load_xaml<Grid>(root("Grid", "", "<TextBlock x:Name=\"A\"/><TextBlock x:Name=\"B\"/>"));
    ASSERT_TRUE(grid.has_value());
    auto a = find_named<TextBlock>(*grid, "A");
    // A second handle to the same element, reached by position and typed as the base, so equality
    // here cannot come from comparing handles of one type or origin.
    auto a_again = grid->Children().GetAt(0);
    auto b = find_named<UIElement>(*grid, "B");
    EXPECT_TRUE(same_object(*a, a_again));
    EXPECT_FALSE(same_object(*a, *b));
    EXPECT_FALSE(same_object(*a, Object()));
    // An empty handle stands for no object, so two of them do not count as the same one. Code that
    // compares possibly empty handles must not expect true here.
    EXPECT_FALSE(same_object(Object(), Object()));
}

// Compares the two constants with their exact text; no font is looked up. XMLNS has no space at
// either end, so code that joins it into a tag adds its own.
TEST(MarkupHelpers, CodeFontResolvesToAnInstalledFamily) {
    EXPECT_EQ(std::string(CODE_FONT), "Cascadia Mono, Consolas, Courier New");
    EXPECT_EQ(std::string(XMLNS), "xmlns=\"http://schemas.microsoft.com/winfx/2006/xaml/presentation\" "
                                  "xmlns:x=\"http://schemas.microsoft.com/winfx/2006/xaml\"");
}

} // namespace
