/*
 * Changes the static shadow mode and restarts the shadow component so that it picks the mode up.
 * ReadFields has to run before OnCreate, because it resolves the object from which OnCreate takes
 * the component.
 */
#include "character/EditorStartCoroutinue.h"

#include "platform/host/ComponentRegistry.h"
#include "render/GraphicsConfig.h"
#include "render/TransParentShadow.h"

namespace LMPhysics {

namespace {

host::Routine OneFrame() {
    co_await host::WaitNextFrame{};
}

}  // namespace

host::RoutineHandle EditorStartCoroutinue::GetBeatches(
    const std::map<std::string, std::string>& /*paths*/,
    const std::function<void(const std::map<std::string, int>&)>& /*callback*/, int shadowCammandType) {
    FrameWork::GraphicsConfig::ShadowCammandType = shadowCammandType;
    if (ParentShadow && !ParentShadow->IsDestroyed()) {
        // The mode is written before this switch, so the component comes back on with the new
        // value. If it is null or destroyed, the mode still changes and the routine still starts.
        ParentShadow->SetEnabled(false);
        ParentShadow->SetEnabled(true);
    }
    return StartEditorCoroutinue(OneFrame());
}

host::RoutineHandle EditorStartCoroutinue::StartEditorCoroutinue(host::Routine action) {
    return StartRoutine(std::move(action), "StartEditorCoroutinue");
}

void EditorStartCoroutinue::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    if (auto it = fields.find("mModelParent"); it != fields.end()) mModelParent = context.ResolveObject(*it);
    if (auto it = fields.find("ParentShadow"); it != fields.end())
        m_shadowObject = context.ResolveObject(*it);
}

void EditorStartCoroutinue::OnCreate() {
    if (m_shadowObject) ParentShadow = m_shadowObject->GetComponent<FrameWork::TransParentShadow>();
    // The object was needed only for the lookup, so its reference is let go.
    m_shadowObject.reset();
}

}  // namespace LMPhysics
