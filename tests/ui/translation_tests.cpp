// The program's texts in the user's language: the list the extraction tool reads holds the texts
// the program passes, the catalogs cover it, and the main window's menus show the catalog's texts.
// CTest runs this program twice: under the pseudo-language that wraps every text, and under German.
#include "ui_fixture.hpp"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "platform/testing.hpp"
#include "platform/translation.hpp"
#include "ui/find_bar.hpp"
#include "ui/markup.hpp"
#include "ui/settings_dialog.hpp"
#include "ui/texts.hpp"

namespace larkspan::ui_test {
namespace {

// The menus' texts and the response card's messages.
std::set<std::string> table_texts() {
    std::set<std::string> texts{"File", "Help",
                                "The filter reads bodies of up to %1; this one is %2. Save it to filter it with jq.",
                                "The filter could not read the body:", "Decoding the picture…"};
    for (const auto& table : {std::span<const ui::MenuEntry>(ui::FILE_MENU), std::span<const ui::MenuEntry>(ui::HELP_MENU)})
        for (const auto& entry : table)
            if (entry.action != ui::MenuAction::Separator) texts.emplace(entry.text);
    return texts;
}

// A catalog's text with its five entities read back.
std::string xml_text(const std::string& escaped) {
    static const std::pair<std::string_view, char> entities[] = {
        {"&quot;", '"'}, {"&apos;", '\''}, {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}};
    std::string text;
    for (std::size_t at = 0; at < escaped.size();) {
        bool replaced = false;
        for (auto [entity, c] : entities) {
            if (escaped.compare(at, entity.size(), entity) != 0) continue;
            text += c;
            at += entity.size();
            replaced = true;
            break;
        }
        if (!replaced) text += escaped[at++];
    }
    return text;
}

std::set<std::string> catalog_sources(const std::string& language) {
    std::ifstream in(std::string(LARKSPAN_SOURCE_DIR) + "/translations/larkspan_" + language + ".ts");
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    std::set<std::string> sources;
    static const std::regex message(R"(<source>([^<]*)</source>\s*<translation>[^<]+</translation>)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), message); it != std::sregex_iterator(); ++it)
        sources.insert(xml_text((*it)[1].str()));
    return sources;
}

// The shown text: the menu's mnemonic marks dropped (none of the program's texts has an "&"), and
// the shortcut shown after a tab left out.
std::string shown(const QAction* action) {
    return action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')).toStdString();
}

// The menu bar's titles and every item's text, in order; separators left out.
std::vector<std::string> menu_texts() {
    std::vector<std::string> texts;
    auto* bar = main_window_widget()->findChild<QMenuBar*>();
    if (!bar) return texts;
    for (QAction* title : bar->actions()) {
        texts.push_back(shown(title));
        if (!title->menu()) continue;
        for (QAction* item : title->menu()->actions())
            if (!item->isSeparator()) texts.push_back(shown(item));
    }
    return texts;
}

// The items of the menu a right click on `widget` opens, as shown (mnemonic marks and key names
// dropped); the menu is closed again. Empty when none opens.
std::vector<std::string> context_menu_texts(QWidget* widget) {
    std::vector<std::string> texts;
    bool read = false;
    auto read_open_menu = [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return false;
        for (QAction* item : menu->actions())
            if (!item->isSeparator()) texts.push_back(shown(item).substr(0, shown(item).find('\t')));
        menu->close();
        return read = true;
    };
    // Qt's boxes pop their menu up and return; the viewer runs its menu's own event loop until
    // closed, so it is read from inside that loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        if (read_open_menu() || std::chrono::steady_clock::now() > deadline) reader.stop();
    });
    reader.start(10);
    QWidget* target = widget;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) target = area->viewport();
    const QPoint at(4, 4);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QCoreApplication::sendEvent(target, &event);
    reader.stop();
    if (!read) (void)wait_until(read_open_menu);
    return texts;
}

class TranslationTests : public MainWindowTest {
  protected:
    static void SetUpTestSuite() {
        ensure_platform();
        const std::array<std::string_view, 1> folders{LARKSPAN_BINARY_DIR "/share/larkspan/translations"};
        loaded_ = platform::load_translations(ui::TEXTS_CATALOG, folders);
    }
    static inline std::string loaded_;
};

