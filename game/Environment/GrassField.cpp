/*
 * Holds what the tufts of a scene share: their list, the patches they form and which tufts each
 * character stands in. A tuft finds or creates the field through Of and registers in its Awake,
 * and the first tuft to start triggers the grouping, so registration has to come before that.
 * Trigger events then keep the standing lists, from which the fading tufts ask for the patch of
 * the player's first tuft.
 */
#include "Environment/GrassField.h"

#include <algorithm>

#include "Character/Character.h"
#include "Environment/Grass.h"
#include "Environment/GrassAreas.h"
#include "Room/RoomManager.h"
#include "engine/core/Runtime.h"

namespace Development::Environment {

GrassField* GrassField::Of(Grass& grass) {
    Engine::Scene* scene = grass.Host().GetScene();
    if (!scene) return nullptr;
    if (Engine::SceneObject* root = scene->FindRoot(ObjectName))
        if (auto* field = root->GetComponent<GrassField>()) return field;
    Engine::Runtime& runtime = grass.GetRuntime();
    // A field is created only for grass of the active scene; for another scene without one the
    // caller gets null and has to cope without a field.
    if (scene != &runtime.ActiveScene()) return nullptr;
    return runtime.CreateObject(ObjectName).AddComponent<GrassField>();
}

Room::RoomManager* GrassField::Rooms() {
    // The search is repeated on later calls for as long as no room manager has been found.
    if (!rooms) rooms = Engine::Ref<Room::RoomManager>(GetRuntime().FindObjectOfType<Room::RoomManager>());
    return rooms.Get();
}

void GrassField::Register(Grass& grass) { grasses.emplace_back(&grass); }

void GrassField::Unregister(Grass& grass) {
    // Also sweeps out references whose tuft is already gone.
    std::erase_if(grasses, [&](const Engine::Ref<Grass>& g) { return !g || g.Get() == &grass; });
}

void GrassField::ComputeAreasOnce(float radius) {
    if (computed) return;
    // The grouping is done once: a tuft registered later keeps area index -1 and appears in no
    // area.
    computed = true;
    positions.clear();
    // A vanished tuft still gets a placeholder position, because index i must mean the same tuft
    // in positions, areaOf and grasses.
    for (const auto& g : grasses) positions.push_back(g ? g->Host().Position() : Engine::Vector3::Zero());
    GroupIntoAreas(positions, radius, areaOf, indexAreas);
    areas.assign(indexAreas.size(), {});
    for (size_t a = 0; a < indexAreas.size(); ++a)
        for (int i : indexAreas[a]) areas[a].push_back(grasses[static_cast<size_t>(i)]);
    for (size_t i = 0; i < grasses.size(); ++i)
        if (Grass* g = grasses[i].Get()) g->areaIndex = areaOf[i];
}

GrassField::Standing* GrassField::Find(const Character::Character& character) {
    for (Standing& s : standing)
        if (s.character.Get() == &character) return &s;
    return nullptr;
}

const GrassField::Standing* GrassField::Find(const Character::Character& character) const {
    for (const Standing& s : standing)
        if (s.character.Get() == &character) return &s;
    return nullptr;
}

void GrassField::Enter(const Character::Character& character, Grass& grass) {
    Standing* s = Find(character);
    if (!s) {
        standing.push_back({Engine::Ref<Character::Character>(const_cast<Character::Character*>(&character)), {}});
        s = &standing.back();
    }
    // Appended without a check for duplicates: a tuft entered twice is listed twice and needs two
    // calls of Leave.
    s->grass.push_back(&grass);
}

void GrassField::Leave(const Character::Character& character, const Grass& grass) {
    Standing* s = Find(character);
    if (!s) return;
    const auto it = std::find(s->grass.begin(), s->grass.end(), &grass);
    // Erasing keeps the order of the rest, so the front is the earliest entered tuft still listed.
    // With tufts A, B, C, leaving A makes B the first.
    if (it != s->grass.end()) s->grass.erase(it);
}

const std::vector<Grass*>& GrassField::GrassOf(const Character::Character& character) const {
    static const std::vector<Grass*> none;
    const Standing* s = Find(character);
    return s ? s->grass : none;
}

int GrassField::FirstGrassArea(const Character::Character& character) {
    const uint64_t frame = GetRuntime().GetTime().FrameCount();
    // Each tuft near a hiding player asks this in its Update, so the answer is kept for the frame.
    // An Enter or Leave after the first question shows up in the next frame, or sooner if another
    // character is asked about in between.
    if (askedFor != &character || askedInFrame != frame) {
        askedFor = &character;
        askedInFrame = frame;
        const std::vector<Grass*>& in = GrassOf(character);
        // Gives -1 when the character stands in no grass, and also while the first tuft has no
        // area yet.
        answer = in.empty() || !in.front() ? -1 : in.front()->AreaIndex();
    }
    return answer;
}

}  // namespace Development::Environment
