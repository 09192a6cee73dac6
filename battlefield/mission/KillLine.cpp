#include "battlefield/mission/KillLine.h"

#include "engine/core/GameText.h"
#include "engine/net/NetPlayer.h"
#include "engine/net/NetSession.h"

#include <cstdio>
#include <utility>

namespace {
KillLineSink s_sink;
}

void SetKillLineSink(KillLineSink sink) {
    s_sink = std::move(sink);
}

bool HasKillLineSink() {
    return static_cast<bool>(s_sink);
}

void ShowKillLine(uint32_t killerId, const char* typeName) {
    if (killerId == 0 || !g_netSession)
        return;
    NetPlayer* player = g_netSession->FindPlayer(killerId);
    if (!player)
        return;
    char text[160];
    std::snprintf(text, sizeof text, GetGameText(GameTextId::kKillLine), player->name,
                  typeName ? typeName : "");
    g_netSession->ReleasePlayerRecord(player);
    if (s_sink)
        s_sink(text);
}
