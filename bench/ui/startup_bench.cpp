// The first painted frame and the idle memory of the program against a minimal Qt window built
// the same way, on a real X server: the display of the session, or an Xvfb of our own when there
// is none. Each run is a new process with the same preloaded hook (first_paint_hook.cpp): the
// time is from the spawn until the hook says the first frame has reached the server; the idle
// memory is the resident size a second later, with the event loop idle; beside them the processor
// time until the first paint, of the UI thread and of the whole process; the hook then quits the
// application, which leaves the way it always does, and must exit with 0.
//
// The program starts over no tabs file and over one of 20 tabs (each with parameters, headers and a
// JSON body), which it restores before its first paint, and over none with an address given.
//
// Run with --benchmark_repetitions=N --benchmark_enable_random_interleaving=true for medians.
// STARTUP_BENCH_COMPARE=<program>[:<program>...] adds the rows "first_paint/compared_<n>/..." of other
// builds of the program (an earlier one, say), so that a change is measured against it in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "storage/open_tabs.hpp"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const std::string& data_folder() {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "larkspan-bench-XXXXXX").string();
        return std::string(::mkdtemp(pattern.data()) ? pattern
                                                     : std::filesystem::temp_directory_path().string());
    }();
    return folder;
}

// An X server for the children: $DISPLAY, else an Xvfb started here (and stopped at exit).
struct Display {
    std::string name;
    pid_t server = -1;
};

Display& display() {
    static Display made = [] {
        Display d;
        if (const char* own = std::getenv("DISPLAY"); own && *own && !std::getenv("BENCH_OWN_XVFB")) {
            d.name = own;
            return d;
        }
        int fds[2];
        if (::pipe(fds) != 0) return d;
        const std::string fd_text = std::to_string(fds[1]);
        char* argv[] = {const_cast<char*>("Xvfb"),    const_cast<char*>("-displayfd"), const_cast<char*>(fd_text.c_str()),
                        const_cast<char*>("-screen"), const_cast<char*>("0"),          const_cast<char*>("1600x1200x24"),
                        const_cast<char*>("-nolisten"), const_cast<char*>("tcp"),      nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const int spawned = posix_spawnp(&d.server, "Xvfb", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) {
            ::close(fds[0]);
            d.server = -1;
            return d;
        }
        // Xvfb writes its display number once it accepts connections.
        char number[32] = {};
        pollfd ready{fds[0], POLLIN, 0};
        if (::poll(&ready, 1, 10'000) == 1) {
            const ssize_t n = ::read(fds[0], number, sizeof number - 1);
            if (n > 0) d.name = ":" + std::string(number, static_cast<std::size_t>(n - (number[n - 1] == '\n')));
        }
        ::close(fds[0]);
        return d;
    }();
    return made;
}

// Never sent: the window only shows it.
constexpr const char* START_ADDRESS = "http://127.0.0.1:9/items";

struct Sample {
    double paint_ms = 0;
    double idle_mib = 0;
    double peak_mib = 0;
    double ui_cpu_ms = 0;      // processor time of the UI thread until the first paint
    double process_cpu_ms = 0; // of all the process's threads
    bool ok = false;
};

// Reads one line from fd within the deadline; empty when none came.
std::string read_line(int fd, Clock::time_point deadline) {
    std::string line;
    char c;
    while (Clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(std::max<long>(left.count(), 1))) != 1) continue;
        if (::read(fd, &c, 1) != 1) return {};
        if (c == '\n') return line;
        line += c;
    }
    return {};
}

Sample run_once(const char* program, const char* argument) {
    Sample sample;
    int fds[2];
    if (::pipe(fds) != 0) return sample;
    std::vector<std::string> texts;
    const auto replaced = [](std::string_view text) {
        for (const char* name : {"QT_QPA_PLATFORM=", "LOCALAPPDATA=", "LARKSPAN_CLOSE_AFTER_START=", "DISPLAY=",
                                 "WAYLAND_DISPLAY=", "LD_PRELOAD=", "FIRST_PAINT_FD="})
            if (text.starts_with(name)) return true;
        return false;
    };
    for (char** entry = environ; *entry; ++entry)
        if (!replaced(*entry)) texts.emplace_back(*entry);
    texts.push_back("QT_QPA_PLATFORM=xcb");
    texts.push_back("DISPLAY=" + display().name);
    texts.push_back("LOCALAPPDATA=" + data_folder());
    texts.push_back(std::string("LD_PRELOAD=") + FIRST_PAINT_HOOK);
    texts.push_back("FIRST_PAINT_FD=" + std::to_string(fds[1]));
    std::vector<char*> envp;
    for (auto& text : texts)
        envp.push_back(text.data());
    envp.push_back(nullptr);

    std::string path = program;
    std::string option = argument ? argument : "";
    char* argv[] = {path.data(), argument ? option.data() : nullptr, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0); // the toolkit's notes
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = -1;
    const auto start = Clock::now();
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return sample;
    }
    const auto deadline = start + std::chrono::seconds(30);
    const bool painted = read_line(fds[0], deadline) == "painted";
    sample.paint_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const std::string cpu = painted ? read_line(fds[0], deadline) : std::string();
    if (long long ui = 0, all = 0; std::sscanf(cpu.c_str(), "cpu %lld %lld", &ui, &all) == 2) {
        sample.ui_cpu_ms = static_cast<double>(ui) / 1000.0;
        sample.process_cpu_ms = static_cast<double>(all) / 1000.0;
    }
    const std::string idle = painted ? read_line(fds[0], deadline) : std::string();
    ::close(fds[0]);
    if (idle.starts_with("idle ")) sample.idle_mib = std::atof(idle.c_str() + 5) / 1024.0;
    if (!painted || idle.empty()) ::kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return sample;
    sample.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
    sample.ok = painted && !idle.empty() && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return sample;
}

