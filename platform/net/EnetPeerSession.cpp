// The transport factory: one EnetSession per call.
#include "platform/net/EnetPeerSession.h"

#include "platform/net/EnetSession.h"

namespace platform {

std::unique_ptr<PeerSession> CreateEnetPeerSession(PeerSessionHandler& handler,
                                                   const PeerSessionConfig& config) {
    return std::make_unique<EnetSession>(handler, config);
}

} // namespace platform
