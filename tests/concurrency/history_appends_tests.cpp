// Workers append finished sends to the history log while the history window loads it and the user
// clears it. Entries are large (several writes' worth) and carry a secret, so the first appends
// also race for the key.
#include <atomic>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "model/json.hpp"
#include "storage/history.hpp"
#include "support/temp_environment.hpp"

namespace larkspan {
namespace {

constexpr int WRITERS = 8;
constexpr int PER_WRITER = 150;

HistoryEntry sent(int writer, int index) {
    HistoryEntry e;
    e.timestamp = writer * 100000 + index;
    e.method = "POST";
    e.url = "https://api.example.test/w/" + std::to_string(writer) + "?i=" + std::to_string(index);
    e.headers = {{"Content-Type", "application/json", true}, {"X-Writer", std::to_string(writer), true}};
    e.auth.kind = AuthKind::Basic;
    e.auth.username = "user" + std::to_string(writer);
    e.auth.password = "pässword " + std::to_string(e.timestamp);
    e.body_type = "JSON";
    // From a few bytes to well past one page, so a line may take several writes.
    e.body = std::string(static_cast<std::size_t>((index * 97) % 9000), static_cast<char>('a' + writer));
    e.status = 200;
    e.elapsed_ms = static_cast<std::uint64_t>(index);
    return e;
}

int writer_of(const HistoryEntry& e) {
    return static_cast<int>(e.timestamp / 100000);
}
int index_of(const HistoryEntry& e) {
    return static_cast<int>(e.timestamp % 100000);
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class HistoryConcurrency : public test::TempEnvironmentTest {
  protected:
    HistoryConcurrency() : TempEnvironmentTest("larkspan-concurrency") {}
};

TEST_F(HistoryConcurrency, AppendsFromManyWorkersWhileTheWindowLoads) {
    std::atomic<int> running = WRITERS;
    std::atomic<int> failures = 0;
    std::vector<std::thread> writers;
    for (int w = 0; w < WRITERS; ++w) {
        writers.emplace_back([&, w] {
            for (int i = 0; i < PER_WRITER; ++i)
                if (!append_history(sent(w, i)).has_value()) ++failures;
            --running;
        });
    }

    // Every load sees whole entries only, each writer's newest first, never fewer than before.
    std::size_t loads = 0, last_size = 0;
    while (running > 0) {
        const auto seen = load_history();
        ASSERT_GE(seen.size(), last_size);
        std::map<int, int> newest_seen; // writer -> index of the last entry met (newest first)
        for (const auto& e : seen) {
            ASSERT_EQ(e, sent(writer_of(e), index_of(e))) << "torn or changed entry " << e.timestamp;
            const auto before = newest_seen.find(writer_of(e));
            if (before != newest_seen.end()) {
                ASSERT_LT(index_of(e), before->second);
            }
            newest_seen[writer_of(e)] = index_of(e);
        }
        last_size = seen.size();
        ++loads;
    }
    for (auto& w : writers)
        w.join();
    EXPECT_EQ(failures, 0);
    EXPECT_GT(loads, 0u);

    const auto all = load_history();
    ASSERT_EQ(all.size(), std::size_t{WRITERS * PER_WRITER});
    std::set<std::int64_t> timestamps;
    for (const auto& e : all) {
        EXPECT_EQ(e, sent(writer_of(e), index_of(e)));
        timestamps.insert(e.timestamp);
    }
    EXPECT_EQ(timestamps.size(), all.size());
}

TEST_F(HistoryConcurrency, ClearingBetweenAppendsNeverLeavesAHalfLine) {
    std::atomic<int> running = WRITERS;
    std::vector<std::thread> writers;
    for (int w = 0; w < WRITERS; ++w) {
        writers.emplace_back([&, w] {
            for (int i = 0; i < PER_WRITER / 3; ++i)
                EXPECT_TRUE(append_history(sent(w, i)).has_value());
            --running;
        });
    }
    int clears = 0;
    while (running > 0 || clears == 0) {
        EXPECT_TRUE(clear_history().has_value());
        ++clears;
        std::this_thread::yield();
    }
    for (auto& w : writers)
        w.join();

    // Whatever survived the last clear is whole lines, every one of which reads.
    const std::string text = read_file(history_path());
    ASSERT_TRUE(text.empty() || text.back() == '\n');
    std::size_t lines = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        auto e = history_entry_from_json(std::string_view(text).substr(start, end - start));
        ASSERT_TRUE(e.has_value()) << e.error();
        EXPECT_EQ(*e, sent(writer_of(*e), index_of(*e)));
        ++lines;
        start = end + 1;
    }
    EXPECT_EQ(load_history().size(), lines);
}

} // namespace
} // namespace larkspan
