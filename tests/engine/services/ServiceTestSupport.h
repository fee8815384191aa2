#pragma once
#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/Runtime.h"

// Runs frames (and lets real time pass, for work on other threads) until `done` holds or
// `seconds` of real time have gone by. True when `done` came true.
inline bool RunFramesUntil(Engine::Runtime& runtime, const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        runtime.Frame(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
