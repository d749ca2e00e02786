/*
 * Gathers the section markers below its object and passes test-object and focus operations on to
 * what it finds. The full search runs once, but the test-object operations overwrite the same
 * array with a fresh search, so what GetSectionInfos answers depends on the order of calls.
 */
#include "story/SectionInfoList.h"

#include "story/SectionFocus.h"
#include "story/SectionInfo.h"

namespace Lumara {

std::vector<std::shared_ptr<SectionInfo>> SectionInfoList::GetSectionInfos() {
    if (!m_collected) {
        m_sectionList.clear();
        Object()->GetComponentsInChildren<SectionInfo>(m_sectionList, true);
        m_sectionArray = m_sectionList;
        m_collected = true;
    }
    return m_sectionArray;
}

std::vector<std::shared_ptr<SectionInfo>> SectionInfoList::ActiveMarkers() const {
    std::vector<std::shared_ptr<SectionInfo>> markers;
    Object()->GetComponentsInChildren<SectionInfo>(markers, false);
    return markers;
}

void SectionInfoList::CreateTestObject() {
    auto tmpl = LiveObject(TestObject);
    if (!tmpl) return;
    m_sectionArray = ActiveMarkers();
    for (const auto& marker : m_sectionArray) marker->CreateTestObject(tmpl);
}

void SectionInfoList::CleanupTestObject() {
    if (!LiveObject(TestObject)) return;
    m_sectionArray = ActiveMarkers();
    for (const auto& marker : m_sectionArray) marker->CleanupTestObject();
}

void SectionInfoList::SwitchFocus(bool active) {
    std::vector<std::shared_ptr<SectionFocus>> foci;
    // Inactive objects are searched too; otherwise the ones that HideFocus switched off would be
    // out of reach of the next ShowFocus.
    Object()->GetComponentsInChildren<SectionFocus>(foci, true);
    for (const auto& focus : foci) focus->Object()->SetActive(active);
}

void SectionInfoList::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    Component::ReadFields(fields, context);
    ReadRefField(fields, "TestObject", context, TestObject);
}

nlohmann::json SectionInfoList::WriteFields() const {
    return {{"TestObject", WriteRef(*this, TestObject)}};
}

}  // namespace Lumara
