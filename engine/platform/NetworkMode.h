#pragma once
#include <optional>
#include <string_view>

namespace Engine {

// How network reachability is decided: by looking at the machine's interfaces, or forced by a
// setting (to try the offline paths of the game on a connected machine, or the reverse).
enum class NetworkMode { Auto, Online, Offline };

inline std::optional<NetworkMode> ParseNetworkMode(std::string_view text) {
    if (text == "auto") return NetworkMode::Auto;
    if (text == "online") return NetworkMode::Online;
    if (text == "offline") return NetworkMode::Offline;
    return std::nullopt;
}

}  // namespace Engine
