// Several processes writing the data folder at once, as two windows of the program or two users'
// sessions of one account do: threads of one process would share its locks and prove nothing.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "storage/favorites.hpp"
#include "storage/history.hpp"
#include "storage_fixture.hpp"

namespace larkspan::test {
namespace {

using ProcessesTest = StorageTest;

// Runs `work(index)` in `count` forked children at once; each child's exit status is what `work`
// returns. The statuses in order, or -1 for a child that had to be stopped at the deadline.
std::vector<int> in_processes(int count, const std::function<int(int)>& work) {
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(work(i)); // no test teardown in the child
        children.push_back(child);
    }
    std::vector<int> statuses(children.size(), -1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::size_t done = 0;
    while (done < children.size()) {
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (children[i] < 0) continue;
            int status = 0;
            if (::waitpid(children[i], &status, WNOHANG) == children[i]) {
                statuses[i] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                children[i] = -1;
                ++done;
            }
        }
        if (std::chrono::steady_clock::now() > deadline) {
            for (const pid_t child : children)
                if (child > 0) {
                    ::kill(child, SIGKILL);
                    ::waitpid(child, nullptr, 0);
                }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return statuses;
}

TEST_F(ProcessesTest, FavoritesAddedByFourProcessesAreAllKeptAndTheFileReads) {
    constexpr int PROCESSES = 4, PER_PROCESS = 8, ROUNDS = 3;
    for (int round = 0; round < ROUNDS; ++round) {
        std::filesystem::remove_all(base);
        // Each child counts its refused adds; with every add confirmed the status is 0.
        const auto statuses = in_processes(PROCESSES, [](int process) {
            int refused = 0;
            for (int i = 0; i < PER_PROCESS; ++i)
                if (!add_favorite(favorite("P" + std::to_string(process) + "-" + std::to_string(i), i)))
                    ++refused;
            return refused;
        });
        EXPECT_EQ(statuses, std::vector<int>(PROCESSES, 0)) << "round " << round;

        const auto favorites = load_favorites();
        ASSERT_EQ(failure(favorites), "<success>") << "round " << round;
        std::set<std::string> names;
        for (const auto& f : *favorites)
            names.insert(f.name);
        EXPECT_EQ(names.size(), std::size_t{PROCESSES * PER_PROCESS}) << "round " << round;
        // Each process's own adds stay newest first among themselves.
        for (int process = 0; process < PROCESSES; ++process) {
            std::vector<std::string> own;
            for (const auto& f : *favorites)
                if (f.name.starts_with("P" + std::to_string(process) + "-")) own.push_back(f.name);
            std::vector<std::string> expected;
            for (int i = PER_PROCESS - 1; i >= 0; --i)
                expected.push_back("P" + std::to_string(process) + "-" + std::to_string(i));
            EXPECT_EQ(own, expected) << "round " << round;
        }
        // Nothing but the file and its lock is left behind.
        std::set<std::string> files;
        for (const auto& item : std::filesystem::directory_iterator(data()))
            files.insert(item.path().filename().string());
        EXPECT_EQ(files, (std::set<std::string>{"favorites.json", "favorites.json.lock"}))
            << "round " << round;
    }
}

TEST_F(ProcessesTest, HistoryAppendsOfFourProcessesLeaveOneWholeLineEach) {
    constexpr int PROCESSES = 4, PER_PROCESS = 300;
    // From a few bytes to past a page, so a line often spans pages and a reader of the file's size
    // can catch another process's write half done.
    auto sent = [](int process, int i) {
        HistoryEntry e = entry(process * 100000 + i);
        e.body.assign(static_cast<std::size_t>((i * 397) % 6000), static_cast<char>('a' + process));
        return e;
    };
    const auto statuses = in_processes(PROCESSES, [&sent](int process) {
        int refused = 0;
        for (int i = 0; i < PER_PROCESS; ++i)
            if (!append_history(sent(process, i))) ++refused;
        return refused;
    });
    EXPECT_EQ(statuses, std::vector<int>(PROCESSES, 0));

    const std::string text = read_file(history_path());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), PROCESSES * PER_PROCESS);
    EXPECT_EQ(text.find("\n\n"), std::string::npos);
    EXPECT_NE(text.front(), '\n');
    const auto loaded = load_history();
    ASSERT_EQ(loaded.size(), std::size_t{PROCESSES * PER_PROCESS});
    std::set<std::int64_t> distinct;
    for (const auto& e : loaded) {
        EXPECT_EQ(e, sent(static_cast<int>(e.timestamp / 100000), static_cast<int>(e.timestamp % 100000)));
        distinct.insert(e.timestamp);
    }
    EXPECT_EQ(distinct.size(), std::size_t{PROCESSES * PER_PROCESS});
}

} // namespace
} // namespace larkspan::test
