#include "DailyQuests/DailyQuest.h"

#include <algorithm>

#include "Events/EventManager.h"

namespace Development::DailyQuests {

void DailyQuest::IncreaseCurrentValue(float value) {
    if (IsCompleted()) return;
    CurrentValue = std::min(CurrentValue + value, TargetValue);
    if (CurrentValue >= TargetValue) Events::EventManager::OnDailyQuestCompleted.Invoke(this);
}

}  // namespace Development::DailyQuests
