// The peer-session transport on ENet over UDP (EnetSession), used by the game and, on 127.0.0.1, by the
// tests.
#pragma once

#include "platform/net/PeerSession.h"

#include <memory>

namespace platform {

// A PeerSessionFactory: one ENet session object reporting to the handler. Never null.
std::unique_ptr<PeerSession> CreateEnetPeerSession(PeerSessionHandler& handler,
                                                   const PeerSessionConfig& config);

} // namespace platform
