/*
 * Manages a drag item's trail object and its script references. Init replaces an earlier trail
 * with a new instance of the template, and Dispose destroys the trail and drops the references.
 */
#include "widgets/LMDragDropItem.h"

#include <functional>

#include "framework/LMDebuger.h"
#include "platform/host/Host.h"
#include "platform/host/Transform.h"
#include "widgets/WidgetRecord.h"

namespace Lumara {

namespace {

// Goes through the whole subtree, because setting the layer on the root alone would leave the
// trail's nested objects on their old layers.
void SetLayerDeep(host::SceneObject& object, int layer) {
    object.SetLayer(layer);
    for (const auto& child : object.transform().Children())
        if (child) SetLayerDeep(*child, layer);
}

}  // namespace

void LMDragDropItem::Init(const host::ObjectPtr& ins, luab::Ref clickCallback, luab::Ref luaCaller) {
    WidgetRecord("LMDragDropItem.Init", ins ? ins->Name() : std::string());
    if (!ins || ins->IsDestroyed()) {
        FrameWork::LMDebuger::LogError("Failed to init 'LMDragDropItem': the trail template is empty.");
        return;
    }
    // Comes after the template check, so a failed Init keeps the earlier trail, and before the new
    // instance overwrites the only pointer to the old one.
    DestroyTrail();
    auto& h = host::Host::Current();
    m_trail = h.Instantiate(*ins, Object());
    if (m_trail) {
        const int layer = WidgetInputLayer();
        if (layer >= 0) SetLayerDeep(*m_trail, layer);
        m_trail->transform().SetPosition({0.0f, 0.0f, kTrailDepth});
    }
    m_clickCallback = std::move(clickCallback);
    m_luaCaller = std::move(luaCaller);
}

void LMDragDropItem::Dispose() {
    WidgetRecord("LMDragDropItem.Dispose");
    DestroyTrail();
    m_clickCallback = {};
    m_luaCaller = {};
}

void LMDragDropItem::OnDestroy() {
    m_clickCallback = {};
    m_luaCaller = {};
}

void LMDragDropItem::DestroyTrail() {
    // The trail may already have been destroyed elsewhere, so only a live one is handed to the
    // host.
    if (m_trail && !m_trail->IsDestroyed()) host::Host::Current().Destroy(m_trail.get());
    m_trail.reset();
}

}  // namespace Lumara
