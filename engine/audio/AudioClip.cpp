/*
 * Turns WAV bytes or a synthesis function into 16-bit clips, and reads, copies and prints clip
 * fields for data files. LoadFromFile checks the size, reads the whole file and hands the bytes to
 * FromWav, which walks the chunks, validates the format and converts each sample through ToInt16.
 * Clips built from a function stay empty until Samples() runs it once. The field functions at the
 * end share clips by pointer, so a copied field refers to the same samples.
 */
#include "engine/audio/AudioClip.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <fstream>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/BuiltinSounds.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/ReadContext.h"

namespace Engine {

namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Builds the value byte by byte in little-endian order, so neither the host's byte order nor the
// alignment of p matters.
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Reduces one little-endian sample to 16 bits; wider integers lose their low bytes without
// rounding. 8-bit WAV samples are unsigned around 128, so 0 becomes -32768, 128 becomes 0 and 255
// becomes 32512.
int16_t ToInt16(const uint8_t* p, int bits, bool isFloat) {
    if (isFloat) {
        float f;
        const uint32_t raw = U32(p);
        std::memcpy(&f, &raw, sizeof f);
        // This must come before the clamp: NaN fails both comparisons there and would reach
        // lround, whose result is then unspecified.
        if (!std::isfinite(f)) return 0;
        f = f < -1.0f ? -1.0f : (f > 1.0f ? 1.0f : f);
        // Scaling by 32767 keeps both ends in range: 1.0 gives 32767, -1.0 gives -32767 and 0.5
        // gives 16384.
        return static_cast<int16_t>(std::lround(f * 32767.0f));
    }
    switch (bits) {
        case 8: return static_cast<int16_t>((static_cast<int>(p[0]) - 128) << 8);
        case 16: return static_cast<int16_t>(U16(p));
        case 24: return static_cast<int16_t>(U16(p + 1));  // the top two bytes
        default: return static_cast<int16_t>(U16(p + 2));  // 32-bit: the top two bytes
    }
}

}  // namespace

// A rate of zero or less becomes 44100, so Length() never divides by zero, and any channel count
// but 2 becomes mono.
AudioClip::AudioClip(std::string name_, int sampleRate_, int channels_, std::vector<int16_t> samples_)
    : name(std::move(name_)), sampleRate(sampleRate_ > 0 ? sampleRate_ : 44100), channels(channels_ == 2 ? 2 : 1),
      samples(std::move(samples_)) {
    // Drops an incomplete last frame: 5 stereo samples are cut to 4, which makes 2 frames.
    samples.resize(samples.size() - samples.size() % static_cast<size_t>(channels));
    frameCount = samples.size() / static_cast<size_t>(channels);
}

AudioClip::AudioClip(std::string name_, int sampleRate_, int channels_, size_t frameCount_,
                     std::function<std::vector<int16_t>()> synthesise_)
    : name(std::move(name_)), sampleRate(sampleRate_ > 0 ? sampleRate_ : 44100), channels(channels_ == 2 ? 2 : 1),
      frameCount(frameCount_), synthesise(std::move(synthesise_)) {}

const std::vector<int16_t>& AudioClip::Samples() const {
    // Concurrent first callers wait here until the samples are ready. If the function throws, the
    // flag stays unset and the next call tries again.
    std::call_once(synthesised, [this] {
        // Clips built from ready samples have no function and keep what they hold.
        if (!synthesise) return;
        samples = synthesise();
        samples.resize(frameCount * static_cast<size_t>(channels));
        // Releases whatever the function captured, as it is not needed again.
        synthesise = nullptr;
    });
    return samples;
}

