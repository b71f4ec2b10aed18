// The storage operations on real files in a temporary data folder: loading the history log,
// appending to it, the history index at 10k, 100k and 1M lines (the newest 500 entries, the whole
// index with the memory it adds, a search at 1M), and adding to a favorites file of 1,000 and
// 10,000 favorites.
#include <array>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "history_window/history_search.hpp"
#include "model/json.hpp"
#include "storage/favorites.hpp"
#include "storage/file_store.hpp"
#include "storage/history.hpp"
#include "storage/history_index.hpp"

namespace {

using namespace larkspan;

std::filesystem::path bench_root;

void remove_bench_root() {
    std::error_code ignored;
    std::filesystem::remove_all(bench_root, ignored);
}

// One temporary base for the whole run, reached through LOCALAPPDATA as the program reaches it.
// Every benchmark starts in its "local" folder; the logs of each size have folders of their own.
void ensure_environment() {
    if (bench_root.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "larkspan-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        bench_root = pattern;
        std::filesystem::create_directories(bench_root / "config");
        std::filesystem::create_directories(bench_root / "home");
        ::setenv("XDG_CONFIG_HOME", (bench_root / "config").c_str(), 1);
        ::setenv("HOME", (bench_root / "home").c_str(), 1);
        std::atexit(remove_bench_root);
    }
    ::setenv("LOCALAPPDATA", (bench_root / "local").c_str(), 1);
}

// What a log holds in practice: mostly GETs with a few parameters and headers, some JSON POSTs
// with a bearer token, now and then a failed request.
HistoryEntry typical_entry(int i) {
    HistoryEntry e;
    e.timestamp = 1767225600 + i;
    e.headers = {{"Accept", "application/json", true}, {"User-Agent", "Larkspan/0.1", true}};
    if (i % 10 < 6) {
        e.method = "GET";
        e.url = "https://api.example.test/v2/orders";
        e.params = {
            {"page", std::to_string(i % 50), true}, {"limit", "25", true}, {"sort", "-created", false}};
        e.body_type = "None";
        e.status = 200;
        e.elapsed_ms = 40 + i % 300;
    } else if (i % 10 < 9) {
        e.method = "POST";
        e.url = "https://api.example.test/v2/orders/" + std::to_string(i) + "/items";
        e.headers.push_back({"Content-Type", "application/json", true});
        e.auth.kind = AuthKind::Bearer;
        e.auth.token = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJiZW5jaCJ9.c2lnbmF0dXJl";
        e.body_type = "JSON";
        e.body =
            "{\n  \"sku\": \"LK-" + std::to_string(i) +
            "\",\n  \"quantity\": 3,\n  \"note\": \"leave at the door, ring twice\",\n  \"gift\": false\n}";
        e.status = 201;
        e.elapsed_ms = 120 + i % 500;
    } else {
        e.method = "DELETE";
        e.url = "https://unreachable.example.test/v2/orders/" + std::to_string(i);
        e.body_type = "None";
        e.error = "Could not resolve host: unreachable.example.test";
    }
    return e;
}

// Writes a log of `count` typical entries directly, without the cost of `count` appends.
bool write_log(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        auto line = history_entry_to_json(typical_entry(i));
        if (!line) return false;
        text += *line;
        text += '\n';
    }
    std::filesystem::create_directories(history_path().parent_path());
    std::ofstream(history_path(), std::ios::binary | std::ios::trunc) << text;
    return true;
}

// The log of each size is written once per run, in a data folder of its own, and kept.
void ensure_log(int count) {
    const auto folder = bench_root / ("log-" + std::to_string(count));
    ::setenv("LOCALAPPDATA", folder.c_str(), 1);
    if (std::filesystem::exists(history_path())) return;
    if (!write_log(count)) std::abort();
}

void BM_LoadHistory(benchmark::State& state) {
    ensure_environment();
    const int count = static_cast<int>(state.range(0));
    ensure_log(count);
    const auto bytes = std::filesystem::file_size(history_path());
    for (auto _ : state) {
        auto entries = load_history();
        if (entries.size() != static_cast<std::size_t>(count)) state.SkipWithError("entries went missing");
        benchmark::DoNotOptimize(entries);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_LoadHistory)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadHistory)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

long resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

