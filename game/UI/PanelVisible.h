#pragma once
#include "Events/Event.h"

namespace Development::UI {

// Raised when a panel is shown (true) or hidden (false).
using PanelVisible = Events::Event<bool>;

}  // namespace Development::UI
