/*
 * Checks the rule that decides from a list of network interfaces whether the network is usable,
 * and the mode setting that overrides it.
 */
#include <gtest/gtest.h>

#include "engine/platform/NetworkReachability.h"

namespace {

using Engine::NetworkMode;
using Engine::NetworkReachability;
using Interface = NetworkReachability::Interface;

TEST(NetworkReachability, NeedsAnInterfaceOtherThanLoopbackThatIsUpWithAnAddress) {
    // The flags are, in order: up, loopback, has an address.
    const Interface lo{"lo", true, true, true};
    const Interface ethUp{"eth0", true, false, true};
    const Interface ethDown{"eth0", false, false, true};
    const Interface ethNoAddress{"eth0", true, false, false};
    struct Case {
        std::vector<Interface> interfaces;
        bool reachable;
    };
    // Each interface that fails one condition appears without a usable one; the last row shows
    // that a single usable interface is enough.
    const Case cases[] = {
        {{}, false},
        {{lo}, false},
        {{lo, ethDown}, false},
        {{lo, ethNoAddress}, false},
        {{lo, ethUp}, true},
        {{ethDown, ethUp}, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(NetworkReachability::AnyUsable(cases[i].interfaces), cases[i].reachable) << "case " << i;
}

TEST(NetworkReachability, ASettingForcesTheAnswer) {
    NetworkReachability reachability(NetworkMode::Offline);
    EXPECT_FALSE(reachability.IsReachable());
    reachability.SetMode(NetworkMode::Online);
    EXPECT_TRUE(reachability.IsReachable());
    reachability.SetMode(NetworkMode::Auto);
    // The right answer depends on the machine running the test, so Auto is compared with the same
    // rule applied to the system's own list.
    EXPECT_EQ(reachability.IsReachable(), NetworkReachability::AnyUsable(NetworkReachability::SystemInterfaces()));
    // This machine has at least its loopback interface, which never counts.
    bool sawLoopback = false;
    for (const auto& i : NetworkReachability::SystemInterfaces()) sawLoopback = sawLoopback || i.Loopback;
    EXPECT_TRUE(sawLoopback);

    EXPECT_EQ(Engine::ParseNetworkMode("offline"), NetworkMode::Offline);
    // Mode names are matched with their case; an unknown name gives nullopt, not a default mode.
    EXPECT_EQ(Engine::ParseNetworkMode("Offline"), std::nullopt);
}

}  // namespace
