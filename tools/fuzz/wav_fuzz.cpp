// Fuzz target: sound files (.wav under the resources) as a damaged or hand-made file may hold
// them. Whatever the reader accepts is a clip with a format the mixer takes, with no more sample
// frames than the data could hold; refused bytes say why.
#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include "FuzzSupport.h"
#include "engine/audio/AudioClip.h"

using Fuzz::Check;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto clip = Engine::AudioClip::FromWav(std::span<const uint8_t>(data, size), "fuzz", &error);
    if (!clip) {
        Check(!error.empty());
        return 0;
    }
    Check(clip->Channels() == 1 || clip->Channels() == 2);
    Check(clip->SampleRate() >= 4000 && clip->SampleRate() <= 192000);
    Check(clip->Samples().size() % static_cast<size_t>(clip->Channels()) == 0);
    // The smallest sample is one byte, after a 12-byte header and two 8-byte chunk headers.
    Check(clip->Samples().size() <= size);
    Check(std::isfinite(clip->Length()) && clip->Length() >= 0);
    return 0;
}
