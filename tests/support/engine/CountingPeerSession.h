// A transport that counts what this machine sends: it stands around the transport a factory makes, and
// adds up the bytes of the datagrams the session hands it, once per other player each goes to (a send to
// everyone counts once per other player of the session; what comes back to this machine not at all). The
// network's own headers and acknowledgements are not in it. For the measurements of network traffic.
#pragma once

#include "platform/net/PeerSession.h"

#include <cstdint>

// Makes the sessions from now on through inner, counted.
void CountSentBytes(platform::PeerSessionFactory inner);
// The bytes counted since the program started.
uint64_t CountedSentBytes();
