// A UDP socket on an ephemeral port of 127.0.0.1, for the network tests' stand-ins.
#pragma once

#include <cstdint>

namespace platform::headless {

// The socket's descriptor, its port in `port`; -1 when it could not be made.
int LoopbackUdpSocket(uint16_t& port);

} // namespace platform::headless
