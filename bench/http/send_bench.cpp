// Per-send overhead on loopback, in one run: sequential small GETs through send_request against
// libcurl at its best, one easy handle reused so that every transfer after the first rides the
// same kept connection. Also the time from setting a cancel token to the send's return.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include <curl/curl.h>
#include <httplib.h>

#include "http/transport.hpp"
#include "model/text.hpp"

extern char** environ;

namespace {

struct Server {
    httplib::Server http;
    int port = 0;
    std::thread thread;
    Server() {
        // A type the server does not compress: send_request asks for gzip and the bare loop does
        // not, and the server's compression is no cost of the client.
        http.Get("/small", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("{\"ok\":true}", "application/octet-stream");
        });
        http.set_keep_alive_max_count(1'000'000);
        // Without it the answer's two writes meet the client's delayed acknowledgement: 40 ms a send.
        http.set_tcp_nodelay(true);
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
    }
    ~Server() {
        http.stop();
        thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/small"; }
};

Server& server() {
    static Server instance;
    return instance;
}

std::size_t keep(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void BM_LibcurlReusedConnection(benchmark::State& state) {
    const std::string url = server().url();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), &curl_easy_cleanup);
    long connects = 0;
    for (auto _ : state) {
        std::string body;
        curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, keep);
        curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &body);
        if (curl_easy_perform(easy.get()) != CURLE_OK) state.SkipWithError("bare send failed");
        long now = 0;
        curl_easy_getinfo(easy.get(), CURLINFO_NUM_CONNECTS, &now);
        connects += now;
        benchmark::DoNotOptimize(body.data());
    }
    state.counters["connects"] = static_cast<double>(connects);
}
BENCHMARK(BM_LibcurlReusedConnection)->Iterations(2000)->Repetitions(5)->Unit(benchmark::kMicrosecond);

void BM_SendRequest(benchmark::State& state) {
    const std::string url = server().url();
    double reused = 0;
    for (auto _ : state) {
        auto outcome = larkspan::send_request({"GET", url, {}, {}, std::nullopt});
        if (!outcome) state.SkipWithError(outcome.error().c_str());
        if (outcome && outcome->timing && outcome->timing->reused) ++reused;
        benchmark::DoNotOptimize(outcome);
    }
    state.counters["reused"] = reused;
}
BENCHMARK(BM_SendRequest)->Iterations(2000)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// A listener whose connections the kernel completes and nobody ever reads or answers.
struct Silent {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    Silent() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd, 1024);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~Silent() { ::close(fd); }
};

void BM_CancelLatency(benchmark::State& state) {
    Silent silent;
    const std::string url = "http://127.0.0.1:" + std::to_string(silent.port) + "/never";
    for (auto _ : state) {
        auto token = std::make_shared<larkspan::CancelToken>();
        larkspan::TransportOptions options;
        options.cancel = token;
        std::chrono::steady_clock::time_point set_at;
        std::thread sender([&] {
            benchmark::DoNotOptimize(larkspan::send_request({"GET", url, {}, {}, std::nullopt}, options));
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(60)); // well into the wait for an answer
        set_at = std::chrono::steady_clock::now();
        token->requested = true;
        sender.join();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - set_at).count());
    }
}
BENCHMARK(BM_CancelLatency)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// Receiving a large body: send_request against the curl command writing to /dev/null, both from
// the same in-process server in the same run. The command's figure includes starting a process
// (a few milliseconds), as the user's comparison does.
constexpr std::size_t BIG = 50'000'000;

// Mostly ASCII JSON-like text with some multi-byte characters, as real bodies are.
const std::string& big_body() {
    static const std::string body = [] {
        std::string text;
        text.reserve(BIG);
        const std::string row =
            "{\"id\":12345,\"name\":\"caf\xC3\xA9 na\xC3\xAFve\",\"tags\":[\"a\",\"b\"]},\n";
        while (text.size() + row.size() <= BIG)
            text += row;
        text.append(BIG - text.size(), ' ');
        return text;
    }();
    return body;
}

struct BigServer {
    httplib::Server http;
    int port = 0;
    std::thread thread;
    BigServer() {
        // Served from one buffer without a copy per request; a type the server does not compress.
        http.Get("/big", [](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(
                BIG, "application/octet-stream",
                [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    const std::size_t chunk = std::min<std::size_t>(length, 1 << 20);
                    return sink.write(big_body().data() + offset, chunk);
                });
        });
        http.set_tcp_nodelay(true);
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
    }
    ~BigServer() {
        http.stop();
        thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/big"; }
};

BigServer& big_server() {
    static BigServer instance;
    return instance;
}

void BM_Receive50MB_SendRequest(benchmark::State& state) {
    (void)big_body();
    const std::string url = big_server().url();
    for (auto _ : state) {
        auto outcome = larkspan::send_request({"GET", url, {}, {}, std::nullopt});
        if (!outcome || outcome->body_size != BIG) state.SkipWithError("short body");
        benchmark::DoNotOptimize(outcome);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * BIG));
}
BENCHMARK(BM_Receive50MB_SendRequest)
    ->Iterations(5)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Receive50MB_CurlCommand(benchmark::State& state) {
    (void)big_body();
    std::string url = big_server().url();
    std::string program = "curl", silent = "-s", output = "-o", sink = "/dev/null";
    char* argv[] = {program.data(), silent.data(), output.data(), sink.data(), url.data(), nullptr};
    for (auto _ : state) {
        pid_t child = 0;
        if (posix_spawnp(&child, "curl", nullptr, nullptr, argv, environ) != 0)
            state.SkipWithError("no curl");
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * BIG));
}
BENCHMARK(BM_Receive50MB_CurlCommand)
    ->Iterations(5)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The validation pass over the same 50 MB: today's word-at-a-time ASCII path against the loop it
// replaced (copied here as it was), which looked at every byte.
int former_sequence_length(std::string_view s) {
    const auto b0 = static_cast<std::uint8_t>(s[0]);
    if (b0 < 0x80) return 1;
    int need;
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return -1;
    }
    for (int i = 1; i <= need; ++i) {
        if (static_cast<std::size_t>(i) >= s.size()) return -i;
        const auto b = static_cast<std::uint8_t>(s[i]);
        if (b < lo || b > hi) return -i;
        lo = 0x80;
        hi = 0xBF;
    }
    return need + 1;
}

bool per_byte_utf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (static_cast<std::uint8_t>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const int n = former_sequence_length(bytes.substr(i));
        if (n < 0) return false;
        i += static_cast<std::size_t>(n);
    }
    return true;
}

void BM_Utf8Check_WordAtATime(benchmark::State& state) {
    const std::string& body = big_body();
    for (auto _ : state)
        benchmark::DoNotOptimize(larkspan::is_valid_utf8(body));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * BIG));
}
BENCHMARK(BM_Utf8Check_WordAtATime)->Unit(benchmark::kMillisecond);

void BM_Utf8Check_PerByte(benchmark::State& state) {
    const std::string& body = big_body();
    for (auto _ : state)
        benchmark::DoNotOptimize(per_byte_utf8(body));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * BIG));
}
BENCHMARK(BM_Utf8Check_PerByte)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
