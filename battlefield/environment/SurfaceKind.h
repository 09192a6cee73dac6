// SurfaceKind: what lies under a point or was hit by a segment; bullets turn it into their impact kind.
#pragma once

enum SurfaceKind : int {
    kSurfaceNone = -1,
    kSurfaceWater = 0,
    kSurfaceRock = 1,
    kSurfaceIsland = 2,
};
