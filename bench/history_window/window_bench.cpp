// The history window with 100,000 entries in the log: opening it, and one keystroke of the search
// (matching over every entry, building at most 500 rows, showing them).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "history_window/history_rows.hpp"
#include "history_window/history_search.hpp"
#include "history_window/history_window.hpp"
#include "model/json.hpp"
#include "platform/application.hpp"
#include "platform/testing.hpp"
#include "storage/history.hpp"
#include "ui/markup.hpp"

namespace {

using namespace larkspan;

constexpr int ENTRIES = 100'000;

HistoryEntry sample_entry(int i) {
    HistoryEntry entry;
    entry.timestamp = 1718028200 + i;
    entry.method = i % 4 == 0 ? "POST" : "GET";
    entry.url = "https://api.example.test/v2/orders/" + std::to_string(i) + "?expand=items";
    entry.params = {{"page", std::to_string(i % 37), true}};
    entry.headers = {{"Accept", "application/json", true},
                     {"X-Request-Id", "req-" + std::to_string(i * 7919), true}};
    if (i % 4 == 0) {
        entry.body_type = "JSON";
        entry.body =
            R"({"customer": ")" + std::to_string(i % 1000) + R"(", "items": [1, 2, 3], "note": "Zürich"})";
    } else {
        entry.body_type = "None";
    }
    if (i % 50 == 0) {
        entry.error = "Could not connect to server";
    } else {
        entry.status = static_cast<std::uint16_t>(i % 10 == 3 ? 404 : 200);
        entry.elapsed_ms = static_cast<std::uint64_t>(20 + i % 3000);
    }
    return entry;
}

// A data folder with a log of ENTRIES lines, made once.
void prepare_data_folder() {
    static bool done = false;
    if (done) return;
    done = true;
    std::string pattern = (std::filesystem::temp_directory_path() / "larkspan-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    ::setenv("LOCALAPPDATA", pattern.c_str(), 1);
    static const std::string folder = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    auto path = history_path();
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < ENTRIES; ++i) {
        auto line = history_entry_to_json(sample_entry(i));
        if (!line) std::abort();
        out << *line << '\n';
    }
}

void start_platform() {
    static bool started = false;
    if (started) return;
    started = true;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "bench_history_window";
    static char* argv[] = {name, nullptr};
    if (!platform::initialize_platform(argc, argv)) std::abort();
}

platform::TextBox search_box() {
    auto box = ui::find_named<platform::TextBox>(ui::history_window().Content(), "SearchBox");
    if (!box) std::abort();
    return *box;
}

void BM_OpenWindow(benchmark::State& state) {
    start_platform();
    prepare_data_folder();
    for (auto _ : state) {
        if (!ui::open_history_window()) std::abort();
        platform::testing::process_events();
        state.PauseTiming();
        ui::close_history_window();
        platform::testing::process_events();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

// Alternates between two queries so that every keystroke changes the rows: a narrow one and a
// broad one (half of the log matches, 500 rows are built).
void BM_SearchKeystroke(benchmark::State& state, const char* first, const char* second) {
    start_platform();
    prepare_data_folder();
    if (!ui::open_history_window()) std::abort();
    platform::testing::process_events();
    auto box = search_box();
    bool flip = false;
    for (auto _ : state) {
        box.SetText(flip ? first : second);
        flip = !flip;
        platform::testing::process_events();
    }
    ui::close_history_window();
    platform::testing::process_events();
}
BENCHMARK_CAPTURE(BM_SearchKeystroke, many_rows, "orders/1", "orders/12")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKeystroke, few_rows, "req-79190", "req-791903")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKeystroke, non_ascii, "zürich", "zÜrich ")->Unit(benchmark::kMillisecond);

// The share of opening that reading the log takes.
void BM_LoadHistoryOnly(benchmark::State& state) {
    prepare_data_folder();
    for (auto _ : state)
        benchmark::DoNotOptimize(load_history());
}
BENCHMARK(BM_LoadHistoryOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MatchOnly(benchmark::State& state, const char* query) {
    std::vector<HistoryEntry> history;
    history.reserve(ENTRIES);
    for (int i = 0; i < ENTRIES; ++i)
        history.push_back(sample_entry(i));
    auto index = ui::index_history(history);
    auto key = ui::search_key(query);
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::find_matches(index, key, ui::ROW_LIMIT));
    state.counters["matches"] = static_cast<double>(ui::find_matches(index, key, ui::ROW_LIMIT).count);
}
BENCHMARK_CAPTURE(BM_MatchOnly, url, "orders/12")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MatchOnly, body, "zürich")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MatchOnly, nowhere, "no such text")->Unit(benchmark::kMillisecond);

void BM_BuildIndex(benchmark::State& state) {
    std::vector<HistoryEntry> history;
    history.reserve(ENTRIES);
    for (int i = 0; i < ENTRIES; ++i)
        history.push_back(sample_entry(i));
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::index_history(history));
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond);

void BM_BuildRows(benchmark::State& state) {
    start_platform();
    std::vector<HistoryEntry> history;
    for (int i = 0; i < static_cast<int>(ui::ROW_LIMIT); ++i)
        history.push_back(sample_entry(i));
    for (auto _ : state)
        for (const auto& entry : history)
            benchmark::DoNotOptimize(ui::history_row(entry));
}
BENCHMARK(BM_BuildRows)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
