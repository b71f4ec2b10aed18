// The dialogs: the save prompt, the confirmation protocol, About and opening the web site.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>

#include <sys/stat.h>

#include "storage/data_folder.hpp"
#include "storage/favorites.hpp"
#include "ui/dialogs.hpp"
#include "ui/send_support.hpp"

namespace larkspan::ui_test {
namespace {

// A missing block yields a marker such as "<no DialogError>", so a comparison fails with the name
// of the block in its message instead of reading through an empty result.
std::string block_text(const platform::ContentDialog& dialog, std::string_view name) {
    auto block = ui::find_named<platform::TextBlock>(dialog, name);
    return block ? block->Text() : "<no " + std::string(name) + ">";
}

// Shown means laid out inside the dialog's card with room and painted there: a line squeezed to
// nothing would pass a check of its visibility alone.
bool error_shown(const platform::ContentDialog& dialog) {
    auto block = ui::find_named<platform::TextBlock>(dialog, "DialogError");
    if (!block || block->Visibility() != platform::Visibility::Visible) return false;
    return platform::testing::painted_pixels_in_dialog(dialog, *block) > 20;
}

// Every text of the text blocks and button contents under an element, in tree order.
void collect_texts(const platform::Object& element, std::vector<std::string>& texts) {
    // An element's own text is pushed before those of its children, which gives the tree order
    // that AboutShowsTheFourValues compares against. Only the children of a Panel are walked, and
    // a button whose content is not a PropertyValue adds nothing.
    if (auto block = element.as<platform::TextBlock>()) texts.push_back(block->Text());
    if (auto button = element.as<platform::ButtonBase>())
        if (auto content = button->Content().as<platform::PropertyValue>())
            texts.push_back(content->GetString());
    if (auto panel = element.as<platform::Panel>()) {
        auto children = panel->Children();
        for (std::uint32_t i = 0; i < children.Size(); ++i)
            collect_texts(children.GetAt(i), texts);
    }
}

// The widget found by name may be the line edit itself or one that contains it, so both are tried.
// Null stands for "no visible input", which prompt_open reads as a closed prompt.
QLineEdit* name_box() {
    auto* input = visible_named("Input");
    if (!input) return nullptr;
    if (auto* edit = qobject_cast<QLineEdit*>(input)) return edit;
    return input->findChild<QLineEdit*>();
}

bool prompt_open() {
    return name_box() != nullptr;
}

class DialogTest : public MainWindowTest {
  protected:
    std::shared_ptr<ui::RequestTab> tab() { return ui::selected_tab(); }

    void open_prompt(int method_index, std::string_view url) {
        auto t = tab();
        auto method = t->MethodBox;
        method.SetSelectedIndex(method_index);
        auto box = t->UrlBox;
        box.SetText(url);
        auto favorite = ui::find_named<platform::Button>(t->tab_item.Content(), "FavoriteButton");
        ASSERT_TRUE(favorite);
        click(*favorite);
        ASSERT_TRUE(wait_until(prompt_open));
    }
    void press_save() {
        auto* save = visible_button("Save");
        ASSERT_NE(save, nullptr);
        QTest::mouseClick(save, Qt::LeftButton);
    }
};

TEST_F(DialogTest, ThePromptOffersTheDefaultNameSelectedAndFocused) {
    open_prompt(1, "  http://127.0.0.1:9/items?page=2 \t");
    auto* box = name_box();
    // The blanks and the tab around the typed URL are trimmed, while the query stays part of the
    // name.
    EXPECT_EQ(box->text().toStdString(), "POST http://127.0.0.1:9/items?page=2");
    EXPECT_EQ(box->selectedText(), box->text());
    // Focus can arrive with a later event, so it is waited for; the text and the selection are
    // expected as soon as the box is visible.
    ASSERT_TRUE(wait_until([&] { return box->hasFocus(); }));
    save_main_window_screenshot("dialogs_save_prompt.png");
    platform::testing::set_dark_theme(true);
    platform::testing::process_events();
    save_main_window_screenshot("dialogs_save_prompt_dark.png");
    platform::testing::set_dark_theme(false);
}

TEST_F(DialogTest, EmptyBlankAndSpacedNames) {
    // Each pair is what is typed and the name it must be stored under. Empty and blank input both
    // fall back to the default name, and other input loses only its outer blanks.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", "GET http://a.test/x"},
        {" \t ", "GET http://a.test/x"},
        {"   my request  ", "my request"},
    };
    for (const auto& [typed, saved] : cases) {
        open_prompt(0, " http://a.test/x ");
        auto* box = name_box();
        box->setFocus();
        box->selectAll();
        // The prompt opens with the default name filled in, so it has to be deleted first;
        // otherwise the case that types nothing would save the offered text and never submit an
        // empty name.
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, QString::fromUtf8(typed.data(), typed.size()));
        press_save();
        ASSERT_TRUE(wait_until([] { return !prompt_open(); })) << typed;
        auto favorites = load_favorites();
        ASSERT_TRUE(favorites);
        ASSERT_FALSE(favorites->empty());
        // Favorites are not cleared between rounds, so reading the front one also requires the
        // latest save to come first: in the third round "my request" must stand before what the
        // earlier rounds stored.
        EXPECT_EQ(favorites->front().name, saved) << "typed: '" << typed << "'";
        EXPECT_EQ(favorites->front().entry.url, "http://a.test/x");
        EXPECT_EQ(favorites->front().entry.method, "GET");
    }
}

