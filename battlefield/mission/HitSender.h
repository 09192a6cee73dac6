// g_hitSender: the network id of the player whose hit report the host is applying, 0 at all other times.
// A unit killed while it is set credits that player; 0 credits the local player.
#pragma once

#include <cstdint>

extern uint32_t g_hitSender;
