// Under the pseudo-language every text the user can see or hear is the catalog's: the walk opens
// the main window after a loopback send, each section, the card's pages, every dialog (the
// Cookies dialog with a jar a loopback server filled) and the history window with its confirmations, and reads each shown widget's texts (labels, buttons,
// placeholders, combo items, tooltips, accessible names, window titles, menus). A text passes when
// nothing of it but data is left once its "[!! ... !!]" parts are taken out; the data allowed is
// the table below, each with its reason. CTest runs this under LANGUAGE=en_XA.
#include "ui_fixture.hpp"

#include <httplib.h>

#include <QAbstractButton>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>

#include <array>
#include <deque>
#include <filesystem>
#include <regex>
#include <set>
#include <thread>

#include "history_window/history_window.hpp"
#include "platform/translation.hpp"
#include "storage/cookie_files.hpp"
#include "storage/favorites.hpp"
#include "ui/curl_io.hpp"
#include "ui/dialogs.hpp"
#include "ui/environments.hpp"
#include "ui/find_bar.hpp"
#include "ui/loopback_run.hpp"
#include "ui/main_window.hpp"
#include "ui/send_support.hpp"
#include "ui/session.hpp"
#include "ui/settings_dialog.hpp"
#include "ui/tab_rename.hpp"
#include "ui/texts.hpp"

namespace larkspan::ui_test {
namespace {

// What may stay unwrapped, because it is not the program's text.
struct Allowed {
    std::regex pattern;
    const char* reason;
};

const std::vector<Allowed>& allowed_data() {
    // Applied in order: the whole examples before the addresses inside them.
    static const std::vector<Allowed> table{
        {std::regex(R"(^\{ "name": "value" \}$)"), "an example body: data, the same in every language"},
        {std::regex(R"(^curl '[^']*' -H '[^']*'$)"), "an example command: data, the same in every language"},
        {std::regex(R"(\b(https?|socks5)://\S*)"), "addresses: typed, received or given as an example"},
        {std::regex(R"(127\.0\.0\.1(:\d+)?\S*)"), "the test server's loopback address, as the tab title shows it"},
        {std::regex(R"(\bHTTP/[0-9.]+\b)"), "protocol names"},
        {std::regex(R"(\b(GET|POST|PUT|PATCH|DELETE|HEAD|OPTIONS)\b)"), "HTTP methods: words of the protocol"},
        {std::regex(R"(^[1-5][0-9][0-9]( [A-Za-z' -]*)?$)"), "a status code and the server's own reason phrase"},
        {std::regex(R"(\b[0-9]+(\.[0-9]+)? ?(ms|s|B|KB|MB|px)\b)"), "measured figures and their units"},
        {std::regex(R"(\bLarkspan\b|\bCorvella\b)"), "the product's and the maker's names"},
        {std::regex(R"(\(Alt\+[0-9]\)|\bAlt\+[0-9])"), "a key name inside a wrapped tooltip"},
    };
    return table;
}

// What is left of a text once the catalog's wrapped parts (innermost first) and the allowed data
// are taken out; empty of letters when the text passes.
std::string unwrapped_rest(std::string text) {
    static const std::regex wrapped(R"(\[!! ((?!\[!! )[\s\S])*? !!\])");
    for (std::string before; before != text;) {
        before = text;
        text = std::regex_replace(text, wrapped, " ");
    }
    for (const Allowed& allowed : allowed_data())
        text = std::regex_replace(text, allowed.pattern, " ");
    return text;
}

bool has_letters(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

struct Fault {
    std::string where;
    std::string text;
};

// The named widgets from the window down to this one (its class when it has no name), for the report.
// A menu item's text without its mnemonic marks and without the shortcut shown after a tab, which
// names keys.
QString item_text(const QAction* item) {
    return item->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
}

std::string path_of(const QWidget* widget) {
    std::string path = widget->objectName().isEmpty() ? widget->metaObject()->className()
                                                      : widget->objectName().toStdString();
    for (const QWidget* w = widget->parentWidget(); w && !widget->isWindow(); w = w->parentWidget()) {
        if (!w->objectName().isEmpty()) path = w->objectName().toStdString() + "/" + path;
        if (w->isWindow()) break;
    }
    return path;
}

class Walk {
  public:
    // Names of widgets whose texts are data on the screen being walked, and texts that are data
    // wherever they appear (each with the reason beside the call).
    explicit Walk(std::string screen, std::vector<std::string> data_names = {}, std::vector<std::string> data_texts = {})
        : screen_(std::move(screen)), data_names_(std::move(data_names)), data_texts_(std::move(data_texts)) {}

    void widget(QWidget* w) {
        if (!w || !w->isVisible()) return;
        const bool data = std::find(data_names_.begin(), data_names_.end(), w->objectName().toStdString()) !=
                          data_names_.end();
        if (!data) read(w);
        for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            widget(child);
    }

    // A text the walk cannot reach through a widget (a viewer's placeholder).
    void text(const std::string& where, const std::string& text) { check(where, text); }

    const std::vector<Fault>& faults() const { return faults_; }
    std::size_t checked() const { return checked_; }

  private:
    void read(QWidget* w) {
        const std::string where = path_of(w);
        auto check_q = [&](const char* what, const QString& text) { check(where + " " + what, text.toStdString()); };
        if (w->isWindow()) check_q("title", w->windowTitle());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            check_q("text", label->text());
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            check_q("text", button->text());
        } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
            check_q("placeholder", line->placeholderText()); // its text is the user's
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
            check_q("placeholder", plain->placeholderText());
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                check_q("item", combo->itemText(i));
        } else if (auto* menu = qobject_cast<QMenu*>(w)) {
            for (QAction* item : menu->actions())
                check_q("menu item", item_text(item));
        } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            for (QAction* title : bar->actions()) {
                check_q("menu", title->text().remove(QLatin1Char('&')));
                if (title->menu())
                    for (QAction* item : title->menu()->actions())
                        check_q("menu item", item_text(item));
            }
        } else if (const QVariant text = w->property("text"); text.isValid() && !w->inherits("TextViewWidget")) {
            check_q("text", text.toString()); // a text block
        }
        check_q("tooltip", w->toolTip());
        check_q("accessible name", w->accessibleName());
    }

