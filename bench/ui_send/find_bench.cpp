// One keystroke in the card's find box on a 2 MB body, through the real viewer: the search
// (refined from the previous query), the viewer offsets, the marks handed to the viewer and the
// viewer's repaint. The budget is one frame (16 ms).
#include <benchmark/benchmark.h>

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "http/response_text.hpp"
#include "platform/application.hpp"
#include "platform/testing.hpp"
#include "ui/find_bar.hpp"
#include "ui/main_window.hpp"
#include "ui/response_view.hpp"
#include "ui/tabs.hpp"

namespace {

using namespace larkspan;

// Compact JSON whose laid-out text is just under the display cap.
std::string json_body() {
    std::string body = "[";
    for (std::size_t i = 0;; ++i) {
        std::string item = R"({"id":)" + std::to_string(i) + R"(,"name":"Item )" + std::to_string(i) +
                           R"(","tags":["alpha","beta"],"price":)" + std::to_string(i % 1000) + ".25}";
        if (body.size() + item.size() > 1'150'000) break;
        if (i > 0) body += ',';
        body += item;
    }
    return body + "]";
}

std::shared_ptr<ui::RequestTab> tab_with_body() {
    static std::shared_ptr<ui::RequestTab> tab = []() -> std::shared_ptr<ui::RequestTab> {
        static int argc = 1;
        static char name[] = "bench_ui_find";
        static char* argv[] = {name, nullptr};
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        std::string folder = (std::filesystem::temp_directory_path() / "larkspan-bench-XXXXXX").string();
        if (!::mkdtemp(folder.data())) return nullptr;
        ::setenv("LOCALAPPDATA", folder.c_str(), 1);
        if (!platform::initialize_platform(argc, argv) || !ui::create_main_window()) return nullptr;
        if (!platform::testing::wait_until([] { return ui::main_window_state().window.IsVisible(); }, 5000))
            return nullptr;
        auto found = ui::selected_tab();
        ResponseData response;
        response.status = 200;
        response.version = "HTTP/1.1";
        response.headers = {{"content-type", "application/json"}};
        response.body = json_body();
        response.body_size = response.body.size();
        if (!found || !ui::show_outcome(*found, response)) return nullptr;
        platform::testing::process_events();
        return found;
    }();
    return tab;
}

// Types the query one character at a time; each step is one measured keystroke.
void BM_FindKeystroke(benchmark::State& state, std::vector<std::string> steps, bool match_case) {
    auto tab = tab_with_body();
    if (!tab) {
        state.SkipWithError("no window");
        return;
    }
    auto* viewer = static_cast<QAbstractScrollArea*>(
        static_cast<QWidget*>(platform::testing::widget_of(tab->ResponseBody)));
    ui::open_find(tab->tab_id);
    tab->card->FindCase.SetIsChecked(match_case);
    state.counters["text_mb"] = static_cast<double>(tab->ResponseBody.Text().size()) / 1e6;
    double worst = 0;
    std::size_t step = 0;
    for (auto _ : state) {
        // One keystroke per iteration, the queries in turn.
        const std::string& query = steps[step++ % steps.size()];
        QElapsedTimer clock;
        clock.start();
        tab->card->FindBox.SetText(query); // TextChanged searches, as typing does
        viewer->viewport()->repaint();
        const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    const std::size_t marks = tab->ResponseBody.HighlightCount();
    state.counters["worst_ms"] = worst;
    state.counters["marks"] = static_cast<double>(marks);
}

using Steps = std::vector<std::string>;
// Typing "name" a letter at a time (each letter refines the last result), then from the start.
BENCHMARK_CAPTURE(BM_FindKeystroke, typing_name, Steps{"n", "na", "nam", "name"}, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// One letter that matches about 65,000 times, searched afresh at every step.
BENCHMARK_CAPTURE(BM_FindKeystroke, one_letter_everywhere, Steps{"e", "E"}, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// A rare match with the case kept, typed a letter at a time.
BENCHMARK_CAPTURE(BM_FindKeystroke, typing_rare_match_case,
                  Steps{"I", "It", "Ite", "Item", "Item ", "Item 4", "Item 42", "Item 424", "Item 4242"},
                  true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
