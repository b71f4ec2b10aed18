// The history index against the plain reading of the log: the same entries in the same order,
// whatever the log holds, read backwards, built in parts, updated while the log grows.
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

#include "model/json.hpp"
#include "storage/history.hpp"
#include "storage/history_index.hpp"
#include "storage_fixture.hpp"

namespace larkspan::test {
namespace {

// The window's search text in small: what is searched is the window's business, not the index's.
void search_text(std::string& out, const HistoryEntry& e) {
    // A to Z become small letters by adding 32, so P (80) turns into p (112); the bytes of
    // accented characters pass unchanged.
    for (const std::string* field : {&e.method, &e.url, &e.body}) {
        for (const char c : *field)
            out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        // 0xFF occurs in no UTF-8 text, so it marks the end of a field without being mistaken for
        // content and keeps a plain key from matching across two fields.
        out += '\xFF';
    }
}

// Builds an index over the log on disk and turns it back into entries, so the tests can hold it
// against load_history or against entries computed again from their number.
class HistoryIndexTest : public StorageTest {
  protected:
    // Adds no line feed, since the tests choose the line end themselves; an entry that cannot be
    // written gives an empty line.
    static std::string line(const HistoryEntry& e) { return history_entry_to_json(e).value_or(""); }

    // Builds on entry(i) and varies it by i alone, so a test can compute any record again instead
    // of keeping it. For i = 7 the method is GET, the body is 917 % 700 = 217 times 'h' and the
    // URL ends in "/Needle".
    static HistoryEntry varied(int i) {
        HistoryEntry e = entry(i);
        e.method = i % 3 == 0 ? "POST" : "GET";
        e.body.assign(static_cast<std::size_t>((i * 131) % 700), static_cast<char>('a' + i % 26));
        if (i % 7 == 0) e.url += "/Needle";
        return e;
    }

    static HistoryIndex built() {
        auto index = build_history_index(search_text);
        // A failed build is reported here, and the test goes on with an empty index.
        EXPECT_EQ(failure(index), "<success>");
        return index ? std::move(*index) : HistoryIndex{};
    }

    // The index's records, newest first, as load_history lists them.
    static std::vector<HistoryEntry> records(const HistoryIndex& index) {
        std::vector<HistoryEntry> out;
        // Position 0 is the oldest record. Comparing and decrementing in one step lets the
        // unsigned i reach 0 inside the loop without wrapping, and an empty index gives no round
        // at all.
        for (std::size_t i = index.size(); i-- > 0;) {
            auto e = read_history_record(index, i);
            EXPECT_TRUE(e.has_value()) << i;
            if (e) out.push_back(std::move(*e));
        }
        return out;
    }

    static void write_log(int count) {
        // Records 0, 5, 10 and so on end in CR LF, so the index has to cope with line ends of one
        // and of two bytes in the same log.
        std::string text;
        for (int i = 0; i < count; ++i)
            text += line(varied(i)) + (i % 5 == 0 ? "\r\n" : "\n");
        write_file(history_path(), text);
    }
};

TEST_F(HistoryIndexTest, TheIndexAndTheNewestHoldWhatLoadHistoryGivesInItsOrder) {
    const std::string a = line(entry(1)), b = line(entry(2)), c = line(entry(3));
    // 700000 characters of two bytes each make a body of 1.4 million bytes.
    HistoryEntry long_one = entry(4);
    for (int i = 0; i < 700000; ++i) // past a read and a search block
        long_one.body += "é";
    const std::string d = line(long_one);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"no log", ""},
        {"CR LF line ends", a + "\r\n" + b + "\r\n"},
        {"blank, white-space and plain-word lines",
         "\n" + a + "\n \t \n\u3000\u00a0\nsome plain words\n" + b + "\n"},
        {"a record that does not read", a + "\n{\"timestamp\":5}\n" + b + "x\n" + c + "\n"},
        {"a byte-order mark on the first line", "\xEF\xBB\xBF" + a + "\n" + b + "\n" + c + "\n"},
        {"not UTF-8 in the middle", a + "\n" + b + "\n\"\xff\xfe\"\n" + c + "\n"},
        {"no line feed after the last line", a + "\n" + b},
        {"lines longer than a read", d + "\n" + a + "\n" + d + "\r\n" + b + "\n" + d},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The folder goes and an empty text is not written, so "no log" means a missing file
        // rather than an empty one.
        std::filesystem::remove_all(base);
        if (!test.bytes.empty()) write_file(history_path(), test.bytes);
        const auto expected = load_history();
        const HistoryIndex index = built();
        EXPECT_EQ(records(index), expected);
        // The byte 0xFF stands in the "not UTF-8" case alone; there the index must tell that it
        // stopped at that line.
        EXPECT_EQ(index.stopped, test.bytes.find("\xff") != std::string::npos);
        // 100 is more than any log here holds, so the reading of the newest must also cope with
        // running out of records.
        for (const std::size_t count : {std::size_t{1}, std::size_t{2}, std::size_t{100}}) {
            const auto newest = read_newest_history(count);
            const std::vector<HistoryEntry> first(
                expected.begin(),
                expected.begin() + static_cast<std::ptrdiff_t>(std::min(count, expected.size())));
            // That log is entries 1 and 2, the bad line, then 3. A full reading ends at the bad
            // line and gives 2, 1, but a request for one entry is met by 3 before the line is
            // reached. With 2 wanted, the backward reading meets the line and must agree with the
            // full one.
            if (index.stopped && count == 1) {
                // Only the index sees the line that is not UTF-8 further back.
                EXPECT_EQ(newest.entries, std::vector<HistoryEntry>{entry(3)});
            } else {
                EXPECT_EQ(newest.entries, first) << count;
            }
            // The size is that of the whole log, however few entries were asked for.
            EXPECT_EQ(newest.log_size, test.bytes.size());
        }
    }
}

