/*
 * Checks adding, deleting and loading favorites against the file at favorites_path(), both as
 * parsed lists and byte for byte. A test seeds that file through the storage calls or with
 * write_file, makes a change, then compares loaded() with the expected list or read_file with
 * json(). Order matters throughout, because an add puts the new favorite at the front. The outcome
 * of a call is compared as the text from failure(), which is "<success>" when it worked and the
 * error message otherwise.
 */
#include <atomic>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <thread>
#include <vector>

#include "model/json.hpp"
#include "storage/favorites.hpp"
#include "storage_fixture.hpp"

namespace larkspan::test {
namespace {

class FavoritesTest : public StorageTest {
  protected:
    // Starts from favorite(), so the result differs from a plain one of the same name and
    // timestamp in nothing but its auth.
    static Favorite with_token(std::string name, std::int64_t timestamp, std::string token) {
        Favorite f = favorite(std::move(name), timestamp);
        f.entry.auth.kind = AuthKind::Bearer;
        f.entry.auth.token = std::move(token);
        return f;
    }
};

std::string json(const std::vector<Favorite>& favorites) {
    auto text = favorites_to_json(favorites);
    // EXPECT and not ASSERT, since an ASSERT needs a function that returns void; on failure the
    // caller goes on with an empty text.
    EXPECT_TRUE(text.has_value());
    return text.value_or("");
}

std::vector<Favorite> loaded() {
    auto favorites = load_favorites();
    // A failed load fails the test here and shows the error's text, and the caller goes on with an
    // empty list.
    EXPECT_EQ(failure(favorites), "<success>");
    return favorites.value_or(std::vector<Favorite>{});
}

TEST_F(FavoritesTest, NoFileOrOnlyWhiteSpaceIsEmptyAndAnAddWritesAProperArray) {
    EXPECT_TRUE(loaded().empty());
    // A load must leave no trace: the data folder itself is still absent, and the first add has to
    // make it.
    EXPECT_FALSE(std::filesystem::exists(data()));
    ASSERT_EQ(failure(add_favorite(favorite("Orders", 1))), "<success>");
    EXPECT_EQ(read_file(favorites_path()), json({favorite("Orders", 1)}));

    // The ideographic space at the end lies outside ASCII, so a check for ASCII blanks alone would
    // take this file for damaged.
    write_file(favorites_path(), "  \n\r\n\t \u3000");
    EXPECT_TRUE(loaded().empty());
    ASSERT_EQ(failure(add_favorite(favorite("Users", 2))), "<success>");
    EXPECT_EQ(read_file(favorites_path()), json({favorite("Users", 2)}));
    EXPECT_FALSE(std::filesystem::exists(data() / "favorites.json.tmp"));
}

TEST_F(FavoritesTest, AddPutsTheNewOneFirstAndReplacesOnlyTheExactName) {
    // Five adds leave four favorites: the last "Orders" removes the first one and goes to the
    // front, while "orders" and "Orders " differ in case or by a trailing blank and stay.
    for (const auto& f : {favorite("Orders", 1), favorite("Users", 2), favorite("orders", 3),
                          favorite("Orders ", 4), favorite("Orders", 5)})
        ASSERT_EQ(failure(add_favorite(f)), "<success>");
    EXPECT_EQ(loaded(), (std::vector<Favorite>{favorite("Orders", 5), favorite("Orders ", 4),
                                               favorite("orders", 3), favorite("Users", 2)}));
}

TEST_F(FavoritesTest, DeleteRemovesEveryFullyEqualFavoriteAndNothingElse) {
    // Both variants keep the name and the timestamp, so a delete that compared just those two
    // would take them as well.
    Favorite other_url = favorite("Orders", 1);
    other_url.entry.url += "?changed";
    Favorite other_status = favorite("Orders", 1);
    other_status.entry.status.reset();
    const std::vector<Favorite> on_disk = {favorite("Orders", 1), other_url, favorite("Users", 2),
                                           other_status, favorite("Orders", 1)};
    ASSERT_EQ(failure(write_favorites(favorites_path(), on_disk)), "<success>");

    // The equal favorites at the first and the last place both go; the three between them keep
    // their order.
    ASSERT_EQ(failure(delete_favorite(favorite("Orders", 1))), "<success>");
    EXPECT_EQ(loaded(), (std::vector<Favorite>{other_url, favorite("Users", 2), other_status}));

    // Changed on disk since it was loaded: nothing goes, and the file is rewritten from what was read.
    write_file(favorites_path(), "\n\n" + json({favorite("Users", 2)}) + "\n  ");
    // Timestamp 3 matches nothing on disk, where Users has 2. That still counts as success, and
    // the blank lines around the array are gone afterwards.
    ASSERT_EQ(failure(delete_favorite(favorite("Users", 3))), "<success>");
    EXPECT_EQ(read_file(favorites_path()), json({favorite("Users", 2)}));

    ASSERT_EQ(failure(delete_favorite(favorite("Users", 2))), "<success>");
    // Deleting the last favorite leaves an empty array, not an empty file.
    EXPECT_EQ(read_file(favorites_path()), "[]");
}

TEST_F(FavoritesTest, ADamagedFileIsReportedWithItsPathAndNeverWrittenOver) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string position; // the end of the message, when fixed
    };
    const std::string good = json({favorite("Orders", 1)});
    // The first case swaps the closing bracket for ",,]", so the fault comes after a whole valid
    // record. The third is valid JSON and is refused for its shape alone, as the file must hold an
    // array.
    const std::vector<Case> cases = {
        {"a syntax fault", good.substr(0, good.size() - 1) + ",,]", ""},
        {"a byte-order mark", "\xEF\xBB\xBF" + good, " at line 1 column 1"},
        {"not an array", "{\"name\": \"Orders\"}", ""},
    };
    // Where a case does not fix the exact place, the message must at least end in some line and
    // column.
    const std::regex position(R"( at line \d+ column \d+$)");
    for (const Case& c : cases) {
        write_file(favorites_path(), c.bytes);
        const auto result = load_favorites();
        ASSERT_FALSE(result.has_value()) << c.name;
        const std::string& message = result.error();
        const std::string prefix = favorites_path().string() + " is damaged: ";
        EXPECT_EQ(message.substr(0, prefix.size()), prefix) << c.name;
        EXPECT_TRUE(std::regex_search(message, position)) << message;
        if (!c.position.empty()) {
            EXPECT_TRUE(message.ends_with(c.position)) << message;
        }

        // A change reads the file before it writes, so it fails with the very message of the load
        // and the damaged bytes stay as they were.
        EXPECT_EQ(failure(add_favorite(favorite("Users", 2))), message) << c.name;
        EXPECT_EQ(failure(delete_favorite(favorite("Orders", 1))), message) << c.name;
        EXPECT_EQ(read_file(favorites_path()), c.bytes) << c.name;
    }

