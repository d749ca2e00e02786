/*
 * Shows a path's pieces one after another through a host routine, and derives the path's two
 * section ids from its object's name. FadeIn resets the piece counter and starts Reveal, which
 * shows a piece, waits, steps the counter and at the end calls the script back.
 */
#include "story/SectionPath.h"

#include <exception>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/host/Host.h"
#include "platform/lua/Value.h"
#include "platform/uikit/UikitFields.h"
#include "story/StoryMapNames.h"
#include "story/ViewRef.h"
#include "ui/WidgetBase.h"

namespace Lumara {

void SectionPath::SetActive(bool active) {
    // A copy: switching a piece may run notices that change the children.
    const auto pieces = transform().Children();
    for (const auto& piece : pieces) piece->SetActive(active);
}

void SectionPath::ShowPiece(int32_t index) {
    // The pieces may have changed since the reveal began: nothing past the
    // last one is touched.
    if (index >= 0 && static_cast<size_t>(index) < transform().ChildCount())
        transform().GetChild(static_cast<size_t>(index))->SetActive(true);
}

void SectionPath::FadeIn(const luab::Ref& luafunc, const luab::Ref& target, const luab::Ref& param) {
    if (transform().ChildCount() == 0)
        throw std::logic_error("The section path '" + Name() + "' has no pieces to reveal.");
    m_current = 0;
    StartRoutine(Reveal(luafunc, target, param), "SectionPath.FadeIn");
}

// The references are taken by value, because the routine goes on after FadeIn has returned and its
// arguments are gone.
host::Routine SectionPath::Reveal(luab::Ref luafunc, luab::Ref target, luab::Ref param) {
    while (true) {
        ShowPiece(m_current);
        // The wait follows the last piece too: three pieces with a Duration of 1 show at about 0,
        // 1 and 2 seconds, and the callback comes at about 3.
        co_await host::WaitSeconds{Duration};
        ++m_current;
        // The count is read anew each round, so pieces added meanwhile are still revealed and a
        // removal ends the loop sooner.
        if (static_cast<size_t>(m_current) >= transform().ChildCount()) break;
    }
    if (!luafunc.IsFunction()) co_return;
    try {
        luafunc.Call({luab::Value(target), luab::Value(param)});
    } catch (const std::exception& e) {
        // The map goes on; the scripts' fault is theirs to see in the log.
        host::Host::Current().Log(host::LogType::Error,
                                  "SectionPath '" + Name() + "': the reveal callback failed: " + e.what());
    }
}

void SectionPath::RefreshLua() {
    int32_t from = 0;
    int32_t to = 0;
    ParseSectionPathName(Name(), from, to);
    SectionIDFrom = from;
    SectionIDTo = to;
    if (auto widget = GetComponent<FrameWork::WidgetBase>()) {
        widget->BindLuaClassName = "Item_SectionPath";
        // The name "3-7" gives the text {fromID=3,toID=7}.
        widget->LuaParam = fmt::format("{{fromID={0},toID={1}}}", from, to);
    }
}

void SectionPath::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    Component::ReadFields(fields, context);
    ReadIntField(fields, "SectionID", SectionID);
    ReadIntField(fields, "SectionIDFrom", SectionIDFrom);
    ReadIntField(fields, "SectionIDTo", SectionIDTo);
    uikit::ReadFloat(fields, "Duration", Duration);
}

nlohmann::json SectionPath::WriteFields() const {
    return {{"SectionID", SectionID},
            {"SectionIDFrom", SectionIDFrom},
            {"SectionIDTo", SectionIDTo},
            {"Duration", Duration}};
}

}  // namespace Lumara
