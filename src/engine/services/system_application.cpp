#include "engine/services/system_application.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "platform/runtime.hpp"

extern char** environ;

namespace hb::engine {

bool SystemApplication::open(std::string_view address) {
    std::string url(address);
    std::vector<char*> argv{opener.data(), url.data(), nullptr};
    pid_t pid = 0;
    // No shell: the opener gets the address as its single argument.
    int rc = posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        hb::log("Couldn't start " + opener + " to open the address");
        return false;
    }
    // Reap the opener when it ends, without holding the game's frame.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

} // namespace hb::engine
