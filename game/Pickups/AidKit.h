#pragma once
#include "Pickups/Pickup.h"

namespace Development::Pickups {

// Dropped where a character died: heals the first character that touches it and is used up, also
// by a character at full health. An untouched kit goes after a random lifetime.
class AidKit : public Pickup {
public:
    int HealthAmount = 30;
    float DestroyTimeFrom = 10;  // scaled seconds, both ends possible
    float DestroyTimeTo = 20;

    bool IsUsed() const { return used; }

    void VisitFields(Engine::FieldVisitor& v) override {
        Pickup::VisitFields(v);
        v("HealthAmount", HealthAmount);
        v("DestroyTimeFrom", DestroyTimeFrom);
        v("DestroyTimeTo", DestroyTimeTo);
    }
    void OnEnable() override;
    void OnTriggerEnter(Engine::Collider& other) override;

private:
    // Two characters entering in the same physics step: only the first one is healed.
    bool used = false;
};

}  // namespace Development::Pickups
