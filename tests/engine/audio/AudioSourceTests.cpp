// Audio sources keep their whole state without a device: playback positions, one-shots that
// overlap, mute without pause, loops that finish their pass; and what they tell a back-end.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/IAudioBackend.h"
#include "support/TestSupport.h"

using namespace Engine;

namespace {

// At the default rate one sample lasts a millisecond, so 0.5 s is 500 samples. The level is
// constant because these tests look at positions and calls, not at sound.
std::shared_ptr<AudioClip> Tone(const char* name, float seconds, int rate = 1000) {
    return std::make_shared<AudioClip>(name, rate, 1, std::vector<int16_t>(static_cast<size_t>(seconds * rate), 1000));
}

// Records what the sources ask of a device.
class RecordingBackend : public IAudioBackend {
public:
    // What value means depends on the call: a volume for play and volume, seconds for end after,
    // and a plain 0 for stop. The loop flag carries information only for play.
    struct Call {
        std::string what;
        uint32_t voice;
        float value;
        bool loop;
    };
    std::vector<Call> calls;
    // Voices are numbered from 1 and not reused, so a number in the list points to one play call.
    uint32_t next = 1;

    uint32_t Play(const std::shared_ptr<const AudioClip>& clip, bool loop, float volume) override {
        calls.push_back({"play " + clip->Name(), next, volume, loop});
        return next++;
    }
    void Stop(uint32_t voice) override { calls.push_back({"stop", voice, 0, false}); }
    void SetVolume(uint32_t voice, float volume) override { calls.push_back({"volume", voice, volume, false}); }
    void EndAfter(uint32_t voice, float seconds) override { calls.push_back({"end after", voice, seconds, false}); }
    const char* DriverName() const override { return "recording"; }

    // Matches the whole text, so plays are counted per clip, as in "play Tick".
    size_t Count(const std::string& what) const {
        size_t n = 0;
        for (const auto& c : calls) n += c.what == what ? 1 : 0;
        return n;
    }
};

struct Sources : ::testing::Test {
    Testing::TestRuntime t;
    AudioSource* source = nullptr;
    void SetUp() override { source = t.runtime.CreateObject("Speaker").AddComponent<AudioSource>(); }
    // Runs 60 frames for each second. Adding a half rounds to the nearest frame; plain truncation
    // could lose one when the float product falls just below a whole number.
    void Seconds(float s) { t.Frames(static_cast<int>(s * 60.0f + 0.5f)); }
};

}  // namespace

TEST_F(Sources, AMutedSourceKeepsPlayingAndItsPositionAdvances) {
    source->Clip = Tone("Music", 10.0f);
    source->Play();
    Seconds(1.0f);
    source->Mute = true;
    Seconds(2.0f);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(source->Time(), 3.0f, 1e-3);  // muted time counts
    source->Mute = false;
    Seconds(0.5f);
    EXPECT_NEAR(source->Time(), 3.5f, 1e-3);  // audible again where it is
}

TEST_F(Sources, PositionFollowsRealTimeNotTheGamesTimeScale) {
    source->Clip = Tone("Music", 10.0f);
    source->Play();
    t.runtime.GetTime().SetTimeScale(0.25f);
    Seconds(1.0f);
    // A quarter time scale would put the position at 0.25 if it followed game time.
    EXPECT_NEAR(source->Time(), 1.0f, 1e-3);
}

TEST_F(Sources, PlayStartsFromTheBeginningAndAClipWithoutLoopEnds) {
    source->Clip = Tone("Jingle", 1.0f);
    source->Play();
    Seconds(0.5f);
    source->Play();  // again while playing: from the start
    // Read before any frame has run, so the restart has to happen inside Play itself.
    EXPECT_FLOAT_EQ(source->Time(), 0.0f);
    Seconds(0.9f);
    // 0.9 s after the restart. Had the second Play been ignored, the clip would have reached its
    // end at 1.0 s and stopped by now.
    EXPECT_TRUE(source->IsPlaying());
    Seconds(0.2f);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->Time(), 0.0f);
}