    void check(const std::string& where, const std::string& text) {
        if (text.empty()) return;
        ++checked_;
        std::string rest = text;
        for (const std::string& data : data_texts_)
            for (auto at = rest.find(data); at != std::string::npos; at = rest.find(data))
                rest.replace(at, data.size(), " ");
        if (has_letters(unwrapped_rest(rest))) faults_.push_back({screen_ + ": " + where, text});
    }

    std::string screen_;
    std::vector<std::string> data_names_;
    std::vector<std::string> data_texts_;
    std::vector<Fault> faults_;
    std::size_t checked_ = 0;
};

// The answers that bring out each of the card's lines: a laid-out body, bytes, a picture, a body
// past the display cap and a redirect chain; and cookies for the jar, of the session and dated.
class WalkServer {
  public:
    WalkServer() {
        auto route = [this](const char* path, std::string body, const char* type) {
            server_.Get(path, [body, type](const httplib::Request&, httplib::Response& res) {
                res.set_content(body, type);
            });
        };
        route("/json", R"({"id":7,"tags":["a","b"]})", "application/json");
        route("/bin", std::string("\x00\x01\x02\xff", 4) + std::string(3000, '\x00'), "application/octet-stream");
        route("/large", std::string(2'500'000, 'x'), "text/plain");
        QImage image(64, 40, QImage::Format_RGB32);
        image.fill(QColor(0, 0, 255));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        route("/png", png.toStdString(), "image/png");
        server_.Get("/hop", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "/json");
        });
        server_.Get("/login", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "walk_sid=abc123; Path=/; HttpOnly");
            res.headers.emplace("Set-Cookie", "walk_pref=dark; Path=/; Max-Age=3600");
            res.set_content("ok", "text/plain");
        });
        run_.emplace(server_);
    }
    WalkServer(const WalkServer&) = delete;
    WalkServer& operator=(const WalkServer&) = delete;
    std::string url(std::string_view path) const {
        return run_->url(path);
    }

  private:
    httplib::Server server_;
    std::optional<LoopbackRun> run_; // last: stops the server before the members above go
};

class PseudoWalkTest : public MainWindowTest {
  protected:
    static void SetUpTestSuite() {
        ensure_platform();
        const std::array<std::string_view, 1> folders{LARKSPAN_BINARY_DIR "/share/larkspan/translations"};
        loaded_ = platform::load_translations(ui::TEXTS_CATALOG, folders);
    }
    void SetUp() override {
        if (loaded_ != "en_XA") GTEST_SKIP() << "runs under LANGUAGE=en_XA";
        MainWindowTest::SetUp();
        ui::install_history_window_hooks();
    }
    void TearDown() override {
        ui::close_history_window();
        MainWindowTest::TearDown();
    }

