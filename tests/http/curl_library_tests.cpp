// libcurl is opened by the first send, not at exec: the loader's failures as values, one set-up
// for threads that race to it, and real processes that send with libcurl present and without it.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/program_run.hpp"
#include "http/curl_library.hpp"
#include "http/curl_warm_up.hpp"
#include "http/loopback_server.hpp"

namespace larkspan {
namespace {

namespace fs = std::filesystem;
using app_test::run_program_at;
using testing::LoopbackServer;

// Before any other test here: threads that race to the first use, the warm-up's among them, all get
// the one library, set up once.
TEST(CurlLibrary, ThreadsRacingToTheFirstUseShareOneLibrary) {
    constexpr int THREADS = 8;
    std::vector<const std::expected<CurlLibrary, std::string>*> seen(THREADS);
    std::vector<std::thread> threads;
    load_curl_library_soon();
    for (int i = 0; i < THREADS; ++i)
        threads.emplace_back([&seen, i] { seen[static_cast<std::size_t>(i)] = &curl_library(); });
    for (auto& thread : threads)
        thread.join();
    finish_curl_library_loading();
    for (const auto* library : seen) {
        EXPECT_EQ(library, seen.front());
        ASSERT_TRUE(library->has_value()) << library->error();
    }
    EXPECT_EQ(&curl(), &**seen.front());
}

TEST(CurlLibrary, TheInstalledLibraryHasEveryCallAndBringsOpenSsl) {
    const auto opened = open_curl_library("libcurl.so.4");
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_NE(opened->easy_init, nullptr);
    EXPECT_NE(opened->free, nullptr);
    ASSERT_TRUE(opened->openssl.has_value());
    EXPECT_NE(opened->openssl->SSL_get0_peer_certificate, nullptr);
    EXPECT_NE(opened->openssl->CRYPTO_free, nullptr);
    // The same calls as the library the process set up.
    EXPECT_EQ(opened->easy_init, curl().easy_init);
}

TEST(CurlLibrary, AMissingLibraryOrCallIsAFailureThatNamesIt) {
    struct Case {
        const char* file;
        std::string expected_start;
    };
    const Case cases[] = {
        {"libcurl-absent.so.4", "libcurl-absent.so.4: cannot open shared object file"},
        // A library that is there but is not libcurl: the first call it lacks.
        {"libsodium.so.23", "libsodium.so.23 has no curl_global_init"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto opened = open_curl_library(c.file);
        ASSERT_FALSE(opened);
        EXPECT_TRUE(opened.error().starts_with(c.expected_start)) << opened.error();
    }
}

// The file the dynamic loader opens for libcurl.so.4 on this system.
std::string installed_libcurl() {
    void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return {};
    link_map* map = nullptr;
    std::string path;
    if (::dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr)
        path = fs::canonical(map->l_name).string();
    ::dlclose(library);
    return path;
}

class SendProcess : public ::testing::Test {
  protected:
    LoopbackServer server_{[](const testing::ReceivedRequest&, LoopbackServer&) {
        return testing::http_response(200, "OK", {{"Content-Type", "text/plain"}}, "hello");
    }};
    app_test::ScratchFolder scratch_;
};

TEST_F(SendProcess, LibcurlIsOpenedByTheFirstSendAndNotBefore) {
    const auto run = run_program_at(HTTP_SEND_ONCE, {server_.url("/")}, {}, scratch_.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "before: no\nstatus: 200\nafter: yes\n");
}

TEST_F(SendProcess, WithoutLibcurlTheSendSaysSoAndTheProcessGoesOn) {
    const std::string library = installed_libcurl();
    ASSERT_FALSE(library.empty());
    // A private mount namespace where libcurl's file reads as empty, as if it had been removed.
    if (run_program_at("unshare", {"-rm", "true"}, {}, scratch_.path()).status != 0)
        GTEST_SKIP() << "no user and mount namespaces here";
    const auto run = run_program_at(
        "unshare", {"-rm", "sh", "-c", "mount --bind /dev/null \"$0\" && exec \"$@\"", library, HTTP_SEND_ONCE,
                    server_.url("/")},
        {}, scratch_.path());
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string expected = "before: no\nfailure: other: the HTTP client library could not be loaded: ";
    EXPECT_TRUE(run.out.starts_with(expected)) << run.out;
    EXPECT_NE(run.out.find("libcurl.so.4"), std::string::npos) << run.out;
    EXPECT_TRUE(run.out.ends_with("\nafter: no\n")) << run.out;
    EXPECT_EQ(server_.connections(), 0);
}

} // namespace
} // namespace larkspan
