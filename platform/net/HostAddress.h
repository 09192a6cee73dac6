// This machine's own network address, as the network screens show it.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// The first IPv4 address of an interface that is up and not the loopback; false when there is none.
bool GetLocalIPv4Address(uint8_t address[4]);

// Tests answer with a fixed address (or none); null puts the real look-up back.
using LocalAddressProvider = std::function<bool(uint8_t address[4])>;
void SetLocalAddressProvider(LocalAddressProvider provider);

} // namespace platform