TEST_F(HistoryIndexTest, ALargeLogBuiltInPartsIsWholeAndInOrderAndTellsItsProgress) {
    constexpr int COUNT = 40000; // past the size from which several threads share the work
    write_log(COUNT);
    const auto size = std::filesystem::file_size(history_path());
    // 8u << 20 is 8388608 bytes. The bodies average about 350 bytes, so 40000 of them alone come
    // to some 14 million.
    ASSERT_GT(size, 8u << 20);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> told;
    // Returning true lets the build go on; false, as at the end of this test, makes it fail with
    // "cancelled".
    auto index = build_history_index(search_text, [&](std::uint64_t done, std::uint64_t total) {
        told.emplace_back(done, total);
        return true;
    });
    ASSERT_EQ(failure(index), "<success>");
    ASSERT_EQ(index->size(), std::size_t{COUNT});
    // Takes every 997th record. 997 is prime and shares no factor with the cycles in varied and
    // write_log, so the samples differ in method, body and line end.
    for (std::size_t i = 0; i < index->size(); i += 997)
        EXPECT_EQ(read_history_record(*index, i), varied(static_cast<int>(i))) << i;
    EXPECT_EQ(read_history_record(*index, COUNT - 1), varied(COUNT - 1));
    // One past the last position gives nullopt.
    EXPECT_EQ(read_history_record(*index, COUNT), std::nullopt);
    // Rising offsets show that the parts were joined in the order of the log.
    EXPECT_TRUE(std::is_sorted(index->offsets.begin(), index->offsets.end()));
    EXPECT_GT(told.size(), 3u) << "told while it reads, not only at the end";
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), std::make_pair(std::uint64_t{size}, std::uint64_t{size}));
    // Progress may stand still between two calls but must not go back, even with several threads
    // at work.
    for (std::size_t i = 1; i < told.size(); ++i)
        EXPECT_LE(told[i - 1].first, told[i].first);

    const auto newest = read_newest_history(500);
    ASSERT_EQ(newest.entries.size(), 500u);
    EXPECT_EQ(newest.entries.front(), varied(COUNT - 1));
    // 500 entries counted back from 39999 end at 39500.
    EXPECT_EQ(newest.entries.back(), varied(COUNT - 500));

    // Stopped by the window closing.
    auto stopped = build_history_index(search_text, [](std::uint64_t, std::uint64_t) { return false; });
    EXPECT_EQ(failure(stopped), "cancelled");
}

