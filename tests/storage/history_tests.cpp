/*
 * Checks the history log at history_path(): appending, loading, clearing, and what a load makes of
 * damaged text. Entries stand one per line, oldest first, while load_history returns them newest
 * first, so an expected list runs against the order of the bytes. The tests fill the log with
 * append_history or put raw bytes there with write_file, then compare bytes, whole entries or just
 * timestamps. The last test appends from many threads while it loads.
 */
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "model/json.hpp"
#include "storage/history.hpp"
#include "storage_fixture.hpp"

namespace larkspan::test {
namespace {

using HistoryTest = StorageTest;

std::string line(const HistoryEntry& e) {
    auto json = history_entry_to_json(e);
    EXPECT_TRUE(json.has_value());
    return json.value_or("");
}

// An entry built as entry(t) has the timestamp t, so these numbers are enough to tell which
// entries were read and in what order.
std::vector<std::int64_t> timestamps(const std::vector<HistoryEntry>& entries) {
    std::vector<std::int64_t> result;
    for (const auto& e : entries)
        result.push_back(e.timestamp);
    return result;
}

TEST_F(HistoryTest, AMissingLogIsEmptyAndAppendsGoInOrderNewestReadFirst) {
    EXPECT_TRUE(load_history().empty());
    // Clearing where nothing exists succeeds, and neither it nor the load makes the data folder.
    EXPECT_EQ(failure(clear_history()), "<success>");
    EXPECT_FALSE(std::filesystem::exists(data()));

    for (int t : {1, 2, 3})
        ASSERT_EQ(failure(append_history(entry(t))), "<success>");
    EXPECT_EQ(read_file(history_path()),
              line(entry(1)) + "\n" + line(entry(2)) + "\n" + line(entry(3)) + "\n");
    const auto loaded = load_history();
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0], entry(3));
    EXPECT_EQ(timestamps(loaded), (std::vector<std::int64_t>{3, 2, 1}));
}

TEST_F(HistoryTest, HandEditedAndDamagedLogsReadWhatIsReadable) {
    const std::string a = line(entry(1)), b = line(entry(2)), c = line(entry(3));
    HistoryEntry long_one = entry(4);
    // Longer than the read buffer, with two-byte characters across its edges.
    for (int i = 0; i < 9000; ++i)
        long_one.body += "é";
    const std::string d = line(long_one);
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::int64_t> expected;
    };
    // Some faults cost just their own line: an x after b spoils b and leaves 3 and 1, and a
    // byte-order mark spoils a and leaves 3 and 2. A line that is not UTF-8 ends the reading, so c
    // behind it is missed and 2 and 1 remain.
    const std::vector<Case> cases = {
        {"CR LF line ends", a + "\r\n" + b + "\r\n", {2, 1}},
        {"blank, white-space and plain-word lines",
         "\n" + a + "\n \t \n\u3000\u00a0\nsome plain words\n" + b + "\n",
         {2, 1}},
        {"a record that does not read", a + "\n{\"timestamp\":5}\n" + b + "x\n" + c + "\n", {3, 1}},
        {"a byte-order mark on the first line", "\xEF\xBB\xBF" + a + "\n" + b + "\n" + c + "\n", {3, 2}},
        {"not UTF-8 in the middle", a + "\n" + b + "\n\"\xff\xfe\"\n" + c + "\n", {2, 1}},
        {"no line feed after the last line", a + "\n" + b, {2, 1}},
        {"lines longer than the buffer", d + "\n" + a + "\n" + d + "\r\n" + b + "\n" + d, {4, 2, 4, 1, 4}},
    };
    for (const Case& test : cases) {
        write_file(history_path(), test.bytes);
        EXPECT_EQ(timestamps(load_history()), test.expected) << test.name;
    }
    // The cases above compare timestamps alone; here the whole entry has to match, so a character
    // broken at a buffer edge would show.
    write_file(history_path(), d + "\n");
    const auto loaded = load_history();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0], long_one);
}

