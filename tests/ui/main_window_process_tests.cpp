// The built program as a whole: it starts, shows its window, leaves through File > Exit with
// status 0; without any display it says so and ends with status 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/temp_environment.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int status = -1; // exit status, or -1 when the program did not exit normally in time
    std::string err;
};

// Runs the program with the current environment changed by `set` (an empty value removes the
// variable), waits up to a deadline and returns its exit status and stderr.
ProgramRun run_program(const std::map<std::string, std::string>& set, const fs::path& stderr_file) {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        auto equals = text.find('=');
        if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : set) {
        if (value.empty()) {
            variables.erase(name);
        } else {
            variables[name] = value;
        }
    }
    std::vector<std::string> texts;
    for (const auto& [name, value] : variables)
        texts.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& text : texts)
        envp.push_back(text.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string program = LARKSPAN_EXECUTABLE;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ProgramRun run;
    if (spawned != 0) return run;

    int wait_status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (::waitpid(pid, &wait_status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &wait_status, 0);
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(wait_status)) run.status = WEXITSTATUS(wait_status);
    std::ifstream in(stderr_file);
    run.err.assign(std::istreambuf_iterator<char>(in), {});
    return run;
}

class ProgramTest : public larkspan::test::TempEnvironmentTest {
  protected:
    ProgramTest() : TempEnvironmentTest("larkspan-run") {}
    // The program inherits the test's temporary environment, without a session's runtime folder.
    std::map<std::string, std::string> base_environment() const { return {{"XDG_RUNTIME_DIR", ""}}; }
    const fs::path folder_ = environment().root();
    const fs::path data_ = environment().local(); // LOCALAPPDATA
};

TEST_F(ProgramTest, ShowsTheWindowAndExitsWithZeroAfterExit) {
    // A legacy data folder is moved to the current name before anything else.
    fs::create_directories(data_ / "Quillmere");
    std::ofstream(data_ / "Quillmere" / "history.jsonl") << "";

    auto environment = base_environment();
    environment["QT_QPA_PLATFORM"] = "offscreen";
    environment["LARKSPAN_CLOSE_AFTER_START"] = "1";
    const ProgramRun run = run_program(environment, folder_ / "stderr.txt");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("Error: "), std::string::npos) << run.err;
    EXPECT_TRUE(fs::exists(data_ / "Larkspan" / "history.jsonl"));
    EXPECT_FALSE(fs::exists(data_ / "Quillmere"));
}

TEST_F(ProgramTest, WithoutADisplaySaysErrorAndExitsWithOne) {
    auto environment = base_environment();
    for (const char* variable :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LARKSPAN_CLOSE_AFTER_START"})
        environment[variable] = "";
    const ProgramRun run = run_program(environment, folder_ / "stderr.txt");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(run.err.starts_with("Error: ")) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

} // namespace
