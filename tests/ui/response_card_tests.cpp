// The card's reading tools on real widgets: find, Pretty / Raw, the cut note, Save and the
// binary line, against a loopback server.
#include <gtest/gtest.h>
#include <httplib.h>

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <chrono>
#include <cmath>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "http/body_kind.hpp"
#include "http/response_text.hpp"
#include "platform/clipboard.hpp"
#include "platform/file_dialog.hpp"
#include "storage/data_folder.hpp"
#include "ui/find_bar.hpp"
#include "ui/loopback_run.hpp"
#include "ui/response_view.hpp"
#include "ui/send_support.hpp"
#include "ui/spooled_body.hpp"
#include "ui/tabs.hpp"
#include "ui/timing_page.hpp"

namespace larkspan::ui_test {
namespace {

const std::string USERS =
    R"({"users":[{"id":1,"name":"Ada"},{"id":5,"name":"Grace"},{"id":7,"name":"Linus"}]})";

// Bytes that are no text: NULs, every byte value, invalid UTF-8.
std::string binary_bytes() {
    std::string bytes;
    for (int round = 0; round < 200; ++round)
        for (int b = 0; b < 256; ++b)
            bytes.push_back(static_cast<char>(b));
    return bytes;
}

// A 64 x 40 picture in a format Qt writes: a red square on blue, so its pixels can be sampled.
std::string picture_bytes(const char* format) {
    QImage image(64, 40, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 255));
    QPainter(&image).fillRect(16, 8, 32, 24, QColor(255, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

// A 1 x 1 GIF (Qt reads GIF but does not write it).
constexpr char GIF_BYTES[] =
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01"
    "\x00\x00\x02\x02D\x01\x00;";
const std::string GIF(GIF_BYTES, sizeof GIF_BYTES - 1);
const std::string SVG =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="80"><rect width="120" height="80" fill="red"/></svg>)";

// Mostly text with a few invalid bytes: shown repaired, saved as received.
const std::string LATIN1_TEXT = "caf\xe9 cr\xe8me, na\xefve\n";

// Past the size that the transport keeps in memory: it arrives as a file in the data folder.
const std::string& streamed_text() {
    static const std::string text = [] {
        std::string t;
        for (int line = 0; t.size() < SPOOL_THRESHOLD + 600'000; ++line)
            t += "line " + std::to_string(line) + " of the streamed body\n";
        return t;
    }();
    return text;
}

// A JSON body of about 20 MB: past what memory keeps, so the filter must read its file.
const std::string& streamed_json() {
    static const std::string text = [] {
        std::string t = "{\"items\":[";
        for (int id = 0; t.size() < 20'000'000; ++id)
            t += (id ? ",{\"id\":" : "{\"id\":") + std::to_string(id) + ",\"name\":\"item " + std::to_string(id) +
                 "\",\"tags\":[\"alpha\",\"beta\"]}";
        return t + "]}";
    }();
    return text;
}

// Noise, which PNG cannot shrink, with a red band along the bottom: a picture of `bytes` or
// more whose last rows come from the end of the body.
std::string noise_png(std::size_t bytes) {
    // Three bytes a pixel, stored (the band compresses to nothing even so).
    const int side = static_cast<int>(std::sqrt(static_cast<double>(bytes) / 3.0 / 0.9)) + 8;
    QImage image(side, side, QImage::Format_RGB32);
    std::uint32_t state = 12345;
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            state = state * 1664525u + 1013904223u;
            row[x] = y >= side * 9 / 10 ? qRgb(255, 0, 0) : qRgb(state >> 24, (state >> 16) & 0xFF, (state >> 8) & 0xFF);
        }
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 100);
    const std::string png = out.toStdString();
    EXPECT_GE(png.size(), bytes);
    return png;
}

class CardServer {
  public:
    CardServer() {
        auto route = [this](const char* path, std::string body, const char* type) {
            server_.Get(path, [body, type](const httplib::Request&, httplib::Response& res) {
                res.set_content(body, type);
            });
        };
        route("/users", USERS, "application/json");
        route("/bin", binary_bytes(), "application/octet-stream");
        route("/large", std::string(2'500'000, 'x'), "text/plain");
        route("/streamed", streamed_text(), "text/plain");
        route("/streamed-json", streamed_json(), "application/json");
        route("/streamed-png", noise_png(SPOOL_THRESHOLD + 500'000), "image/png");
        route("/large-png", noise_png(2'000'000), "image/png");
        route("/latin1", LATIN1_TEXT, "text/plain");
        route("/png", picture_bytes("PNG"), "image/png");
        route("/jpeg", picture_bytes("JPEG"), "image/jpeg");
        route("/bmp", picture_bytes("BMP"), "image/bmp");
        route("/webp", picture_bytes("WEBP"), "image/webp");
        route("/gif", GIF, "image/gif");
        route("/svg", SVG, "image/svg+xml");
        route("/untyped-png", picture_bytes("PNG"), "application/octet-stream");
        // A PNG signature over bytes that are no PNG.
        route("/broken-png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(500, '\x01'), "image/png");
        server_.Get("/report", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Content-Disposition", "attachment; filename=\"report 2026.csv\"");
            res.set_content("a,b\n1,2\n", "text/csv");
        });
        // Two hops before the final request, so the chain shows each one in order.
        server_.Get("/hop", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "/hop2");
        });
        server_.Get("/hop2", [](const httplib::Request&, httplib::Response& res) {
            res.status = 307;
            res.set_header("Location", "/users");
        });
        run_.emplace(server_);
    }
    CardServer(const CardServer&) = delete;
    CardServer& operator=(const CardServer&) = delete;
    std::string url(std::string_view path) const {
        return run_->url(path);
    }

