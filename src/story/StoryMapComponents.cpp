/*
 * Ties nine component classes to string names in the registry the caller passes in.
 */
#include "story/StoryMapComponents.h"

#include "platform/host/ComponentRegistry.h"
#include "story/SectionFocus.h"
#include "story/SectionInfo.h"
#include "story/SectionInfoList.h"
#include "story/SectionPath.h"
#include "story/SectionPathList.h"
#include "story/StoryBookListItem.h"
#include "story/StoryBookListView.h"
#include "story/StorySkeletalAnimation.h"
#include "story/TestForStorySelectionView.h"

namespace Lumara {

// Each name repeats its class name, but the compiler does not check the pair. When a class is
// renamed, keep its string, or templates that use the old name no longer match.
void RegisterStoryMapComponents(host::ComponentRegistry& registry) {
    registry.Register<SectionInfo>("SectionInfo");
    registry.Register<SectionInfoList>("SectionInfoList");
    registry.Register<SectionFocus>("SectionFocus");
    registry.Register<SectionPath>("SectionPath");
    registry.Register<SectionPathList>("SectionPathList");
    registry.Register<StoryBookListView>("StoryBookListView");
    registry.Register<StoryBookListItem>("StoryBookListItem");
    registry.Register<StorySkeletalAnimation>("StorySkeletalAnimation");
    registry.Register<TestForStorySelectionView>("TestForStorySelectionView");
}

}  // namespace Lumara
