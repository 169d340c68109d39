#pragma once
// Runs the real haybrook binary (HB_BINARY) with arguments and standard input, and gives
// back its exit code and output. The default store goes to a data directory of the
// caller's choosing, never the user's own.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/store/store_files.hpp"

namespace hb::test {

struct BinaryOutcome {
    int code = -1; // the exit code; -1 when the program died of a signal
    std::string out, err;
};

// Bounds for a child that may run away on bad input: it then dies, and the test fails,
// rather than taking the machine's memory or waiting for ever.
struct BinaryLimits {
    std::size_t memory_mib = 0; // 0: none
    unsigned seconds = 0;       // 0: none; a SIGALRM ends the child after this
};

// `launcher`, when given, is a program and its arguments that run the binary in turn
// (`setpriv --reuid=nobody ...`).
inline BinaryOutcome run_binary(const std::filesystem::path& scratch, const std::vector<std::string>& args,
                                const std::string& input = "", const BinaryLimits& limits = {},
                                const std::vector<std::string>& launcher = {}) {
    const std::filesystem::path in = scratch / "binary.in", out = scratch / "binary.out", err = scratch / "binary.err";
    write_bytes(in, input);
    pid_t pid = ::fork();
    if (pid == 0) {
        auto redirect = [](const std::filesystem::path& p, int flags, int fd) {
            int f = ::open(p.c_str(), flags, 0600);
            ::dup2(f, fd);
            ::close(f);
        };
        redirect(in, O_RDONLY, 0);
        redirect(out, O_WRONLY | O_CREAT | O_TRUNC, 1);
        redirect(err, O_WRONLY | O_CREAT | O_TRUNC, 2);
        ::setenv("XDG_DATA_HOME", (scratch / "xdg").c_str(), 1);
        if (limits.memory_mib) {
#if defined(__SANITIZE_ADDRESS__)
            // AddressSanitizer reserves far more address space than it uses: bound what is
            // resident instead, which it checks itself.
            const char* asan = std::getenv("ASAN_OPTIONS");
            std::string options =
                std::string(asan ? asan : "") + ":hard_rss_limit_mb=" + std::to_string(limits.memory_mib);
            ::setenv("ASAN_OPTIONS", options.c_str(), 1);
#else
            rlimit as{limits.memory_mib << 20, limits.memory_mib << 20};
            ::setrlimit(RLIMIT_AS, &as);
#endif
        }
        if (limits.seconds) ::alarm(limits.seconds);
        std::vector<char*> argv;
        for (const std::string& a : launcher)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(const_cast<char*>(HB_BINARY));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    BinaryOutcome r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = read_bytes(out);
    r.err = read_bytes(err);
    for (const auto& p : {in, out, err})
        std::filesystem::remove(p);
    return r;
}

inline BinaryOutcome run_binary(const std::filesystem::path& scratch, const std::vector<std::string>& args,
                                const std::string& input, const std::vector<std::string>& launcher) {
    return run_binary(scratch, args, input, BinaryLimits{}, launcher);
}

} // namespace hb::test