    // Walks the main window (with the dialog open over it, if any) and adds its faults.
    Walk& walk_main(std::string screen, std::vector<std::string> data_names = {},
                    std::vector<std::string> data_texts = {}) {
        platform::testing::process_events();
        walks_.emplace_back(std::move(screen), std::move(data_names), std::move(data_texts));
        walks_.back().widget(main_window_widget());
        return walks_.back();
    }
    // The errors of the history's entries are records of the sends, as stored: never translated.
    Walk& walk_history(std::string screen) {
        platform::testing::process_events();
        std::vector<std::string> errors;
        for (const HistoryEntry& entry : load_history())
            if (entry.error) errors.push_back(*entry.error);
        walks_.emplace_back(std::move(screen), std::vector<std::string>{}, std::move(errors));
        walks_.back().widget(static_cast<QWidget*>(platform::testing::window_widget(ui::history_window())));
        return walks_.back();
    }
    // Each fault once, with the first screen that showed it.
    void report() {
        std::size_t checked = 0;
        std::set<std::pair<std::string, std::string>> told;
        for (const Walk& walk : walks_) {
            checked += walk.checked();
            for (const Fault& fault : walk.faults())
                if (told.emplace(fault.where.substr(fault.where.find(": ")), fault.text).second)
                    ADD_FAILURE() << fault.where << " shows a text not from the catalog: \"" << fault.text << "\"";
        }
        // A walk that reads nothing would pass everything.
        EXPECT_GT(checked, 300u);
    }
    static void close(const platform::ContentDialog& dialog) {
        dialog.Hide();
        ASSERT_TRUE(wait_until([&] { return !dialog.IsOpen(); }));
    }
    static void select(const platform::SelectorBar& bar, std::uint32_t index) {
        bar.Items().GetAt(index).SetIsSelected(true);
        platform::testing::process_events();
    }
    void send(ui::RequestTab& tab, const std::string& url) {
        const std::size_t before = history_count();
        tab.UrlBox.SetText(url);
        click(tab.SendButton);
        ASSERT_TRUE(wait_until([&] { return history_count() == before + 1 && tab.SendButton.IsEnabled(); }));
        platform::testing::process_events();
    }

    static inline std::string loaded_;
    std::deque<Walk> walks_; // handed out by reference
};