// The string literals of a call's first argument: adjacent literals joined, each side of a choice
// its own text. `at` is just past the opening parenthesis.
std::vector<std::string> first_argument_literals(const std::string& code, std::size_t at) {
    std::vector<std::string> texts;
    std::string current;
    bool have = false;
    auto close_text = [&] {
        if (have) texts.push_back(current);
        current.clear();
        have = false;
    };
    for (int depth = 0; at < code.size(); ++at) {
        const char c = code[at];
        if (c == '"') {
            for (++at; at < code.size() && code[at] != '"'; ++at) {
                if (code[at] != '\\') {
                    current += code[at];
                    continue;
                }
                const char escaped = code[++at];
                current += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
            }
            have = true;
        } else if (c == '(' || c == '{' || c == '[') {
            ++depth;
        } else if ((c == ')' || c == '}' || c == ']') && depth-- == 0) {
            break;
        } else if (c == ',' && depth == 0) {
            break;
        } else if ((c == '?' || c == ':') && depth == 0 && code.compare(at, 2, "::") != 0 &&
                   (at == 0 || code[at - 1] != ':')) {
            close_text();
        }
    }
    close_text();
    return texts;
}

// What the sources of the ui and the history window hand to the translation: each {tr:...} mark
// of a template (braces inside balanced) and the literals given to tr(), tr_plain() and tr_fill().
// Texts that reach the calls from tables (menus, phases, labels) are not seen here.
std::map<std::string, std::string> source_texts() {
    std::map<std::string, std::string> texts; // text -> the file it was first seen in
    for (const char* folder : {"/src/ui", "/src/history_window"}) {
        for (const auto& file : std::filesystem::directory_iterator(std::string(LARKSPAN_SOURCE_DIR) + folder)) {
            const auto name = file.path().filename().string();
            if (!name.ends_with(".cpp") || name == "texts.cpp") continue;
            std::ifstream in(file.path());
            std::stringstream all;
            all << in.rdbuf();
            const std::string code = all.str();
            for (std::size_t at = code.find("{tr:"); at != std::string::npos; at = code.find("{tr:", at + 1)) {
                std::size_t end = at + 4;
                for (int depth = 1; end < code.size(); ++end) {
                    if (code[end] == '{') ++depth;
                    if (code[end] == '}' && --depth == 0) break;
                }
                texts.emplace(code.substr(at + 4, end - at - 4), name);
            }
            static const std::regex call(R"((^|[^\w.])(tr|tr_plain|tr_fill)\()");
            for (auto it = std::sregex_iterator(code.begin(), code.end(), call); it != std::sregex_iterator(); ++it) {
                const auto after = static_cast<std::size_t>(it->position(0) + it->length(0));
                for (auto& text : first_argument_literals(code, after))
                    texts.emplace(std::move(text), name);
            }
        }
    }
    return texts;
}

TEST(ProgramTexts, ListForTheExtractionToolHoldsTheMenusAndEveryTextTheSourcesPass) {
    const auto listed = ui::program_texts();
    const std::set<std::string> unique(listed.begin(), listed.end());
    EXPECT_EQ(unique.size(), listed.size()) << "a text is listed twice";
    for (const auto& text : table_texts())
        EXPECT_TRUE(unique.contains(text)) << "menu text not listed: " << text;
    const auto passed = source_texts();
    EXPECT_GT(passed.size(), 150u) << "the scan of the sources found too little";
    for (const auto& [text, file] : passed)
        EXPECT_TRUE(unique.contains(text)) << file << " passes a text that is not listed: " << text;
}

// The other way round: a listed text that no source writes any more is stale in the list and in
// the catalogs. Texts may come from tables, so this looks for the text as written anywhere: in a
// literal (adjacent literals joined) or in a mark.
TEST(ProgramTexts, EveryListedTextIsStillWrittenInTheSources) {
    std::string sources;
    const std::string root = LARKSPAN_SOURCE_DIR;
    for (const char* folder : {"/src/ui", "/src/history_window", "/src/platform/qt"}) {
        for (const auto& file : std::filesystem::directory_iterator(root + folder)) {
            const auto name = file.path().filename().string();
            if (name == "texts.cpp" || !(name.ends_with(".cpp") || name.ends_with(".hpp"))) continue;
            std::ifstream in(file.path());
            std::stringstream all;
            all << in.rdbuf();
            sources += all.str();
        }
    }
    { // the body types' labels, shown in the body type box, are the stored ones
        std::ifstream in(root + "/src/http/body_types.hpp");
        std::stringstream all;
        all << in.rdbuf();
        sources += all.str();
    }
    sources = std::regex_replace(sources, std::regex(R"("\s*\n\s*")"), "");
    for (std::string_view text : ui::program_texts()) {
        std::string literal;
        for (char c : text) {
            if (c == '"' || c == '\\') literal += '\\';
            literal += c == '\n' ? std::string("\\n") : std::string(1, c);
        }
        const bool written = sources.find('"' + literal + '"') != std::string::npos ||
                             sources.find("{tr:" + std::string(text) + "}") != std::string::npos;
        EXPECT_TRUE(written) << "listed but written nowhere: " << text;
    }
}

