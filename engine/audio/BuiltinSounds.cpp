/*
 * Synthesises short mono effects and a music loop as 16-bit samples. Make matches a name and
 * builds a clip from a rate, a frame count and a pointer to the synthesis function, which it does
 * not run itself. Each synthesis function adds its voices into a float buffer, then ToSamples
 * scales the finished mix. The same frame constants size the buffers and the clips, so the
 * promised length agrees with the samples. Each sound seeds its own noise, so none depends on
 * another.
 */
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
        // The upper 24 bits fit a float exactly; dividing 0..16777215 by 8388608 and subtracting 1
        // gives -1 up to just below 1.
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }
};

// The mix scaled so its loudest sample reaches `peakTarget` of full scale, as 16-bit samples.
std::vector<int16_t> ToSamples(const std::vector<float>& mix, float peakTarget) {
    // The small floor keeps an all-silent mix from dividing by zero. With a peak of 2.0 and a
    // target of 0.7 the gain is 0.35, and the loudest sample becomes 22937.
    float peak = 1e-6f;
    for (float s : mix) peak = std::max(peak, std::fabs(s));
    const float gain = peakTarget / peak;
    std::vector<int16_t> samples(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        samples[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i] * gain, -1.0f, 1.0f) * 32767.0f));
    return samples;
}

// A decaying sine blip with a click of noise at its start.
void Blip(std::vector<float>& out, int rate, float start, float frequency, float decay, float level, Noise& noise) {
    const size_t first = static_cast<size_t>(start * static_cast<float>(rate));
    // Eight decay times bring the envelope down to about 0.0003. A tail longer than the buffer is
    // cut, not wrapped: Click's 0.008 s blip wants 64 ms, but its buffer holds 45 ms.
    const size_t length = static_cast<size_t>(decay * 8.0f * static_cast<float>(rate));
    for (size_t i = 0; i < length && first + i < out.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        const float envelope = std::exp(-t / decay);
        // Noise is drawn only during the first 2 ms, while it fades linearly to nothing. Blips of
        // one sound share the generator, so reordering them changes their samples.
        const float transient = t < 0.002f ? noise.Next() * (1.0f - t / 0.002f) * 0.4f : 0.0f;
        out[first + i] += level * (envelope * std::sin(TwoPi * frequency * t) + transient);
    }
}

constexpr int EffectRate = 44100, MusicRate = 22050;
constexpr size_t ClickFrames = static_cast<size_t>(EffectRate * 0.045f);
constexpr size_t SwitchFrames = static_cast<size_t>(EffectRate * 0.09f);
constexpr size_t TickFrames = EffectRate / 10;  // looped, it ticks every 0.1 s
constexpr float MusicBeat = 60.0f / 100.0f;
constexpr int MusicBars = 4;
// 16 beats of 0.6 s at 22050 Hz make 211680 frames, or 9.6 s.
constexpr size_t MusicFrames = static_cast<size_t>(static_cast<float>(MusicBars * 4) * MusicBeat * static_cast<float>(MusicRate));

std::vector<int16_t> Click() {
    const int rate = EffectRate;
    std::vector<float> mix(ClickFrames);
    Noise noise;
    Blip(mix, rate, 0.0f, 1850.0f, 0.005f, 1.0f, noise);
    Blip(mix, rate, 0.0f, 920.0f, 0.008f, 0.5f, noise);
    return ToSamples(mix, 0.7f);
}

std::vector<int16_t> Switch() {
    const int rate = EffectRate;
    std::vector<float> mix(SwitchFrames);
    Noise noise;
    Blip(mix, rate, 0.0f, 1250.0f, 0.006f, 1.0f, noise);
    Blip(mix, rate, 0.035f, 1700.0f, 0.007f, 0.9f, noise);
    return ToSamples(mix, 0.7f);
}

std::vector<int16_t> Tick() {
    // One tick and its silence.
    const int rate = EffectRate;
    std::vector<float> mix(TickFrames);
    Noise noise;
    Blip(mix, rate, 0.0f, 2600.0f, 0.0025f, 1.0f, noise);
    Blip(mix, rate, 0.0f, 1100.0f, 0.004f, 0.6f, noise);
    return ToSamples(mix, 0.6f);
}

// Equal temperament: note 69 is 440 Hz and 12 notes double the frequency, so 57 gives 220 Hz.
float Midi(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }

// Four bars in A minor at 100 beats per minute: a soft pad, a round bass, a plucked arpeggio
// and light drums. Every note's tail wraps around the end, so the loop joins without a seam.
std::vector<int16_t> MenuMusic() {
    const int rate = MusicRate;
    const float beat = MusicBeat;
    const int bars = MusicBars;
    const size_t total = MusicFrames;
    std::vector<float> mix(total, 0.0f);
    Noise noise;
    // A voice receives the time since its own start, while the modulo folds the write position.
    // The last bar's pad starts at 7.2 s and lasts 2.8 s, so its final 0.4 s lands on the loop's
    // beginning.
    auto add = [&](float start, float length, auto&& voice) {
        const size_t first = static_cast<size_t>(start * static_cast<float>(rate));
        const size_t count = static_cast<size_t>(length * static_cast<float>(rate));
        for (size_t i = 0; i < count; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(rate);
            mix[(first + i) % total] += voice(t);
        }
    };
    // MIDI notes, one row per bar; chords and roots are indexed by bar, so raising MusicBars above
    // four needs more rows.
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
                // Goes from 1 at phase 0 to -1 at 0.5 and back. It starts at its peak, so the 4 ms
                // ramp below avoids a jump.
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
            // The generator is captured by reference so that successive hits continue its sequence
            // instead of repeating the same burst.
            add(at + beat * 0.5f, 0.06f, [&noise](float t) { return 0.05f * std::exp(-t * 70.0f) * noise.Next(); });
        }
    }
    return ToSamples(mix, 0.6f);
}

}  // namespace

// Names match exactly, case included, and each known name yields a new clip. A new sound needs a
// branch here and an entry in Names, which NameList reads.
std::shared_ptr<AudioClip> BuiltinSounds::Make(std::string_view name) {
    // The samples are made when a device first needs them; the length is known now.
    const auto lazy = [name](int rate, size_t frames, std::vector<int16_t> (*synthesise)()) {
        return std::make_shared<AudioClip>(std::string(name), rate, 1, frames, synthesise);
    };
    if (name == "Click") return lazy(EffectRate, ClickFrames, &Click);
    if (name == "Switch") return lazy(EffectRate, SwitchFrames, &Switch);
    if (name == "Tick") return lazy(EffectRate, TickFrames, &Tick);
    if (name == "MenuMusic") return lazy(MusicRate, MusicFrames, &MenuMusic);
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
