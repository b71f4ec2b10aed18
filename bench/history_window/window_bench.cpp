// The history window.
//   BM_ColdOpen: logs of 10,000, 100,000 and 1,000,000 lines, each opening in a new process (a
//   cold start of the program's code and heap; the log itself is in the page cache): the time from
//   the open until the window's first paint has reached the display, then until the whole log is
//   indexed (index_ms, 0 when the window needed no index), the resident memory that opening added
//   once indexed, and one search keystroke after that until the rows are painted; beside them the
//   reference of reading the log file once.
//   The others, in this process with 100,000 entries: opening again, one keystroke of the search
//   (matching over every entry, reading the records of at most 500 rows, making and showing those
//   in view), and their parts (BM_BuildRows: all 500 rows made, as the window did before its list
//   made rows only in view).
// The display is the environment's (QT_QPA_PLATFORM, DISPLAY); offscreen when none is chosen.
#include <benchmark/benchmark.h>

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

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

int write_log(const std::filesystem::path& path, int lines) {
    std::error_code failed;
    std::filesystem::create_directories(path.parent_path(), failed);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < lines; ++i) {
        auto line = history_entry_to_json(sample_entry(i));
        if (!line) return 1;
        out << *line << '\n';
    }
    out.close();
    return out ? 0 : 1;
}

// A data folder with a log of `lines` lines, made once per size; the folders go at exit.
const std::string& data_folder(int lines) {
    static std::map<int, std::string> folders;
    if (auto found = folders.find(lines); found != folders.end()) return found->second;
    std::string pattern = (std::filesystem::temp_directory_path() / "larkspan-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    if (folders.empty())
        std::atexit([] {
            std::error_code ignored;
            for (const auto& [size, folder] : folders)
                std::filesystem::remove_all(folder, ignored);
        });
    const char* before = std::getenv("LOCALAPPDATA");
    const std::string kept = before ? before : "";
    ::setenv("LOCALAPPDATA", pattern.c_str(), 1);
    if (write_log(history_path(), lines) != 0) std::abort();
    if (before) ::setenv("LOCALAPPDATA", kept.c_str(), 1);
    return folders.emplace(lines, pattern).first->second;
}

// The data folder of the in-process benchmarks.
void prepare_data_folder() {
    ::setenv("LOCALAPPDATA", data_folder(ENTRIES).c_str(), 1);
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
    if (!platform::testing::wait_until(ui::history_indexed, 60'000)) std::abort();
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

long resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
    return 0;
}

// Counts the paints of the widgets of one window.
class PaintWatch : public QObject {
  public:
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) ++paints;
        return false;
    }
};

// Processes events until a paint has happened and been flushed; false after the deadline.
bool until_painted(PaintWatch& watch, int timeout_ms) {
    const int before = watch.paints;
    const bool painted = platform::testing::wait_until([&] { return watch.paints > before; }, timeout_ms);
    platform::testing::process_events();
    QGuiApplication::sync();
    return painted;
}

// In the child: opens the window over the log of LOCALAPPDATA and prints
// "<open ms> <added KiB> <keystroke ms> <index ms>".
int cold_open_child() {
    start_platform();
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    const long before = resident_kib();
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    if (!ui::open_history_window()) return 1;
    if (!until_painted(watch, 60'000)) return 1;
    const double open_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!platform::testing::wait_until(ui::history_indexed, 60'000)) return 1;
    platform::testing::process_events();
    const double index_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const long added = resident_kib() - before;
    auto box = search_box();
    const auto typed = Clock::now();
    box.SetText("orders/12");
    if (!until_painted(watch, 60'000)) return 1;
    const double keystroke_ms = std::chrono::duration<double, std::milli>(Clock::now() - typed).count();
    std::printf("%.2f %ld %.2f %.2f\n", open_ms, added, keystroke_ms, index_ms);
    std::fflush(stdout);
    ui::close_history_window();
    platform::testing::process_events();
    platform::shutdown_platform();
    return 0;
}

// Runs this program as the child over `folder`; its line of figures, empty on failure.
std::string run_child(const std::string& folder) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    std::vector<std::string> texts;
    for (char** entry = environ; *entry; ++entry)
        if (!std::string_view(*entry).starts_with("LOCALAPPDATA=")) texts.emplace_back(*entry);
    texts.push_back("LOCALAPPDATA=" + folder);
    std::vector<char*> envp;
    for (auto& text : texts)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string flag = "--cold-open-child";
    char* argv[] = {self.data(), flag.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string line;
    if (spawned == 0) {
        char buffer[256];
        ssize_t n;
        while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
            line.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return line;
}

// The reference: one read of the whole log file, from the page cache.
double read_log_ms(const std::string& folder) {
    const std::string path = folder + "/Larkspan/history.jsonl";
    std::vector<char> buffer(std::size_t{1} << 20);
    const auto start = std::chrono::steady_clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_ColdOpen(benchmark::State& state) {
    const std::string& folder = data_folder(static_cast<int>(state.range(0)));
    double added_kib = 0, keystroke_ms = 0, read_ms = 0, index_ms = 0;
    for (auto _ : state) {
        const std::string line = run_child(folder);
        double open_ms = 0, keystroke = 0, indexed = 0;
        long added = 0;
        if (std::sscanf(line.c_str(), "%lf %ld %lf %lf", &open_ms, &added, &keystroke, &indexed) != 4) {
            state.SkipWithError("the child did not open the window");
            break;
        }
        state.SetIterationTime(open_ms / 1000.0);
        added_kib += static_cast<double>(added);
        keystroke_ms += keystroke;
        index_ms += indexed;
        read_ms += read_log_ms(folder);
    }
    std::error_code ignored;
    state.counters["log_MiB"] =
        static_cast<double>(std::filesystem::file_size(folder + "/Larkspan/history.jsonl", ignored)) /
        (1 << 20);
    state.counters["added_MiB"] = benchmark::Counter(added_kib / 1024.0, benchmark::Counter::kAvgIterations);
    state.counters["keystroke_ms"] = benchmark::Counter(keystroke_ms, benchmark::Counter::kAvgIterations);
    state.counters["index_ms"] = benchmark::Counter(index_ms, benchmark::Counter::kAvgIterations);
    state.counters["read_log_ms"] = benchmark::Counter(read_ms, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ColdOpen)
    ->ArgName("lines")
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--cold-open-child") == 0) return cold_open_child();
    // The generator alone, for trying the window by hand: a log of that many lines in the data
    // folder of LOCALAPPDATA, replacing the one there.
    if (argc == 3 && std::strcmp(argv[1], "--write-log") == 0)
        return write_log(history_path(), std::atoi(argv[2]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
