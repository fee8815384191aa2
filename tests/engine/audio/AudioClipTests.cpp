// WAV reading (and refusing), the synthesised sounds, and clips in data files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/BuiltinSounds.h"
#include "engine/core/Exceptions.h"
#include "engine/data/TreeBuilder.h"
#include "support/TestSupport.h"

using namespace Engine;

namespace {

// A WAV file in memory, built chunk by chunk so tests can break any part of it.
struct Wav {
    std::vector<uint8_t> bytes;
    // Writes exactly four bytes, with no length and no terminator, so a tag must fill four
    // characters; that is why the format tag is passed as "fmt " with its trailing space.
    void Text(const char* s) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(s[i]));
    }
    // Low byte first, as WAV stores its numbers; bits above the sixteenth are dropped. U32 builds
    // on this by writing the low half first, so 0x12345678 comes out as 78 56 34 12.
    void U16(uint32_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    // Without the extra chunk the layout is fixed, and tests patch or cut it by offset: RIFF
    // header at 0 to 11, format tag at 12, its size at 16, block size at 32, data tag at 36, data
    // size at 40, samples from 44. The extra chunk moves everything after the RIFF header on by 12
    // bytes. Arguments are written unchecked, so a test can ask for a format that makes no sense.
    static Wav Make(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& data,
                    bool extraChunk = false) {
        Wav w;
        w.Text("RIFF");
        w.U32(0);  // readers do not rely on the RIFF size
        w.Text("WAVE");
        if (extraChunk) {  // an odd-sized chunk before the format: padded to an even size
            w.Text("LIST");
            // The size says 3 although four bytes follow: the pad byte is not counted. A reader
            // that advanced by 3 alone would take the pad byte for the start of the next tag.
            w.U32(3);
            w.bytes.insert(w.bytes.end(), {'a', 'b', 'c', 0});
        }
        w.Text("fmt ");
        w.U32(16);
        w.U16(format);
        w.U16(channels);
        w.U32(rate);
        // Bytes per second, then bytes per frame: 22050 Hz stereo at 16 bits gives 88200 and 4.
        // The division is whole, so 12-bit mono gets a block size of 1.
        w.U32(rate * channels * bits / 8);
        w.U16(static_cast<uint16_t>(channels * bits / 8));
        w.U16(bits);
        w.Text("data");
        // The true payload length, odd or not; no pad byte is added after an odd one.
        w.U32(static_cast<uint32_t>(data.size()));
        w.bytes.insert(w.bytes.end(), data.begin(), data.end());
        return w;
    }
};

// Splits each sample low byte first, the order the data chunk needs: -100 is 0xFF9C and becomes 9C
// FF.
std::vector<uint8_t> Pcm16(std::initializer_list<int16_t> samples) {
    std::vector<uint8_t> out;
    for (int16_t s : samples) {
        out.push_back(static_cast<uint8_t>(s & 0xFF));
        out.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
    }
    return out;
}

}  // namespace