  private:
    httplib::Server server_;
    std::optional<LoopbackRun> run_; // last: stops the server before the members above go
};

class CardTest : public MainWindowTest {
  protected:
    void TearDown() override {
        platform::testing::answer_save_dialogs({});
        MainWindowTest::TearDown();
    }
    std::shared_ptr<ui::RequestTab> send(std::string_view path) {
        auto t = ui::selected_tab();
        if (!t) return t;
        const std::size_t before = history_count();
        t->UrlBox.SetText(server.url(path));
        click(t->SendButton);
        EXPECT_TRUE(wait_until([&] { return history_count() == before + 1 && t->SendButton.IsEnabled(); }));
        platform::testing::process_events();
        return t;
    }
    static void key(const platform::UIElement& element, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        auto* widget = widget_of(element);
        ASSERT_NE(widget, nullptr);
        QTest::keyClick(widget, k, m);
    }
    static std::string count(const ui::RequestTab& t) { return t.card->FindCount.Text(); }

    CardServer server;
};

TEST_F(CardTest, FindCountsMarksStepsAndCloses) {
    auto t = send("/users");
    ASSERT_TRUE(t && t->card);
    ui::ResponseCard& card = *t->card;
    EXPECT_FALSE(shows(card.FindBar));

    key(t->ResponseBody, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(shows(card.FindBar));
    ASSERT_TRUE(wait_until([&] { return QApplication::focusWidget() == widget_of(card.FindBox); }));
    QTest::keyClicks(widget_of(card.FindBox), "nam");
    EXPECT_EQ(count(*t), "1 of 3");
    QTest::keyClicks(widget_of(card.FindBox), "e");
    EXPECT_EQ(count(*t), "1 of 3");
    EXPECT_EQ(t->ResponseBody.HighlightCount(), 3u);

    // Enter, Shift+Enter, F3 and Shift+F3 go round in both directions.
    const std::pair<std::pair<Qt::Key, Qt::KeyboardModifiers>, const char*> steps[] = {
        {{Qt::Key_Return, Qt::NoModifier}, "2 of 3"}, {{Qt::Key_Return, Qt::NoModifier}, "3 of 3"},
        {{Qt::Key_Return, Qt::NoModifier}, "1 of 3"}, {{Qt::Key_Return, Qt::ShiftModifier}, "3 of 3"},
        {{Qt::Key_F3, Qt::NoModifier}, "1 of 3"},     {{Qt::Key_F3, Qt::ShiftModifier}, "3 of 3"},
    };
    for (const auto& [press, expected] : steps) {
        SCOPED_TRACE(expected);
        key(card.FindBox, press.first, press.second);
        EXPECT_EQ(count(*t), expected);
    }
    EXPECT_EQ(card.FindBox.Text(), "name"); // Enter typed nothing
    // On the bar's buttons, Enter and Space press them.
    key(card.FindPrevious, Qt::Key_Space);
    EXPECT_EQ(count(*t), "2 of 3");
    key(card.FindNext, Qt::Key_Space);
    EXPECT_EQ(count(*t), "3 of 3");

    // The case toggle; then a query with no match.
    // Another query keeps the current match where it is while it still matches there.
    card.FindBox.SetText("NAME");
    EXPECT_EQ(count(*t), "3 of 3");
    click(card.FindCase);
    EXPECT_TRUE(card.FindCase.IsChecked());
    EXPECT_EQ(count(*t), "No results");
    EXPECT_EQ(t->ResponseBody.HighlightCount(), 0u);
    click(card.FindCase);
    EXPECT_EQ(count(*t), "1 of 3");
    card.FindBox.SetText("");
    EXPECT_EQ(count(*t), "");

    // The headers page is searched when it shows.
    card.FindBox.SetText("content-type");
    EXPECT_EQ(count(*t), "No results");
    auto bar = response_tabs(*t);
    bar.SetSelectedItem(bar.Items().GetAt(1));
    EXPECT_EQ(count(*t), "1 of 1");
    EXPECT_EQ(t->ResponseHeaders.HighlightCount(), 1u);
    EXPECT_EQ(t->ResponseBody.HighlightCount(), 0u);
    bar.SetSelectedItem(bar.Items().GetAt(0));

    card.FindBox.SetText("id");
    EXPECT_EQ(count(*t), "1 of 3");
    key(card.FindBox, Qt::Key_Escape);
    EXPECT_FALSE(shows(card.FindBar));
    EXPECT_EQ(t->ResponseBody.HighlightCount(), 0u);
    EXPECT_TRUE(wait_until([&] { return QApplication::focusWidget() == widget_of(t->ResponseBody); }));

    // Ctrl+F again selects the last query, so typing replaces it.
    key(t->ResponseBody, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(card.FindBox.SelectedText(), "id");
}

TEST_F(CardTest, ANewResponseSearchesAfreshInTheNewText) {
    auto t = send("/users");
    ASSERT_TRUE(t && t->card);
    key(t->ResponseBody, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(widget_of(t->card->FindBox), "a");
    EXPECT_EQ(count(*t), "1 of 6"); // "name" three times, "Ada" twice, "Grace" once
    EXPECT_EQ(t->ResponseBody.HighlightCount(), 6u);
    send("/report");
    EXPECT_EQ(count(*t), "1 of 1"); // "a,b"
    EXPECT_EQ(t->ResponseBody.HighlightCount(), 1u);
}

TEST_F(CardTest, PrettyAndRawShowTheLaidOutAndTheReceivedText) {
    auto t = send("/users");
    ASSERT_TRUE(t && t->card);
    ui::ResponseCard& card = *t->card;
    EXPECT_TRUE(shows(card.BodyMode));
    EXPECT_EQ(t->ResponseBody.Text(), format_body_text(USERS, {{"content-type", "application/json"}}));
    card.BodyMode.SetSelectedItem(card.BodyMode.Items().GetAt(1));
    EXPECT_EQ(t->ResponseBody.Text(), USERS);
    card.BodyMode.SetSelectedItem(card.BodyMode.Items().GetAt(0));
    EXPECT_NE(t->ResponseBody.Text(), USERS);
    EXPECT_FALSE(shows(card.BodyNote));

    // A text that is not laid out has nothing to switch.
    send("/report");
    EXPECT_FALSE(shows(card.BodyMode));
}

TEST_F(CardTest, ABodyCutForDisplaySaysSoUnderTheBody) {
    auto t = send("/large");
    ASSERT_TRUE(t && t->card);
    EXPECT_TRUE(shows(t->card->BodyNote));
    EXPECT_EQ(t->card->BodyNote.Text(), ui::cut_notice(DISPLAY_CAP, 2'500'000));
    EXPECT_EQ(t->card->BodyNote.Text(), "Showing the first 1.9 MB of 2.4 MB");
    EXPECT_TRUE(shows(t->card->SaveBody));
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

TEST_F(CardTest, SaveWritesTheBytesAsReceivedUnderTheSuggestedName) {
    TempFolder folder;
    std::vector<std::string> offered;
    platform::testing::answer_save_dialogs([&](const platform::SaveFileRequest& request) {
        offered.push_back(request.suggested_name);
        return std::optional<std::string>((folder.path() / request.suggested_name).string());
    });
    struct Case {
        const char* path;
        std::string expected;
        const char* name;
        bool by_key;
    };
    const Case cases[] = {
        {"/bin", binary_bytes(), "bin.bin", false},
        {"/latin1", LATIN1_TEXT, "latin1.txt", true},
        {"/report", "a,b\n1,2\n", "report 2026.csv", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto t = send(c.path);
        ASSERT_TRUE(t && t->card);
        if (c.by_key)
            key(t->SendButton, Qt::Key_S, Qt::ControlModifier);
        else
            click(t->card->SaveBody);
        const auto target = folder.path() / c.name;
        ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(target); }));
        EXPECT_EQ(read_file(target), c.expected);
        ASSERT_FALSE(offered.empty());
        EXPECT_EQ(offered.back(), c.name);
    }
    // The shown text was repaired, the saved one was not.
    EXPECT_NE(ui::selected_tab()->ResponseBody.Text(), LATIN1_TEXT);

    // A cancelled dialog writes nothing.
    platform::testing::answer_save_dialogs([](const platform::SaveFileRequest&) { return std::nullopt; });
    const auto before = std::distance(std::filesystem::directory_iterator(folder.path()), {});
    click(ui::selected_tab()->card->SaveBody);
    platform::testing::process_events();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), before);
}

std::vector<std::filesystem::path> spooled_files() {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(data_dir(), error), end; !error && it != end; it.increment(error))
        if (it->path().filename().string().starts_with(SPOOL_PREFIX)) files.push_back(it->path());
    return files;
}

