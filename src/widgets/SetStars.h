#pragma once
#include "platform/host/Component.h"

namespace Lumara {

// A row of star objects (its object's children, in order) showing a count.
class SetStars : public host::Component {
public:
    static constexpr int kMaxStars = 5;

    // Negative counts show none; counts above the row show all of it.
    void SetStarNum(int num);
};

}  // namespace Lumara
