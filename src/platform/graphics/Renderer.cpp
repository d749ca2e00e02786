/*
 * Manages a renderer's material slots and which of those materials it must destroy. A slot is
 * either shared, when the material belongs to someone else, or owned, when it is a private copy.
 * Instance turns a shared slot into an owned one, and every path that replaces slots destroys the
 * owned copies that are dropped. Reading and writing template fields carries the same distinction.
 */
#include "platform/graphics/Renderer.h"

#include "platform/graphics/AssetFields.h"

namespace host {

Renderer::~Renderer() {
    ReleaseOwned();
}

void Renderer::ReleaseOwned() {
    for (auto& slot : m_slots) {
        // Clearing the flag afterwards makes a second call harmless, which matters because both
        // OnDestroy and the destructor come here.
        if (slot.owned && slot.material) slot.material->Destroy();
        slot.owned = false;
    }
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (m_slots.empty()) m_slots.emplace_back();
    Slot& slot = m_slots[0];
    // Setting the material the slot already holds must return early: going on would destroy an
    // owned copy and then store it again.
    if (slot.material == material) return;
    if (slot.owned && slot.material) slot.material->Destroy();
    slot = Slot{std::move(material), false};
}

std::vector<std::shared_ptr<Material>> Renderer::SharedMaterials() const {
    std::vector<std::shared_ptr<Material>> out;
    out.reserve(m_slots.size());
    for (const auto& slot : m_slots) out.push_back(slot.material);
    return out;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    std::vector<Slot> next;
    next.reserve(materials.size());
    for (auto& m : materials) {
        // A copy this renderer already owns stays owned when it is kept.
        bool owned = false;
        for (auto& slot : m_slots)
            if (slot.owned && slot.material == m) {
                // Ownership moves to the new slot and is taken from the old one, so ReleaseOwned
                // below spares the copy. With an owned A and the new list {A, A}, the first slot
                // owns A and the second does not, so A is destroyed only once.
                owned = true;
                slot.owned = false;
            }
        next.push_back(Slot{std::move(m), owned});
    }
    ReleaseOwned();
    m_slots = std::move(next);
}

std::shared_ptr<Material> Renderer::Instance(Slot& slot) {
    // An empty slot stays null, and an owned one answers the copy made earlier, so repeated calls
    // give the same object.
    if (!slot.material || slot.owned) return slot.material;
    auto copy = std::make_shared<Material>(*slot.material);
    copy->SetName(slot.material->Name() + " (Instance)");
    slot = Slot{std::move(copy), true};
    return slot.material;
}

std::shared_ptr<Material> Renderer::GetMaterial() {
    return m_slots.empty() ? nullptr : Instance(m_slots[0]);
}

std::vector<std::shared_ptr<Material>> Renderer::GetMaterials() {
    std::vector<std::shared_ptr<Material>> out;
    out.reserve(m_slots.size());
    // Turns every filled slot into an owned copy; use SharedMaterials to look without copying.
    for (auto& slot : m_slots) out.push_back(Instance(slot));
    return out;
}

glm::mat4 Renderer::BoundsSpace() const {
    // A renderer not attached to an object has no transform, so its box is taken as already in
    // world space.
    return Object() ? transform().LocalToWorld() : glm::mat4(1.0f);
}

host::Bounds Renderer::WorldBounds() const {
    return LocalBoundsForWorld().Transformed(BoundsSpace());
}

void Renderer::OnDestroy() {
    ReleaseOwned();
}

void Renderer::ReadFields(const nlohmann::json& fields, FieldContext& context) {
    Component::ReadFields(fields, context);
    if (fields.contains("materials")) {
        const auto& list = fields["materials"];
        if (!list.is_array()) throw std::runtime_error("Failed to build: 'materials' must be an array.");
        // Built aside first, so an entry that throws while being read leaves the current slots as
        // they were.
        std::vector<Slot> slots;
        for (const auto& item : list) {
            auto material = AssetFields::Read<Material>(item, context);
            // A null material has nothing to copy and so is never marked as owned.
            bool copy = material && AssetFields::WantsCopy(item);
            if (copy) material = std::make_shared<Material>(*material);
            slots.push_back(Slot{std::move(material), copy});
        }
        ReleaseOwned();
        m_slots = std::move(slots);
    }
    if (fields.contains("sortingLayerName") && fields["sortingLayerName"].is_string())
        sortingLayerName = fields["sortingLayerName"].get<std::string>();
    if (fields.contains("sortingOrder") && fields["sortingOrder"].is_number_integer())
        sortingOrder = fields["sortingOrder"].get<int>();
    if (fields.contains("lightmapScaleOffset")) {
        const auto& v = fields["lightmapScaleOffset"];
        // Anything but four numbers is ignored and the present value stays, unlike 'materials',
        // which throws on a wrong type.
        if (v.is_array() && v.size() == 4 && v[0].is_number() && v[1].is_number() && v[2].is_number() &&
            v[3].is_number())
            lightmapScaleOffset = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
                                   v[3].get<float>()};
    }
}

nlohmann::json Renderer::WriteFields() const {
    nlohmann::json materials = nlohmann::json::array();
    for (const auto& slot : m_slots) materials.push_back(AssetFields::Write(slot.material, slot.owned));
    return {{"materials", materials},
            {"sortingLayerName", sortingLayerName},
            {"sortingOrder", sortingOrder},
            {"lightmapScaleOffset",
             {lightmapScaleOffset.x, lightmapScaleOffset.y, lightmapScaleOffset.z, lightmapScaleOffset.w}}};
}

}  // namespace host
