// The JSON filter on generated 10 MB and 50 MB bodies, in process. jq_compare.sh sets the same
// work against the jq command, whole process against whole process, through two modes:
//   --write-body=FILE --size=BYTES   writes a generated body
//   --run=FILE --expression=EXPR      filters the file like the command does, output to stdout
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "http/jq_filter.hpp"
#include "http/json_body.hpp"
#include "http/response_text.hpp"

namespace {

constexpr std::size_t MB10 = 10u << 20;
constexpr std::size_t MB50 = 50u << 20;
constexpr std::size_t NO_LIMIT = static_cast<std::size_t>(-1);

const char* const EXPRESSIONS[] = {".", ".items[] | select(.id > 3) | .name"};

const std::string& body(std::size_t size) {
    static const std::string small = larkspan::bench::make_json_body(MB10);
    static const std::string large = larkspan::bench::make_json_body(MB50);
    return size == MB10 ? small : large;
}

// Args: body size, expression index, whether the output stops at the display cap.
void BM_JqFilter(benchmark::State& state) {
    const std::string& text = body(static_cast<std::size_t>(state.range(0)));
    const char* expression = EXPRESSIONS[state.range(1)];
    const std::size_t limit = state.range(2) ? larkspan::DISPLAY_CAP : NO_LIMIT;
    std::size_t out = 0;
    for (auto _ : state) {
        auto result = larkspan::run_jq_filter(text, expression, limit);
        if (!result || !result->error.empty()) {
            state.SkipWithError("the filter failed");
            break;
        }
        out = result->text.size();
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel(expression);
    state.counters["out_MB"] = static_cast<double>(out) / (1 << 20);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JqFilter)
    ->ArgNames({"bytes", "expr", "capped"})
    ->ArgsProduct({{MB10, MB50}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int write_body(const char* path, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    const std::string text = larkspan::bench::make_json_body(size);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return out ? 0 : 1;
}

int run(const char* path, const char* expression) {
    // Read whole, as a received body is held.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string text(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) {
        std::cerr << "cannot read " << path << '\n';
        return 2;
    }
    const auto result = larkspan::run_jq_filter(text, expression, NO_LIMIT);
    if (!result) {
        std::cerr << result.error() << '\n';
        return 3;
    }
    std::fwrite(result->text.data(), 1, result->text.size(), stdout);
    std::fputc('\n', stdout);
    if (!result->error.empty()) {
        std::cerr << result->error << '\n';
        return 5;
    }
    return 0;
}

const char* option(int argc, char** argv, const char* name) {
    const std::size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], name, length) == 0) return argv[i] + length;
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (const char* path = option(argc, argv, "--write-body=")) {
        const char* size = option(argc, argv, "--size=");
        return write_body(path, size ? std::stoull(size) : MB50);
    }
    if (const char* path = option(argc, argv, "--run=")) {
        const char* expression = option(argc, argv, "--expression=");
        return run(path, expression ? expression : ".");
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
