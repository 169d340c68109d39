/*
 * Turns a sprite name into a GL texture, decoding the PNG at the first request and answering from
 * a map afterwards. A name without a usable image is remembered as 0, so the disk is tried once
 * per name until the map is cleared. The map owns the textures, so a GL context must be current
 * when they are deleted, at destruction too.
 */
#include "desktop/draw/sprite_textures.hpp"

#include <SDL_opengl.h>
#include <stb_image.h>

#include <filesystem>

namespace hb::desktop {

SpriteTextures::~SpriteTextures() {
    clear();
}

void SpriteTextures::clear() {
    for (auto& [name, t] : textures_)
        if (t) glDeleteTextures(1, &t);
    textures_.clear();
}

unsigned SpriteTextures::texture(const std::string& sprite) {
    if (sprite.empty()) return 0;
    if (auto it = textures_.find(sprite); it != textures_.end()) return it->second;
    unsigned id = 0;
    // Sprite names come from scene files: only plain names make a path.
    bool plain = sprite.find('/') == std::string::npos && sprite.find('\\') == std::string::npos && sprite != "." &&
                 sprite != "..";
    std::filesystem::path file = std::filesystem::path(assets_) / "sprites" / (sprite + ".png");
    std::error_code ec;
    // With the error code, a failing file query counts as no file instead of throwing.
    if (plain && std::filesystem::is_regular_file(file, ec)) {
        int w = 0, h = 0, n = 0;
        // The 4 makes stb_image deliver RGBA whatever the file holds, as the upload below expects.
        if (unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &n, 4)) {
            glGenTextures(1, &id);
            glBindTexture(GL_TEXTURE_2D, id);
            // Only level 0 is uploaded; GL's default minifying filter wants mipmaps and would
            // leave the texture incomplete.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
            glBindTexture(GL_TEXTURE_2D, 0);
            stbi_image_free(data);
        }
    }
    textures_[sprite] = id;
    return id;
}

} // namespace hb::desktop
