#include "battlefield/mission/HitSender.h"

uint32_t g_hitSender = 0;
