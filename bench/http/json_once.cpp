// One call in a fresh process, for the comparisons that the in-process loops of bench_http_json
// cannot make: the first call pays for every page it touches, repeated ones mostly do not.
//   bench_http_json_once write SHAPE FILE   writes the 50 MB body of SHAPE (array or deep)
//   bench_http_json_once format FILE        prints the milliseconds and minor page faults of one
//                                           format_body_text (`shown FILE` writes its text instead)
//   bench_http_json_once simdjson FILE      prints the milliseconds of one simdjson parse with a
//                                           new parser (its one-shot use: it allocates too), and
//                                           its page faults
//   bench_http_json_once layout FILE        the whole process against `jq -S . FILE`: maps the
//                                           file and writes its full layout to stdout a 1 MiB
//                                           piece at a time, as a command-line tool streams it
//   bench_http_json_once layout-held FILE   the same through one string of the whole layout
// The file is read before the clock starts, in every mode but the layouts.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <simdjson.h>

#include "http/json_body.hpp"
#include "http/json_layout_stream.hpp"
#include "http/response_text.hpp"

namespace {

constexpr std::size_t LARGE = 50u << 20;

// The whole file in one string of its size, as a received body with a Content-Length is.
bool read_file(const char* path, std::string& text) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    if (ok) text.resize(static_cast<std::size_t>(info.st_size));
    for (std::size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return ok;
}

long minor_faults() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

int usage() {
    std::fprintf(stderr, "usage: bench_http_json_once write array|deep FILE | "
                         "format|shown|simdjson|layout|layout-held FILE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string_view mode = argv[1];
    if (mode == "write") {
        if (argc != 4) return usage();
        std::ofstream out(argv[3], std::ios::binary);
        out << larkspan::bench::make_json_body_of_shape(argv[2], LARGE);
        return out ? 0 : 1;
    }
    if (mode == "layout" || mode == "layout-held") {
        // A program that lays out a file maps it: its pages are the page cache's, not new ones.
        const int fd = ::open(argv[2], O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_size == 0) {
            std::perror(argv[2]);
            return 1;
        }
        const auto size = static_cast<std::size_t>(info.st_size);
        void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (mapped == MAP_FAILED) return 1;
        const std::string_view text(static_cast<const char*>(mapped), size);
        if (mode == "layout-held") {
            const auto laid_out = larkspan::layout_json(text);
            if (!laid_out) return 1;
            return write_all(1, *laid_out) && write_all(1, "\n") ? 0 : 1;
        }
        const auto written = larkspan::layout_json_streamed(
            text, std::size_t{1} << 20, [](std::string_view piece) { return write_all(1, piece); });
        return written && write_all(1, "\n") ? 0 : 1;
    }
    std::string text;
    if (!read_file(argv[2], text)) {
        std::perror(argv[2]);
        return 1;
    }
    if (const bool show = mode == "shown"; mode == "format" || show) {
        const std::vector<larkspan::NameValue> headers = {{"content-type", "application/json"}};
        const long faults = minor_faults();
        const auto start = std::chrono::steady_clock::now();
        const std::string shown = larkspan::format_body_text(text, headers);
        const double ms = ms_since(start);
        if (shown.size() < 2 || (shown[0] != '[' && shown[0] != '{')) return 1; // not laid out
        if (show) return write_all(1, shown) ? 0 : 1;
        std::printf("%.2f %ld\n", ms, minor_faults() - faults);
        return 0;
    }
    if (mode == "simdjson") {
        const simdjson::padded_string padded(text);
        const long faults = minor_faults();
        const auto start = std::chrono::steady_clock::now();
        simdjson::dom::parser parser;
        auto document = parser.parse(padded);
        const double ms = ms_since(start);
        if (document.error()) return 1;
        std::printf("%.2f %ld\n", ms, minor_faults() - faults);
        return 0;
    }
    return usage();
}
