/*
 * Answers from the forced mode, or for Auto lists the interfaces through getifaddrs and looks for
 * one that is up, not loopback and addressed.
 */
#include "engine/platform/NetworkReachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace Engine {

bool NetworkReachability::IsReachable() const {
    switch (mode) {
        case NetworkMode::Online: return true;
        case NetworkMode::Offline: return false;
        case NetworkMode::Auto: break;
    }
    return AnyUsable(SystemInterfaces());
}

bool NetworkReachability::AnyUsable(const std::vector<Interface>& interfaces) {
    for (const Interface& i : interfaces)
        if (i.Up && !i.Loopback && i.HasAddress) return true;
    return false;
}

std::vector<NetworkReachability::Interface> NetworkReachability::SystemInterfaces() {
    std::vector<Interface> result;
    ifaddrs* list = nullptr;
    // A failed query gives an empty list, which AnyUsable turns into "not reachable".
    if (getifaddrs(&list) != 0) return result;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        Interface i;
        i.Name = entry->ifa_name ? entry->ifa_name : "";
        i.Up = (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING);
        i.Loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        // ifa_addr may be null, so it is tested before its family is read; entries of other
        // families, such as link-layer ones, count as having no address.
        i.HasAddress = entry->ifa_addr &&
                       (entry->ifa_addr->sa_family == AF_INET || entry->ifa_addr->sa_family == AF_INET6);
        result.push_back(std::move(i));
    }
    freeifaddrs(list);
    return result;
}

}  // namespace Engine
