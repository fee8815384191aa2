#pragma once
#include <string>
#include <vector>

#include "engine/core/RuntimeSystem.h"
#include "engine/platform/NetworkMode.h"

namespace Engine {

// Whether the internet may be reachable: some interface other than loopback is up and has an
// address. It cannot tell a captive portal from the real thing; the game uses it only to label
// advertisement reports, and the services' own time limits handle the rest.
class NetworkReachability : public RuntimeSystem {
public:
    // What the decision looks at, one entry per address of an interface.
    struct Interface {
        std::string Name;
        bool Up = false;
        bool Loopback = false;
        bool HasAddress = false;  // an IPv4 or IPv6 address
    };

    explicit NetworkReachability(NetworkMode mode = NetworkMode::Auto) : mode(mode) {}

    NetworkMode Mode() const { return mode; }
    void SetMode(NetworkMode value) { mode = value; }

    // Asks the system each time (a cheap call; no caching that could go stale).
    bool IsReachable() const;

    static bool AnyUsable(const std::vector<Interface>& interfaces);
    static std::vector<Interface> SystemInterfaces();

private:
    NetworkMode mode;
};

}  // namespace Engine
