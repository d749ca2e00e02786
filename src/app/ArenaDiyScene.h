#pragma once
#include "app/DiyScene.h"

namespace Lumara {

// The scene object "ArenaDiy" in the host scene "Model": the Diy scene's
// module and hooks with a template of its own; the scripts tell the two
// apart by the load argument and the name their UnLoad receives.
class ArenaDiyScene : public DiyScene {
public:
    ArenaDiyScene() : DiyScene("ArenaDiy", "scene/DiyScene/ArenaDiyPrefab.prefab") {}
};

}  // namespace Lumara
