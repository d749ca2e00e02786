#pragma once
#include <memory>

#include "platform/host/Component.h"
#include "platform/lua/Ref.h"

namespace Lumara {

// A draggable item of the scripts: a trail effect made from a template
// follows the finger, and a click goes back to the script.
class LMDragDropItem : public host::Component {
public:
    static constexpr float kTrailDepth = 1.8f;

    // An empty template logs an error and changes nothing.
    void Init(const host::ObjectPtr& ins, luab::Ref clickCallback, luab::Ref luaCaller);
    void Dispose();

    host::SceneObject* TrailEffect() const { return m_trail.get(); }
    const luab::Ref& ClickCallback() const { return m_clickCallback; }
    const luab::Ref& LuaCaller() const { return m_luaCaller; }

    void OnDestroy() override;

private:
    void DestroyTrail();

    host::ObjectPtr m_trail;
    luab::Ref m_clickCallback;
    luab::Ref m_luaCaller;
};

}  // namespace Lumara
