#include "platform/headless/PrivateNetwork.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

namespace platform::headless {

bool EnterPrivateNetwork() {
    const int previous = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    if (previous < 0)
        return false;
    bool entered = ::unshare(CLONE_NEWNET) == 0;
    if (entered) {
        // A new network has its loopback interface down.
        const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq request{};
        std::snprintf(request.ifr_name, sizeof request.ifr_name, "lo");
        entered = probe >= 0 && ::ioctl(probe, SIOCGIFFLAGS, &request) == 0;
        if (entered) {
            request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP | IFF_RUNNING);
            entered = ::ioctl(probe, SIOCSIFFLAGS, &request) == 0;
        }
        if (probe >= 0)
            ::close(probe);
        if (!entered)
            ::setns(previous, CLONE_NEWNET);
    }
    ::close(previous);
    return entered;
}

} // namespace platform::headless
