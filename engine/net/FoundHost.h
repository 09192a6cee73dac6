// FoundHost: one host that answered a search, kept in the session's found-host list.
#pragma once

#include "platform/net/PeerSession.h"

struct FoundHost {
    static constexpr int kNameSize = 260;
    char name[kNameSize] = {}; // the answer's session name; empty when it had none
    platform::FoundSession session;
    int age = 0; // seconds without an answer
};