    // 0xC3 opens a two-byte character, but 0x28 is no continuation byte, so the text is not UTF-8.
    // This error carries neither the path nor a position, unlike those above.
    const std::string not_utf8 = good.substr(0, 20) + "\xc3\x28" + good.substr(20);
    write_file(favorites_path(), not_utf8);
    EXPECT_EQ(failure(load_favorites()), "stream did not contain valid UTF-8");
    EXPECT_EQ(failure(add_favorite(favorite("Users", 2))), "stream did not contain valid UTF-8");
    EXPECT_EQ(read_file(favorites_path()), not_utf8);
}

TEST_F(FavoritesTest, ALeftoverTemporaryFileDisturbsNothingAndIsReplaced) {
    ASSERT_EQ(failure(add_favorite(favorite("Orders", 1))), "<success>");
    write_file(data() / "favorites.json.tmp", "[{\"half written");
    // A writer killed between making its uniquely named companion and renaming it; the other name
    // is not one of those and stays.
    write_file(data() / "favorites.json.tmp.k1LLed", "[{\"half written");
    write_file(data() / "favorites.json.tmp.kept", "not ours");
    // The load reads favorites.json alone: the half-written companions neither make it fail nor
    // add anything to the list.
    EXPECT_EQ(loaded(), (std::vector<Favorite>{favorite("Orders", 1)}));
    ASSERT_EQ(failure(add_favorite(favorite("Users", 2))), "<success>");
    EXPECT_FALSE(std::filesystem::exists(data() / "favorites.json.tmp"));
    EXPECT_FALSE(std::filesystem::exists(data() / "favorites.json.tmp.k1LLed"));
    EXPECT_EQ(read_file(data() / "favorites.json.tmp.kept"), "not ours");
    EXPECT_EQ(loaded(), (std::vector<Favorite>{favorite("Users", 2), favorite("Orders", 1)}));
}

