// The kill line: when a player of a networked game destroys a unit, every machine shows
// "<player> destroyed <unit type>" on the HUD. Game::Init hands over the HUD's message line; until then,
// and for a killer id that names no known player, nothing is shown.
#pragma once

#include <cstdint>
#include <functional>

using KillLineSink = std::function<void(const char* text)>;

void SetKillLineSink(KillLineSink sink);
// True once a sink is set.
bool HasKillLineSink();

// Looks the killer up in the network session (g_netSession) and shows the line; killerId 0 shows nothing.
void ShowKillLine(uint32_t killerId, const char* typeName);
