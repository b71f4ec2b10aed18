// Runs the program and a minimal Qt window, each from process start until it has shown its
// window and left again (LARKSPAN_CLOSE_AFTER_START=1, offscreen), and reports the wall time and
// the child's peak resident memory, then the two ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

struct Sample {
    double seconds = 0;
    long peak_rss_kib = 0;
    bool ok = false;
};

struct Summary {
    std::vector<double> seconds;
    long peak_rss_kib = 0;
};

std::map<std::string, Summary>& summaries() {
    static std::map<std::string, Summary> all;
    return all;
}

const std::string& data_folder() {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "larkspan-bench-XXXXXX").string();
        return std::string(::mkdtemp(pattern.data()) ? pattern
                                                     : std::filesystem::temp_directory_path().string());
    }();
    return folder;
}

Sample run_once(const char* program, const char* argument) {
    std::vector<std::string> texts;
    for (char** entry = environ; *entry; ++entry) {
        std::string_view text = *entry;
        if (text.starts_with("QT_QPA_PLATFORM=") || text.starts_with("LOCALAPPDATA=") ||
            text.starts_with("LARKSPAN_CLOSE_AFTER_START="))
            continue;
        texts.emplace_back(text);
    }
    texts.push_back("QT_QPA_PLATFORM=offscreen");
    texts.push_back("LARKSPAN_CLOSE_AFTER_START=1");
    texts.push_back("LOCALAPPDATA=" + data_folder());
    std::vector<char*> envp;
    for (auto& text : texts)
        envp.push_back(text.data());
    envp.push_back(nullptr);

    std::string path = program;
    std::string option = argument ? argument : "";
    char* argv[] = {path.data(), argument ? option.data() : nullptr, nullptr};
    Sample sample;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    // The children's toolkit notes would drown the table.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return sample;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return sample;
    sample.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sample.peak_rss_kib = usage.ru_maxrss;
    sample.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return sample;
}

void start_up(benchmark::State& state, const char* name, const char* program, const char* argument) {
    Summary& summary = summaries()[name];
    for (auto _ : state) {
        const Sample sample = run_once(program, argument);
        if (!sample.ok) {
            state.SkipWithError("the program did not start and exit cleanly");
            break;
        }
        state.SetIterationTime(sample.seconds);
        summary.seconds.push_back(sample.seconds);
        summary.peak_rss_kib = std::max(summary.peak_rss_kib, sample.peak_rss_kib);
    }
    state.counters["peak_rss_MiB"] = static_cast<double>(summary.peak_rss_kib) / 1024.0;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

BENCHMARK_CAPTURE(start_up, minimal_window, "minimal", MINIMAL_WINDOW_EXECUTABLE, nullptr)
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(start_up, minimal_window_with_text, "minimal_text", MINIMAL_WINDOW_EXECUTABLE, "text")
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(start_up, larkspan, "larkspan", LARKSPAN_EXECUTABLE, nullptr)
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Summary& larkspan = summaries()["larkspan"];
    for (const char* yardstick : {"minimal", "minimal_text"}) {
        const Summary& minimal = summaries()[yardstick];
        if (minimal.seconds.empty() || larkspan.seconds.empty() || minimal.peak_rss_kib == 0) continue;
        std::printf(
            "against %s: start-up (median, start to shown and closed) %.1f ms vs %.1f ms, ratio %.2f; "
            "peak memory %.1f MiB vs %.1f MiB, ratio %.2f\n",
            yardstick, median(larkspan.seconds) * 1e3, median(minimal.seconds) * 1e3,
            median(larkspan.seconds) / median(minimal.seconds), larkspan.peak_rss_kib / 1024.0,
            minimal.peak_rss_kib / 1024.0,
            static_cast<double>(larkspan.peak_rss_kib) / static_cast<double>(minimal.peak_rss_kib));
    }
    std::error_code ignored;
    std::filesystem::remove_all(data_folder(), ignored);
    return 0;
}
