/*
 * Hands a row's three texts and its background image to a field visitor under their member names.
 */
#include "UI/LeaderboardPlace.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Development::UI {

void LeaderboardPlace::VisitFields(Engine::FieldVisitor& v) {
    v("Nickname", Nickname);
    v("Score", Score);
    v("Place", Place);
    v("Image", Image);
}

THICKET_COMPONENT(LeaderboardPlace)

}  // namespace Development::UI
