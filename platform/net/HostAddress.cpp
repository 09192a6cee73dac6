// The local address from the interface list (getifaddrs).
#include "platform/net/HostAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace platform {

namespace {
LocalAddressProvider& Provider() {
    static LocalAddressProvider provider;
    return provider;
}
} // namespace

void SetLocalAddressProvider(LocalAddressProvider provider) {
    Provider() = std::move(provider);
}

bool GetLocalIPv4Address(uint8_t address[4]) {
    if (Provider())
        return Provider()(address);
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool found = false;
    for (ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        if ((entry->ifa_flags & IFF_LOOPBACK) || !(entry->ifa_flags & IFF_UP))
            continue;
        uint32_t host = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr);
        address[0] = static_cast<uint8_t>(host >> 24);
        address[1] = static_cast<uint8_t>(host >> 16);
        address[2] = static_cast<uint8_t>(host >> 8);
        address[3] = static_cast<uint8_t>(host);
        found = true;
    }
    freeifaddrs(list);
    return found;
}

} // namespace platform
