#pragma once

#include "platform/graphics/CameraNotices.h"
#include "platform/host/Component.h"
#include "platform/lua/Ref.h"

namespace FrameWork {

// Lets a script hang its own functions on the host's notices of any object.
// Each notice calls its function with `target` as the only argument when a
// target is set. The component never releases the references: whoever set
// them owns them. A function of a VM that has closed (a soft restart) is not
// called: the bridge logs the attempt once and the component forgets it.
class LuaComponent : public host::Component, public host::CameraNotices {
public:
    // Nothing when `func` is none; func() without a target, func(target)
    // otherwise. A script error reaches the caller as luab::ScriptError.
    static void LuaCall(const luab::Ref& target, const luab::Ref& func);

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnLateUpdate() override;
    void OnWillRenderObject(host::Camera& camera) override;

    luab::Ref target;
    luab::Ref AwakeFun;
    luab::Ref StartFun;
    luab::Ref UpdateFun;
    luab::Ref OnEnableFun;
    luab::Ref OnDisableFun;
    luab::Ref OnDestroyFun;
    luab::Ref LateUpdateFun;
    luab::Ref onWillRenderFun;

private:
    void Notify(luab::Ref& func);
};

}  // namespace FrameWork
