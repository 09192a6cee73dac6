// The transport factory: one EnetSession per call.
#include "platform/enet/EnetPeerSession.h"

#include "platform/enet/EnetSession.h"

namespace platform {

std::unique_ptr<PeerSession> CreateEnetPeerSession(PeerSessionHandler& handler,
                                                   const PeerSessionConfig& config) {
    return std::make_unique<EnetSession>(handler, config);
}

} // namespace platform
