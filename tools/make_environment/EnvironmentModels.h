// The environment's models: the level "Island.zk3" (the home island with its fort, three more islands,
// rocks, the sea with its waves and foam, and their collision meshes) and the sky models "Sky00.zk3" to
// "Sky09.zk3".
#pragma once

#include "tools/zk3/Zk3Writer.h"

namespace environment {

// The home island's terrain height at a distance from the origin: a plateau 60 high within 700, the
// beach from 1,500 to the shore at 2,000, the sea floor below 0 beyond it.
float HomeIslandHeight(float radius);

zk3::File MakeIsland();
zk3::File MakeSky(int preset);

} // namespace environment
