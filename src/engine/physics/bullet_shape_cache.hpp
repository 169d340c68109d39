#pragma once
// Collision shapes shared by every collider of the same kind and size: a field of 700 stalks
// holds one stalk shape. Sizes are clamped to a sane range here, so a zero, negative or
// non-finite size in a scene gives a small (or large) box instead of a broken shape.
#include <map>
#include <memory>
#include <tuple>

#include "engine/core/components.hpp"

class btCollisionShape;

namespace hb::engine {

class BulletShapeCache {
public:
    // Smallest and largest half extent or radius, in metres.
    static constexpr float min_extent = 0.005f;
    static constexpr float max_extent = 10000.0f;

    BulletShapeCache();
    ~BulletShapeCache();
    BulletShapeCache(const BulletShapeCache&) = delete;
    BulletShapeCache& operator=(const BulletShapeCache&) = delete;

    // The shape of a collider on an object of world scale `scale`. Box: size is the full
    // extents; sphere: radius scaled by the largest axis; capsule: along its own Y, height
    // the full length including both caps.
    btCollisionShape* shape_for(const ColliderData& c, Vec3 scale);
    // A box of half extents `half`.
    btCollisionShape* box(Vec3 half);
    std::size_t size() const { return shapes_.size(); }

    static float clamp_extent(float v);

private:
    btCollisionShape* find_or_make(ShapeKind kind, float a, float b, float c);
    std::map<std::tuple<int, float, float, float>, std::unique_ptr<btCollisionShape>> shapes_;
};

} // namespace hb::engine
