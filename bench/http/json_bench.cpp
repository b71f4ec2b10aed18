// Repeated calls in one process, on the two shapes of json_body.hpp (shape 0: the array of small
// records, 1: deep nesting with long escaped strings), 50 MB each (and the array shape at 1 MB):
//   format_body_text (the capped layout the card shows) beside simdjson's parse with a reused
//   parser, the pair whose first calls in a fresh process bench_http_json_once compares;
//   the full sorted layout beside libjq's parse and sorted, indented dump in the same loop, the
//   in-process half of the comparison with `jq -S .` (the whole-process half is jq_compare.sh);
//   the same layout streamed to a sink that keeps nothing.
// `--write-body=FILE` writes the 50 MB array body.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>

extern "C" {
#include <jv.h> // a C header without its own linkage block
}
#include <simdjson.h>

#include "http/json_body.hpp"
#include "http/json_layout_stream.hpp"
#include "http/response_text.hpp"

namespace {

constexpr std::size_t SMALL = 1 << 20;
constexpr std::size_t LARGE = 50u << 20;

const std::string& body(std::int64_t shape, std::size_t size) {
    static const std::string small = larkspan::bench::make_json_body(SMALL);
    static const std::string large = larkspan::bench::make_json_body(LARGE);
    static const std::string deep = larkspan::bench::make_deep_json_body(LARGE);
    if (shape == 1) return deep;
    return size == SMALL ? small : large;
}

const std::vector<larkspan::NameValue> HEADERS = {{"content-type", "application/json"}};

void BM_FormatBodyText(benchmark::State& state) {
    const std::string& text = body(state.range(0), static_cast<std::size_t>(state.range(1)));
    for (auto _ : state) {
        std::string shown = larkspan::format_body_text(text, HEADERS);
        benchmark::DoNotOptimize(shown.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FormatBodyText)
    ->ArgNames({"shape", "bytes"})
    ->Args({0, SMALL})
    ->Args({0, LARGE})
    ->Args({1, LARGE})
    ->Unit(benchmark::kMillisecond);

void BM_SimdjsonParse(benchmark::State& state) {
    const std::string& text = body(state.range(0), static_cast<std::size_t>(state.range(1)));
    const simdjson::padded_string padded(text);
    simdjson::dom::parser parser;
    for (auto _ : state) {
        auto document = parser.parse(padded);
        if (document.error()) state.SkipWithError("simdjson refused the body");
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SimdjsonParse)
    ->ArgNames({"shape", "bytes"})
    ->Args({0, SMALL})
    ->Args({0, LARGE})
    ->Args({1, LARGE})
    ->Unit(benchmark::kMillisecond);

void BM_FullLayout(benchmark::State& state) {
    const std::string& text = body(state.range(0), LARGE);
    std::size_t out = 0;
    for (auto _ : state) {
        auto laid_out = larkspan::layout_json(text);
        if (!laid_out) state.SkipWithError("the generated body did not parse");
        else out = laid_out->size();
        benchmark::DoNotOptimize(laid_out);
    }
    state.counters["out_MB"] = static_cast<double>(out) / (1 << 20);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FullLayout)->ArgName("shape")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same layout streamed in 1 MiB pieces to a sink that keeps nothing, as a command-line tool
// hands it to its output.
void BM_StreamedLayout(benchmark::State& state) {
    const std::string& text = body(state.range(0), LARGE);
    std::size_t out = 0;
    for (auto _ : state) {
        out = 0;
        const auto streamed = larkspan::layout_json_streamed(text, std::size_t{1} << 20, [&](std::string_view piece) {
            benchmark::DoNotOptimize(piece.data());
            out += piece.size();
            return true;
        });
        if (!streamed) state.SkipWithError("the generated body did not parse");
    }
    state.counters["out_MB"] = static_cast<double>(out) / (1 << 20);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_StreamedLayout)->ArgName("shape")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What `jq -S .` does to its input, without its process: parse, then dump sorted and indented
// by two spaces.
void BM_JqSortedDump(benchmark::State& state) {
    const std::string& text = body(state.range(0), LARGE);
    std::size_t out = 0;
    for (auto _ : state) {
        jv parsed = jv_parse_sized(text.data(), static_cast<int>(text.size()));
        if (!jv_is_valid(parsed)) {
            jv_free(parsed);
            state.SkipWithError("jq refused the body");
            break;
        }
        jv dumped = jv_dump_string(parsed, JV_PRINT_PRETTY | JV_PRINT_SORTED | JV_PRINT_INDENT_FLAGS(2));
        out = static_cast<std::size_t>(jv_string_length_bytes(jv_copy(dumped)));
        jv_free(dumped);
    }
    state.counters["out_MB"] = static_cast<double>(out) / (1 << 20);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JqSortedDump)->ArgName("shape")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--write-body=", 13) == 0) {
            std::ofstream out(argv[i] + 13, std::ios::binary);
            out << body(0, LARGE);
            return out ? 0 : 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
