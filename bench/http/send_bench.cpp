// Per-send overhead on loopback: sequential small GETs through send_request against the floor
// of this design, a bare loop that creates, performs and frees one libcurl easy handle per send.
#include <benchmark/benchmark.h>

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

void BM_BareEasyHandle(benchmark::State& state) {
    const std::string url = server().url();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    for (auto _ : state) {
        std::string body;
        std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), &curl_easy_cleanup);
        curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, keep);
        curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &body);
        if (curl_easy_perform(easy.get()) != CURLE_OK) state.SkipWithError("bare send failed");
        benchmark::DoNotOptimize(body.data());
    }
}
BENCHMARK(BM_BareEasyHandle)->Iterations(1000)->Repetitions(5)->Unit(benchmark::kMicrosecond);

void BM_SendRequest(benchmark::State& state) {
    const std::string url = server().url();
    for (auto _ : state) {
        auto outcome = larkspan::send_request({"GET", url, {}, {}, std::nullopt});
        if (!outcome) state.SkipWithError(outcome.error().c_str());
        benchmark::DoNotOptimize(outcome);
    }
}
BENCHMARK(BM_SendRequest)->Iterations(1000)->Repetitions(5)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
