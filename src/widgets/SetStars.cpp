/*
 * Shows a count by switching child objects on and off.
 */
#include "widgets/SetStars.h"

#include <string>

#include "platform/host/SceneObject.h"
#include "platform/host/Transform.h"
#include "widgets/WidgetRecord.h"

namespace Lumara {

void SetStars::SetStarNum(int num) {
    WidgetRecord("SetStars.SetStarNum", std::to_string(num));
    if (!Object()) return;
    const auto& stars = Object()->transform().Children();
    // The index is compared as a signed number so that a negative count stays below 0. Children
    // past kMaxStars are not touched.
    for (size_t i = 0; i < stars.size() && i < static_cast<size_t>(kMaxStars); ++i)
        if (stars[i]) stars[i]->SetActive(static_cast<long long>(i) < num);
}

}  // namespace Lumara
