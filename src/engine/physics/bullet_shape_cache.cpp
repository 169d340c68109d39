/*
 * Turns a collider's kind, size and scale into a Bullet shape, built on the first request and
 * handed out again for equal ones. Dimensions are reduced to clamped numbers that serve as the map
 * key, so inputs that clamp alike share one shape. The cache owns its shapes and never removes
 * one, so a returned pointer holds until the cache is destroyed.
 */
#include "engine/physics/bullet_shape_cache.hpp"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

namespace hb::engine {

BulletShapeCache::BulletShapeCache() = default;
// Defined here because destroying the map's unique_ptrs needs the complete btCollisionShape, which
// the header only forward-declares.
BulletShapeCache::~BulletShapeCache() = default;

// Negative values lose their sign and infinity becomes max_extent. A NaN must not get through, as
// it would break the map's key ordering.
float BulletShapeCache::clamp_extent(float v) {
    v = std::fabs(v);
    if (!(v >= min_extent)) return min_extent; // also NaN
    return std::min(v, max_extent);
}

btCollisionShape* BulletShapeCache::shape_for(const ColliderData& c, Vec3 scale) {
    Vec3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    switch (c.shape) {
    case ShapeKind::Sphere: {
        float m = std::max({s.x, s.y, s.z});
        return find_or_make(ShapeKind::Sphere, clamp_extent(c.radius * m), 0, 0);
    }
    case ShapeKind::Capsule: {
        float r = clamp_extent(c.radius * std::max(s.x, s.z));
        float half = clamp_extent(c.height * s.y * 0.5f);
        // The straight part between the caps; a capsule shorter than its width is a ball.
        return find_or_make(ShapeKind::Capsule, r, std::max(0.0f, half - r), 0);
    }
    case ShapeKind::Box:
        break;
    }
    return box({c.size.x * s.x * 0.5f, c.size.y * s.y * 0.5f, c.size.z * s.z * 0.5f});
}

btCollisionShape* BulletShapeCache::box(Vec3 half) {
    return find_or_make(ShapeKind::Box, clamp_extent(half.x), clamp_extent(half.y), clamp_extent(half.z));
}

btCollisionShape* BulletShapeCache::find_or_make(ShapeKind kind, float a, float b, float c) {
    auto key = std::make_tuple(static_cast<int>(kind), a, b, c);
    auto it = shapes_.find(key);
    if (it != shapes_.end()) return it->second.get();
    std::unique_ptr<btCollisionShape> made;
    switch (kind) {
    case ShapeKind::Box: {
        // The margin rounds the corners for the general convex tests; keep it inside thin
        // boxes (box against box is exact either way).
        auto box = std::make_unique<btBoxShape>(btVector3(a, b, c));
        box->setMargin(std::min(0.04f, 0.5f * std::min({a, b, c})));
        made = std::move(box);
        break;
    }
    case ShapeKind::Sphere:
        made = std::make_unique<btSphereShape>(a);
        break;
    case ShapeKind::Capsule:
        // Bullet takes the full straight length, without caps: radius 0.5 and height 2 give b =
        // 0.5, so 1 is passed.
        made = std::make_unique<btCapsuleShape>(a, 2 * b);
        break;
    }
    btCollisionShape* out = made.get();
    shapes_.emplace(key, std::move(made));
    return out;
}

} // namespace hb::engine