// The tabs file the next run starts over: none, or `count` tabs of a plausible size.
bool prepare_tabs(int count) {
    const std::filesystem::path folder = std::filesystem::path(data_folder()) / "Larkspan";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    std::filesystem::remove(folder / "open_tabs.json", error);
    if (count == 0) return true;
    larkspan::OpenTabs tabs;
    for (int i = 0; i < count; ++i) {
        larkspan::OpenTab tab;
        tab.entry.method = i % 2 ? "POST" : "GET";
        tab.entry.url = "https://api.example.com/v1/items/" + std::to_string(i) + "?expand=owner";
        tab.entry.params = {{"expand", "owner"}, {"page", std::to_string(i)}};
        tab.entry.headers = {{"Accept", "application/json"}, {"X-Request-Id", "bench-" + std::to_string(i)}};
        tab.entry.body_type = "JSON";
        tab.entry.body = R"({"name": "item )" + std::to_string(i) + R"(", "tags": ["a", "b", "c"], "count": 3})";
        tab.section = static_cast<std::uint64_t>(i % 3);
        tabs.tabs.push_back(std::move(tab));
    }
    tabs.selected = 7;
    const auto text = larkspan::open_tabs_to_json(tabs);
    if (!text) return false;
    std::FILE* out = std::fopen((folder / "open_tabs.json").c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(text->data(), 1, text->size(), out) == text->size();
    return std::fclose(out) == 0 && written;
}

void first_paint(benchmark::State& state, const char* program, const char* argument, int tabs = 0) {
    if (display().name.empty()) {
        state.SkipWithError("no X server: set DISPLAY or install Xvfb");
        return;
    }
    double idle = 0, peak = 0, ui_cpu = 0, process_cpu = 0;
    for (auto _ : state) {
        if (!prepare_tabs(tabs)) {
            state.SkipWithError("the tabs file could not be written");
            break;
        }
        const Sample sample = run_once(program, argument);
        if (!sample.ok) {
            state.SkipWithError("the program did not paint, idle and exit with 0");
            break;
        }
        state.SetIterationTime(sample.paint_ms / 1000.0);
        idle += sample.idle_mib;
        ui_cpu += sample.ui_cpu_ms;
        process_cpu += sample.process_cpu_ms;
        peak = std::max(peak, sample.peak_mib);
    }
    state.counters["idle_MiB"] = benchmark::Counter(idle, benchmark::Counter::kAvgIterations);
    state.counters["peak_MiB"] = peak;
    state.counters["ui_cpu_ms"] = benchmark::Counter(ui_cpu, benchmark::Counter::kAvgIterations);
    state.counters["cpu_ms"] = benchmark::Counter(process_cpu, benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK_CAPTURE(first_paint, minimal_window, MINIMAL_WINDOW_EXECUTABLE, nullptr)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(first_paint, minimal_window_with_text, MINIMAL_WINDOW_EXECUTABLE, "text")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(first_paint, larkspan, LARKSPAN_EXECUTABLE, nullptr)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(first_paint, larkspan_20_restored_tabs, LARKSPAN_EXECUTABLE, nullptr, 20)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// An address on the command line, which starts loading the HTTP client beside the window.
BENCHMARK_CAPTURE(first_paint, larkspan_with_address, LARKSPAN_EXECUTABLE, START_ADDRESS)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    benchmark::Initialize(&argc, argv);
    static std::vector<std::string> compared;
    if (const char* others = std::getenv("STARTUP_BENCH_COMPARE"); others && *others) {
        for (std::string_view rest = others; !rest.empty();) {
            const std::size_t end = std::min(rest.find(':'), rest.size());
            if (end > 0) compared.emplace_back(rest.substr(0, end));
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
        for (std::size_t i = 0; i < compared.size(); ++i)
            for (const int tabs : {0, 20, -1}) // -1: no tabs file, an address given
                benchmark::RegisterBenchmark(("first_paint/compared_" + std::to_string(i + 1) +
                                              (tabs == 0 ? "" : tabs > 0 ? "_20_restored_tabs" : "_with_address"))
                                                 .c_str(),
                                             [i, tabs](benchmark::State& state) {
                                                 first_paint(state, compared[i].c_str(),
                                                             tabs < 0 ? START_ADDRESS : nullptr, std::max(tabs, 0));
                                             })
                    ->UseManualTime()
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (display().server > 0) {
        ::kill(display().server, SIGTERM);
        ::waitpid(display().server, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(data_folder(), ignored);
    return 0;
}
