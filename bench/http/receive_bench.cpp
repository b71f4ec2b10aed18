// Receiving a 50 MB body on loopback: send_request (the program's transport, body kept as it
// would be shown) against libcurl in this process writing the body nowhere, and against the
// `curl -s -o /dev/null` process, in the same run and from the same server.
#include <benchmark/benchmark.h>

#include <curl/curl.h>
#include <httplib.h>

#include <chrono>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>

#include "http/transport.hpp"

// Three timed loops fetch one body from an httplib server that runs on a thread of this process.
// The first call of server() builds it, later calls share it, and it is stopped when statics are
// destroyed at exit. Each loop takes only the URL from it, which carries the port the system
// picked. Throughput is worked out from BODY_LIMIT times the iterations, not from bytes counted on
// arrival.
extern char** environ;

namespace {

// Bodies of BODY_LIMIT bytes with a Content-Length, of a type the server does not compress.
struct Server {
    httplib::Server http;
    std::string body = std::string(larkspan::BODY_LIMIT, 'x');
    int port = 0;
    std::thread thread;
    Server() {
        for (std::size_t i = 0; i < body.size(); i += 64)
            body[i] = '\n';
        http.Get("/large", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(body, "application/octet-stream");
        });
        // Binding happens here and not on the thread, so that port is set before url() can be
        // called.
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
    }
    ~Server() {
        // stop() makes listen_after_bind return; without it the join would wait for ever. The join
        // has to end before body is destroyed, since the handler reads it.
        http.stop();
        thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/large"; }
};

Server& server() {
    static Server instance;
    return instance;
}

// libcurl takes a smaller count than it handed over as a write error and ends the transfer, so the
// full count is claimed.
std::size_t discard(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

void BM_ReceiveSendRequest(benchmark::State& state) {
    const std::string url = server().url();
    for (auto _ : state) {
        auto outcome = larkspan::send_request({"GET", url, {}, {}, std::nullopt});
        if (!outcome) state.SkipWithError(outcome.error().c_str());
        benchmark::DoNotOptimize(outcome);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * larkspan::BODY_LIMIT));
}
BENCHMARK(BM_ReceiveSendRequest)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReceiveBareCurl(benchmark::State& state) {
    const std::string url = server().url();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    for (auto _ : state) {
        // A new handle starts with no kept connection, so each iteration pays for connecting too.
        std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), &curl_easy_cleanup);
        curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, discard);
        if (curl_easy_perform(easy.get()) != CURLE_OK) state.SkipWithError("bare receive failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * larkspan::BODY_LIMIT));
}
BENCHMARK(BM_ReceiveBareCurl)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReceiveCurlProcess(benchmark::State& state) {
    std::string url = server().url();
    for (auto _ : state) {
        // The spawn call wants char* arguments, which string literals cannot give, hence the
        // arrays.
        char curl[] = "curl", silent[] = "-s", output[] = "-o", nowhere[] = "/dev/null";
        char* argv[] = {curl, silent, output, nowhere, url.data(), nullptr};
        pid_t pid = -1;
        int status = 0;
        if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv, environ) != 0 || ::waitpid(pid, &status, 0) != pid ||
            !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("curl did not run");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * larkspan::BODY_LIMIT));
}
// CPU time of this process would leave out the child's work, hence real time.
BENCHMARK(BM_ReceiveCurlProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
