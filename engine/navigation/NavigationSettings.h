#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace Engine {

// How the navigation mesh is built, from <data>/ProjectSettings/Navigation.json. Lengths are
// world units, angles degrees.
struct NavigationSettings {
    float AgentRadius = 0.5f;   // kept clear of walls and obstacles
    float AgentHeight = 2.0f;   // headroom needed to pass under something
    float MaxClimb = 0.4f;      // highest ledge walked up
    float MaxSlope = 45.0f;     // steepest ground still walkable
    float CellSize = 0.2f;      // horizontal resolution of the mesh
    float CellHeight = 0.1f;    // vertical resolution
    // How far (horizontally) a path's end may lie from the mesh and still count as on it: the path
    // then ends at the nearest point of the mesh. Further away there is no path.
    float SnapDistance = 1.0f;
    // Colliders on these layers are walkable ground; all other static colliders are obstacles.
    std::vector<std::string> GroundLayers{"Ground"};

    // Missing keys keep the defaults; a bad file throws DataError naming the file and the key.
    static NavigationSettings Load(const std::filesystem::path& file);
};

}  // namespace Engine