TEST_F(FavoritesTest, AChangeKeepsTheBytesOfEveryFavoriteItDoesNotTouch) {
    // A sealed secret keeps its sealing, and a key that a later version wrote stays for it to read.
    const std::string first = json({with_token("Orders", 1, "token-one")});
    // Cuts the record out of the array text: bracket, line feed and two spaces in front are 4
    // bytes, line feed and bracket behind are 2, hence the length less 6. The strings below splice
    // it back with the same separators.
    const std::string sealed = first.substr(4, first.size() - 6);
    const std::string later =
        "{\n    \"name\": \"Later\",\n    \"timestamp\": 2,\n    \"method\": \"GET\",\n"
        "    \"url\": \"https://later.example.test/\",\n    \"a_later_key\": [1, 2]\n  }";
    write_file(favorites_path(), "[\n  " + sealed + ",\n  " + later + "\n]");

    ASSERT_EQ(failure(add_favorite(favorite("Users", 3))), "<success>");
    const std::string fresh = json({favorite("Users", 3)});
    // Compared as bytes, since a load would not show that a record had been written anew:
    // a_later_key could be lost, or the token sealed afresh, unnoticed.
    EXPECT_EQ(read_file(favorites_path()),
              "[\n  " + fresh.substr(4, fresh.size() - 6) + ",\n  " + sealed + ",\n  " + later + "\n]");

    ASSERT_EQ(failure(delete_favorite(favorite("Users", 3))), "<success>");
    // Taking the added favorite out again gives back the seeded bytes exactly.
    EXPECT_EQ(read_file(favorites_path()), "[\n  " + sealed + ",\n  " + later + "\n]");
    // The sealed record, carried over as bytes, still opens to its token, and the unknown key does
    // not stop the other record from loading.
    const auto favorites = loaded();
    ASSERT_EQ(favorites.size(), 2u);
    EXPECT_EQ(favorites[0], with_token("Orders", 1, "token-one"));
    EXPECT_EQ(favorites[1].entry.url, "https://later.example.test/");
}

TEST_F(FavoritesTest, ASecretInClearIsProtectedAtTheNextChangeOfAnyFavorite) {
    // As written by hand, or before secrets were protected.
    std::string plain = json({favorite("Orders", 1)});
    const std::string cookies = "\"cookies\": [],";
    // Without this check a missing marker would make replace throw std::out_of_range, as find
    // would hand it npos.
    ASSERT_NE(plain.find(cookies), std::string::npos);
    plain.replace(plain.find(cookies), cookies.size(),
                  cookies + "\n    \"auth\": {\"kind\": \"Bearer\", \"token\": \"token-in-clear\"},");
    write_file(favorites_path(), plain);
    // A token in clear is read as it stands, so such a file is usable before anything has
    // protected it.
    ASSERT_EQ(loaded(), (std::vector<Favorite>{with_token("Orders", 1, "token-in-clear")}));

    ASSERT_EQ(failure(add_favorite(favorite("Users", 2))), "<success>");
    // Adding Users has to rewrite the Orders record too, because it held a clear token: an
    // exception to keeping the bytes of other favorites. The load after it must still give the
    // same token.
    EXPECT_EQ(read_file(favorites_path()).find("token-in-clear"), std::string::npos);
    EXPECT_EQ(loaded(),
              (std::vector<Favorite>{favorite("Users", 2), with_token("Orders", 1, "token-in-clear")}));
}