// The scan itself, on the forms the sources use.
TEST(ProgramTexts, ScanOfACallTakesEachLiteralOfItsFirstArgument) {
    const struct {
        const char* code;
        std::vector<std::string> texts;
    } cases[] = {
        {R"(tr("Send"))", {"Send"}},
        {R"(tr_fill("%1 of %2", {a, b}))", {"%1 of %2"}},
        {R"(tr_fill(n == 1 ? "a hop" : "hops", {n}))", {"a hop", "hops"}},
        {R"(tr_plain("use http://, " "or socks5h://"))", {"use http://, or socks5h://"}},
        {R"(tr_plain("Could not send request:"))", {"Could not send request:"}},
        {R"(tr_fill("Two are named \"%1\".", {x}))", {"Two are named \"%1\"."}},
        {R"(tr(std::string(label)))", {}},
        {R"(tr_plain(std::string_view("x")))", {"x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string code = c.code;
        EXPECT_EQ(first_argument_literals(code, code.find('(') + 1), c.texts);
    }
}

TEST(ProgramTexts, EveryCatalogTranslatesEveryListedText) {
    const auto listed = ui::program_texts();
    const std::set<std::string> wanted(listed.begin(), listed.end());
    for (const char* language : {"de", "en_XA"}) {
        SCOPED_TRACE(language);
        EXPECT_EQ(catalog_sources(language), wanted);
    }
}

// Without this, a catalog that failed to load would leave both cases below skipped.
TEST_F(TranslationTests, CatalogOfTheLanguageAskedForIsLoaded) {
    const char* language = std::getenv("LANGUAGE");
    if (!language) GTEST_SKIP() << "CTest sets LANGUAGE";
    EXPECT_EQ(loaded_, language);
}

TEST_F(TranslationTests, PseudoLanguageWrapsEveryMenuText) {
    if (loaded_ != "en_XA") GTEST_SKIP() << "runs under LANGUAGE=en_XA";
    const auto texts = menu_texts();
    // Two titles and every item ("Help" is both a title and an item).
    ASSERT_EQ(texts.size(), 2 + 13 + 2);
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(text.starts_with("[!! ") && text.ends_with(" !!]"));
    }
}

TEST_F(TranslationTests, GermanGivesTheGermanFileMenu) {
    if (loaded_ != "de") GTEST_SKIP() << "runs under LANGUAGE=de";
    const std::vector<std::string> expected{
        "Datei", "Neue Anfrage", "Anfrage duplizieren", "Anfrage schließen", "Andere Anfragen schließen",
        "Anfragen links schließen", "Anfragen rechts schließen", "Geschlossene Anfrage wieder öffnen",
        "curl-Befehl importieren...", "Als curl kopieren", "Als curl mit Geheimnissen kopieren...", "Cookies...", "Einstellungen...", "Beenden",
        "Hilfe", "Hilfe", "Über"};
    EXPECT_EQ(menu_texts(), expected);
}

