/*
 * Keeps a process-wide list of section markers and handles each marker's id, test object and
 * stored fields. Creation appends a weak entry and destruction takes it out, while GetSectionInfos
 * turns the list into strong pointers and skips destroyed markers. InjectFromName derives the id
 * from the object's name and passes it to the widget on the same object.
 */
#include "story/SectionInfo.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/host/ComponentRegistry.h"
#include "platform/host/Host.h"
#include "story/StoryMapNames.h"
#include "ui/WidgetBase.h"

namespace Lumara {

namespace {

// Weak, so a host torn down without destroy notices leaves no dangling entry.
std::vector<std::weak_ptr<SectionInfo>>& Registry() {
    static std::vector<std::weak_ptr<SectionInfo>> registry;
    return registry;
}

}  // namespace

std::vector<std::shared_ptr<SectionInfo>> SectionInfo::GetSectionInfos() {
    std::vector<std::shared_ptr<SectionInfo>> out;
    for (const auto& entry : Registry())
        if (auto info = entry.lock(); info && !info->IsDestroyed()) out.push_back(std::move(info));
    return out;
}

void SectionInfo::OnCreate() {
    auto& registry = Registry();
    std::erase_if(registry, [](const auto& entry) { return entry.expired(); });
    registry.push_back(std::static_pointer_cast<SectionInfo>(shared_from_this()));
}

void SectionInfo::OnDestroy() {
    std::erase_if(Registry(), [this](const auto& entry) {
        auto info = entry.lock();
        // Expired entries are swept out in the same pass.
        return !info || info.get() == this;
    });
}

void SectionInfo::InjectFromName() {
    // Parsed before anything is assigned, so a name that throws leaves both the id and the widget
    // as they were.
    const int32_t id = ParseSectionName(Name());
    SectionID = id;
    if (auto widget = GetComponent<FrameWork::WidgetBase>()) {
        widget->BindLuaClassName = "SectionInfoItem";
        // Doubled braces print as single ones: id 12 gives the Lua table text {sectionID = 12}.
        widget->LuaParam = fmt::format("{{sectionID = {0}}}", id);
    }
}

void SectionInfo::CreateTestObject(const host::ObjectPtr& obj) {
    if (LiveObject(mTestObject) || !obj || obj->IsDestroyed()) return;
    auto copy = host::Host::Current().Instantiate(*obj, Object());
    copy->transform().localPosition = glm::vec3(0.0f);
    mTestObject = copy;
}

void SectionInfo::CleanupTestObject() {
    if (auto object = LiveObject(mTestObject)) host::Host::Current().DestroyImmediate(object.get());
    // The link is cleared even when its object had already gone.
    mTestObject.reset();
}

void SectionInfo::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    Component::ReadFields(fields, context);
    ReadIntField(fields, "SectionID", SectionID);
    ReadRefField(fields, "Focus", context, Focus);
    ReadRefList(fields, "Clouds", context, Clouds);
    ReadRefField(fields, "mTestObject", context, mTestObject);
}

nlohmann::json SectionInfo::WriteFields() const {
    return {{"SectionID", SectionID},
            {"Focus", WriteRef(*this, Focus)},
            {"Clouds", WriteRefList(*this, Clouds)},
            {"mTestObject", WriteRef(*this, mTestObject)}};
}

}  // namespace Lumara
