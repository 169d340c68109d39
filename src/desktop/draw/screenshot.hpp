#pragma once
// What was drawn, read back from the framebuffer, and written as a PNG.
#include <cstdint>
#include <string>
#include <vector>

namespace hb::desktop {

struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba; // rows top to bottom

    struct Rgb {
        int r = 0, g = 0, b = 0;
    };
    Rgb at(int x, int y) const;
};

class Screenshot {
public:
    // The current framebuffer's colour, before the swap that would make it undefined.
    static Pixels read(int width, int height);
    // False, with the reason, when the file cannot be written.
    static bool write_png(const Pixels& pixels, const std::string& path, std::string& error);
};

} // namespace hb::desktop