TEST_F(HistoryIndexTest, SearchFindsWhatTheTextsHoldNewestFirstAndNeverAcrossRecords) {
    constexpr int COUNT = 30000;
    write_log(COUNT);
    const HistoryIndex index = built();
    ASSERT_EQ(index.size(), std::size_t{COUNT});
    ASSERT_GE(index.blocks.size(), 8u) << "the search should share the blocks between threads";
    // A text's place here equals its record's position in the index, so the plain scan below gives
    // positions that compare directly.
    std::vector<std::string> texts; // oldest first
    for (int i = 0; i < COUNT; ++i) {
        std::string text;
        search_text(text, varied(i));
        texts.push_back(std::move(text));
    }
    struct Case {
        std::string key;
        std::size_t limit;
    };
    // "le\xff" ends one field; "\xffget" would span the end of one record and the next.
    for (const Case& c : {Case{"needle", 500}, Case{"post", 10}, Case{"get", 500}, Case{"aaaa", 3},
                          Case{"/items/29999/", 5}, Case{"absent", 500}, Case{"le\xff", 20},
                          Case{"\xff"
                               "get",
                               50},
                          Case{"", 7}}) {
        SCOPED_TRACE(c.key);
        HistoryMatches expected;
        // count takes in each match while newest stops at the limit: "post" has at least 10000
        // matches, one for every third record, of which the 10 latest are listed. The empty key is
        // found in every text, which gives a count of 30000 and 7 positions.
        for (std::size_t i = texts.size(); i-- > 0;) {
            if (texts[i].find(c.key) == std::string::npos) continue;
            ++expected.count;
            if (expected.newest.size() < c.limit) expected.newest.push_back(i);
        }
        const auto found = find_history_matches(index, c.key, c.limit);
        EXPECT_EQ(found.count, expected.count);
        EXPECT_EQ(found.newest, expected.newest);
    }
}

TEST_F(HistoryIndexTest, AnUpdateTakesWhatWasAppendedAndStartsAfreshOnANewLog) {
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(failure(append_history(entry(i))), "<success>");
    // This one index is carried through the whole test, so each update works from what the one
    // before left.
    HistoryIndex index = built();
    ASSERT_EQ(index.size(), 3u);

    ASSERT_EQ(failure(append_history(entry(3))), "<success>");
    // An append half done: its line has no line feed yet and does not read.
    const std::string next = line(entry(4));
    std::ofstream(history_path(), std::ios::app | std::ios::binary) << next.substr(0, 20);
    // The 20 bytes without a line feed give no record, so the size goes from 3 to 4. The next
    // update must still take that line from its start.
    ASSERT_EQ(failure(update_history_index(index, search_text)), "<success>");
    EXPECT_EQ(records(index), load_history());
    EXPECT_EQ(index.size(), 4u);

    // Finished, then an entry that lacks only its line feed (a hand edit).
    std::ofstream(history_path(), std::ios::app | std::ios::binary) << next.substr(20) << "\n"
                                                                    << line(entry(5));
    ASSERT_EQ(failure(update_history_index(index, search_text)), "<success>");
    EXPECT_EQ(records(index), load_history());
    // Entry 4 is whole now, and entry 5 counts although its line is still open.
    ASSERT_EQ(index.size(), 6u);
    std::ofstream(history_path(), std::ios::app | std::ios::binary) << "\n";
    ASSERT_EQ(failure(append_history(entry(6))), "<success>");
    ASSERT_EQ(failure(update_history_index(index, search_text)), "<success>");
    EXPECT_EQ(records(index), load_history());
    // The line of entry 5 was indexed while open and has been closed since; taking it a second
    // time would show as two matches.
    EXPECT_EQ(find_history_matches(index, "/items/5", 10).newest, std::vector<std::size_t>{5});

    // An append cut inside a character: not yet UTF-8, yet no line that stops the reading.
    HistoryEntry accented = entry(7);
    accented.url += "/caf\u00e9";
    const std::string cut = line(accented);
    // The accented letter is the bytes C3 A9, and one past its start falls between them, so the
    // first piece ends in a lone C3.
    const std::size_t inside = cut.find("\u00e9") + 1;
    std::ofstream(history_path(), std::ios::app | std::ios::binary) << cut.substr(0, inside);
    ASSERT_EQ(failure(update_history_index(index, search_text)), "<success>");
    // Bytes that are not UTF-8 in a finished line set stopped, but an unfinished last line must
    // not, as its rest may still come.
    EXPECT_FALSE(index.stopped);
    std::ofstream(history_path(), std::ios::app | std::ios::binary) << cut.substr(inside) << "\n";
    ASSERT_EQ(failure(update_history_index(index, search_text)), "<success>");
    EXPECT_EQ(records(index), load_history());
    EXPECT_EQ(index.size(), 8u);

    // Cleared and begun again: another file, read from its start.
    ASSERT_EQ(failure(clear_history()), "<success>");
    ASSERT_EQ(failure(append_history(entry(9))), "<success>");
    // The index still holds 8 records of the old log; the update has to drop them, not add entry 9
    // behind them.
    ASSERT_EQ(failure(update_history_index(index, search_text)), "<success>");
    EXPECT_EQ(records(index), std::vector<HistoryEntry>{entry(9)});
}

} // namespace
} // namespace larkspan::test
