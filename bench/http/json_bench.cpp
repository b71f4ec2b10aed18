// The JSON layout of response bodies against simdjson's parse of the same bytes, on generated
// bodies of 1 MB and 50 MB. `--write-body=FILE` writes the 50 MB body for jq_compare.sh.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include <simdjson.h>

#include "http/json_body.hpp"
#include "http/response_text.hpp"

namespace {

constexpr std::size_t SMALL = 1 << 20;
constexpr std::size_t LARGE = 50u << 20;

const std::string& body(std::size_t size) {
    static const std::string small = larkspan::bench::make_json_body(SMALL);
    static const std::string large = larkspan::bench::make_json_body(LARGE);
    return size == SMALL ? small : large;
}

const std::vector<larkspan::NameValue> HEADERS = {{"content-type", "application/json"}};

void BM_FormatBodyText(benchmark::State& state) {
    const std::string& text = body(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::string shown = larkspan::format_body_text(text, HEADERS);
        benchmark::DoNotOptimize(shown.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FormatBodyText)->Arg(SMALL)->Arg(LARGE)->Unit(benchmark::kMillisecond);

void BM_FullLayout(benchmark::State& state) {
    const std::string& text = body(LARGE);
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
BENCHMARK(BM_FullLayout)->Unit(benchmark::kMillisecond);

void BM_SimdjsonParse(benchmark::State& state) {
    const std::string& text = body(static_cast<std::size_t>(state.range(0)));
    const simdjson::padded_string padded(text);
    simdjson::dom::parser parser;
    for (auto _ : state) {
        auto document = parser.parse(padded);
        if (document.error()) state.SkipWithError("simdjson refused the body");
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SimdjsonParse)->Arg(SMALL)->Arg(LARGE)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--write-body=", 13) == 0) {
            std::ofstream out(argv[i] + 13, std::ios::binary);
            out << body(LARGE);
            return out ? 0 : 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