TEST(WavReader, ReadsTheFormatsWeUse) {
    std::string error;
    // The extra chunk is on here, so the reader has to step over an unknown, odd-sized chunk to
    // reach the format. Four interleaved samples over two channels make two frames.
    auto stereo = AudioClip::FromWav(Wav::Make(1, 2, 22050, 16, Pcm16({100, -100, 32767, -32768}), true).bytes, "s", &error);
    ASSERT_TRUE(stereo) << error;
    EXPECT_EQ(stereo->Channels(), 2);
    EXPECT_EQ(stereo->SampleRate(), 22050);
    EXPECT_EQ(stereo->FrameCount(), 2u);
    EXPECT_EQ(stereo->Samples(), (std::vector<int16_t>{100, -100, 32767, -32768}));
    EXPECT_NEAR(stereo->Length(), 2.0f / 22050.0f, 1e-9);

    auto eightBit = AudioClip::FromWav(Wav::Make(1, 1, 8000, 8, {0, 128, 255}).bytes, "e", &error);
    ASSERT_TRUE(eightBit) << error;
    // 8-bit samples are unsigned with silence at 128: (0 - 128) * 256 is -32768, and (255 - 128) *
    // 256 is 32512, so full scale is not quite reached at the top.
    EXPECT_EQ(eightBit->Samples(), (std::vector<int16_t>{-32768, 0, 32512}));

    std::vector<uint8_t> floats(8);
    const float f[2] = {0.5f, -2.0f};  // out of range clamps
    std::memcpy(floats.data(), f, 8);
    auto floating = AudioClip::FromWav(Wav::Make(3, 1, 44100, 32, floats).bytes, "f", &error);
    ASSERT_TRUE(floating) << error;
    // The expected values fit a scale of 32767 with rounding: 0.5 gives 16383.5, rounded to 16384,
    // and -2 is clamped to -1, which gives -32767 and not -32768.
    EXPECT_EQ(floating->Samples(), (std::vector<int16_t>{16384, -32767}));

    // A trailing odd byte of a partial frame is ignored, not read past.
    auto partial = AudioClip::FromWav(Wav::Make(1, 1, 8000, 16, {1, 0, 7}).bytes, "p", &error);
    ASSERT_TRUE(partial) << error;
    EXPECT_EQ(partial->FrameCount(), 1u);
}

// A file may hold more than one format chunk; the last one is the format of the data, as a
// whole. A float format followed by a 16-bit one once kept reading 4-byte float samples from
// the 2-byte data, past its end.
TEST(WavReader, ALaterFormatChunkReplacesAnEarlierOneWhole) {
    auto floatThenPcm = Wav::Make(3, 2, 48000, 32, std::vector<uint8_t>(16)).bytes;
    const auto pcm = Wav::Make(1, 1, 8000, 16, Pcm16({1000, -2000, 3000})).bytes;
    // Skipping 12 bytes drops the second file's RIFF header, so the result is one file whose
    // chunks run format, data, format, data.
    floatThenPcm.insert(floatThenPcm.end(), pcm.begin() + 12, pcm.end());  // its fmt and data chunks
    std::string error;
    const auto clip = AudioClip::FromWav(floatThenPcm, "twice", &error);
    ASSERT_TRUE(clip) << error;
    // Channels, rate and samples must all come from the second pair of chunks. Its data is 6
    // bytes: three 16-bit mono frames, but less than one 8-byte frame of stereo floats.
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_EQ(clip->SampleRate(), 8000);
    EXPECT_EQ(clip->Samples(), (std::vector<int16_t>{1000, -2000, 3000}));
}

