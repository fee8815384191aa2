/*
 * Fades a tuft by the player's distance and shakes it on contact. Start looks up the animator and
 * the room manager once; Update then searches the manager's characters until it has the player,
 * and from there on moves transp towards one of two bounds each frame and writes it to the
 * material. Until a player is found nothing is written. The shake runs apart from this, on any
 * trigger entry.
 */
#include "Environment/SimpleGrass/Grass.h"

#include "Character/Character.h"
#include "Room/RoomManager.h"
#include "engine/core/Runtime.h"
#include "engine/render/Animator.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

void Grass::Start() {
    transp = 1;
    animator = Engine::Ref<Engine::Animator>(GetComponent<Engine::Animator>());
    roomManager = Engine::Ref<Development::Room::RoomManager>(GetRuntime().FindObjectOfType<Development::Room::RoomManager>());
}

void Grass::Update() {
    // The player of the match, not whichever character a search happens to meet first.
    if (!target)
        if (const Development::Room::RoomManager* rooms = roomManager.Get())
            for (const auto& ref : rooms->Characters)
                if (const Development::Character::Character* c = ref.Get(); c && c->IsPlayer) {
                    target = Engine::Ref<Engine::SceneObject>(&c->Host());
                    break;
                }
    const Engine::SceneObject* followed = target.Get();
    if (!followed) return;
    const float dt = GetRuntime().GetTime().DeltaTime();
    // A step may pass a bound by less than a frame's change; the next frame sets the bound.
    if (Engine::Vector3::Distance(Host().Position(), followed->Position()) < NearDistance) {
        // The full fade from 1 to 0.5 takes a quarter of a second. With frames of 0.1 s it goes
        // 0.8, 0.6, 0.4, and then back to exactly 0.5.
        if (transp > NearTransparency)
            transp -= FadePerSecond * dt;
        else
            transp = NearTransparency;
    } else {
        if (transp < 1.0f)
            transp += FadePerSecond * dt;
        else
            transp = 1.0f;
    }
    if (Engine::MeshRenderer* r = rend.Get()) r->Material.SetFloat(Engine::Material::TransparencyProperty, transp);
}

void Grass::OnTriggerEnter(Engine::Collider&) {
    if (Engine::Animator* a = animator.Get()) a->SetTrigger("Shake");
}

THICKET_COMPONENT(Grass)