TEST_F(DialogTest, AWriteFailureKeepsThePromptOpenUntilSaveSucceeds) {
    // A file where the data folder should be makes every write fail.
    const auto folder = data_dir();
    std::filesystem::create_directories(folder.parent_path());
    // A folder already at this path would keep the plain file below from being created, so
    // whatever is there goes first.
    std::filesystem::remove_all(folder);
    std::ofstream(folder) << "in the way";
    // Storing directly proves that the obstruction works, and its error text is what the dialog
    // must show later. The test therefore holds no message of its own that depends on the system.
    const auto expected = add_favorite(Favorite{"probe", {}});
    ASSERT_FALSE(expected);

    auto url = tab()->UrlBox;
    url.SetText("http://a.test/");
    // Opened by a direct call and not by a click, because the test needs the dialog itself to ask
    // for IsOpen and for its error block. Both the result and the dialog inside it must be present
    // before use.
    auto prompt = ui::open_save_prompt(tab()->tab_id);
    ASSERT_TRUE(prompt && *prompt) << (prompt ? "" : platform::to_text(prompt.error()));
    ASSERT_TRUE(wait_until(prompt_open));
    EXPECT_FALSE(error_shown(*prompt));
    press_save();
    ASSERT_TRUE(wait_until([&] { return error_shown(*prompt); }));
    EXPECT_TRUE(prompt->IsOpen());
    EXPECT_EQ(block_text(*prompt, "DialogError"), expected.error());

    // With the file gone the same prompt can save on the second press, without being opened again.
    std::filesystem::remove(folder);
    press_save();
    ASSERT_TRUE(wait_until([&] { return !prompt->IsOpen(); }));
    auto favorites = load_favorites();
    ASSERT_TRUE(favorites);
    // Exactly one favorite shows that neither the direct attempt nor the first press left anything
    // behind.
    ASSERT_EQ(favorites->size(), 1u);
    EXPECT_EQ(favorites->front().name, "GET http://a.test/");
}

TEST_F(DialogTest, ASecondDialogWhileOneIsOpenIsReported) {
    open_prompt(0, "http://a.test/");
    // The capture starts once the first prompt is open, so the single line expected below can come
    // only from the second attempt.
    StderrCapture errors;
    const auto id = tab()->tab_id;
    ui::save_to_favorites(id);
    const auto lines = errors.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("tab " + std::to_string(id) + ": ")) << lines[0];
    // Other kinds of dialog are refused as well while the prompt is open; these calls hand the
    // failure back as a result.
    EXPECT_FALSE(ui::show_about_dialog(state().tabs));
    EXPECT_FALSE(ui::show_confirmation_dialog(state().tabs, "Clear", "Sure?", "Clear", nullptr));
}

TEST_F(DialogTest, ConfirmationRunsItsActionAndShowsItsFailure) {
    int runs = 0;
    // Failing on the first run and succeeding on the second lets one dialog go through both
    // outcomes: stay open with the message, then close.
    auto action = [&]() -> platform::Result<void> {
        if (++runs == 1) return std::unexpected(platform::Failure{platform::E_FAIL_CODE, "could not clear"});
        return {};
    };
    // The angle brackets and quotes must come out literally in the title and the message, so
    // neither text may be read as markup.
    auto dialog = ui::open_confirmation_dialog(state().tabs, "Clear <history>", "Delete \"all\" <entries>?",
                                               "Clear", action);
    ASSERT_TRUE(dialog) << platform::to_text(dialog.error());
    EXPECT_EQ(dialog->Title(), "Clear <history>");
    EXPECT_EQ(block_text(*dialog, "Message"), "Delete \"all\" <entries>?");
    ASSERT_TRUE(wait_until([] { return visible_button("Clear") != nullptr; }));
    QTest::mouseClick(visible_button("Clear"), Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return error_shown(*dialog); }));
    EXPECT_EQ(block_text(*dialog, "DialogError"), "could not clear");
    EXPECT_TRUE(dialog->IsOpen());
    QTest::mouseClick(visible_button("Clear"), Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return !dialog->IsOpen(); }));
    // Two clicks, two runs: the action is neither repeated by the dialog itself nor skipped after
    // a failure.
    EXPECT_EQ(runs, 2);
}

