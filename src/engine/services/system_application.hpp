#pragma once
// The application on the desktop: quitting ends the main loop; an address is handed to the
// system's opener (xdg-open) as one argument, started without a shell, so nothing in the
// address can become a command.
#include <string>
#include <vector>

#include "engine/core/runtime.hpp"

namespace hb::engine {

class SystemApplication : public Application {
public:
    void quit() override { quit_requested = true; }
    // The address has already been checked (http or https, no spaces or control bytes).
    bool open(std::string_view address) override;
    bool quit_requested = false;
    std::string opener = "xdg-open";
};

} // namespace hb::engine
