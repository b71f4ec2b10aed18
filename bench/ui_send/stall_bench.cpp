// The longest stall of the UI thread while a large response travels from the worker to the
// painted response card. A zero-interval timer ticks at every turn of the event loop; the
// largest gap between two ticks, from the click until the body box has painted the outcome, is
// the stall the user would feel. The same run also gives the whole time from the click to the
// painted card (to_card_ms) and its reference: the `curl -s -o /dev/null` process fetching the
// same 50 MB body from the same server, and simdjson's one-shot parse of it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <httplib.h>
#include <simdjson.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "http/response_text.hpp"
#include "http/transport.hpp"
#include "platform/application.hpp"
#include "platform/testing.hpp"
#include "storage/history.hpp"
#include "ui/main_window.hpp"
#include "ui/send_flow.hpp"
#include "ui/tabs.hpp"

extern char** environ;

namespace {

using namespace larkspan;

// An array of small objects, as large as it can be without passing `at_most` bytes.
std::string json_body(std::size_t at_most, std::string_view word) {
    std::string body = "[";
    for (std::size_t i = 0;; ++i) {
        std::string item = R"({"id":)" + std::to_string(i) + R"(,"name":")" + std::string(word) + " " +
                           std::to_string(i) + R"(","tags":["alpha","beta","\u00e9"],"price":)" +
                           std::to_string(i % 1000) +
                           R"(.25,"active":true,"parent":null,"nested":{"z":1,"a":[1,2,3]}})";
        if (body.size() + item.size() + 2 > at_most) break;
        if (i > 0) body += ',';
        body += item;
    }
    body += "]";
    return body;
}

// Two variants of each body, served in turn, so that every send shows a new text (the text box
// may skip a text equal to the one it shows).
struct Bodies {
    std::string json_1mb[2] = {json_body(1 << 20, "item"), json_body(1 << 20, "Item")};
    std::string json_50mb[2] = {json_body(BODY_LIMIT, "item"), json_body(BODY_LIMIT, "Item")};
    std::string line_text[2] = {std::string(2'000'001, 'x'), std::string(2'000'001, 'y')};
};

const Bodies& bodies() {
    static const Bodies made;
    return made;
}

