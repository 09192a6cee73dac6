// The test's own network namespace; its loopback is brought up with iproute2's ip (the tests hold no
// socket code of their own).
#include "tests/support/OwnNetwork.h"

#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace e2e {

bool UseOwnNetwork() {
    const int original = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (original < 0)
        return false;
    bool own = ::unshare(CLONE_NEWNET) == 0;
    if (own && RunCommand("ip link set lo up 2>/dev/null") != 0) {
        // A namespace without its loopback reaches nothing: back to the machine's network.
        own = false;
        if (::setns(original, CLONE_NEWNET) != 0) {
            ::close(original);
            return false;
        }
    }
    ::close(original);
    return own;
}

} // namespace e2e