// The chunks may come in either order, because samples are converted only after the walk. Each
// failure goes through the fail helper, which fills error when the caller passed one and returns
// null.
std::shared_ptr<AudioClip> AudioClip::FromWav(std::span<const uint8_t> bytes, std::string name, std::string* error) {
    auto fail = [&](const char* why) -> std::shared_ptr<AudioClip> {
        if (error) *error = why;
        return nullptr;
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail("not a RIFF/WAVE file");
    bool haveFormat = false, isFloat = false;
    int channels = 0, bits = 0;
    uint32_t sampleRate = 0;
    size_t blockAlign = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    // Sizes are 32-bit and untrusted: every step is checked against what is really there.
    uint64_t offset = 12;
    // Fewer than 8 bytes left cannot hold a chunk header, so such a tail is ignored.
    while (offset + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + offset;
        const uint64_t size = U32(chunk + 4);
        const uint64_t body = offset + 8;
        // The loop condition guarantees body is at most bytes.size(), so the subtraction cannot
        // wrap.
        if (size > bytes.size() - body) return fail("a chunk runs past the end of the file");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) return fail("the format chunk is too short");
            const uint8_t* f = chunk + 8;
            uint16_t format = U16(f);
            if (format == 0xFFFE) {  // extensible: the real format opens the sub-format GUID
                if (size < 40) return fail("the extensible format chunk is too short");
                format = U16(f + 24);
            }
            channels = U16(f + 2);
            sampleRate = U32(f + 4);
            blockAlign = U16(f + 12);
            bits = U16(f + 14);
            // A later format chunk replaces an earlier one whole (its sample kind too).
            isFloat = format == 3;
            if (isFloat) {
                if (bits != 32) return fail("float samples must be 32-bit");
            } else if (format != 1) {
                return fail("only PCM and float samples are supported");
            } else if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
                return fail("unsupported sample size");
            }
            if (channels < 1 || channels > 2) return fail("only mono and stereo are supported");
            if (sampleRate < 4000 || sampleRate > 192000) return fail("unsupported sample rate");
            // For 16-bit stereo this demands 4. Passing it also means blockAlign is not zero,
            // which the division into frames below relies on.
            if (blockAlign != static_cast<size_t>(channels) * static_cast<size_t>(bits / 8))
                return fail("the block size does not match the format");
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Points into the caller's bytes without copying; a later data chunk replaces an
            // earlier one.
            data = chunk + 8;
            dataSize = static_cast<size_t>(size);
        }
        offset = body + size + (size & 1);  // chunks are padded to even sizes
    }
    if (!haveFormat) return fail("no format chunk");
    if (!data) return fail("no data chunk");
    // Rounds down, so a partial last frame is never read: 10 bytes at 4 per frame give 2 frames.
    const size_t frames = dataSize / blockAlign;
    const size_t bytesPerSample = static_cast<size_t>(bits / 8);
    std::vector<int16_t> samples(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = ToInt16(data + i * bytesPerSample, bits, isFloat);
    return std::make_shared<AudioClip>(std::move(name), static_cast<int>(sampleRate), channels, std::move(samples));
}

std::shared_ptr<AudioClip> AudioClip::LoadFromFile(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        Debug::LogError("sound '" + file.string() + "' cannot be read");
        return nullptr;
    }
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > MaxFileBytes) {
        Debug::LogError("sound '" + file.string() + "' is too large");
        return nullptr;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    std::ifstream in(file, std::ios::binary);
    // Fails both when the file could not be opened and when it delivers fewer bytes than its size
    // promised.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        Debug::LogError("sound '" + file.string() + "' cannot be read");
        return nullptr;
    }
    std::string error;
    auto clip = FromWav(bytes, file.stem().string(), &error);
    if (!clip) Debug::LogError("sound '" + file.string() + "': " + error);
    return clip;
}

namespace FieldDetail {

namespace {
// The clone map goes unused because clips are immutable and can be shared between the original and
// its copy.
void CopyClip(void* dst, const void* src, const CloneMap&) {
    *static_cast<std::shared_ptr<AudioClip>*>(dst) = *static_cast<const std::shared_ptr<AudioClip>*>(src);
}

// The code after each check counts on Fail not returning: it would otherwise read a non-string
// value or dereference a null runtime.
void ReadClip(void* dst, const nlohmann::json& value, ReadContext& context) {
    auto& clip = *static_cast<std::shared_ptr<AudioClip>*>(dst);
    if (value.is_null()) {
        clip.reset();
        return;
    }
    if (value.is_object() && value.size() == 1 && value.contains("builtin") && value["builtin"].is_string()) {
        const std::string name = value["builtin"].get<std::string>();
        const AudioSystem* audio = context.runtime ? context.runtime->GetSystem<AudioSystem>() : nullptr;
        // With an audio system the field shares its ready-made clip; without one, built-in names
        // can still be read.
        clip = audio ? audio->Builtin(name) : BuiltinSounds::Make(name);
        if (!clip) context.Fail("no built-in sound '" + name + "' (" + BuiltinSounds::NameList() + ")");
        return;
    }
    if (!value.is_string()) context.Fail("expected a sound path or {\"builtin\": name}, found " + value.dump());
    if (!context.runtime) context.Fail("sounds can only be read with a runtime");
    const std::string path = value.get<std::string>();
    std::shared_ptr<AudioClip> loaded;
    try {
        loaded = context.runtime->Resources().LoadAsset<AudioClip>(path);
    } catch (const std::exception& e) {
        context.Fail(e.what());
    }
    if (!loaded) context.Fail("no usable sound '" + path + "'");
    clip = std::move(loaded);
}

// Appends the clip's name, not its path: one loaded from a file Click.wav prints as "Click" in
// quotes.
void PrintClip(const void* src, std::string& out) {
    const auto& clip = *static_cast<const std::shared_ptr<AudioClip>*>(src);
    out += clip ? "\"" + clip->Name() + "\"" : "null";
}
}  // namespace

const FieldOps Ops<std::shared_ptr<AudioClip>>::table{"sound", &CopyClip, &ReadClip, &PrintClip};

}  // namespace FieldDetail

}  // namespace Engine
