/*
 * Makes the helper components and the skeletal state behaviour creatable by name.
 */
#include "ui/UIAnimationComponents.h"

#include "platform/animation/StateMachineBehaviour.h"
#include "platform/host/ComponentRegistry.h"
#include "ui/SkeletalAnimator.h"
#include "ui/UIAnimationHelper.h"
#include "ui/UICustomShaderHelper.h"
#include "ui/UIDynamicSizeWrapContent.h"

namespace FrameWork {

void RegisterUIAnimationComponents(host::ComponentRegistry& registry) {
    registry.Register<UIAnimationHelper>("UIAnimationHelper");
    registry.Register<UICustomShaderHelper>("UICustomShaderHelper");
    registry.Register<UIDynamicSizeWrapContent>("UIDynamicSizeWrapContent");
    // Goes through the behaviour class's own static registration, not the registry passed in,
    // because a state behaviour is registered separately from components.
    host::StateMachineBehaviour::Register<SkeletalAnimator>("SkeletalAnimator");
}

}  // namespace FrameWork
