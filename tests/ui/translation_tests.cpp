// The program's texts in the user's language: the list the extraction tool reads matches the texts
// the program passes, the catalogs cover it, and the main window's menus show the catalog's texts.
// CTest runs this program twice: under the pseudo-language that wraps every text, and under German.
#include "ui_fixture.hpp"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <array>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "platform/translation.hpp"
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

std::set<std::string> catalog_sources(const std::string& language) {
    std::ifstream in(std::string(LARKSPAN_SOURCE_DIR) + "/translations/larkspan_" + language + ".ts");
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    std::set<std::string> sources;
    static const std::regex message(R"(<source>([^<]*)</source>\s*<translation>[^<]+</translation>)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), message); it != std::sregex_iterator(); ++it)
        sources.insert((*it)[1].str());
    return sources;
}

// The shown text: the menu's mnemonic marks dropped (none of the program's texts has an "&").
std::string shown(const QAction* action) {
    return action->text().remove(QLatin1Char('&')).toStdString();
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

class TranslationTests : public MainWindowTest {
  protected:
    static void SetUpTestSuite() {
        ensure_platform();
        const std::array<std::string_view, 1> folders{LARKSPAN_BINARY_DIR "/share/larkspan/translations"};
        loaded_ = platform::load_translations(ui::TEXTS_CATALOG, folders);
    }
    static inline std::string loaded_;
};

TEST(ProgramTexts, ListForTheExtractionToolIsTheTextsTheMenusPass) {
    const auto listed = ui::program_texts();
    const std::set<std::string> unique(listed.begin(), listed.end());
    EXPECT_EQ(unique.size(), listed.size()) << "a text is listed twice";
    EXPECT_EQ(unique, table_texts());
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
    ASSERT_EQ(texts.size(), 2 + 12 + 2);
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
        "curl-Befehl importieren...", "Als curl kopieren", "Als curl mit Geheimnissen kopieren...", "Einstellungen...", "Beenden",
        "Hilfe", "Hilfe", "Über"};
    EXPECT_EQ(menu_texts(), expected);
}

} // namespace
} // namespace larkspan::ui_test
