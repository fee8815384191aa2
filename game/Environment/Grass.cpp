#include "Environment/Grass.h"

#include "Character/Character.h"
#include "Character/Invisibility.h"
#include "Environment/GrassField.h"
#include "Environment/Transparency.h"
#include "Events/EventManager.h"
#include "Room/RoomManager.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/render/ClipPlayer.h"
#include "engine/render/Presentation.h"

namespace Development::Environment {

using Events::EventManager;

namespace {
const std::vector<Engine::Ref<Grass>> noGrass;
const std::vector<std::vector<Engine::Ref<Grass>>> noAreas;
const std::vector<Grass*> nobodysGrass;
}  // namespace

void Grass::Awake() {
    animation = Engine::Ref<Engine::ClipPlayer>(GetComponent<Engine::ClipPlayer>());
    transparency = Engine::Ref<Development::Environment::Transparency>(Host().AddComponent<Development::Environment::Transparency>());
    EventManager::OnCharacterDead.AddListener({this, &Grass::OnCharacterDead});
    field = Engine::Ref<GrassField>(GrassField::Of(*this));
    GrassField* f = field.Get();
    // The field looks for the room manager once for all its tufts (an arena has hundreds).
    roomManager = Engine::Ref<Room::RoomManager>(f ? f->Rooms() : GetRuntime().FindObjectOfType<Room::RoomManager>());
    if (f) f->Register(*this);
    // The fades are all the frame does for a tuft, and only the picture shows them.
    if (Engine::Presentation::IsAsleep(GetRuntime())) SetUpdatesAsleep(true);
}

void Grass::OnDestroy() {
    EventManager::OnCharacterDead.RemoveListener({this, &Grass::OnCharacterDead});
    if (GrassField* f = field.Get()) f->Unregister(*this);
}

// Every tuft of the scene exists by now: the first to start groups them all.
void Grass::Start() {
    if (GrassField* f = field.Get()) f->ComputeAreasOnce(NearestGrassSearchingRadius);
}

const std::vector<Engine::Ref<Grass>>& Grass::Grasses() const {
    const GrassField* f = field.Get();
    return f ? f->Grasses() : noGrass;
}

const std::vector<std::vector<Engine::Ref<Grass>>>& Grass::GrassAreas() const {
    const GrassField* f = field.Get();
    return f ? f->GrassAreas() : noAreas;
}

const std::vector<Grass*>& Grass::GrassOf(const Character::Character& character) const {
    const GrassField* f = field.Get();
    return f ? f->GrassOf(character) : nobodysGrass;
}

void Grass::Shake() {
    if (Engine::ClipPlayer* clip = animation.Get()) clip->Play();
}

void Grass::OnTriggerEnter(Engine::Collider& other) {
    if (!other.Host().CompareTag("Player")) return;
    auto* character = other.Host().GetComponent<Character::Character>();
    if (!character) return;
    if (character->IsVisible()) Shake();
    if (GrassField* f = field.Get()) f->Enter(*character, *this);
}

void Grass::OnTriggerExit(Engine::Collider& other) {
    const auto* character = other.Host().GetComponent<Character::Character>();
    if (!character) return;
    if (GrassField* f = field.Get()) f->Leave(*character, *this);
}

void Grass::OnCharacterDead(Character::Character* character, Interface::IDamageable*) {
    if (GrassField* f = field.Get(); f && character) f->Leave(*character, *this);
}

Character::Character* Grass::Player() {
    if (!player)
        if (Room::RoomManager* rooms = roomManager.Get())
            for (const auto& ref : rooms->Characters)
                if (Character::Character* c = ref.Get(); c && c->IsPlayer) {
                    player = ref;
                    break;
                }
    return player.Get();
}

// See-through around the player: every tuft in reach while it is in the open; while it hides,
// only those of the patch its first tuft belongs to.
void Grass::Update() {
    // Only the picture shows the fades; who stands in the grass is kept by the triggers.
    if (Engine::Presentation::IsAsleep(GetRuntime())) return;
    Character::Character* p = Player();
    if (!p) return;
    const Character::Invisibility* hiding = p->Invisibility.Get();
    GrassField* f = field.Get();
    if (!hiding || !f) return;
    bool seeThrough = false;
    if (Engine::Vector3::Distance(p->Host().Position(), Host().Position()) <= hiding->UnmaskingDistance) {
        if (!hiding->InHideZone) {
            seeThrough = true;
        } else {
            const int area = f->FirstGrassArea(*p);
            seeThrough = area >= 0 && area == areaIndex;
        }
    }
    Development::Environment::Transparency* fade = transparency.Get();
    if (!fade) return;
    if (seeThrough && !faded) {
        fade->SmoothChangeTransparency(TransparencyLowerBound, TimeToTransparency);
        faded = true;
    } else if (!seeThrough && faded) {
        fade->SmoothChangeTransparency(1.0f, TimeToTransparency);
        faded = false;
    }
}

THICKET_COMPONENT(Grass)

}  // namespace Development::Environment
