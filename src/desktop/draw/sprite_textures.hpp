#pragma once
// Textures for the scenes' sprites: a sprite named N shows assets/sprites/N.png when that
// file exists (loaded once); otherwise its image is drawn as a coloured rectangle with the
// sprite's name on it.
#include <string>
#include <unordered_map>

namespace hb::desktop {

class SpriteTextures {
public:
    explicit SpriteTextures(std::string assets_dir) : assets_(std::move(assets_dir)) {}
    ~SpriteTextures();
    SpriteTextures(const SpriteTextures&) = delete;
    SpriteTextures& operator=(const SpriteTextures&) = delete;

    // The GL texture of the sprite, 0 when it has none.
    unsigned texture(const std::string& sprite);
    void clear();

private:
    std::string assets_;
    std::unordered_map<std::string, unsigned> textures_; // 0: no file
};

} // namespace hb::desktop
