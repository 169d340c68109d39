/*
 * Copies the GL back buffer into an RGBA image in memory and encodes such an image as a PNG.
 * Pixels read here are tightly packed, four bytes each, which is the layout that both the lookup
 * and the encoder index by. A zero or negative size gives an empty image, which the encoder then
 * refuses. Reading needs a current GL context.
 */
#include "desktop/draw/screenshot.hpp"

#include <SDL_opengl.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstring>

namespace hb::desktop {

Pixels::Rgb Pixels::at(int x, int y) const {
    // A point outside the image reads as black.
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    std::size_t k = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[k], rgba[k + 1], rgba[k + 2]};
}

Pixels Screenshot::read(int width, int height) {
    Pixels p;
    if (width <= 0 || height <= 0) return p;
    p.width = width;
    p.height = height;
    std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> bottom_up(row * static_cast<std::size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    p.rgba.resize(bottom_up.size());
    // GL delivers the bottom row first, so rows are copied in reverse: with height 3, output row 0
    // comes from row 2.
    for (int y = 0; y < height; ++y)
        std::memcpy(&p.rgba[static_cast<std::size_t>(y) * row],
                    &bottom_up[static_cast<std::size_t>(height - 1 - y) * row], row);
    for (std::size_t k = 3; k < p.rgba.size(); k += 4)
        p.rgba[k] = 255; // the window is opaque
    return p;
}

bool Screenshot::write_png(const Pixels& pixels, const std::string& path, std::string& error) {
    if (pixels.width <= 0 || pixels.height <= 0) {
        error = "nothing was drawn";
        return false;
    }
    // Cleared so that a value left by an earlier call is not reported as the reason.
    errno = 0;
    if (!stbi_write_png(path.c_str(), pixels.width, pixels.height, 4, pixels.rgba.data(), pixels.width * 4)) {
        error = "cannot write " + path + (errno ? std::string(": ") + std::strerror(errno) : std::string());
        return false;
    }
    return true;
}

} // namespace hb::desktop
