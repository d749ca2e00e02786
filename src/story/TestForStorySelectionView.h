#pragma once
#include "story/SkeletalIntro.h"

namespace Lumara {

// The selection screen's intro: the story intro without hide or test keys.
class TestForStorySelectionView : public SkeletalIntro {};

}  // namespace Lumara
