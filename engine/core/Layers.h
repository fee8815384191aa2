#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Engine {

// The 32 named layers of the project. Names come from data/ProjectSettings/Layers.json; the
// physics layer adds its collision matrix from the same file.
class Layers {
public:
    static constexpr int Count = 32;

    Layers();
    // Reads {"layers": {"Default": 0, "Player": 8, ...}}; throws DataError on a bad file.
    void Load(const std::filesystem::path& file);

    // The layer's index, or -1 when no layer has that name.
    int NameToLayer(std::string_view name) const;
    const std::string& LayerToName(int layer) const;
    // A bit mask of the named layers; unknown names add nothing.
    uint32_t GetMask(std::initializer_list<std::string_view> names) const;
    void SetName(int layer, std::string name);

private:
    std::array<std::string, Count> names;
};

}  // namespace Engine