TEST_F(Sources, SwitchingLoopOffEndsAfterTheCurrentPlayThrough) {
    source->Clip = Tone("Tick", 0.5f);
    source->Loop = true;
    source->Play();
    Seconds(1.2f);  // third pass, 0.2 s in
    EXPECT_TRUE(source->IsPlaying());
    // Two whole passes of 0.5 s are taken off 1.2 s: the position is within the pass, not the
    // total time played.
    EXPECT_NEAR(source->Time(), 0.2f, 1e-3);
    source->Loop = false;
    Seconds(0.25f);  // 0.45 s into the pass: not cut
    EXPECT_TRUE(source->IsPlaying());
    Seconds(0.1f);   // past the end of the pass
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(Sources, OneShotsOverlapTheClipAndEachOther) {
    source->Clip = Tone("Tick", 0.5f);
    source->Loop = true;
    source->Play();
    Seconds(0.1f);
    auto click = Tone("Click", 0.2f);
    source->PlayOneShot(click);
    // The same clip twice counts as two one-shots, each with its own end.
    source->PlayOneShot(click);
    EXPECT_EQ(source->PlayingOneShots(), 2u);
    EXPECT_NEAR(source->Time(), 0.1f, 1e-3);  // the clip is not restarted
    Seconds(0.3f);
    EXPECT_EQ(source->PlayingOneShots(), 0u);
    EXPECT_TRUE(source->IsPlaying());
    // The 0.3 s outlast both 0.2 s clicks, while the looping clip moves from 0.1 to 0.4, still in
    // its first pass.
    EXPECT_NEAR(source->Time(), 0.4f, 1e-3);

    // A source with nothing but one-shots plays while they do.
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    source->PlayOneShot(click);
    EXPECT_TRUE(source->IsPlaying());
    // More one-shots than voices: the oldest makes room, the count stays at the maximum.
    for (size_t i = 0; i < AudioSource::MaxOneShots + 3; ++i) source->PlayOneShot(click);
    // No frame runs between these calls, so none of the clicks can have ended by itself: with the
    // one already playing, MaxOneShots + 4 were started and the count still stops at the maximum.
    EXPECT_EQ(source->PlayingOneShots(), AudioSource::MaxOneShots);
}

TEST_F(Sources, NothingToPlayAndDisabledSources) {
    source->Play();  // no clip
    EXPECT_FALSE(source->IsPlaying());
    // A clip that exists but has no samples is treated like no clip: Play leaves the source
    // stopped.
    source->Clip = std::make_shared<AudioClip>("Empty", 44100, 1, std::vector<int16_t>{});
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    source->PlayOneShot(nullptr);
    EXPECT_FALSE(source->IsPlaying());

    source->Clip = Tone("Music", 5.0f);
    source->Play();
    source->Host().SetActive(false);  // switching a source off stops it
    EXPECT_FALSE(source->IsPlaying());
    // Play on a source whose object is inactive does nothing, rather than waiting for it to be
    // switched on.
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(Sources, PlayOnAwakeStartsWhenEnabled) {
    SceneObject& o = t.runtime.CreateObject("Ambience");
    // Switched off before the component is added, so that the clip and PlayOnAwake are set by the
    // time the source is first enabled.
    o.SetActive(false);
    auto* ambience = o.AddComponent<AudioSource>();
    ambience->Clip = Tone("Wind", 3.0f);
    ambience->PlayOnAwake = true;
    EXPECT_FALSE(ambience->IsPlaying());
    o.SetActive(true);
    EXPECT_TRUE(ambience->IsPlaying());
}

TEST(SourcesWithBackend, MuteLoopAndStopAreMirroredToTheDevice) {
    Testing::TestRuntime t;
    auto recording = std::make_unique<RecordingBackend>();
    // Taken before the pointer is moved into the system, which then owns the back-end. Only the
    // pointer moves, so the reference holds as long as the runtime does.
    RecordingBackend& backend = *recording;
    t.runtime.AddSystem<AudioSystem>(std::move(recording));
    auto* source = t.runtime.CreateObject("Speaker").AddComponent<AudioSource>();
    source->Clip = Tone("Tick", 0.5f);
    source->Volume = 0.8f;
    source->Loop = true;
    source->Play();
    // No frame has run yet: Play reaches the device at once, while changes to Mute and Loop are
    // checked below after a frame.
    ASSERT_EQ(backend.calls.size(), 1u);
    EXPECT_EQ(backend.calls[0].what, "play Tick");
    EXPECT_TRUE(backend.calls[0].loop);
    EXPECT_FLOAT_EQ(backend.calls[0].value, 0.8f);
    const uint32_t voice = backend.calls[0].voice;

    t.Frames(6);
    // Remembered so that the check below sees exactly one new volume call, whatever was sent
    // before.
    const size_t volumeCalls = backend.Count("volume");
    source->Mute = true;
    t.Frames(1);
    ASSERT_EQ(backend.Count("volume"), volumeCalls + 1);
    EXPECT_FLOAT_EQ(backend.calls.back().value, 0.0f);  // silenced, not stopped
    EXPECT_EQ(backend.Count("stop"), 0u);
    source->Mute = false;
    t.Frames(1);
    EXPECT_FLOAT_EQ(backend.calls.back().value, 0.8f);

    // Loop off 0.2 s into a pass: the device is told to end after the remaining 0.3 s.
    t.Frames(4);
    // 6 + 1 + 1 + 4 frames make 12, which is 0.2 s at 60 frames a second.
    ASSERT_NEAR(source->Time(), 0.2f, 1e-3);
    source->Loop = false;
    t.Frames(1);
    ASSERT_EQ(backend.calls.back().what, "end after");
    EXPECT_EQ(backend.calls.back().voice, voice);
    // The source moves on by the frame first and then reports what is left: 0.5 - 0.2 - 0.0167,
    // about 0.283 s.
    EXPECT_NEAR(backend.calls.back().value, 0.5f - 0.2f - 1.0f / 60.0f, 1e-3);
    source->Loop = true;  // changed its mind: the end is cancelled
    t.Frames(1);
    EXPECT_EQ(backend.calls.back().what, "end after");
    // A negative time is how a source tells the back-end to forget an earlier end; an
    // implementation of EndAfter has to honour that.
    EXPECT_LT(backend.calls.back().value, 0.0f);

    source->PlayOneShot(Tone("Click", 0.1f), 0.5f);
    EXPECT_EQ(backend.calls.back().what, "play Click");
    EXPECT_FALSE(backend.calls.back().loop);
    // A one-shot's own volume multiplies the source's: 0.5 * 0.8.
    EXPECT_FLOAT_EQ(backend.calls.back().value, 0.4f);
    source->Stop();
    // One stop for the looping clip and one for the click: Stop ends the one-shots too.
    EXPECT_EQ(backend.Count("stop"), 2u);
}

TEST(SourcesWithBackend, ALoopSwitchedOnAfterStartRestartsOnTheDeviceAtTheEnd) {
    Testing::TestRuntime t;
    auto recording = std::make_unique<RecordingBackend>();
    RecordingBackend& backend = *recording;
    t.runtime.AddSystem<AudioSystem>(std::move(recording));
    auto* source = t.runtime.CreateObject("Speaker").AddComponent<AudioSource>();
    source->Clip = Tone("Tick", 0.5f);
    source->Play();
    // The device was already told to play without looping, so its voice ends at 0.5 s. The 40
    // frames last about 0.67 s, enough for the source to start a second voice, this time looping.
    source->Loop = true;
    t.Frames(40);
    EXPECT_TRUE(source->IsPlaying());
    ASSERT_EQ(backend.Count("play Tick"), 2u);
    EXPECT_TRUE(backend.calls.back().loop);
}

// The player's switch and volume controls reach every source, whoever made it (an advertisement's
// screen as much as the menu's music), on the device too, without stopping anything.
TEST(SourcesWithBackend, TheMasterMuteAndTheGroupVolumesReachEverySourceOnTheDevice) {
    Testing::TestRuntime t;
    auto recording = std::make_unique<RecordingBackend>();
    RecordingBackend& backend = *recording;
    AudioSystem& audio = t.runtime.AddSystem<AudioSystem>(std::move(recording));
    auto* effects = t.runtime.CreateObject("Jingle").AddComponent<AudioSource>();
    auto* music = t.runtime.CreateObject("Music").AddComponent<AudioSource>();
    music->Group = AudioGroup::Music;
    music->Volume = 0.5f;
    // Set before Play, so the very first play call already carries 0.5 * 0.6 = 0.3.
    audio.SetGroupVolume(AudioGroup::Music, 0.6f);
    effects->Clip = Tone("Jingle", 10.0f);
    music->Clip = Tone("Song", 10.0f);
    effects->Play();
    music->Play();
    ASSERT_EQ(backend.calls.size(), 2u);
    EXPECT_FLOAT_EQ(backend.calls[0].value, 1.0f);
    EXPECT_FLOAT_EQ(backend.calls[1].value, 0.3f) << "its own volume times its group's";

    audio.SetMasterMute(true);
    t.Frames(1);
    ASSERT_EQ(backend.Count("volume"), 2u);
    // Calls 0 and 1 were the plays, so 2 and 3 are one volume change for each source.
    EXPECT_FLOAT_EQ(backend.calls[2].value, 0.0f);
    EXPECT_FLOAT_EQ(backend.calls[3].value, 0.0f);
    EXPECT_EQ(backend.Count("stop"), 0u);
    effects->PlayOneShot(Tone("Click", 0.1f));
    EXPECT_FLOAT_EQ(backend.calls.back().value, 0.0f) << "started while muted: silent from the start";
    t.Frames(30);
    EXPECT_TRUE(music->IsPlaying());
    // One frame after the mute plus the 30 here.
    EXPECT_NEAR(music->Time(), 31.0f / 60.0f, 1e-3) << "muted, it goes on";

    audio.SetMasterMute(false);
    audio.SetGroupVolume(AudioGroup::Effects, 0.25f);
    t.Frames(1);
    // The last two calls are one per source. This one never had its group set, so 0.25 arriving
    // here also shows that Effects is the default group.
    EXPECT_FLOAT_EQ(backend.calls[backend.calls.size() - 2].value, 0.25f);
    EXPECT_FLOAT_EQ(backend.calls.back().value, 0.3f);
    // Out-of-range and meaningless volumes.
    audio.SetGroupVolume(AudioGroup::Music, 3.0f);
    EXPECT_FLOAT_EQ(audio.GroupVolume(AudioGroup::Music), 1.0f);
    audio.SetGroupVolume(AudioGroup::Music, -1.0f);
    EXPECT_FLOAT_EQ(audio.GroupVolume(AudioGroup::Music), 0.0f);
    audio.SetGroupVolume(AudioGroup::Music, std::nanf(""));
    // The volume was 0 just before, so 1 shows that a NaN is replaced by full volume, neither
    // ignored nor stored.
    EXPECT_FLOAT_EQ(audio.GroupVolume(AudioGroup::Music), 1.0f);
}
