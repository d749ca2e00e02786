#pragma once
#include <memory>

#include "platform/host/Component.h"

namespace host {
class Material;
}

namespace Lumara {

// The dimmed mask of the tutorials, cut open around a guide target through
// its material's "_Info". Template field: "mRespMode".
class GuideMask : public host::Component {
public:
    int mRespMode = 0;

    void SetGuideTargetInfo(const host::ObjectPtr& target);
    // Writes to a material of the mask's own: a material shared with other
    // widgets is cloned first, once, so the other masks keep their cut.
    void SetGuideMaterialInfo(float x, float y, float z, float w);

    host::SceneObject* GuideTarget() const { return m_target.lock().get(); }

    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    std::weak_ptr<host::SceneObject> m_target;
    std::shared_ptr<host::Material> m_ownMaterial;
};

}  // namespace Lumara
