/*
 * Exposes the leaderboard's row references and its two background colours to a field visitor, each
 * keyed by its member name.
 */
#include "UI/Leaderboard.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Development::UI {

void Leaderboard::VisitFields(Engine::FieldVisitor& v) {
    v("FirstPlace", FirstPlace);
    v("SecondPlace", SecondPlace);
    v("ThirdPlace", ThirdPlace);
    v("PlayerPlace", PlayerPlace);
    v("PlayerPlaceColor", PlayerPlaceColor);
    v("PlaceColor", PlaceColor);
}

THICKET_COMPONENT(Leaderboard)

}  // namespace Development::UI
