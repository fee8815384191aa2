/*
 * Builds the world that the match tests share, then adds fighters and spawn points to it on
 * request. The preference store and the balance repositories go in before the game manager, so
 * both are there when its component is added.
 */
#include "MatchFixture.h"

#include "Character/PlayerInfo.h"
#include "Character/Score.h"
#include "engine/render/MeshRenderer.h"

namespace Testing {

MatchWorld::MatchWorld() {
    store = &t.runtime.AddSystem<Engine::PreferenceStore>(folder.Path());
    t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("Balance\\Repositories"));
    game = t.runtime.CreateObject("GameManager").AddComponent<Development::Managers::GameManager>();
}

Fighter* MatchWorld::MakeFighter(const std::string& name, Engine::Vector3 position, bool player) {
    Engine::SceneObject& o = t.runtime.CreateObject(name);
    o.SetTag("Player");
    o.SetPosition(position);
    o.AddComponent<Development::Character::PlayerInfo>()->Name = name;
    o.AddComponent<Development::Character::Score>();
    auto* fighter = o.AddComponent<Fighter>();
    // The character's own name is Bob for every fighter; the name passed in goes to the object and
    // to PlayerInfo.
    fighter->Name = "Bob";
    fighter->IsPlayer = player;
    return fighter;
}

Engine::SceneObject& MatchWorld::SpawnPoint(Engine::Vector3 position, const std::string& name) {
    Engine::SceneObject& point = t.runtime.CreateObject(name);
    point.SetTag("SpawnPoint");
    point.SetPosition(position);
    point.AddComponent<Engine::MeshRenderer>();
    return point;
}

}  // namespace Testing