TEST_F(DialogTest, AboutShowsTheFourValues) {
    // The markup is loaded on its own first, so the title and the link are checked without a
    // window showing the dialog; the second half opens it for real.
    auto about = ui::load_xaml<platform::ContentDialog>(ui::about_markup());
    ASSERT_TRUE(about) << platform::to_text(about.error());
    EXPECT_EQ(about->Title(), "About Larkspan");
    auto website = ui::find_named<platform::HyperlinkButton>(*about, "Website");
    ASSERT_TRUE(website);
    auto address = website->Content().as<platform::PropertyValue>();
    ASSERT_TRUE(address);
    EXPECT_EQ(address->GetString(), ui::WEBSITE_ADDRESS);
    EXPECT_FALSE(ui::WEBSITE_ADDRESS.empty());

    auto shown = ui::open_about_dialog(state().tabs);
    ASSERT_TRUE(shown) << platform::to_text(shown.error());
    ASSERT_TRUE(wait_until([] { return visible_named("Website") != nullptr; }));
    std::vector<std::string> texts;
    collect_texts(shown->Content(), texts);
    const std::vector<std::string> expected{"Larkspan", "Version 0.1.0", "Company",
                                            "Corvella", "Website",       std::string(ui::WEBSITE_ADDRESS)};
    // Comparing the whole list fixes the order and makes an extra or missing text fail too.
    EXPECT_EQ(texts, expected);
    save_main_window_screenshot("dialogs_about.png");
    platform::testing::set_dark_theme(true);
    platform::testing::process_events();
    save_main_window_screenshot("dialogs_about_dark.png");
    platform::testing::set_dark_theme(false);
}

// PATH decides which opener runs: none at all, or one that fails.
class OpenerTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The value is copied into a string because a later setenv may invalidate the pointer that
        // getenv returned. TearDown puts this copy back before the base fixture cleans up.
        if (const char* path = std::getenv("PATH")) saved_path_ = path;
    }
    void TearDown() override {
        ::setenv("PATH", saved_path_.c_str(), 1);
        DialogTest::TearDown();
    }
    // PATH is replaced and not extended, so an opener installed on the machine cannot be found and
    // no real browser starts.
    void use_path(const std::filesystem::path& folder) { ::setenv("PATH", folder.c_str(), 1); }
    TempFolder bin_;

  private:
    std::string saved_path_;
};

TEST_F(OpenerTest, AFailingOpenerWritesTheLineAndShowsNothing) {
    const std::string prefix = "Could not open " + std::string(ui::WEBSITE_ADDRESS) + " (error ";
    // The folder is still empty here, so no opener is found; 127 is the status a shell gives for a
    // command that does not exist.
    use_path(bin_.path());
    auto missing = ui::open_website();
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, platform::E_FAIL_CODE);
    EXPECT_EQ(missing.error().message, prefix + "127).");

    const auto script = bin_.path() / "xdg-open";
    // The temporary stream is closed at the end of this statement, so the script is complete
    // before it is made executable and run. It names /bin/sh by its full path and needs nothing
    // from the replaced PATH.
    std::ofstream(script) << "#!/bin/sh\nexit 4\n";
    ::chmod(script.c_str(), 0700);
    auto failing = ui::open_website();
    ASSERT_FALSE(failing);
    EXPECT_EQ(failing.error().message, prefix + "4).");

    // The About dialog's link writes the failure alone and opens nothing else.
    ASSERT_TRUE(ui::show_about_dialog(state().tabs));
    ASSERT_TRUE(wait_until([] { return visible_named("Website") != nullptr; }));
    // Capturing begins after the two direct calls, so only what the click on the link writes is
    // compared.
    StderrCapture errors;
    QTest::mouseClick(visible_named("Website"), Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return !errors.lines().empty(); }));
    EXPECT_EQ(errors.lines(), std::vector<std::string>{prefix + "4). (0x80004005)"});
    EXPECT_NE(visible_named("Website"), nullptr); // About is still the only dialog
}

} // namespace
} // namespace larkspan::ui_test
