#pragma once
#include <cstdint>

namespace Engine {

// Whether a query (ray cast, overlap) reports trigger colliders.
enum class QueryTriggerInteraction : uint8_t {
    UseGlobal = 0,  // as PhysicsWorld::QueriesHitTriggers() says (true by default)
    Ignore = 1,
    Collide = 2,
};

}  // namespace Engine