// Serves the bodies as octet streams so that the server does not spend its time compressing.
class Server {
  public:
    Server() {
        server_.Get(R"(/body/(\d))", [this](const httplib::Request& req, httplib::Response& res) {
            const int kind = std::stoi(req.matches[1]);
            const int variant = static_cast<int>(served_++ % 2);
            const std::string& body = kind == 0   ? bodies().json_1mb[variant]
                                      : kind == 1 ? bodies().json_50mb[variant]
                                                  : bodies().line_text[variant];
            res.set_content(body, "application/octet-stream");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~Server() {
        server_.stop();
        thread_.join();
    }
    std::string url(int kind) const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/body/" + std::to_string(kind);
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    std::atomic<unsigned> served_{0};
    int port_ = 0;
};

// Counts the paints of one widget.
class PaintCounter : public QObject {
  public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

bool start_window() {
    static bool started = false;
    if (started) return true;
    static int argc = 1;
    static char name[] = "bench_ui_send_stall";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string folder = (std::filesystem::temp_directory_path() / "larkspan-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) return false;
    ::setenv("LOCALAPPDATA", folder.c_str(), 1);
    if (!platform::initialize_platform(argc, argv)) return false;
    if (!ui::create_main_window()) return false;
    started = platform::testing::wait_until([] { return ui::main_window_state().window.IsVisible(); }, 5000);
    return started;
}

void BM_ResponseStall(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    (void)bodies();
    if (!start_window()) {
        state.SkipWithError("the main window did not start");
        return;
    }
    static Server server;
    auto tab = ui::selected_tab();
    auto url = tab->UrlBox;
    url.SetText(server.url(kind));
    auto* body_widget = static_cast<QWidget*>(platform::testing::widget_of(tab->ResponseBody));

    double worst_ms = 0, to_card_ms = 0;
    for (auto _ : state) {
        const auto history_before = load_history().size();
        QElapsedTimer whole;
        whole.start();
        ui::start_send(tab->tab_id);

        PaintCounter counter;
        QElapsedTimer clock;
        clock.start();
        qint64 last = clock.nsecsElapsed();
        qint64 longest = 0;
        QTimer probe;
        probe.setInterval(0);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        probe.start();
        bool shown = false;
        platform::testing::wait_until(
            [&] {
                if (!shown && tab->SendButton.IsEnabled()) {
                    shown = true;
                    if (!body_widget)
                        body_widget = static_cast<QWidget*>(platform::testing::widget_of(tab->ResponseBody));
                    if (body_widget) body_widget->installEventFilter(&counter);
                    if (body_widget) body_widget->update();
                }
                return shown && (counter.paints > 0 || !body_widget);
            },
            60'000);
        to_card_ms += static_cast<double>(whole.nsecsElapsed()) / 1e6;
        // A few more turns so that a stall right after the paint is counted as well.
        for (int i = 0; i < 5; ++i)
            platform::testing::process_events();
        probe.stop();
        if (body_widget) body_widget->removeEventFilter(&counter);
        const double stall_ms = static_cast<double>(longest) / 1e6;
        worst_ms = std::max(worst_ms, stall_ms);
        state.SetIterationTime(stall_ms / 1000.0);
        platform::testing::wait_until([&] { return load_history().size() > history_before; }, 10'000);
    }
    state.counters["worst_stall_ms"] = worst_ms;
    state.counters["to_card_ms"] = benchmark::Counter(to_card_ms, benchmark::Counter::kAvgIterations);
    state.counters["body_text_bytes"] = static_cast<double>(tab->ResponseBody.Text().size());
}

// The read-only text box alone: assigning a shown body text, then the turn of the event loop
// that lays it out and paints it. Separates the text box's share of the stall.
void BM_TextBoxAssign(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    if (!start_window()) {
        state.SkipWithError("the main window did not start");
        return;
    }
    const std::string texts[2] = {
        format_body_text(kind == 1 ? bodies().json_1mb[0] : bodies().line_text[0], {}),
        format_body_text(kind == 1 ? bodies().json_1mb[1] : bodies().line_text[1], {})};
    unsigned round = 0;
    auto tab = ui::selected_tab();
    auto placeholder = tab->ResponsePlaceholder;
    placeholder.SetVisibility(platform::Visibility::Collapsed);
    auto body = tab->ResponseBody;
    body.SetVisibility(platform::Visibility::Visible);
    double assign_ms = 0, paint_ms = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        body.SetText(texts[round++ % 2]);
        const double assigned = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        platform::testing::process_events();
        const double total = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        assign_ms += assigned;
        paint_ms += total - assigned;
        state.SetIterationTime(total / 1000.0);
    }
    state.counters["assign_ms"] = benchmark::Counter(assign_ms, benchmark::Counter::kAvgIterations);
    state.counters["layout_paint_ms"] = benchmark::Counter(paint_ms, benchmark::Counter::kAvgIterations);
}

// The reference of the click-to-card time of the 50 MB body: fetching it with the curl process.
void BM_CardReferenceCurl(benchmark::State& state) {
    static Server server;
    std::string url = server.url(1);
    for (auto _ : state) {
        char curl[] = "curl", silent[] = "-s", output[] = "-o", nowhere[] = "/dev/null";
        char* argv[] = {curl, silent, output, nowhere, url.data(), nullptr};
        pid_t pid = -1;
        int status = 0;
        if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv, environ) != 0 || ::waitpid(pid, &status, 0) != pid ||
            !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("curl did not run");
            break;
        }
    }
}
BENCHMARK(BM_CardReferenceCurl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// And parsing it: simdjson with a new parser each time, its one-shot use.
void BM_CardReferenceSimdjson(benchmark::State& state) {
    const simdjson::padded_string padded(bodies().json_50mb[0]);
    for (auto _ : state) {
        simdjson::dom::parser parser;
        auto document = parser.parse(padded);
        if (document.error()) state.SkipWithError("simdjson refused the body");
        benchmark::DoNotOptimize(document);
    }
}
BENCHMARK(BM_CardReferenceSimdjson)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK(BM_TextBoxAssign)
    ->ArgName("text")
    ->Arg(1) // the laid-out 1 MB JSON body (about 2 MB of text over many lines)
    ->Arg(2) // the capped single line of 2,000,000 bytes and the notice
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

BENCHMARK(BM_ResponseStall)
    ->ArgName("body")
    ->Arg(0) // 1 MB JSON
    ->Arg(1) // 50 MB JSON
    ->Arg(2) // 2,000,001-byte single-line text
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

BENCHMARK_MAIN();
