#pragma once
#include <memory>
#include <vector>

#include "platform/host/Component.h"
#include "story/ViewRef.h"

namespace Lumara {

class SectionInfo;

// The section markers of one story map, found below it.
// Template fields: "TestObject" (object path).
class SectionInfoList : public host::Component {
public:
    ObjectLink TestObject;

    // The first call collects every marker below, inactive ones included;
    // later calls answer the section array as it stands, which a
    // test-object operation replaces.
    std::vector<std::shared_ptr<SectionInfo>> GetSectionInfos();
    // With TestObject set: the array becomes the markers below on active
    // objects, and each makes (or drops) its test object.
    void CreateTestObject();
    void CleanupTestObject();
    void ShowFocus() { SwitchFocus(true); }
    void HideFocus() { SwitchFocus(false); }

    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    std::vector<std::shared_ptr<SectionInfo>> ActiveMarkers() const;
    void SwitchFocus(bool active);

    bool m_collected = false;
    std::vector<std::shared_ptr<SectionInfo>> m_sectionList;
    std::vector<std::shared_ptr<SectionInfo>> m_sectionArray;
};

}  // namespace Lumara
