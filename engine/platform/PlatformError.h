#pragma once
#include <stdexcept>

namespace Engine {

// A platform service could not do what was asked (a file that cannot be written, a store that
// cannot be opened). The message says what and where, for the log and for the player.
class PlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace Engine
