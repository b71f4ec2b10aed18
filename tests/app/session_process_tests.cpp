// The open tabs survive a crash: the program is killed with SIGKILL once its tabs file holds an
// edit, started again with another, killed again, and the third start finds both tabs.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/program_run.hpp"

namespace larkspan::app_test {
namespace {

using namespace std::chrono_literals;

bool wait_for(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

class SessionProcessTest : public ::testing::Test {
  protected:
    Environment environment(bool close_after_start) const {
        Environment changes = bare_console(scratch_.path());
        changes["QT_QPA_PLATFORM"] = "offscreen";
        if (close_after_start) changes["LARKSPAN_CLOSE_AFTER_START"] = "1";
        return changes;
    }
    std::string tabs_file() const { return read_text(scratch_.path() / "data" / "Larkspan" / "open_tabs.json"); }
    static bool holds(const std::string& text, std::initializer_list<std::string_view> parts) {
        std::size_t at = 0;
        for (auto part : parts) {
            at = text.find(part, at);
            if (at == std::string::npos) return false;
        }
        return true;
    }
    // Starts the program with an address (an unsent edit of its own tab), waits until the tabs
    // file holds every part in order, then kills it without a chance to write again.
    void run_and_kill(const std::string& address, std::initializer_list<std::string_view> parts) {
        Program program(LARKSPAN_EXECUTABLE, {address}, environment(false), scratch_.path());
        ASSERT_TRUE(program.running());
        EXPECT_TRUE(wait_for([&] { return holds(tabs_file(), parts) || program.exited(); }, 20s))
            << read_text(program.err_path()) << tabs_file();
        const ProgramRun run = program.wait(0ms); // SIGKILL
        EXPECT_EQ(run.status, -1) << "the program left by itself: " << run.err;
    }

    ScratchFolder scratch_;
};

TEST_F(SessionProcessTest, TabsEditedBeforeAKillComeBackAfterIt) {
    run_and_kill("https://one.example/first", {"https://one.example/first"});
    run_and_kill("https://two.example/second", {"https://one.example/first", "https://two.example/second"});

    const ProgramRun last = run_program_at(LARKSPAN_EXECUTABLE, {}, environment(true), scratch_.path(), 30s);
    ASSERT_EQ(last.status, 0) << last.err;
    EXPECT_EQ(last.err, "");
    const std::string text = tabs_file();
    EXPECT_TRUE(holds(text, {"\"selected\": 1", "https://one.example/first", "https://two.example/second"}))
        << text;
    EXPECT_EQ(text.find("https://two.example/second", text.find("https://two.example/second") + 1),
              std::string::npos)
        << "a restored tab was opened twice: " << text;
}

} // namespace
} // namespace larkspan::app_test
