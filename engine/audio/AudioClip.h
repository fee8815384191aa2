#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "engine/core/FieldVisitor.h"

namespace Engine {

// A sound: 16-bit PCM samples (interleaved when stereo) at their own sample rate. Immutable
// once made and shared by everything that plays it. Loaded from WAV files of the resources or
// synthesised (BuiltinSounds).
class AudioClip {
public:
    static constexpr const char* FileExtension = ".wav";
    // Larger files are refused rather than read into memory.
    static constexpr size_t MaxFileBytes = 64u << 20;

    AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);
    // A clip whose samples are made by `synthesise` when first asked for (a device converting
    // it), so a run without a device never pays for them. Its length is known at once:
    // `frameCount` frames; the synthesised samples are cut or padded with silence to match.
    AudioClip(std::string name, int sampleRate, int channels, size_t frameCount,
              std::function<std::vector<int16_t>()> synthesise);

    // For ResourceStore::LoadAsset: null (and the reason logged) when the file is missing or
    // not a WAV this reader takes (PCM 8/16/24/32-bit or 32-bit float, mono or stereo).
    static std::shared_ptr<AudioClip> LoadFromFile(const std::filesystem::path& file);
    // Parses WAV bytes; null and `error` set when they are not usable.
    static std::shared_ptr<AudioClip> FromWav(std::span<const uint8_t> bytes, std::string name, std::string* error);

    const std::string& Name() const { return name; }
    int SampleRate() const { return sampleRate; }
    int Channels() const { return channels; }
    size_t FrameCount() const { return frameCount; }
    // Seconds.
    float Length() const { return static_cast<float>(FrameCount()) / static_cast<float>(sampleRate); }
    // Interleaved samples, FrameCount() * Channels() of them; a synthesised clip makes them on
    // the first call (safe from any thread).
    const std::vector<int16_t>& Samples() const;

private:
    std::string name;
    int sampleRate;
    int channels;
    size_t frameCount = 0;
    mutable std::vector<int16_t> samples;
    mutable std::function<std::vector<int16_t>()> synthesise;  // emptied once run
    mutable std::once_flag synthesised;
};

// Clip fields in data files: "Sounds\\Click" names a WAV under Resources, {"builtin": "Click"}
// one of the synthesised sounds, null none.
namespace FieldDetail {
template <>
struct Ops<std::shared_ptr<AudioClip>> {
    static const FieldOps table;
};
}  // namespace FieldDetail

}  // namespace Engine
