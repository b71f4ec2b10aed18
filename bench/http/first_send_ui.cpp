// The first send of a fresh process through the window, as a user makes it: the URL goes into the
// box, a moment passes, Enter; the time is from the Enter key until the response card has painted
// the outcome, for the first send and for a second one. Prints
//   first_us <n> second_us <n>
// as bench_http_first_send does, so that first_send.sh takes either. How the URL gets in:
//   typed   typed key by key into the focused box, as the user does (which starts loading libcurl)
//   filled  set into the box while it is not focused, as a restored tab has it (which does not)
// THINK_MS (default 300) is the moment between the URL and Enter; a user typing a URL takes longer.
// Needs an X server (QT_QPA_PLATFORM=xcb): run first_send.sh under xvfb-run.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

#include "first_send_server.hpp"
#include "platform/application.hpp"
#include "platform/testing.hpp"
#include "ui/main_window.hpp"
#include "ui/tabs.hpp"

namespace {

using namespace larkspan;

class PaintCounter : public QObject {
  public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

QWidget* widget(const platform::UIElement& element) {
    return static_cast<QWidget*>(platform::testing::widget_of(element));
}

void pass(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        platform::testing::process_events();
}

// Enter in the URL box, then the turns of the event loop until the card has painted the outcome.
long long send_us(const ui::RequestTab& tab) {
    QWidget* url = widget(tab.UrlBox);
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(url, Qt::Key_Return);
    PaintCounter counter;
    QWidget* body = nullptr;
    const bool painted = platform::testing::wait_until(
        [&] {
            if (!body && tab.SendButton.IsEnabled()) {
                body = widget(tab.ResponseBody);
                if (!body) return false;
                body->installEventFilter(&counter);
                body->update();
            }
            return body && counter.paints > 0;
        },
        30'000);
    const long long spent = clock.nsecsElapsed() / 1000;
    if (body) body->removeEventFilter(&counter);
    if (!painted || tab.ResponseBody.Text().find("\"ok\"") == std::string::npos) {
        std::fprintf(stderr, "no response card: %s\n", tab.ResponseBody.Text().c_str());
        return -1;
    }
    return spent;
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode != "typed" && mode != "filled") {
        std::fprintf(stderr, "usage: bench_http_first_send_ui typed|filled\n");
        return 2;
    }
    const int think_ms = std::getenv("THINK_MS") ? std::atoi(std::getenv("THINK_MS")) : 300;
    std::string folder = (std::filesystem::temp_directory_path() / "larkspan-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) return 1;
    ::setenv("LOCALAPPDATA", folder.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 0);
    int status = 1;
    {
        larkspan::bench::FirstSendServer server(2);
        if (server.ok() && platform::initialize_platform(argc, argv) && ui::create_main_window() &&
            platform::testing::wait_until([] { return ui::main_window_state().window.IsVisible(); }, 10'000)) {
            pass(300); // painted, and the first look of the session is over
            const auto tab = ui::selected_tab();
            QWidget* url = tab ? widget(tab->UrlBox) : nullptr;
            if (url) {
                if (mode == "typed") {
                    url->setFocus();
                    QTest::keyClicks(url, QString::fromStdString(server.url()));
                } else {
                    widget(tab->SendButton)->setFocus();
                    tab->UrlBox.SetText(server.url());
                }
                pass(think_ms);
                const long long first = send_us(*tab);
                const long long second = first < 0 ? -1 : send_us(*tab);
                if (first >= 0 && second >= 0) {
                    std::printf("first_us %lld second_us %lld\n", first, second);
                    status = 0;
                }
            }
        }
        ui::discard_main_window();
        platform::shutdown_platform();
    }
    std::filesystem::remove_all(folder);
    return status;
}