// The floor of any reading of the log: its bytes through one buffer, nothing done with them.
void BM_ReadLogBytes(benchmark::State& state) {
    ensure_environment();
    ensure_log(static_cast<int>(state.range(0)));
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        std::ifstream in(history_path(), std::ios::binary);
        std::size_t total = 0;
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
            total += static_cast<std::size_t>(in.gcount());
        benchmark::DoNotOptimize(total);
    }
    state.counters["log_MB"] = static_cast<double>(std::filesystem::file_size(history_path())) / 1e6;
}
BENCHMARK(BM_ReadLogBytes)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// What the history window shows first: the newest 500 entries, read backwards from the end.
void BM_NewestHistory500(benchmark::State& state) {
    ensure_environment();
    ensure_log(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto newest = read_newest_history(500);
        if (newest.entries.size() != 500) state.SkipWithError("entries went missing");
        benchmark::DoNotOptimize(newest);
    }
}
BENCHMARK(BM_NewestHistory500)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The whole index with the window's own search text. The memory it adds is measured with the
// index alive, after giving back what earlier iterations left to the allocator.
void BM_BuildHistoryIndex(benchmark::State& state) {
    ensure_environment();
    const int count = static_cast<int>(state.range(0));
    ensure_log(count);
    const double log_bytes = static_cast<double>(std::filesystem::file_size(history_path()));
    double added = 0, held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ::malloc_trim(0);
        const long before = resident_bytes();
        state.ResumeTiming();
        auto index = build_history_index(ui::append_entry_fields);
        if (!index || index->size() != static_cast<std::size_t>(count))
            state.SkipWithError("entries went missing");
        state.PauseTiming();
        added = static_cast<double>(resident_bytes() - before);
        // What the index itself holds, beside what the allocator keeps of the reading's garbage.
        held = static_cast<double>(index->offsets.capacity() * 8 + index->lengths.capacity() * 4);
        for (const auto& block : index->blocks)
            held += static_cast<double>(block.text.capacity() + block.ends.capacity() * 4);
        index = {};
        state.ResumeTiming();
    }
    state.counters["log_MB"] = log_bytes / 1e6;
    state.counters["rss_added_MB"] = added / 1e6;
    state.counters["rss_per_log_byte"] = added / log_bytes;
    state.counters["index_MB"] = held / 1e6;
}
BENCHMARK(BM_BuildHistoryIndex)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A search keystroke over the whole index at 1M lines: a rare key, a common one, one letter.
void BM_SearchHistoryIndex(benchmark::State& state) {
    ensure_environment();
    ensure_log(1000000);
    static std::optional<HistoryIndex> index;
    if (!index) index = build_history_index(ui::append_entry_fields).value();
    static const std::array<std::string, 3> keys = {"orders/999999/items", "application/json", "e"};
    const std::string& key = keys[static_cast<std::size_t>(state.range(0))];
    std::size_t count = 0;
    for (auto _ : state) {
        auto matches = find_history_matches(*index, key, 500);
        count = matches.count;
        benchmark::DoNotOptimize(matches);
    }
    state.SetLabel(key);
    state.counters["matches"] = static_cast<double>(count);
}
BENCHMARK(BM_SearchHistoryIndex)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_AppendHistory(benchmark::State& state) {
    ensure_environment();
    (void)clear_history(); // a fresh log; a failure shows in the appends
    int i = 0;
    for (auto _ : state) {
        if (!append_history(typical_entry(i++)).has_value()) state.SkipWithError("append failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AppendHistory)->Unit(benchmark::kMicrosecond);

std::vector<Favorite> typical_favorites(int count) {
    std::vector<Favorite> favorites;
    for (int i = 0; i < count; ++i)
        favorites.push_back({"Favorite " + std::to_string(i), typical_entry(i)});
    return favorites;
}

// Adding into a file of range(0) favorites, the same names again so the list keeps its size. Each
// add finds the file as this process left it, as when the user saves one favorite after another.
void BM_AddFavorite(benchmark::State& state) {
    ensure_environment();
    const int count = static_cast<int>(state.range(0));
    if (!write_favorites(favorites_path(), typical_favorites(count)).has_value()) {
        state.SkipWithError("writing the favorites failed");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        const int n = i++ % count;
        if (!add_favorite({"Favorite " + std::to_string(n), typical_entry(n)}).has_value())
            state.SkipWithError("add failed");
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["file_kB"] = static_cast<double>(std::filesystem::file_size(favorites_path())) / 1e3;
}
BENCHMARK(BM_AddFavorite)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same add when another process wrote the file last (or it is this process's first add): every
// favorite is read.
void BM_AddFavoriteAfterAnotherWriter(benchmark::State& state) {
    ensure_environment();
    const int count = static_cast<int>(state.range(0));
    const auto favorites = typical_favorites(count);
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!write_favorites(favorites_path(), favorites).has_value()) state.SkipWithError("write failed");
        state.ResumeTiming();
        const int n = i++ % count;
        if (!add_favorite({"Favorite " + std::to_string(n), typical_entry(n)}).has_value())
            state.SkipWithError("add failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddFavoriteAfterAnotherWriter)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of an add: replacing the file with the same bytes (unique temporary file, fsync, rename,
// fsync of the folder), no JSON work at all.
void BM_ReplaceFavoritesFileOnly(benchmark::State& state) {
    ensure_environment();
    const auto text = favorites_to_json(typical_favorites(static_cast<int>(state.range(0))));
    if (!text || !write_favorites(favorites_path(), {}).has_value()) {
        state.SkipWithError("writing the favorites failed");
        return;
    }
    for (auto _ : state)
        if (!storage::replace_file(favorites_path(), *text).has_value())
            state.SkipWithError("replace failed");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReplaceFavoritesFileOnly)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