TEST_F(PseudoWalkTest, EveryShownTextOfTheWindowsAndDialogsIsTheCatalogs) {
    auto t = ui::selected_tab();
    ASSERT_TRUE(t);
    walk_main("empty window");
    auto sections = ui::find_named<platform::SelectorBar>(t->tab_item.Content(), "RequestTabs");
    ASSERT_TRUE(sections);
    for (std::uint32_t i = 1; i < sections->Items().Size(); ++i) {
        select(*sections, i);
        walk_main("request section " + std::to_string(i));
    }
    select(*sections, 4); // Auth: each kind's panel
    for (std::int32_t kind = 1; kind < 4; ++kind) {
        t->AuthTypeBox.SetSelectedIndex(kind);
        walk_main("auth kind " + std::to_string(kind));
    }
    select(*sections, 0);

    auto menu = t->tab_item.ContextFlyout();
    menu.ShowAt(t->tab_item);
    ASSERT_TRUE(wait_until([&] { return menu.IsOpen(); }));
    walks_.emplace_back("tab menu");
    walks_.back().widget(static_cast<QWidget*>(platform::testing::flyout_widget(menu)));
    menu.Hide();

    WalkServer server;
    auto card_sections = response_tabs(*t);
    const std::pair<const char*, const char*> answers[] = {
        {"/bin", "binary body"}, {"/png", "picture"}, {"/large", "body past the cap"}, {"/hop", "redirected"}};
    for (const auto& [path, screen] : answers) {
        send(*t, server.url(path));
        walk_main(screen);
        select(card_sections, 2);
        walk_main(std::string(screen) + ", timing");
        select(card_sections, 0);
    }
    send(*t, "http://127.0.0.1:1/refused"); // port 1: nothing listens, the send fails
    walk_main("failed send");
    select(card_sections, 2);
    walk_main("failed send, timing");
    select(card_sections, 0);

    send(*t, server.url("/json"));
    walk_main("card after a send").text("response body placeholder", t->ResponseBody.PlaceholderText());
    ui::open_find(t->tab_id);
    walk_main("find bar open");
    select(card_sections, 1);
    walk_main("response headers");
    select(card_sections, 2);
    walk_main("timing page");
    select(card_sections, 0);

    const auto anchor = t->SendButton;
    const std::pair<const char*, std::function<platform::Result<platform::ContentDialog>()>> dialogs[] = {
        {"settings", [&] { return ui::open_settings_dialog(anchor); }},
        {"environments", [&] { return ui::open_environment_editor(anchor); }},
        {"curl import", [&] { return ui::open_curl_import_dialog(anchor); }},
        {"rename", [&] { return ui::open_rename_dialog(t->tab_id); }},
        {"save to favorites", [&] { return ui::open_save_prompt(t->tab_id); }},
        {"about", [&] { return ui::open_about_dialog(anchor); }},
    };
    for (const auto& [name, open] : dialogs) {
        auto dialog = open();
        ASSERT_TRUE(dialog.has_value()) << name << ": " << platform::to_text(dialog.error());
        ASSERT_TRUE(wait_until([&] { return dialog->IsOpen(); })) << name;
        walk_main(name);
        close(*dialog);
    }
    // The Cookies dialog over a jar the server filled: its rows, its values, both questions, a
    // delete the file refuses (the storage's message inside the wrapped pattern) and the empty jar.
    // The cookies' names and values are the server's data.
    send(*t, server.url("/login"));
    const std::vector<std::string> cookie_data{"walk_sid", "walk_pref", "abc123", "dark"};
    auto press = [](const char* name) { // in the open dialog: a tab's own close button has the same name
        auto* overlay = visible_named("DialogOverlay");
        auto* button = overlay ? overlay->findChild<QWidget*>(QString::fromUtf8(name)) : nullptr;
        ASSERT_TRUE(button && button->isVisible()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    };
    auto list_shown = [] { return visible_named("CookieList") != nullptr && visible_named("Message") == nullptr; };
    ASSERT_TRUE(ui::dispatch_menu_action(ui::MenuAction::Cookies).has_value());
    ASSERT_TRUE(wait_until(list_shown));
    walk_main("cookies", {}, cookie_data);
    press("ShowCookieValues");
    ASSERT_TRUE(wait_until([] {
        auto* list = visible_named("CookieList");
        for (auto* cell : list ? list->findChildren<QWidget*>(QStringLiteral("CookieValue")) : QList<QWidget*>{})
            if (cell->isVisible() && cell->property("text").toString() == QLatin1String("abc123")) return true;
        return false;
    }));
    walk_main("cookies with values", {}, cookie_data);
    press("DeleteCookie");
    ASSERT_TRUE(wait_until([] { return visible_named("Message") != nullptr; }));
    walk_main("delete cookie", {}, cookie_data);
    press("CloseButton");
    ASSERT_TRUE(wait_until(list_shown));
    const auto jar_file = cookie_file_path(std::nullopt);
    std::filesystem::remove(jar_file);
    std::filesystem::create_directories(jar_file / "inside"); // no file can replace it
    press("DeleteAllCookies");
    ASSERT_TRUE(wait_until([] { return visible_named("Message") != nullptr; }));
    walk_main("delete all cookies", {}, cookie_data);
    press("PrimaryButton");
    ASSERT_TRUE(wait_until([] { return visible_named("DialogError") != nullptr; }));
    walk_main("cookies not deleted", {}, cookie_data);
    press("CloseButton");
    ASSERT_TRUE(wait_until(list_shown));
    std::filesystem::remove_all(jar_file);
    press("DeleteAllCookies");
    ASSERT_TRUE(wait_until([] { return visible_named("Message") != nullptr; }));
    press("PrimaryButton");
    ASSERT_TRUE(wait_until([] { return visible_named("NoCookies") != nullptr && visible_named("Message") == nullptr; }));
    walk_main("cookies, empty jar");
    press("CloseButton");
    ASSERT_TRUE(wait_until([] { return visible_named("CookieList") == nullptr; }));

    // A fresh environment in the editor shows its rows and buttons.
    auto editor = ui::open_environment_editor(anchor);
    ASSERT_TRUE(editor.has_value());
    auto* add = visible_named("AddEnvironment");
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    walk_main("environments with one", {"EnvironmentChooser"}); // its item is the environment's name
    close(*editor);

    ASSERT_TRUE(ui::copy_as_curl_with_secrets(t->tab_id).has_value());
    ASSERT_TRUE(wait_until([] { return visible_named("Message") != nullptr; }));
    walk_main("copy with secrets");
    auto* overlay = visible_named("DialogOverlay");
    ASSERT_NE(overlay, nullptr);
    auto* cancel = overlay->findChild<QWidget*>(QStringLiteral("CloseButton"));
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(wait_until([] { return visible_named("Message") == nullptr; }));

    // The message of a damaged tabs file is the storage's own (below the ui, English by design).
    auto set_aside = ui::say_set_aside(anchor, "open_tabs.json could not be read");
    ASSERT_TRUE(set_aside.has_value());
    walk_main("open tabs not restored", {"Message"});
    close(ui::set_aside_dialog());

    // Named as the save prompt names it by default: method and address.
    HistoryEntry entry;
    entry.method = "GET";
    entry.url = server.url("/json");
    ASSERT_TRUE(add_favorite(Favorite{"GET " + entry.url, entry}));
    ASSERT_TRUE(ui::open_history_window().has_value());
    auto* history = static_cast<QWidget*>(platform::testing::window_widget(ui::history_window()));
    ASSERT_TRUE(wait_until([&] { return history && history->isVisible(); }));
    // Rows of every kind: the sends above, the failed one among them.
    walk_history("history");
    auto* action = history->findChild<QWidget*>(QStringLiteral("ActionButton"));
    ASSERT_NE(action, nullptr);
    QTest::mouseClick(action, Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return history->findChild<QWidget*>(QStringLiteral("Message")) != nullptr; }));
    walk_history("clear history");
    auto* keep = history->findChild<QWidget*>(QStringLiteral("CloseButton"));
    ASSERT_NE(keep, nullptr);
    QTest::mouseClick(keep, Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return history->findChild<QWidget*>(QStringLiteral("Message")) == nullptr; }));

    auto* pages = history->findChild<QWidget*>(QStringLiteral("Pages"));
    ASSERT_NE(pages, nullptr);
    auto favorites = pages->findChildren<QAbstractButton*>();
    ASSERT_EQ(favorites.size(), 2);
    QTest::mouseClick(favorites[1], Qt::LeftButton);
    walk_history("favorites");
    QTest::mouseClick(action, Qt::LeftButton); // Delete favorite
    ASSERT_TRUE(wait_until([&] { return history->findChild<QWidget*>(QStringLiteral("Message")) != nullptr; }));
    walk_history("delete favorite");
    report();
}

