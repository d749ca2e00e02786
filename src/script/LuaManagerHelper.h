#pragma once
#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/lua/AnyObject.h"
#include "platform/lua/Color.h"
#include "platform/lua/Ref.h"
#include "platform/lua/StackBasic.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"

namespace FrameWork {

class ResManager;
class LocalDataManager;

// Small operations the scripts call: manager instances, script timers and
// two tweens on the tweening engine's clock, a type lookup. The network, scene,
// UI camera, sound and device managers sit above this folder or beside it;
// the application's binder adds their getters (GetNetManage, GetSceneManager,
// GetUICameraManager, GetSoundManager, GetDeviceManager) to the same script
// class.
class LuaManagerHelper {
public:
    // The class table of the registered native type with that full name
    // ("FrameWork.ResManager") in the running VM, or a missing reference.
    static luab::Ref GetType(const std::string& classname);
    static std::function<void()> Action(std::function<void()> func);

    static ResManager* GetResManager();
    static LocalDataManager* GetLocalDataManager();

    // An interval of `delayTime` seconds followed by `callback`; with
    // `isLoop` repeated without end, restarting each time.
    static std::shared_ptr<tween::Sequence> AddTimer(float delayTime, std::function<void()> callback,
                                                     bool isLoop);
    // Kills `seq` when present; with `isComplete` it is completed first.
    static void KillTween(const std::shared_ptr<tween::Tween>& seq, bool isComplete);
    // Tweens the colour of the material of `go`'s renderer.
    static std::shared_ptr<tween::Tween> MatDoColor(const luab::AnyObject& go, const luab::Color& toColor,
                                                    float duration, std::function<void()> onFinish);
    // Tweens `go`'s local position, without snapping.
    static std::shared_ptr<tween::Tween> DoLocalPosition(const luab::AnyObject& go, const glm::vec3& toPos,
                                                         float duration, std::function<void()> onFinish);
    // func(data) when func is present, then a warning with the byte length.
    static void OnCallLuaFunc(const luab::Bytes& data, const luab::Ref& func);
    // True when the host object is absent or already destroyed.
    static bool CheckIsNull(const luab::AnyObject& com) { return com.IsNull(); }
};

}  // namespace FrameWork