TEST(WavReader, RefusesBrokenOrUnsupportedFilesWithAReason) {
    const auto good = Wav::Make(1, 1, 8000, 16, Pcm16({1, 2, 3})).bytes;
    auto truncatedData = good;
    // Leaves 3 of the 6 data bytes while the size field still says 6.
    truncatedData.resize(truncatedData.size() - 3);  // the data chunk claims more than is there
    auto hugeChunk = good;
    // Bytes 16 to 19 are the format chunk's size. The bounds check has to survive this value:
    // added to the chunk's start at 20 in 32 bits, it would wrap round to 19 and seem to fit.
    hugeChunk[16] = 0xFF, hugeChunk[17] = 0xFF, hugeChunk[18] = 0xFF, hugeChunk[19] = 0xFF;  // fmt size 4 GiB
    // The reason is a fragment the error text must contain, so a file refused by a different check
    // fails the test. Eleven bytes are one short of the RIFF header, and 36 bytes stop just before
    // the data tag.
    struct Case {
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {{}, "not a RIFF/WAVE"},
        {std::vector<uint8_t>(good.begin(), good.begin() + 11), "not a RIFF/WAVE"},
        {truncatedData, "past the end"},
        {hugeChunk, "past the end"},
        {Wav::Make(2, 1, 8000, 4, {1, 2}).bytes, "only PCM and float"},
        {Wav::Make(1, 6, 8000, 16, Pcm16({1, 2, 3, 4, 5, 6})).bytes, "mono and stereo"},
        {Wav::Make(1, 0, 8000, 16, {}).bytes, "mono and stereo"},
        {Wav::Make(1, 1, 0, 16, Pcm16({1})).bytes, "sample rate"},
        {Wav::Make(1, 1, 8000, 12, {1, 2}).bytes, "sample size"},
        {Wav::Make(3, 1, 8000, 16, {1, 2}).bytes, "float samples must be 32-bit"},
        {std::vector<uint8_t>(good.begin(), good.begin() + 36), "no data chunk"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(AudioClip::FromWav(c.bytes, "bad", &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << "got: " << error << ", wanted: " << c.reason;
    }
    // A block size that disagrees with the channels and bits.
    auto wrongBlock = Wav::Make(1, 2, 8000, 16, Pcm16({1, 2})).bytes;
    // Two 16-bit channels need a block of 4 bytes; this overwrites the low byte of that field.
    wrongBlock[32] = 3;
    std::string error;
    EXPECT_FALSE(AudioClip::FromWav(wrongBlock, "bad", &error));
    EXPECT_NE(error.find("block size"), std::string::npos) << error;
}

TEST(BuiltinSounds, AreMadeTheSameEveryTimeWithoutClippingAndTheMusicLoopsSmoothly) {
    for (auto name : BuiltinSounds::Names) {
        // Two separate makes, compared sample by sample, would expose any randomness or state
        // carried from one call to the next.
        auto a = BuiltinSounds::Make(name), b = BuiltinSounds::Make(name);
        ASSERT_TRUE(a && b) << name;
        EXPECT_EQ(a->Name(), name);
        EXPECT_EQ(a->Samples(), b->Samples()) << name;
        int16_t peak = 0;
        for (int16_t s : a->Samples()) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
        EXPECT_GT(peak, 8000) << name << " is nearly silent";
        EXPECT_LT(peak, 32000) << name << " clips";
    }
    EXPECT_LT(BuiltinSounds::Make("Click")->Length(), 0.1f);
    EXPECT_NEAR(BuiltinSounds::Make("Tick")->Length(), 0.1f, 1e-4);  // ten ticks a second when looped
    auto music = BuiltinSounds::Make("MenuMusic");
    EXPECT_GT(music->Length(), 5.0f);
    EXPECT_LT(music->Length(), 20.0f);
    // Around the seam the wave moves no more than it does elsewhere: no click at the loop point.
    const auto& s = music->Samples();
    // An int, because two 16-bit samples can lie up to 65535 apart.
    int maxStep = 0;
    for (size_t i = 1; i < s.size(); ++i) maxStep = std::max(maxStep, std::abs(s[i] - s[i - 1]));
    EXPECT_LE(std::abs(s.front() - s.back()), maxStep);
    // An unknown name gives an empty pointer, not an exception.
    EXPECT_FALSE(BuiltinSounds::Make("Kazoo"));
}

TEST(AudioClip, ASynthesisedClipKnowsItsLengthAtOnceAndMakesItsSamplesOnceWhenAskedFor) {
    struct Case {
        int channels;
        size_t frames;
        size_t made;  // samples the synthesiser returns
    };
    // In order: exact mono, exact stereo (3 frames of 2 samples), too few samples (2 of 5, so
    // three zeros follow) and too many (9 cut to 4).
    for (const Case c : {Case{1, 4, 4}, Case{2, 3, 6}, Case{1, 5, 2}, Case{2, 2, 9}}) {
        int calls = 0;
        const AudioClip clip("Lazy", 8000, c.channels, c.frames, [&] {
            ++calls;
            return std::vector<int16_t>(c.made, 7);
        });
        // Frame count and length are checked before the samples are first asked for, since asking
        // runs the synthesiser; the count of 0 below depends on this order.
        EXPECT_EQ(clip.FrameCount(), c.frames);
        EXPECT_FLOAT_EQ(clip.Length(), static_cast<float>(c.frames) / 8000.0f);
        EXPECT_EQ(calls, 0);
        const auto& samples = clip.Samples();
        EXPECT_EQ(&clip.Samples(), &samples);
        EXPECT_EQ(calls, 1);
        // Cut or padded with silence to the promised length.
        ASSERT_EQ(samples.size(), c.frames * static_cast<size_t>(c.channels));
        for (size_t i = 0; i < samples.size(); ++i) EXPECT_EQ(samples[i], i < c.made ? 7 : 0) << i;
    }
}

TEST(AudioClipField, DataFilesNameWavResourcesOrBuiltinSounds) {
    Testing::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "Resources" / "Sounds");
    const auto wav = Wav::Make(1, 1, 8000, 16, Pcm16({5, 6, 7, 8})).bytes;
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the runtime reads it.
    std::ofstream(dir.Path() / "Resources" / "Sounds" / "Beep.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    auto write = [&](const char* name, const char* text) { std::ofstream(dir.Path() / "Resources" / name) << text; };
    // In these raw strings the doubled backslash is JSON's own escape, so the clip is named by one
    // backslash and no extension, and is found as Sounds/Beep.wav under Resources.
    write("Speaker.json", R"({"name": "Speaker", "components": [
        {"type": "AudioSource", "Clip": "Sounds\\Beep", "Loop": true, "Volume": 0.5},
        {"type": "AudioSource", "Clip": {"builtin": "Click"}},
        {"type": "AudioSource", "Clip": null}]})");
    write("Missing.json", R"({"name": "Missing", "components": [{"type": "AudioSource", "Clip": "Sounds\\Nope"}]})");
    write("Escape.json", R"({"name": "Escape", "components": [{"type": "AudioSource", "Clip": "..\\..\\etc\\passwd"}]})");
    write("Unknown.json", R"({"name": "Unknown", "components": [{"type": "AudioSource", "Clip": {"builtin": "Kazoo"}}]})");

    RuntimeOptions options;
    options.dataDir = dir.Path();
    Runtime runtime(std::move(options));
    auto& audio = runtime.AddSystem<AudioSystem>();
    SceneObject& speaker = runtime.Resources().RequireTemplate("Speaker");
    const auto sources = speaker.GetComponents<AudioSource>();
    ASSERT_EQ(sources.size(), 3u);
    ASSERT_TRUE(sources[0]->Clip);
    EXPECT_EQ(sources[0]->Clip->Name(), "Beep");
    EXPECT_EQ(sources[0]->Clip->FrameCount(), 4u);
    EXPECT_TRUE(sources[0]->Loop);
    EXPECT_EQ(sources[1]->Clip, audio.Builtin("Click"));  // shared, not made again
    EXPECT_FALSE(sources[2]->Clip);

    // A clone shares the clip.
    SceneObject& clone = runtime.Instantiate(speaker);
    EXPECT_EQ(clone.GetComponent<AudioSource>()->Clip, sources[0]->Clip);

    Testing::LogCapture log;
    for (const char* bad : {"Missing", "Escape", "Unknown"}) {
        EXPECT_EQ(runtime.Resources().LoadTemplate(bad), nullptr) << bad;
        EXPECT_TRUE(log.Contains("Clip")) << bad;
    }
    // The captured log keeps growing through the loop, so these three checks are what tie each bad
    // template to its own message.
    EXPECT_TRUE(log.Contains("no usable sound 'Sounds\\Nope'"));
    EXPECT_TRUE(log.Contains("not a valid resource path"));
    EXPECT_TRUE(log.Contains("no built-in sound 'Kazoo'"));
}

TEST(AudioSystem, SynthesisesTheBuiltinsOnceAndWorksWithoutADevice) {
    AudioSystem audio;
    EXPECT_STREQ(audio.DriverName(), "none");
    EXPECT_EQ(audio.Backend(), nullptr);
    for (auto name : BuiltinSounds::Names) {
        ASSERT_TRUE(audio.Builtin(name)) << name;
        // Compares pointers, not contents: the second call must hand out the same clip.
        EXPECT_EQ(audio.Builtin(name), audio.Builtin(name));
    }
    EXPECT_FALSE(audio.Builtin("Kazoo"));
}
