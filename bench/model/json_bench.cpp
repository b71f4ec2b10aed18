// Reading and writing the records' JSON: one typical history line (every field used) and a
// favorites file of 1,000 favorites, with and without secret fields (which are protected on every
// write and opened on every read).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "model/json.hpp"
#include "model/json_reader.hpp"

using namespace larkspan;

namespace {

// The protection key is made in a temporary folder, never in the user's own.
struct TempKeyFolder {
    std::filesystem::path folder;
    TempKeyFolder() {
        // mkdtemp fills in the six X's in place, so it needs a writable string; the finished name
        // is then kept in folder.
        std::string pattern = (std::filesystem::temp_directory_path() / "larkspan-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) folder = pattern;
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    // The error_code overload reports a failed removal instead of throwing, and an exception
    // leaving a destructor would end the program.
    ~TempKeyFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};
// Being at namespace scope, it is built before main runs a benchmark, so the environment is
// already changed when the first secret is protected. The folder is removed after main returns.
const TempKeyFolder key_folder;

// n sets the timestamp and the end of the URL, so that the entries of a list differ: 7 gives
// 1767225607 and /v2/orders/7. secrets decides only whether the token is filled; the kind stays
// Bearer either way.
HistoryEntry typical_entry(bool secrets, int n = 0) {
    HistoryEntry e;
    e.timestamp = 1'767'225'600 + n;
    e.method = "POST";
    e.url = "https://api.example.test/v2/orders/" + std::to_string(n);
    e.params = {{"page", "2", true}};
    e.headers = {{"Accept", "application/json", true}};
    e.cookies = {{"session", "c29tZQ", true}};
    e.auth.kind = AuthKind::Bearer;
    e.auth.username = "alice";
    if (secrets) e.auth.token = "eyJhbGciOiJIUzI1NiJ9.c2lnbmF0dXJl";
    e.body_type = "JSON";
    e.body = "{\"item\": \"caf\u00e9\", \"quantity\": 3}";
    e.status = 201;
    e.elapsed_ms = 184;
    return e;
}

// Numbers run from 0 to 999 and go into both the name and the entry.
std::vector<Favorite> favorites(bool secrets) {
    std::vector<Favorite> list;
    for (int i = 0; i < 1000; ++i)
        list.push_back({"Favorite " + std::to_string(i), typical_entry(secrets, i)});
    return list;
}

// A write that fails adds no bytes, so the rate counts only text that was produced.
void write_line(benchmark::State& state) {
    const HistoryEntry e = typical_entry(state.range(0) != 0);
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto line = history_entry_to_json(e);
        bytes += line ? line->size() : 0;
        benchmark::DoNotOptimize(line);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    // One more write, outside the timed loop, gives the length; a failure shows as 0.
    state.counters["line_bytes"] = static_cast<double>(history_entry_to_json(e).value_or("").size());
}

void read_line(benchmark::State& state) {
    // Written before the loop, so that only the reading is timed.
    const std::string line = history_entry_to_json(typical_entry(state.range(0) != 0)).value_or("");
    for (auto _ : state) {
        auto entry = history_entry_from_json(line);
        benchmark::DoNotOptimize(entry);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
    state.counters["line_bytes"] = static_cast<double>(line.size());
}

void write_favorites(benchmark::State& state) {
    const std::vector<Favorite> list = favorites(state.range(0) != 0);
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto text = favorites_to_json(list);
        bytes += text ? text->size() : 0;
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void read_favorites(benchmark::State& state) {
    const std::string text = favorites_to_json(favorites(state.range(0) != 0)).value_or("");
    for (auto _ : state) {
        auto list = favorites_from_json(text);
        benchmark::DoNotOptimize(list);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    // Comparing this figure between the two arguments shows how much the tokens add to the text.
    state.counters["file_bytes"] = static_cast<double>(text.size());
}

// The syntax layer alone, on the same favorites text.
void validate_favorites(benchmark::State& state) {
    // This is the text read_favorites gets with argument 0, so the two times can be compared
    // directly.
    const std::string text = favorites_to_json(favorites(false)).value_or("");
    for (auto _ : state)
        benchmark::DoNotOptimize(validate_json_text(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

} // namespace

// The argument reaches the function as state.range(0), and the run is named after it, as in
// write_line/secrets:1.
BENCHMARK(write_line)->ArgName("secrets")->Arg(0)->Arg(1);
BENCHMARK(read_line)->ArgName("secrets")->Arg(0)->Arg(1);
BENCHMARK(write_favorites)->ArgName("secrets")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(read_favorites)->ArgName("secrets")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(validate_favorites)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
