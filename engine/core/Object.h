#pragma once
#include <cstdint>
#include <string>

namespace Engine {

class Object;

// Shared between an object and every handle to it. The object clears `target` when it is
// destroyed; the block itself lives until the last handle lets go. Main thread only, so the
// count is a plain integer.
struct Liveness {
    Object* target = nullptr;
    uint32_t handles = 0;  // handles plus one for the living object itself
};

// Base of everything a handle can point at: scene objects and components.
class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    // Unique for the run; also the creation order used to break execution-order ties.
    uint64_t InstanceId() const { return instanceId; }

    Liveness* LivenessBlock() const { return liveness; }
    // Empties every handle to this object. The engine calls it before tearing an object
    // down, so nothing can reach a half-destroyed object; the destructor calls it too.
    void ReleaseHandles() { liveness->target = nullptr; }
    bool IsAlive() const { return liveness->target != nullptr; }

protected:
    std::string name;

private:
    Liveness* liveness;
    uint64_t instanceId;
};

}  // namespace Engine
