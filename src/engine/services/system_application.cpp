#include "engine/services/system_application.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>

#include <thread>
#endif

#include "platform/runtime.hpp"

#ifndef __EMSCRIPTEN__
extern char** environ;
#endif

namespace hb::engine {

#ifdef __EMSCRIPTEN__
// In the browser the address opens in a new tab; there is no opener program. Without a
// window (the tests under node) there is nothing to open it in.
bool SystemApplication::open(std::string_view address) {
    std::string url(address);
    int opened = EM_ASM_INT(
        {
            if (typeof window === 'undefined') return 0;
            window.open(UTF8ToString($0), '_blank', 'noopener');
            return 1;
        },
        url.c_str());
    if (!opened) {
        hb::log("Couldn't open the address: no browser window");
        return false;
    }
    return true;
}
#else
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
#endif

} // namespace hb::engine
