#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/host/Component.h"
#include "platform/host/Routine.h"

namespace FrameWork {
class TransParentShadow;
}

namespace LMPhysics {

// Runs routines for an editing tool and switches the shadow mode the
// tool's light renders with.
class EditorStartCoroutinue : public host::Component {
public:
    static constexpr int BatchesTmp = 14;

    host::ObjectPtr mModelParent;
    std::shared_ptr<FrameWork::TransParentShadow> ParentShadow;

    // Takes `shadowCammandType` as the shadow mode and switches
    // `ParentShadow` off and on so its light follows it at once; the routine
    // it starts ends a frame later. The paths and the callback are kept for
    // the tool's callers; nothing reads them and the callback is never called.
    host::RoutineHandle GetBeatches(const std::map<std::string, std::string>& paths,
                                    const std::function<void(const std::map<std::string, int>&)>& callback,
                                    int shadowCammandType);
    host::RoutineHandle StartEditorCoroutinue(host::Routine action);

    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    void OnCreate() override;

private:
    // The shadow component's object, looked up at creation, when every
    // component of the template exists.
    host::ObjectPtr m_shadowObject;
};

}  // namespace LMPhysics
