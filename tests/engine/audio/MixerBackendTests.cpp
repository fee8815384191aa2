// The SDL_mixer back-end with SDL's silent dummy driver, as on a machine with no sound device.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/BuiltinSounds.h"
#include "engine/audio/MixerAudioBackend.h"
#include "support/TestSupport.h"

using namespace Engine;

namespace {
struct DummyDriver : ::testing::Test {
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};
}  // namespace

TEST_F(DummyDriver, VoicesPlayStopAndIgnoreStaleIds) {
    auto backend = MixerAudioBackend::Open();
    ASSERT_TRUE(backend);
    EXPECT_STREQ(backend->DriverName(), "dummy");
    std::shared_ptr<const AudioClip> music = BuiltinSounds::Make("MenuMusic");
    const uint32_t voice = backend->Play(music, true, 0.5f);
    ASSERT_NE(voice, 0u);
    EXPECT_EQ(backend->PlayingChannels(), 1);
    backend->SetVolume(voice, 0.0f);  // muted voices keep playing
    EXPECT_EQ(backend->PlayingChannels(), 1);
    backend->Stop(voice);
    EXPECT_EQ(backend->PlayingChannels(), 0);

    // The channel's next voice is not touched through the old id.
    const uint32_t next = backend->Play(music, false, 1.0f);
    ASSERT_NE(next, 0u);
    EXPECT_NE(next, voice);
    backend->Stop(voice);
    EXPECT_EQ(backend->PlayingChannels(), 1);
    backend->Stop(next);

    // A loop told to end after a short time ends by itself.
    const uint32_t looped = backend->Play(music, true, 1.0f);
    backend->EndAfter(looped, 0.05f);
    const Uint32 until = SDL_GetTicks() + 2000;
    while (backend->PlayingChannels() > 0 && SDL_GetTicks() < until) SDL_Delay(10);
    EXPECT_EQ(backend->PlayingChannels(), 0);

    EXPECT_EQ(backend->Play(nullptr, false, 1.0f), 0u);
}

TEST_F(DummyDriver, SourcesPlayThroughTheMixer) {
    Testing::TestRuntime t;
    auto backend = MixerAudioBackend::Open();
    ASSERT_TRUE(backend);
    MixerAudioBackend* mixer = backend.get();
    auto& audio = t.runtime.AddSystem<AudioSystem>(std::move(backend));
    auto* source = t.runtime.CreateObject("Music").AddComponent<AudioSource>();
    source->Clip = audio.Builtin("MenuMusic");
    source->Loop = true;
    source->Play();
    source->PlayOneShot(audio.Builtin("Click"));
    EXPECT_EQ(mixer->PlayingChannels(), 2);
    source->Mute = true;
    t.Frames(3);
    EXPECT_EQ(mixer->PlayingChannels(), 2);
    source->Stop();
    EXPECT_EQ(mixer->PlayingChannels(), 0);
}
