#pragma once
#include <memory>

#include "platform/host/Component.h"

namespace host {
class Material;
}

namespace FrameWork {

// Makes the widget's draw-call material draw with the shader of
// `UseMaterial`, whatever material the draw call was given. Template
// field "UseMaterial".
class UICustomShaderHelper : public host::Component {
public:
    std::shared_ptr<host::Material> UseMaterial;

    void OnCreate() override;
    void OnDestroy() override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;

private:
    void Apply(const std::shared_ptr<host::Material>& material) const;

    int m_renderId = 0;
};

}  // namespace FrameWork
