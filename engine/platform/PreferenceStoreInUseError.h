#pragma once
#include "engine/platform/PlatformError.h"

namespace Engine {

// Another running game holds the preference store of the same data folder. Opening it twice
// would let two processes overwrite each other's wallet, so the second one stops here.
class PreferenceStoreInUseError : public PlatformError {
public:
    using PlatformError::PlatformError;
};

}  // namespace Engine
