#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/SceneObject.h"

namespace Development::Character {
class Character;
}
namespace Development::Room {
class RoomManager;
}

namespace Development::Environment {

class Grass;

// What the grass of one match scene shares: every tuft, the areas they form and which tufts each
// character stands in. It lives on an object of its own in that scene, made by the first tuft,
// and goes with the scene: the next match starts with no areas and nobody in the grass.
class GrassField : public Engine::Component {
public:
    static constexpr const char* ObjectName = "GrassField";

    // The field of the tuft's scene, made when there is none yet; null for a tuft outside scenes.
    static GrassField* Of(Grass& grass);

    const std::vector<Engine::Ref<Grass>>& Grasses() const { return grasses; }
    const std::vector<std::vector<Engine::Ref<Grass>>>& GrassAreas() const { return areas; }
    bool AreasComputed() const { return computed; }
    // The scene's room manager, searched for when first asked (and again while there is none).
    Room::RoomManager* Rooms();
    // Groups the tufts into areas, once per scene.
    void ComputeAreasOnce(float radius);

    void Register(Grass& grass);
    void Unregister(Grass& grass);
    // One entry per trigger entry; a leave takes one away.
    void Enter(const Character::Character& character, Grass& grass);
    void Leave(const Character::Character& character, const Grass& grass);
    // The tufts a character stands in (empty when none).
    const std::vector<Grass*>& GrassOf(const Character::Character& character) const;
    // The area of the first tuft the character stands in, -1 when it stands in none; worked out
    // once a frame however many tufts ask.
    int FirstGrassArea(const Character::Character& character);

private:
    struct Standing {
        Engine::Ref<Character::Character> character;
        std::vector<Grass*> grass;
    };
    Standing* Find(const Character::Character& character);
    const Standing* Find(const Character::Character& character) const;

    std::vector<Engine::Ref<Grass>> grasses;
    std::vector<std::vector<Engine::Ref<Grass>>> areas;
    std::vector<Standing> standing;
    Engine::Ref<Room::RoomManager> rooms;
    bool computed = false;
    // FirstGrassArea's answer of this frame.
    const Character::Character* askedFor = nullptr;
    uint64_t askedInFrame = 0;
    int answer = -1;
    // Scratch of the area computation.
    std::vector<Engine::Vector3> positions;
    std::vector<int> areaOf;
    std::vector<std::vector<int>> indexAreas;
};

}  // namespace Development::Environment