TEST_F(FavoritesTest, WhatAnotherWriterChangedSinceThisProcessWroteIsWhatAChangeStartsFrom) {
    struct Case {
        const char* name;
        std::function<void()> other_writer;
        // An empty list stands for a change that must fail, which is the damaged case.
        std::vector<Favorite> expected;
    };
    const std::vector<Case> cases = {
        {"another list",
         [&] { write_file(favorites_path(), json({favorite("Other", 9)})); },
         {favorite("Users", 3), favorite("Other", 9)}},
        // Same size, same place: only the bytes tell.
        {"one byte changed in place",
         [&] {
             std::string text = read_file(favorites_path());
             // find gives the place of the opening quote, so one further is the O, and "Orders"
             // becomes "Brders" with the size unchanged.
             text[text.find("\"Orders\"") + 1] = 'B';
             // Opening with in and out together does not truncate, so the bytes are overwritten
             // within the same file.
             std::fstream(favorites_path(), std::ios::in | std::ios::out | std::ios::binary) << text;
         },
         {favorite("Users", 3), favorite("Brders", 1)}},
        {"emptied", [&] { write_file(favorites_path(), ""); }, {favorite("Users", 3)}},
        {"damaged", [&] { write_file(favorites_path(), "[{"); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a data folder; this process then writes the file once before
        // other_writer changes it.
        std::filesystem::remove_all(base);
        ASSERT_EQ(failure(add_favorite(favorite("Orders", 1))), "<success>");
        c.other_writer();
        const auto added = add_favorite(favorite("Users", 3));
        if (c.expected.empty()) {
            EXPECT_NE(failure(added), "<success>");
            EXPECT_EQ(read_file(favorites_path()), "[{");
            continue;
        }
        ASSERT_EQ(failure(added), "<success>");
        EXPECT_EQ(read_file(favorites_path()), json(c.expected));
        // And the change after that one, from the file as this process wrote it.
        ASSERT_EQ(failure(delete_favorite(favorite("Users", 3))), "<success>");
        // The two iterators make a vector of the expected favorites without the first, the one
        // just deleted. In the emptied case nothing is left, so the file must hold an empty array.
        EXPECT_EQ(read_file(favorites_path()), json({c.expected.begin() + 1, c.expected.end()}));
    }
}

TEST_F(FavoritesTest, AHandWrittenFileReadsTheSameAfterAChange) {
    // Compact, keys in another order, a record as an array: kept as written, and still read the same.
    const std::string compact =
        R"([{"url":"https://a.example.test/","method":"GET","timestamp":1,"name":"A"},)"
        R"( {"name":"B","timestamp":2,"method":"POST","url":"https://b.example.test/",)"
        R"("params":[["q","1",false]]}])";
    write_file(favorites_path(), compact);
    // What this first load gives is the measure for the later ones, so the fields left out of the
    // file need no spelling out here.
    const auto before = loaded();
    ASSERT_EQ(before.size(), 2u);
    ASSERT_EQ(failure(add_favorite(favorite("C", 3))), "<success>");
    auto expected = before;
    expected.insert(expected.begin(), favorite("C", 3));
    EXPECT_EQ(loaded(), expected);
    // before[0] is A, matched by its values although its text has another key order. In expected
    // it sits behind the C just added, at index 1, so that one is erased.
    ASSERT_EQ(failure(delete_favorite(before[0])), "<success>");
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(loaded(), expected);
}

TEST_F(FavoritesTest, ConcurrentAddsLoseNoUpdate) {
    constexpr int THREADS = 4, PER_THREAD = 10;
    std::vector<std::thread> threads;
    std::atomic<bool> failed = false;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&, t] {
            // The names run from F0 to F9, F100 to F109 and so on. As PER_THREAD is below 100, no
            // two are equal and no add replaces another.
            for (int i = 0; i < PER_THREAD; ++i)
                if (!add_favorite(favorite("F" + std::to_string(t * 100 + i), i)).has_value()) failed = true;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_FALSE(failed);
    // Two adds that started from the same list would lose one favorite, and the count would fall
    // short of 40.
    EXPECT_EQ(loaded().size(), std::size_t{THREADS * PER_THREAD});
}

} // namespace
} // namespace larkspan::test
