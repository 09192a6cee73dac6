#include "battlefield/mission/PlayerLink.h"

namespace {
PlayerLink* s_playerLink = nullptr;
}

PlayerLink* GetPlayerLink() {
    return s_playerLink;
}

void SetPlayerLink(PlayerLink* link) {
    s_playerLink = link;
}