TEST_F(CardTest, AStreamedBodyShowsItsStartSavesWholeAndItsFileGoesWithTheTab) {
    TempFolder folder;
    platform::testing::answer_save_dialogs([&](const platform::SaveFileRequest&) {
        return std::optional<std::string>((folder.path() / "saved.txt").string());
    });
    ASSERT_TRUE(ui::open_new_tab()); // the tab that closes is not the window's last
    auto t = send("/streamed");
    ASSERT_TRUE(t && t->card && t->card->shown.spooled);
    const auto first = t->card->shown.spooled->path();
    EXPECT_EQ(spooled_files(), std::vector<std::filesystem::path>{first});
    EXPECT_EQ(t->card->shown.bytes->size(), SPOOL_THRESHOLD); // memory holds the start only
    EXPECT_EQ(t->card->BodyNote.Text(), ui::cut_notice(DISPLAY_CAP, streamed_text().size()));
    // Laid out from the start in memory: the shown text is the body's first DISPLAY_CAP bytes.
    const std::string shown = t->ResponseBody.Text();
    EXPECT_GE(shown.size(), DISPLAY_CAP - 100);
    EXPECT_TRUE(streamed_text().starts_with(shown.substr(0, DISPLAY_CAP - 100)))
        << "shown " << shown.size() << " bytes, ending " << shown.substr(shown.size() - 60);

    // Find works on the shown text.
    key(t->SendButton, Qt::Key_F, Qt::ControlModifier);
    t->card->FindBox.SetText("line 7 of");
    EXPECT_TRUE(wait_until([&] { return count(*t) == "1 of 1"; })) << count(*t);

    click(t->card->SaveBody);
    const auto target = folder.path() / "saved.txt";
    ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(target); }));
    EXPECT_TRUE(read_file(target) == streamed_text()) << "the saved file is not the body byte for byte";

    // The next send of the tab replaces the file.
    t = send("/streamed");
    ASSERT_TRUE(t && t->card && t->card->shown.spooled);
    EXPECT_FALSE(std::filesystem::exists(first));
    const auto second = t->card->shown.spooled->path();
    EXPECT_EQ(spooled_files(), std::vector<std::filesystem::path>{second});

    // Closing the tab removes it.
    const auto id = t->tab_id;
    t.reset();
    ui::close_tab_by_id(id);
    platform::testing::process_events();
    EXPECT_TRUE(wait_until([&] { return !std::filesystem::exists(second); }));
    EXPECT_TRUE(spooled_files().empty());
}

