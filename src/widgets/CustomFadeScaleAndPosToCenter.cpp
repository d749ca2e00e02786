/*
 * Sets up a picture's move between its slot in a list and a panel, and tells the caller when the
 * move ends. Enlarging first gives the target object the source's position and size; shrinking
 * skips that step. Both directions keep the panel and the script references, switch the panel's
 * object on and return an end time built from the matching duration.
 */
#include "widgets/CustomFadeScaleAndPosToCenter.h"

#include "platform/host/JsonFields.h"
#include "platform/host/SceneObject.h"
#include "platform/host/Transform.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UISprite.h"
#include "platform/uikit/UITexture.h"
#include "widgets/WidgetRecord.h"

namespace Lumara {

namespace {

// The picture's widget: its texture, else its sprite.
std::shared_ptr<uikit::UIWidget> Picture(const host::SceneObject& object) {
    // The texture wins when an object carries both; with neither, the result is null and the
    // caller must check it.
    if (auto texture = object.GetComponent<uikit::UITexture>()) return texture;
    return object.GetComponent<uikit::UISprite>();
}

}  // namespace

float CustomFadeScaleAndPosToCenter::StartFade(const std::shared_ptr<uikit::UIPanel>& refPanel,
                                               const host::ObjectPtr& refGo, const host::ObjectPtr& go,
                                               bool enlarge, luab::Ref luaCallback, luab::Ref luaCaller) {
    WidgetRecord("CustomFadeScaleAndPosToCenter.StartFade", enlarge ? "enlarge" : "shrink");
    // Without either object only the alignment is skipped: the references are still stored and an
    // end time is still returned.
    if (enlarge && refGo && go) {
        refGo->transform().SetPosition(go->transform().Position());
        auto from = Picture(*go);
        auto to = refGo->GetComponent<uikit::UIWidget>();
        if (from && to) to->SetDimensions(from->Width(), from->Height());
    }
    m_panel = refPanel;
    m_luaCallback = std::move(luaCallback);
    m_luaCaller = std::move(luaCaller);
    if (refPanel && refPanel->Object()) refPanel->Object()->SetActive(true);
    // Enlarging at 12.0 seconds with a duration of 0.3 answers 12.3.
    return static_cast<float>(WidgetNow()) + (enlarge ? enlargeDuration : shrinkDuration);
}

void CustomFadeScaleAndPosToCenter::OnDestroy() {
    m_luaCallback = {};
    m_luaCaller = {};
}

void CustomFadeScaleAndPosToCenter::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    Component::ReadFields(fields, context);
    enlargeDuration = host::FloatField(fields, "enlargeDuration", enlargeDuration);
    shrinkDuration = host::FloatField(fields, "shrinkDuration", shrinkDuration);
}

nlohmann::json CustomFadeScaleAndPosToCenter::WriteFields() const {
    return {{"enlargeDuration", enlargeDuration}, {"shrinkDuration", shrinkDuration}};
}

}  // namespace Lumara
