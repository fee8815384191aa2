#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace Engine {

class AudioClip;

// The sounds the game makes itself at start-up, so it needs no recorded audio: "Click" (an
// ordinary button), "Switch" (a toggle), "Tick" (one tick of a counter; looping it ticks ten
// times a second) and "MenuMusic" (a short seamless loop of our own). Deterministic: the same
// samples in every run.
class BuiltinSounds {
public:
    // A freshly synthesised clip, or null for an unknown name.
    static std::shared_ptr<AudioClip> Make(std::string_view name);
    // "Click, Switch, Tick, MenuMusic", for messages.
    static std::string NameList();
    static constexpr std::string_view Names[] = {"Click", "Switch", "Tick", "MenuMusic"};
};

}  // namespace Engine
