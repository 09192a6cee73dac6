// BoatGunMount: one gun node of a boat model: the gun definition it carries ("Boat Gun <id>" from the node's
// name), the yaw its arc allows, and the nodes that turn, fire and take hits.
#pragma once

#include "engine/math/AngleArc.h"

#include <vector>

class BoatGunType;

struct BoatGunMount {
    BoatGunType* gunType = nullptr;
    AngleArc allowedYaw;
    // The full circle.
    AngleArc pitchArc;
    // Turns in yaw.
    int gunNode = -1;
    // The first drawable node below the gun node; turns in pitch. -1 when none.
    int barrelNode = -1;
    // Nodes below the gun node that are neither drawn nor collision geometry: one round leaves from each.
    std::vector<int> muzzleNodes;
    // The "*" node of the gun's subtree: hits on it damage the gun.
    int collisionNode = -1;
};