// Memory keeps only the start of a streamed body; the filter reads the whole file on its worker.
TEST_F(CardTest, TheFilterOfAStreamedBodyReadsItWholeFromItsFile) {
    auto t = send("/streamed-json");
    ASSERT_TRUE(t && t->card && t->card->shown.spooled);
    ui::ResponseCard& card = *t->card;
    ASSERT_TRUE(shows(card.FilterBox));
    // Its start is laid out from the file too (the start in memory is no whole JSON text).
    EXPECT_TRUE(t->ResponseBody.Text().starts_with("{\n  \"items\": [\n    {\n      \"id\": 0,\n"))
        << t->ResponseBody.Text().substr(0, 100);
    EXPECT_EQ(card.BodyNote.Text(), ui::cut_notice(DISPLAY_CAP, streamed_json().size()));
    EXPECT_TRUE(shows(card.BodyMode)); // Raw shows the start as received
    const std::string last = [] {
        const std::string& body = streamed_json();
        const auto at = body.rfind("{\"id\":") + 6;
        return body.substr(at, body.find(',', at) - at);
    }();
    const std::pair<const char*, std::string> cases[] = {
        {".items[-1].id", last},
        {".items | length", std::to_string(std::stoi(last) + 1)},
        {"last(.items[] | select(.id % 1000 == 999) | .name)",
         "\"item " + std::to_string((std::stoi(last) + 1) / 1000 * 1000 - 1) + "\""},
    };
    for (const auto& [expression, expected] : cases) {
        SCOPED_TRACE(expression);
        card.FilterBox.SetText(expression);
        EXPECT_TRUE(wait_until([&] { return t->ResponseBody.Text() == expected; }, 60'000))
            << t->ResponseBody.Text().substr(0, 300);
        EXPECT_FALSE(shows(card.BodyNote)); // the body's cut is not the result's
    }
    // The file stays with the card; clearing the filter shows the laid-out start again.
    EXPECT_TRUE(std::filesystem::exists(card.shown.spooled->path()));
    card.FilterBox.SetText("");
    EXPECT_EQ(t->ResponseBody.Text(), card.shown.body);
    EXPECT_TRUE(shows(card.BodyNote));
}

// A large picture decodes on a worker while the card says so; a streamed one from its file,
// whose end memory does not hold (its bottom rows are red).
TEST_F(CardTest, LargePicturesDecodeOnAWorkerAndStreamedOnesFromTheirFile) {
    for (const char* path : {"/large-png", "/streamed-png"}) {
        SCOPED_TRACE(path);
        auto t = send(path);
        ASSERT_TRUE(t && t->card);
        ui::ResponseCard& card = *t->card;
        EXPECT_EQ(card.shown.spooled != nullptr, std::string_view(path) == "/streamed-png");
        if (!card.picture) {
            EXPECT_EQ(card.BinaryLine.Text(), "Decoding the picture\u2026");
            EXPECT_TRUE(shows(card.BinaryLine));
        }
        ASSERT_TRUE(wait_until([&] { return card.picture; }, 60'000)) << card.BinaryLine.Text();
        EXPECT_FALSE(shows(card.BinaryLine));
        EXPECT_TRUE(shows(card.BodyImage));
        const platform::SizeInt32 size = card.BodyImage.PixelSize();
        EXPECT_GT(size.Width, 800);
        EXPECT_EQ(size.Width, size.Height);
        EXPECT_EQ(card.BodyNote.Text(), std::to_string(size.Width) + " \u00d7 " + std::to_string(size.Height) +
                                            " px, " + format_size_text(card.shown.body_size) + " (image/png)");

        auto* widget = widget_of(card.BodyImage);
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(wait_until([&] { return widget->isVisible() && widget->height() > 50; }));
        const QImage shot = widget->grab().toImage();
        // The picture fills the box's height or width, centred; its last rows are the band.
        const double scale = std::min(static_cast<double>(shot.width()) / size.Width,
                                      static_cast<double>(shot.height()) / size.Height);
        const int bottom = static_cast<int>((shot.height() + size.Height * scale) / 2) - 3;
        EXPECT_EQ(shot.pixelColor(shot.width() / 2, bottom), QColor(255, 0, 0));
    }
}

TEST_F(CardTest, FilesLeftByAnEndedRunGoAtTheNextStart) {
    ASSERT_TRUE(ready_data_folder(data_dir(), true));
    const auto stale = data_dir() / (std::string(SPOOL_PREFIX) + "2147483646-abcdef");
    std::ofstream(stale) << "left by a crash";
    ui::remove_stale_spooled_bodies_at_start();
    EXPECT_FALSE(std::filesystem::exists(stale));
}

// In English (no catalog loaded here), the texts the card shows for bytes and for a cut body.
TEST(CardTexts, BinaryLineAndCutNoticeUseTheSizeBadgesUnits) {
    struct Case {
        std::string got, want;
    } cases[] = {
        {ui::binary_line(49'357, "application/octet-stream"), "Binary body, 48.2 KB (application/octet-stream)"},
        {ui::binary_line(0, ""), "Binary body, 0 B"},
        {ui::binary_line(1023, "image/x-icon"), "Binary body, 1023 B (image/x-icon)"},
        {ui::binary_line(52'428'800, "video/mp4"), "Binary body, 50.0 MB (video/mp4)"},
        {ui::cut_notice(2'097'152, 39'216'742), "Showing the first 2.0 MB of 37.4 MB"},
        // The display cap counts bytes in thousands; the badge counts in 1024s.
        {ui::cut_notice(DISPLAY_CAP, 52'428'800), "Showing the first 1.9 MB of 50.0 MB"},
        {ui::cut_notice(1536, 4096), "Showing the first 1.5 KB of 4.0 KB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
    for (std::uint64_t size : {0ULL, 1023ULL, 1024ULL, 1'048'576ULL})
        EXPECT_EQ(ui::binary_line(size, ""), "Binary body, " + format_size_text(size));
}

TEST_F(CardTest, ABinaryBodyShowsItsLineAndNeverItsBytes) {
    auto t = send("/bin");
    ASSERT_TRUE(t && t->card);
    EXPECT_EQ(t->card->BinaryLine.Text(), "Binary body, 50.0 KB (application/octet-stream)");
    EXPECT_TRUE(shows(t->card->BinaryLine));
    EXPECT_FALSE(shows(t->ResponseBody));
    EXPECT_EQ(t->ResponseBody.Text(), "");
    EXPECT_TRUE(shows(t->card->SaveBody));
    EXPECT_FALSE(shows(t->card->BodyMode));
    // The headers page still shows its text, and a text response afterwards shows the body again.
    auto bar = response_tabs(*t);
    bar.SetSelectedItem(bar.Items().GetAt(1));
    EXPECT_FALSE(shows(t->card->BinaryLine));
    EXPECT_TRUE(shows(t->ResponseHeaders));
    bar.SetSelectedItem(bar.Items().GetAt(0));
    send("/users");
    EXPECT_FALSE(shows(t->card->BinaryLine));
    EXPECT_TRUE(shows(t->ResponseBody));
}

TEST_F(CardTest, TheJsonFilterShowsResultsOrJqsMessageAndClearingShowsTheBody) {
    auto t = send("/users");
    ASSERT_TRUE(t && t->card);
    ui::ResponseCard& card = *t->card;
    ASSERT_TRUE(shows(card.FilterBox));
    const std::string body = t->ResponseBody.Text();
    const std::pair<const char*, std::string> cases[] = {
        {".users[] | select(.id > 3) | .name", "\"Grace\"\n\"Linus\""},
        {".users[0]", "{\n  \"id\": 1,\n  \"name\": \"Ada\"\n}"},
        {".users | length", "3"},
        // jq's own messages: a compile error in place of the result, a runtime error after it.
        {".users[",
         "jq: error: syntax error, unexpected $end (Unix shell quoting issues?) at <top-level>, line "
         "1:\n.users[      \njq: 1 compile error"},
        {".users[] | .id + \"x\"", "jq: error: number (1) and string (\"x\") cannot be added"},
        {".users[] | if .id > 1 then error(\"stop\") else .name end", "\"Ada\"\n\njq: error: stop"},
    };
    for (const auto& [expression, expected] : cases) {
        SCOPED_TRACE(expression);
        card.FilterBox.SetText(expression);
        EXPECT_TRUE(wait_until([&] { return t->ResponseBody.Text() == expected; })) << t->ResponseBody.Text();
    }
    // Find searches what the filter shows.
    card.FilterBox.SetText(".users[] | .name");
    ASSERT_TRUE(wait_until([&] { return t->ResponseBody.Text() == "\"Ada\"\n\"Grace\"\n\"Linus\""; }));
    key(t->ResponseBody, Qt::Key_F, Qt::ControlModifier);
    card.FindBox.SetText("a");
    EXPECT_EQ(count(*t), "1 of 3");
    key(card.FindBox, Qt::Key_Escape);

    // The filter stays with the tab and applies to the next response.
    send("/users");
    EXPECT_EQ(card.FilterBox.Text(), ".users[] | .name");
    EXPECT_TRUE(wait_until([&] { return t->ResponseBody.Text() == "\"Ada\"\n\"Grace\"\n\"Linus\""; }));

    EXPECT_FALSE(shows(card.BodyMode)); // no Pretty / Raw of a filter's result
    card.FilterBox.SetText("");
    EXPECT_EQ(t->ResponseBody.Text(), body);
    EXPECT_TRUE(shows(card.BodyMode));
    // Typed quickly: only the last expression's result shows.
    card.FilterBox.SetText(".users[0].name");
    card.FilterBox.SetText(".users[1].name");
    EXPECT_TRUE(wait_until([&] { return t->ResponseBody.Text() == "\"Grace\""; }));
    card.FilterBox.SetText("  ");
    EXPECT_EQ(t->ResponseBody.Text(), body);

    // Not JSON: no filter.
    send("/report");
    EXPECT_FALSE(shows(card.FilterBox));
    EXPECT_EQ(t->ResponseBody.Text(), "a,b\n1,2\n");
}

TEST_F(CardTest, PicturesShowScaledWithTheirPixelSizeAndBrokenOnesAsBinary) {
    struct Case {
        const char* path;
        platform::SizeInt32 size;
        const char* caption_type;
    };
    const Case cases[] = {
        {"/png", {64, 40}, "image/png"},
        {"/jpeg", {64, 40}, "image/jpeg"},
        {"/bmp", {64, 40}, "image/bmp"},
        {"/webp", {64, 40}, "image/webp"},
        {"/gif", {1, 1}, "image/gif"},
        {"/svg", {120, 80}, "image/svg+xml"},
        {"/untyped-png", {64, 40}, "application/octet-stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto t = send(c.path);
        ASSERT_TRUE(t && t->card);
        ui::ResponseCard& card = *t->card;
        EXPECT_TRUE(card.picture);
        EXPECT_EQ(card.BodyImage.PixelSize(), c.size);
        EXPECT_TRUE(shows(card.BodyImage));
        EXPECT_FALSE(shows(card.BinaryLine));
        EXPECT_FALSE(shows(t->ResponseBody));
        EXPECT_TRUE(card.BodyNote.Text().starts_with(std::to_string(c.size.Width) + " \u00d7 " +
                                                     std::to_string(c.size.Height) + " px, "))
            << card.BodyNote.Text();
        EXPECT_TRUE(card.BodyNote.Text().ends_with(std::string("(") + c.caption_type + ")"))
            << card.BodyNote.Text();
        EXPECT_TRUE(shows(card.BodyNote));
    }

    // Painted: the centre of the widget is the red square, its corners the background.
    auto t = send("/png");
    auto* widget = widget_of(t->card->BodyImage);
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(wait_until([&] { return widget->isVisible() && widget->width() > 64; }));
    const QImage shot = widget->grab().toImage();
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(255, 0, 0));
    EXPECT_TRUE(save_main_window_screenshot("card_image_light.png"));
    platform::testing::set_dark_theme(true);
    platform::testing::process_events();
    EXPECT_TRUE(save_main_window_screenshot("card_image_dark.png"));
    platform::testing::set_dark_theme(false);

    // A body that claims a picture and is none shows the binary line.
    send("/broken-png");
    EXPECT_FALSE(t->card->picture);
    EXPECT_FALSE(shows(t->card->BodyImage));
    EXPECT_EQ(t->card->BodyImage.PixelSize(), platform::SizeInt32{});
    EXPECT_EQ(t->card->BinaryLine.Text(), "Binary body, 508 B (image/png)");
    EXPECT_TRUE(shows(t->card->BinaryLine));
}

TEST_F(CardTest, EveryNewControlHasAnAccessibleName) {
    auto t = send("/users");
    ASSERT_TRUE(t && t->card);
    key(t->ResponseBody, Qt::Key_F, Qt::ControlModifier);
    ui::ResponseCard& card = *t->card;
    const std::pair<platform::UIElement, const char*> controls[] = {
        {card.FindBox, "FindBox"},     {card.FindCase, "FindCase"},   {card.FindPrevious, "FindPrevious"},
        {card.FindNext, "FindNext"},   {card.FindClose, "FindClose"}, {card.SaveBody, "SaveBody"},
        {card.FilterBox, "FilterBox"},
    };
    for (const auto& [element, name] : controls) {
        SCOPED_TRACE(name);
        auto* widget = widget_of(element);
        ASSERT_NE(widget, nullptr);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty());
        EXPECT_TRUE(widget->focusPolicy() & Qt::TabFocus); // reachable by Tab
    }
}

TEST_F(CardTest, ScreenshotsOfTheFindBar) {
    auto t = send("/users");
    ASSERT_TRUE(t && t->card);
    key(t->ResponseBody, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(widget_of(t->card->FindBox), "name");
    key(t->card->FindBox, Qt::Key_Return);
    platform::testing::process_events();
    EXPECT_TRUE(save_main_window_screenshot("card_find_light.png"));
    platform::testing::set_dark_theme(true);
    platform::testing::process_events();
    EXPECT_TRUE(save_main_window_screenshot("card_find_dark.png"));
    platform::testing::set_dark_theme(false);
    key(t->card->FindBox, Qt::Key_Escape);

    t->card->FilterBox.SetText(".users[] | select(.id > 3) | .name");
    ASSERT_TRUE(wait_until([&] { return t->ResponseBody.Text() == "\"Grace\"\n\"Linus\""; }));
    EXPECT_TRUE(save_main_window_screenshot("card_filter_light.png"));
    platform::testing::set_dark_theme(true);
    platform::testing::process_events();
    EXPECT_TRUE(save_main_window_screenshot("card_filter_dark.png"));
    platform::testing::set_dark_theme(false);
}

// "12.34 ms" back to microseconds, as the page rounds them.
std::chrono::microseconds shown_ms(const std::string& text) {
    EXPECT_TRUE(text.ends_with(" ms")) << text;
    return std::chrono::microseconds(std::llround(std::strtod(text.c_str(), nullptr) * 1000.0));
}

TEST_F(CardTest, TheTimingSectionShowsTheWaterfallTheConnectionAndTheRedirects) {
    auto t = send("/hop");
    ASSERT_TRUE(t && t->card);
    ui::ResponseCard& card = *t->card;
    ASSERT_TRUE(card.shown.timing);
    auto bar = response_tabs(*t);
    ASSERT_EQ(bar.Items().Size(), 3u);
    auto item = bar.Items().GetAt(2);
    ASSERT_EQ(item.Text(), "Timing");
    EXPECT_FALSE(shows(card.TimingPage));

    // Reached from the keyboard: Alt+3 anywhere in the page, or Tab to the item and Space.
    key(t->UrlBox, Qt::Key_3, Qt::AltModifier);
    EXPECT_TRUE(item.IsSelected());
    EXPECT_TRUE(shows(card.TimingPage));
    key(t->UrlBox, Qt::Key_2, Qt::AltModifier);
    EXPECT_FALSE(shows(card.TimingPage));
    EXPECT_TRUE(shows(t->ResponseHeaders));
    auto* item_widget = widget_of(item);
    ASSERT_NE(item_widget, nullptr);
    EXPECT_TRUE(item_widget->focusPolicy() & Qt::TabFocus);
    QTest::keyClick(item_widget, Qt::Key_Space);
    ASSERT_TRUE(item.IsSelected());
    EXPECT_TRUE(card.shows_timing);
    EXPECT_TRUE(shows(card.TimingPage));
    EXPECT_FALSE(shows(t->ResponseBody));
    EXPECT_FALSE(shows(t->ResponseHeaders));
    EXPECT_FALSE(shows(card.BodyBar));

    auto text = [&](std::string_view name) {
        auto block = ui::find_named<platform::TextBlock>(card.TimingContent, name);
        EXPECT_TRUE(block) << name;
        return block ? block->Text() : std::string();
    };
    // The six phases, as shown, add up to the total shown.
    std::chrono::microseconds sum{0};
    for (const char* phase :
         {"PhaseDns", "PhaseConnect", "PhaseTls", "PhaseRequest", "PhaseWaiting", "PhaseDownload"}) {
        SCOPED_TRACE(phase);
        sum += shown_ms(text(phase));
    }
    const auto total = shown_ms(text("PhaseTotal"));
    EXPECT_GT(total, std::chrono::microseconds(0));
    EXPECT_LE(std::chrono::abs(sum - total), std::chrono::milliseconds(1));
    EXPECT_EQ(text("PhaseTls"), "0.00 ms"); // plain http

    EXPECT_EQ(text("TimingRemote"), server.url("").substr(7)); // "127.0.0.1:port"
    EXPECT_TRUE(text("TimingRemote").starts_with("127.0.0.1:"));
    EXPECT_EQ(text("TimingProtocol"), "HTTP/1.1");
    EXPECT_FALSE(text("TimingReused").empty());
    EXPECT_FALSE(ui::find_named<platform::TextBlock>(card.TimingContent, "TimingCipher")); // no TLS

    // Each hop with its status and where it sent the request, in order.
    EXPECT_EQ(text("RedirectStatus0"), "302");
    EXPECT_EQ(text("RedirectLocation0"), server.url("/hop2"));
    EXPECT_EQ(text("RedirectStatus1"), "307");
    EXPECT_EQ(text("RedirectLocation1"), server.url("/users"));
    EXPECT_FALSE(ui::find_named<platform::TextBlock>(card.TimingContent, "RedirectStatus2"));

    // Copy puts the same figures on the clipboard as text.
    auto* copy = widget_of(card.CopyTiming);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->focusPolicy() & Qt::TabFocus);
    for (QWidget* widget : {copy, item_widget}) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty());
    }
    QTest::keyClick(copy, Qt::Key_Space);
    const std::string copied = platform::clipboard_text();
    EXPECT_NE(copied.find("Remote address: 127.0.0.1:"), std::string::npos) << copied;
    EXPECT_NE(copied.find("302 " + server.url("/hop2")), std::string::npos) << copied;

    // A new response rebuilds the page while it shows; a failure says it has no figures.
    send("/users");
    EXPECT_TRUE(shows(card.TimingPage));
    EXPECT_FALSE(ui::find_named<platform::TextBlock>(card.TimingContent, "RedirectStatus0"));
    EXPECT_TRUE(text("TimingRemote").starts_with("127.0.0.1:"));
    t->UrlBox.SetText("http://127.0.0.1:1/");
    click(t->SendButton);
    ASSERT_TRUE(wait_until([&] { return t->SendButton.IsEnabled() && !card.has_response; }));
    platform::testing::process_events();
    EXPECT_EQ(text("TimingNote"), "No timing: the request got no response.");
    EXPECT_FALSE(shows(card.CopyTiming));

    // Body again, by its key from inside the page: the body shows, the timing does not.
    EXPECT_EQ(item.ToolTip(), "Timing (Alt+3)");
    key(t->UrlBox, Qt::Key_1, Qt::AltModifier);
    EXPECT_FALSE(card.shows_timing);
    EXPECT_FALSE(shows(card.TimingPage));
    EXPECT_TRUE(shows(t->ResponseBody));
}

TEST_F(CardTest, ScreenshotsOfTheTimingPage) {
    auto t = send("/hop");
    ASSERT_TRUE(t && t->card);
    auto bar = response_tabs(*t);
    bar.SetSelectedItem(bar.Items().GetAt(2));
    platform::testing::process_events();
    EXPECT_TRUE(save_main_window_screenshot("card_timing_light.png"));
    platform::testing::set_dark_theme(true);
    platform::testing::process_events();
    EXPECT_TRUE(save_main_window_screenshot("card_timing_dark.png"));
    platform::testing::set_dark_theme(false);
    bar.SetSelectedItem(bar.Items().GetAt(0));
}

} // namespace
} // namespace larkspan::ui_test
