#pragma once
#include <type_traits>
#include <utility>

#include "engine/core/Object.h"

namespace Engine {

// Weak handle to a scene object, a component or an interface a component implements. It reads
// as empty once the target is destroyed, so a stale reference can never be followed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // From anything that is (or derives from) an engine Object.
    template <class U>
        requires std::is_convertible_v<U*, T*> && std::is_base_of_v<Object, U>
    Ref(U* target) : ptr(target), block(target ? target->LivenessBlock() : nullptr) {
        Retain();
    }
    // From an interface pointer and the object that implements it.
    Ref(T* target, const Object* owner) : ptr(target), block(target && owner ? owner->LivenessBlock() : nullptr) {
        if (!block) ptr = nullptr;
        Retain();
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : ptr(other.Raw()), block(other.Block()) {
        Retain();
    }
    Ref(const Ref& other) : ptr(other.ptr), block(other.block) { Retain(); }
    Ref(Ref&& other) noexcept : ptr(std::exchange(other.ptr, nullptr)), block(std::exchange(other.block, nullptr)) {}
    Ref& operator=(const Ref& other) {
        if (this != &other) {
            Release();
            ptr = other.ptr;
            block = other.block;
            Retain();
        }
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            Release();
            ptr = std::exchange(other.ptr, nullptr);
            block = std::exchange(other.block, nullptr);
        }
        return *this;
    }
    ~Ref() { Release(); }

    // The target, or null once it is destroyed.
    T* Get() const { return block && block->target ? ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { Release(); ptr = nullptr; block = nullptr; }

    // Equal when they point at the same living target (two empty handles are equal).
    template <class U>
    bool operator==(const Ref<U>& o) const { return static_cast<const void*>(Get()) == static_cast<const void*>(o.Get()); }
    bool operator==(const T* p) const { return Get() == p; }

    // For the engine's handle plumbing; game code uses Get().
    T* Raw() const { return ptr; }
    Liveness* Block() const { return block; }

private:
    void Retain() {
        if (block) ++block->handles;
    }
    void Release() {
        if (block && --block->handles == 0) delete block;
    }

    T* ptr = nullptr;
    Liveness* block = nullptr;
};

}  // namespace Engine
