#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/host/Component.h"
#include "story/ViewRef.h"

namespace Lumara {

// One section marker of a story map. Every marker in existence is listed,
// in creation order, from its creation notice to its destruction.
// Template fields: "SectionID", "Focus", "Clouds", "mTestObject" (object
// paths for the last three). A gone object reads as none.
class SectionInfo : public host::Component {
public:
    int32_t SectionID = 0;
    ObjectLink Focus;
    std::vector<ObjectLink> Clouds;
    ObjectLink mTestObject;

    static std::vector<std::shared_ptr<SectionInfo>> GetSectionInfos();

    // SectionID from the object's name and the widget bound to
    // "SectionInfoItem" with it; a name that is no id throws
    // std::invalid_argument and changes nothing.
    void InjectFromName();
    // A copy of obj under the marker at its origin, unless the marker holds
    // a live one already.
    void CreateTestObject(const host::ObjectPtr& obj);
    void CleanupTestObject();
    // Kept for the authoring scripts that call it.
    void DrawID() {}

    void OnCreate() override;
    void OnDestroy() override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;
};

}  // namespace Lumara
