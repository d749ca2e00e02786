#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/graphics/Bounds.h"
#include "platform/graphics/Material.h"
#include "platform/host/Component.h"

namespace host {

// What every renderer has: its material slots, sorting and lightmap place.
// `GetMaterial(s)` gives each slot its own copy on first access, named
// "<name> (Instance)", and answers that copy afterwards; the renderer
// destroys its copies with itself. `SharedMaterial(s)` never copies.
// Template fields: "materials" (entry paths), "sortingLayerName",
// "sortingOrder", "lightmapScaleOffset".
class Renderer : public Component {
public:
    ~Renderer() override;

    std::shared_ptr<Material> SharedMaterial() const {
        return m_slots.empty() ? nullptr : m_slots[0].material;
    }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    std::vector<std::shared_ptr<Material>> SharedMaterials() const;
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    std::shared_ptr<Material> GetMaterial();
    std::vector<std::shared_ptr<Material>> GetMaterials();
    void SetMaterial(std::shared_ptr<Material> material) { SetSharedMaterial(std::move(material)); }
    void SetMaterials(std::vector<std::shared_ptr<Material>> materials) {
        SetSharedMaterials(std::move(materials));
    }

    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    glm::vec4 lightmapScaleOffset{1.0f, 1.0f, 0.0f, 0.0f};

    // The box the renderer covers, in world space.
    host::Bounds WorldBounds() const;

    void OnDestroy() override;
    void ReadFields(const nlohmann::json& fields, FieldContext& context) override;
    nlohmann::json WriteFields() const override;

protected:
    // The box in the space of BoundsSpace().
    virtual host::Bounds LocalBoundsForWorld() const = 0;
    virtual glm::mat4 BoundsSpace() const;

private:
    struct Slot {
        std::shared_ptr<Material> material;
        bool owned = false;
    };
    std::shared_ptr<Material> Instance(Slot& slot);
    void ReleaseOwned();
    std::vector<Slot> m_slots;
};

}  // namespace host
