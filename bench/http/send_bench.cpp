// Per-send overhead on loopback, in one run: sequential small GETs through send_request against
// libcurl at its best, one easy handle reused so that every transfer after the first rides the
// same kept connection. Also the time from setting a cancel token to the send's return.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include <curl/curl.h>
#include <httplib.h>

#include "http/transport.hpp"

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

} // namespace

BENCHMARK_MAIN();
