// A find keystroke on a 2 MB shown body (a laid-out JSON listing cut at the display cap): the
// search, the count and the matches in viewer offsets. Goal: under 16 ms a keystroke.
//   FirstKeystroke: a fresh search (the first letter typed, or any query after a backspace).
//   NextKeystroke:  the query extended by one character, refining the previous result.
#include <benchmark/benchmark.h>

#include "http/json_body.hpp"
#include "http/response_text.hpp"
#include "http/text_find.hpp"

namespace {

const std::string& shown_body() {
    static const std::string text = [] {
        const std::vector<larkspan::NameValue> json = {{"content-type", "application/json"}};
        std::string body = larkspan::format_body_text(larkspan::bench::make_json_body(3u << 20), json);
        body.resize(2u << 20);
        return body;
    }();
    return text;
}

struct Query {
    const char* text;
    bool match_case;
};
const Query QUERIES[] = {
    {"e", false},          // the commonest letter: some 200,000 matches
    {"e", true},           //
    {"user 1", false},     // what a user types
    {"\u00fcrich", false}, // a first character outside ASCII: every lead byte is a candidate
    {"zzz", false},        // nothing to find
    {"\"email\"", true},   //
};

void record(benchmark::State& state, const Query& query, const larkspan::FindResult& result) {
    state.SetLabel(std::string(query.text) + (query.match_case ? " (case)" : ""));
    state.counters["matches"] = static_cast<double>(result.matches.size());
}

void BM_FirstKeystroke(benchmark::State& state) {
    const std::string& text = shown_body();
    const Query& query = QUERIES[state.range(0)];
    larkspan::FindResult result;
    for (auto _ : state) {
        result = larkspan::find_in_text(text, query.text, query.match_case);
        const auto ranges = larkspan::to_viewer_ranges(text, result.matches);
        benchmark::DoNotOptimize(ranges.data());
        benchmark::DoNotOptimize(result.matches.size());
    }
    record(state, query, result);
}
BENCHMARK(BM_FirstKeystroke)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// Arg: how many characters of "user 12" the previous result had.
void BM_NextKeystroke(benchmark::State& state) {
    const std::string& text = shown_body();
    const std::string typed = "user 12";
    const auto before = static_cast<std::size_t>(state.range(0));
    const larkspan::FindResult previous = larkspan::find_in_text(text, typed.substr(0, before), false);
    const std::string query = typed.substr(0, before + 1);
    larkspan::FindResult result;
    for (auto _ : state) {
        result = larkspan::find_in_text(text, query, false, &previous);
        const auto ranges = larkspan::to_viewer_ranges(text, result.matches);
        benchmark::DoNotOptimize(ranges.data());
    }
    state.SetLabel(query);
    state.counters["matches"] = static_cast<double>(result.matches.size());
}
BENCHMARK(BM_NextKeystroke)->DenseRange(1, 6)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
