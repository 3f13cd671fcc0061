// Running the sprbank command as a user runs it, in a scratch folder of its
// own: output to files (or stderr on a pseudo-terminal), exit status back.
#pragma once

// Only where the tool is built (a host build): the pseudo-terminal is POSIX.
#ifdef SPRBANK_TOOL

#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "support/png_image.h"

namespace sprtest {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

struct Outcome {
    int status = -1;
    std::string out, err;
};

inline std::string quoted(const std::string &s) { return "'" + s + "'"; }

// A data file of tests/data, quoted for the shell.
inline std::string icon(const std::string &name) { return quoted(dataFile(name)); }

class ToolTest : public ::testing::Test {
public:
    void SetUp() override {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() / ("sprbank-tool-test-" + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const std::string &name) const { return (dir_ / name).string(); }
    // The same, quoted for the shell.
    std::string arg(const std::string &name) const { return quoted(path(name)); }

    static std::string slurp(const std::filesystem::path &p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Runs the tool with the arguments (already quoted where needed), in the
    // scratch folder; `capped`, with at most 1 GiB of memory: of address
    // space, or under AddressSanitizer (which reserves far more) of resident
    // memory, and no block above it.
    Outcome run(const std::string &args, bool capped = false) const {
        const std::filesystem::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
        const std::string cap = !capped     ? ""
                                : kSanitized ? "ASAN_OPTIONS=\"$ASAN_OPTIONS:hard_rss_limit_mb=1024:"
                                               "max_allocation_size_mb=1024:allocator_may_return_null=1\" "
                                             : "ulimit -v 1048576; ";
        const std::string cmd = "cd " + quoted(dir_.string()) + " && " + cap + quoted(SPRBANK_TOOL) + " " + args +
                                " >" + quoted(out.string()) + " 2>" + quoted(err.string()) + " </dev/null";
        const int raw = std::system(cmd.c_str());
        Outcome r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }

    // The same with stderr on a pseudo-terminal, whose output comes back as
    // `err` (stdout still goes to a file).
    Outcome runOnTerminal(const std::string &args) const {
        const std::filesystem::path out = dir_ / "stdout.txt";
        const std::string cmd = "cd " + quoted(dir_.string()) + " && exec " + quoted(SPRBANK_TOOL) + " " + args +
                                " >" + quoted(out.string()) + " </dev/null";
        int master = -1;
        const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
        if (pid == 0) {
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        Outcome r;
        if (pid < 0) {
            ADD_FAILURE() << "forkpty failed";
            return r;
        }
        char buf[4096];
        for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) r.err.append(buf, static_cast<size_t>(n));
        int raw = 0;
        waitpid(pid, &raw, 0);
        close(master);
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = slurp(out);
        return r;
    }

    std::filesystem::path dir_;
};

}  // namespace sprtest

#endif