TEST_F(HistoryTest, AnAppendEndsAnOpenLastLineFirst) {
    const std::string a = line(entry(1));
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The second case leaves half a record at the end. The append must put a line feed before its
    // own entry, or the two would join into one unreadable line; the half stays in the log as a
    // line that a load skips.
    for (const Case& test : {Case{"hand edit without a final line feed", a},
                             Case{"an interrupted write", a + "\n" + a.substr(0, a.size() / 2)}}) {
        write_file(history_path(), test.bytes);
        ASSERT_EQ(failure(append_history(entry(2))), "<success>");
        EXPECT_EQ(read_file(history_path()), test.bytes + "\n" + line(entry(2)) + "\n") << test.name;
        EXPECT_EQ(timestamps(load_history()), (std::vector<std::int64_t>{2, 1})) << test.name;
    }
}

TEST_F(HistoryTest, ClearingDeletesEvenAReadOnlyLogAndKeepsTheFolder) {
    ASSERT_EQ(failure(append_history(entry(1))), "<success>");
    // Mode 0400 lets the owner read but not write. Deleting a file depends on the rights to its
    // folder, so the clear has to work all the same.
    ASSERT_EQ(::chmod(history_path().c_str(), 0400), 0);
    EXPECT_EQ(failure(clear_history()), "<success>");
    EXPECT_FALSE(std::filesystem::exists(history_path()));
    EXPECT_TRUE(std::filesystem::is_directory(data()));
    EXPECT_TRUE(load_history().empty());
    EXPECT_EQ(failure(clear_history()), "<success>");

    ASSERT_EQ(failure(append_history(entry(2))), "<success>");
    EXPECT_EQ(timestamps(load_history()), (std::vector<std::int64_t>{2}));
}

TEST_F(HistoryTest, ConcurrentAppendsNeverInterleaveWhileALoaderReads) {
    constexpr int THREADS = 16, PER_THREAD = 2000;
    std::atomic<int> running = THREADS;
    std::atomic<bool> failed = false;
    std::vector<std::thread> writers;
    for (int t = 0; t < THREADS; ++t) {
        writers.emplace_back([&, t] {
            // i stays below 100000, so the numbers of two threads never meet: thread 1 uses 100000
            // to 101999.
            for (int i = 0; i < PER_THREAD; ++i)
                if (!append_history(entry(t * 100000 + i)).has_value()) failed = true;
            // Lowered after the thread's last append, so the loading loop below ends once all
            // writers are through.
            --running;
        });
    }
    // A few loads while the appends run: each sees only whole entries, never fewer than before.
    std::size_t loads = 0, last_size = 0;
    bool shrank = false, torn = false;
    while (running > 0 && loads < 4) {
        const auto seen = load_history();
        shrank = shrank || seen.size() < last_size;
        // entry() builds the same entry again from the timestamp, so a mix of two writes would
        // differ from it.
        for (const auto& e : seen)
            torn = torn || e != entry(e.timestamp);
        last_size = seen.size();
        ++loads;
    }
    // The joins come before the final reading, which therefore sees the finished log and the last
    // value of failed.
    for (auto& w : writers)
        w.join();
    EXPECT_FALSE(failed);
    EXPECT_FALSE(shrank);
    EXPECT_FALSE(torn);
    EXPECT_GT(loads, 0u);

    const std::string text = read_file(history_path());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    // 16 threads with 2000 appends each give exactly 32000 line feeds; a lost or doubled one
    // changes the count.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), THREADS * PER_THREAD);
    // As many entries as lines: every line reads, and each is one whole entry of its own.
    const auto loaded = load_history();
    ASSERT_EQ(loaded.size(), std::size_t{THREADS * PER_THREAD});
    std::set<std::int64_t> distinct;
    for (const auto& e : loaded) {
        EXPECT_EQ(e, entry(e.timestamp));
        distinct.insert(e.timestamp);
    }
    // The set drops duplicates, so 32000 distinct timestamps rule out one entry standing twice in
    // place of another.
    EXPECT_EQ(distinct.size(), std::size_t{THREADS * PER_THREAD});
}

} // namespace
} // namespace larkspan::test
