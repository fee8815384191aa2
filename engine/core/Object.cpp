/*
 * Allocates each object's liveness block and frees it at destruction unless handles still hold it.
 */
#include "engine/core/Object.h"

namespace Engine {

namespace {
uint64_t nextInstanceId = 1;
}

Object::Object() : liveness(new Liveness{this, 1}), instanceId(nextInstanceId++) {}

Object::~Object() {
    liveness->target = nullptr;
    if (--liveness->handles == 0) delete liveness;
}

}  // namespace Engine