// The walk itself: a text that skipped the catalog is found, wrapped ones and data are not.
TEST_F(PseudoWalkTest, TheWalkFindsATextThatSkippedTheCatalog) {
    const struct {
        const char* text;
        bool passes;
    } cases[] = {
        {"[!! Send !!]", true},
        {"Send", false},
        {"[!! Sent to http://127.0.0.1:8080/json !!]", true},
        {"Sent to [!! http://127.0.0.1/ !!]", false},
        {"[!! [!! Body !!] (Alt+1) !!]", true},
        {"[!! 1 header !!] \u00b7 12 ms", true},
        {"[!! 1 header !!] \u00b7 12 ms \u00b7 cancelled", false},
        {"200 OK", true},
        {"12.5 KB", true},
        {"GET", true},
        {"[!! Error !!]", true},
        {"Error", false},
        {"\u2014", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(!has_letters(unwrapped_rest(c.text)), c.passes);
    }
    // And on a real shown widget: one planted label among the window's own.
    auto* label = new QLabel(QStringLiteral("Send"), main_window_widget());
    label->setObjectName(QStringLiteral("Planted"));
    label->show();
    Walk& walk = walk_main("planted");
    for (const Fault& fault : walk.faults())
        SCOPED_TRACE(fault.where + ": " + fault.text);
    ASSERT_EQ(walk.faults().size(), 1u) << (walk.faults().empty() ? "" : walk.faults()[0].where);
    EXPECT_NE(walk.faults()[0].where.find("Planted text"), std::string::npos) << walk.faults()[0].where;
    EXPECT_EQ(walk.faults()[0].text, "Send");
    delete label;
}

} // namespace
} // namespace larkspan::ui_test
