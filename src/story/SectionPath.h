#pragma once
#include <cstdint>

#include "platform/host/Component.h"
#include "platform/lua/Ref.h"

namespace Lumara {

// One path of a story map between two sections; the direct children of its
// object are its pieces, in child order, revealed one after another.
// Template fields: "SectionID", "SectionIDFrom", "SectionIDTo", "Duration".
class SectionPath : public host::Component {
public:
    int32_t SectionID = 0;
    int32_t SectionIDFrom = 0;
    int32_t SectionIDTo = 0;
    float Duration = 1.0f;

    void SetActive(bool active);
    // Reveals the pieces from the first, one every Duration seconds, then
    // calls luafunc(target, param) when luafunc is a function. A path
    // without pieces throws std::logic_error and starts nothing. A reveal
    // started while one runs shares its piece counter.
    void FadeIn(const luab::Ref& luafunc, const luab::Ref& target, const luab::Ref& param);
    // The two ids from the object's name ("3-7") and the widget bound to
    // "Item_SectionPath" with them; another name throws
    // std::invalid_argument and changes nothing.
    void RefreshLua();

    int32_t CurrentPiece() const { return m_current; }

    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    host::Routine Reveal(luab::Ref luafunc, luab::Ref target, luab::Ref param);
    void ShowPiece(int32_t index);

    int32_t m_current = 0;
};

}  // namespace Lumara
