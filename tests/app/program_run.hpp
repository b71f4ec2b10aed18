#pragma once
// The built program as a child process: arguments, an environment changed from this one, standard
// output and error into files, and a deadline after which it is killed.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace larkspan::app_test {

namespace fs = std::filesystem;

// A variable mapped to the empty text is removed.
using Environment = std::map<std::string, std::string>;

struct ProgramRun {
    int status = -1; // the exit status; -1 when it did not exit by itself before the deadline
    std::string out;
    std::string err;
};

inline std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A started program; wait() collects it.
class Program {
  public:
    Program(const std::string& executable, const std::vector<std::string>& arguments, const Environment& changes,
            const fs::path& output_folder)
        : out_(output_folder / "stdout.txt"), err_(output_folder / "stderr.txt") {
        std::map<std::string, std::string> variables;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            const auto equals = text.find('=');
            if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
        }
        for (const auto& [name, value] : changes) {
            if (value.empty())
                variables.erase(name);
            else
                variables[name] = value;
        }
        std::vector<std::string> texts;
        for (const auto& [name, value] : variables)
            texts.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (auto& text : texts)
            envp.push_back(text.data());
        envp.push_back(nullptr);

        std::vector<std::string> words{executable};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawnp(&pid_, executable.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program() { stop(); }

    // True while started and not yet collected.
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Whether it has ended on its own; collects it then.
    bool exited() {
        if (pid_ <= 0) return true;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
        pid_ = -1;
        return true;
    }
    // SIGTERM, so that a server removes its sockets and lock files, then SIGKILL after a while.
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        (void)wait(std::chrono::seconds(5));
    }
    const fs::path& out_path() const { return out_; }
    const fs::path& err_path() const { return err_; }

    // Waits up to `limit` for the exit; kills the program when it is still running then.
    ProgramRun wait(std::chrono::milliseconds limit) {
        ProgramRun run;
        if (pid_ <= 0) return run;
        int wait_status = 0;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        pid_t done = 0;
        while ((done = ::waitpid(pid_, &wait_status, WNOHANG)) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &wait_status, 0);
                wait_status = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = -1;
        if (done > 0 && WIFEXITED(wait_status)) run.status = WEXITSTATUS(wait_status);
        run.out = read_text(out_);
        run.err = read_text(err_);
        return run;
    }

  private:
    fs::path out_, err_;
    pid_t pid_ = -1;
};

// Runs `executable` (looked up in PATH when it has no slash) to its end or the deadline.
inline ProgramRun run_program_at(const std::string& executable, const std::vector<std::string>& arguments,
                                 const Environment& changes, const fs::path& output_folder,
                                 std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    Program program(executable, arguments, changes, output_folder);
    return program.wait(limit);
}

#ifdef LARKSPAN_EXECUTABLE
// The built program.
inline ProgramRun run_program(const std::vector<std::string>& arguments, const Environment& changes,
                              const fs::path& output_folder,
                              std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    return run_program_at(LARKSPAN_EXECUTABLE, arguments, changes, output_folder, limit);
}
#endif

// A temporary folder for one test, removed with its contents.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "larkspan-app-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// No display of any kind, and a data folder and home of the test's own.
inline Environment bare_console(const fs::path& folder) {
    fs::create_directories(folder / "data");
    fs::create_directories(folder / "home");
    return {{"LOCALAPPDATA", (folder / "data").string()},
            {"HOME", (folder / "home").string()},
            {"XDG_CONFIG_HOME", (folder / "home").string()},
            {"XDG_RUNTIME_DIR", ""},
            {"DISPLAY", ""},
            {"WAYLAND_DISPLAY", ""},
            {"WAYLAND_SOCKET", ""},
            {"XDG_SESSION_TYPE", ""},
            {"QT_QPA_PLATFORM", ""},
            {"LARKSPAN_CLOSE_AFTER_START", ""},
            {"DBUS_SESSION_BUS_ADDRESS", ""}};
}

} // namespace larkspan::app_test
