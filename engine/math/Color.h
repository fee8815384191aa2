/*
 * Colours are plain float values that other code builds, blends and scales freely. Nothing but
 * ToAbgr32 limits the components themselves, so values outside 0..1 survive until they are packed.
 * FromHex reads red from the high byte while ToAbgr32 writes it to the low one, so the two are not
 * inverses.
 */
#pragma once
#include <cstdint>

#include "engine/math/Mathf.h"

namespace Engine {

// Linear RGBA colour with components in 0..1.
struct Color {
    // A default-constructed colour is opaque white, not transparent.
    float r = 1, g = 1, b = 1, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    static constexpr Color Yellow() { return {1, 0.92f, 0.016f, 1}; }
    // From 0xRRGGBB (opaque).
    static constexpr Color FromHex(uint32_t rgb, float alpha = 1.0f) {
        // 0xFF8000 gives r = 1, g = 128/255 (about 0.502) and b = 0. Bits above the low 24 are
        // masked off, so alpha comes from the argument alone.
        return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, alpha};
    }
    static Color Lerp(Color a, Color b, float t) {
        t = Mathf::Clamp01(t);
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
    // Packed as 0xAABBGGRR, the byte order ImGui and most image writers expect.
    uint32_t ToAbgr32() const {
        // Clamping first keeps each channel within eight bits, so the shifted parts cannot
        // overlap. Adding 0.5 rounds to nearest: 0.5 becomes 128.
        auto c = [](float v) { return static_cast<uint32_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); };
        return (c(a) << 24) | (c(b) << 16) | (c(g) << 8) | c(r);
    }
    // Scales alpha along with the colour channels and does not clamp.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr bool operator==(const Color&) const = default;
};

}  // namespace Engine
