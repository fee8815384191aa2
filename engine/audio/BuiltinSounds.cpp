#include "engine/audio/BuiltinSounds.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/math/Mathf.h"

namespace Engine {

namespace {

constexpr float TwoPi = 2.0f * Mathf::PI;

// A small deterministic noise source for percussive transients.
struct Noise {
    uint32_t state = 0x1234567u;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }
};

std::shared_ptr<AudioClip> ToClip(const char* name, int rate, const std::vector<float>& mix, float peakTarget) {
    float peak = 1e-6f;
    for (float s : mix) peak = std::max(peak, std::fabs(s));
    const float gain = peakTarget / peak;
    std::vector<int16_t> samples(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        samples[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i] * gain, -1.0f, 1.0f) * 32767.0f));
    return std::make_shared<AudioClip>(name, rate, 1, std::move(samples));
}

// A decaying sine blip with a click of noise at its start.
void Blip(std::vector<float>& out, int rate, float start, float frequency, float decay, float level, Noise& noise) {
    const size_t first = static_cast<size_t>(start * static_cast<float>(rate));
    const size_t length = static_cast<size_t>(decay * 8.0f * static_cast<float>(rate));
    for (size_t i = 0; i < length && first + i < out.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        const float envelope = std::exp(-t / decay);
        const float transient = t < 0.002f ? noise.Next() * (1.0f - t / 0.002f) * 0.4f : 0.0f;
        out[first + i] += level * (envelope * std::sin(TwoPi * frequency * t) + transient);
    }
}

std::shared_ptr<AudioClip> Click() {
    const int rate = 44100;
    std::vector<float> mix(static_cast<size_t>(rate * 0.045f));
    Noise noise;
    Blip(mix, rate, 0.0f, 1850.0f, 0.005f, 1.0f, noise);
    Blip(mix, rate, 0.0f, 920.0f, 0.008f, 0.5f, noise);
    return ToClip("Click", rate, mix, 0.7f);
}

std::shared_ptr<AudioClip> Switch() {
    const int rate = 44100;
    std::vector<float> mix(static_cast<size_t>(rate * 0.09f));
    Noise noise;
    Blip(mix, rate, 0.0f, 1250.0f, 0.006f, 1.0f, noise);
    Blip(mix, rate, 0.035f, 1700.0f, 0.007f, 0.9f, noise);
    return ToClip("Switch", rate, mix, 0.7f);
}

std::shared_ptr<AudioClip> Tick() {
    // One tick and its silence: looped, it ticks every 0.1 s.
    const int rate = 44100;
    std::vector<float> mix(static_cast<size_t>(rate / 10));
    Noise noise;
    Blip(mix, rate, 0.0f, 2600.0f, 0.0025f, 1.0f, noise);
    Blip(mix, rate, 0.0f, 1100.0f, 0.004f, 0.6f, noise);
    return ToClip("Tick", rate, mix, 0.6f);
}

float Midi(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }

// Four bars in A minor at 100 beats per minute: a soft pad, a round bass, a plucked arpeggio
// and light drums. Every note's tail wraps around the end, so the loop joins without a seam.
std::shared_ptr<AudioClip> MenuMusic() {
    const int rate = 22050;
    const float beat = 60.0f / 100.0f;
    const int bars = 4;
    const size_t total = static_cast<size_t>(static_cast<float>(bars * 4) * beat * static_cast<float>(rate));
    std::vector<float> mix(total, 0.0f);
    Noise noise;
    auto add = [&](float start, float length, auto&& voice) {
        const size_t first = static_cast<size_t>(start * static_cast<float>(rate));
        const size_t count = static_cast<size_t>(length * static_cast<float>(rate));
        for (size_t i = 0; i < count; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(rate);
            mix[(first + i) % total] += voice(t);
        }
    };
    const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};  // Am F C G
    const int roots[4] = {45, 41, 48, 43};
    const int arpeggio[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int bar = 0; bar < bars; ++bar) {
        const float barStart = static_cast<float>(bar * 4) * beat;
        for (int note : chords[bar]) {
            const float f = Midi(note);
            add(barStart, 4.0f * beat + 0.4f, [f, beat](float t) {
                const float attack = std::min(1.0f, t / 0.35f);
                const float release = t > 4.0f * beat ? std::max(0.0f, 1.0f - (t - 4.0f * beat) / 0.4f) : 1.0f;
                const float wave = std::sin(TwoPi * f * t) + 0.25f * std::sin(TwoPi * 2.0f * f * t + 0.3f) +
                                   0.1f * std::sin(TwoPi * 3.0f * f * t);
                return 0.06f * attack * release * wave * (1.0f + 0.15f * std::sin(TwoPi * 0.5f * t));
            });
        }
        for (int b = 0; b < 4; b += 2) {
            const float f = Midi(roots[bar]);
            add(barStart + static_cast<float>(b) * beat, 1.6f * beat, [f](float t) {
                return 0.22f * std::exp(-t * 2.2f) * std::min(1.0f, t / 0.01f) *
                       (std::sin(TwoPi * f * t) + 0.3f * std::sin(TwoPi * 2.0f * f * t));
            });
        }
        for (int step = 0; step < 8; ++step) {
            const float f = Midi(chords[bar][arpeggio[step]] + 12);
            add(barStart + static_cast<float>(step) * beat * 0.5f, 0.5f, [f](float t) {
                const float phase = std::fmod(f * t, 1.0f);
                const float triangle = 4.0f * std::fabs(phase - 0.5f) - 1.0f;
                return 0.09f * std::exp(-t * 9.0f) * std::min(1.0f, t / 0.004f) * triangle;
            });
        }
        for (int b = 0; b < 4; ++b) {
            const float at = barStart + static_cast<float>(b) * beat;
            if (b % 2 == 0) {
                add(at, 0.25f, [](float t) {
                    const float f = 45.0f + 80.0f * std::exp(-t * 30.0f);
                    return 0.35f * std::exp(-t * 14.0f) * std::sin(TwoPi * f * t);
                });
            }
            add(at + beat * 0.5f, 0.06f, [&noise](float t) { return 0.05f * std::exp(-t * 70.0f) * noise.Next(); });
        }
    }
    return ToClip("MenuMusic", rate, mix, 0.6f);
}

}  // namespace

std::shared_ptr<AudioClip> BuiltinSounds::Make(std::string_view name) {
    if (name == "Click") return Click();
    if (name == "Switch") return Switch();
    if (name == "Tick") return Tick();
    if (name == "MenuMusic") return MenuMusic();
    return nullptr;
}

std::string BuiltinSounds::NameList() {
    std::string list;
    for (auto n : Names) {
        if (!list.empty()) list += ", ";
        list += n;
    }
    return list;
}

}  // namespace Engine
