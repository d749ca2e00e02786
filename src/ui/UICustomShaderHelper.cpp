/*
 * Hooks a widget's render callback on creation and gives each material passed to it the shader of
 * UseMaterial; destruction removes the hook by the id saved at creation.
 */
#include "ui/UICustomShaderHelper.h"

#include "platform/graphics/Material.h"
#include "platform/graphics/AssetFields.h"
#include "platform/host/SceneObject.h"
#include "platform/uikit/UIWidget.h"

namespace FrameWork {

void UICustomShaderHelper::OnCreate() {
    auto widget = Object()->GetComponent<uikit::UIWidget>();
    if (!widget) return;
    // The callback holds the helper weakly, so the widget's handler list does not keep it alive,
    // and a call that comes after its destruction does nothing.
    std::weak_ptr<UICustomShaderHelper> self =
        std::static_pointer_cast<UICustomShaderHelper>(shared_from_this());
    m_renderId = widget->onRender.Add([self](const std::shared_ptr<host::Material>& material) {
        if (auto helper = self.lock(); helper && !helper->IsDestroyed()) helper->Apply(material);
    });
}

void UICustomShaderHelper::OnDestroy() {
    if (!Object()) return;
    if (auto widget = Object()->GetComponent<uikit::UIWidget>()) widget->onRender.Remove(m_renderId);
}

void UICustomShaderHelper::Apply(const std::shared_ptr<host::Material>& material) const {
    if (!material || !UseMaterial) return;
    // The comparison skips SetShader once the material already has the wanted shader, as on
    // repeated renders.
    if (material->shader() != UseMaterial->shader()) material->SetShader(UseMaterial->shader());
}

void UICustomShaderHelper::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    host::Component::ReadFields(fields, context);
    if (auto it = fields.find("UseMaterial"); it != fields.end() && !it->is_null())
        UseMaterial = host::AssetFields::Read<host::Material>(*it, context);
}

}  // namespace FrameWork