// The three ways a text reaches the markup, under the pseudo-language: marks in a template, a
// pattern filled with values, and a plain text; values are never read for marks or patterns.
TEST_F(TranslationTests, PseudoLanguageFillsMarksPatternsAndPlainTexts) {
    if (loaded_ != "en_XA") GTEST_SKIP() << "runs under LANGUAGE=en_XA";
    const struct {
        std::string got;
        std::string expected;
    } cases[] = {
        {ui::with_texts(R"(<B Content="{tr:Send}" T="{tr:Send request (Enter)}"/>)"),
         R"(<B Content="[!! Send !!]" T="[!! Send request (Enter) !!]"/>)"},
        // Braces of the text's own are balanced inside the mark.
        {ui::with_texts(R"(T="{tr:The environment whose variables {{name}} refers to}")"),
         R"(T="[!! The environment whose variables {{name}} refers to !!]")"},
        // The translation is escaped for the attribute; a text the catalog lacks stays as written.
        {ui::with_texts(R"(T="{tr:Sent as the header  Authorization: Bearer <token>}" U="{tr:not a program text}")"),
         R"(T="[!! Sent as the header  Authorization: Bearer &lt;token&gt; !!]" U="not a program text")"},
        {ui::with_texts("{ThemeResource X} {tr:unclosed"), "{ThemeResource X} {tr:unclosed"},
        {ui::tr_fill("%1 of %2", {"3", "41"}), "[!! 3 of 41 !!]"},
        {ui::tr_fill("%1 of %2", {"%2", "{tr:Send}"}), "[!! %2 of {tr:Send} !!]"},
        {ui::tr_fill("Showing the first %1 of %2", {"1.9 MB"}), "[!! Showing the first 1.9 MB of %2 !!]"},
        {ui::find_count_text(2, 41, true), "[!! 3 of 41 !!]"},
        {ui::find_count_text(0, 0, true), "[!! No results !!]"},
        {ui::tr_plain("Save response body\u2026"), "[!! Save response body\u2026 !!]"},
        {ui::tr("Filter with jq, e.g. .items[] | select(.id > 3) | .name"),
         "[!! Filter with jq, e.g. .items[] | select(.id &gt; 3) | .name !!]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.got, c.expected);
    }
}

// German end to end beyond the menus: the request page, the card's counts and a dialog.
TEST_F(TranslationTests, GermanGivesTheGermanPageCardAndDialog) {
    if (loaded_ != "de") GTEST_SKIP() << "runs under LANGUAGE=de";
    auto tab = ui::selected_tab();
    ASSERT_TRUE(tab);
    auto sections = ui::find_named<platform::SelectorBar>(tab->tab_item.Content(), "RequestTabs");
    ASSERT_TRUE(sections);
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < sections->Items().Size(); ++i)
        names.push_back(sections->Items().GetAt(i).Text());
    EXPECT_EQ(names, (std::vector<std::string>{"Parameter", "Header", "Body", "Cookies", "Auth"}));
    auto* send = find_in_tab(*tab, "SendButton");
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->accessibleName().toStdString(), "Senden");
    EXPECT_EQ(send->toolTip().toStdString(), "Anfrage senden (Eingabe)");
    EXPECT_EQ(tab->HeaderTitle.Text(), "Neue Anfrage");
    EXPECT_EQ(ui::find_count_text(0, 7, true), "1 von 7");
    EXPECT_EQ(ui::find_count_text(0, 0, true), "Keine Treffer");

    auto dialog = ui::open_settings_dialog(tab->SendButton);
    ASSERT_TRUE(dialog.has_value()) << platform::to_text(dialog.error());
    EXPECT_EQ(dialog->Title(), "Einstellungen");
    auto* card = static_cast<QWidget*>(platform::testing::dialog_widget(*dialog));
    ASSERT_NE(card, nullptr);
    auto* save = card->findChild<QAbstractButton*>(QStringLiteral("PrimaryButton"));
    auto* cancel = card->findChild<QAbstractButton*>(QStringLiteral("CloseButton"));
    ASSERT_TRUE(save && cancel);
    EXPECT_EQ(save->text().toStdString(), "Speichern");
    EXPECT_EQ(cancel->text().toStdString(), "Abbrechen");
    // A fault found by the dialog's own check, in German with its figures.
    auto timeout = ui::find_named<platform::TextBox>(*dialog, "TimeoutBox");
    ASSERT_TRUE(timeout);
    timeout->SetText("0");
    auto checked = ui::settings_from_dialog(*dialog, {});
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(checked.error().message, "Zeitlimit: eine ganze Zahl von 1 bis 86400 ist nötig");
    timeout->SetText("60");
    auto limit = ui::find_named<platform::TextBox>(*dialog, "BodyLimitBox");
    ASSERT_TRUE(limit);
    limit->SetText("0");
    checked = ui::settings_from_dialog(*dialog, {});
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(checked.error().message,
              "Größenlimit für Antworten: eine ganze Zahl von 1 bis 1048576 (MiB) ist nötig, oder leer für kein Limit");
    dialog->Hide();
}

// Qt's own texts follow: the standard menus of a line, a multi-line box and the response viewer.
TEST_F(TranslationTests, GermanGivesQtsOwnTextsInTheTextBoxesMenus) {
    if (loaded_ != "de") GTEST_SKIP() << "runs under LANGUAGE=de";
    auto tab = ui::selected_tab();
    ASSERT_TRUE(tab);
    auto sections = ui::find_named<platform::SelectorBar>(tab->tab_item.Content(), "RequestTabs");
    ASSERT_TRUE(sections);
    sections->Items().GetAt(2).SetIsSelected(true); // Body
    tab->UrlBox.SetText("http://127.0.0.1/");
    tab->BodyBox.SetText("{}");
    tab->ResponseBody.SetVisibility(platform::Visibility::Visible); // shown after a send
    platform::testing::process_events();
    const std::vector<std::string> editing{"Rückgängig", "Wiederherstellen", "Ausschneiden", "Kopieren",
                                           "Einfügen",   "Löschen",          "Alles auswählen"};
    const struct {
        const char* name;
        platform::UIElement box;
        std::vector<std::string> items;
    } cases[] = {
        {"UrlBox", tab->UrlBox, editing},
        {"BodyBox", tab->BodyBox, editing},
        {"ResponseBody", tab->ResponseBody, {"Kopieren", "Alles auswählen"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* widget = widget_of(c.box);
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->isVisible());
        EXPECT_EQ(context_menu_texts(widget), c.items);
    }
}

} // namespace
} // namespace larkspan::ui_test
