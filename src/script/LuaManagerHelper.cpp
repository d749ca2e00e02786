/*
 * Implements the static helpers that scripts call; they keep no state of their own. The two object
 * tweens first resolve the script's wrapper to a live scene object and raise std::invalid_argument
 * when there is none. Timers and tweens are made by the tween runner and returned, so a script can
 * end them later through KillTween. Type lookup needs an open Lua state and otherwise yields a
 * missing reference.
 */
#include "script/LuaManagerHelper.h"

#include <stdexcept>

#include "content/LocalDataManager.h"
#include "content/ResManager.h"
#include "framework/LMDebuger.h"
#include "platform/graphics/Renderer.h"
#include "platform/host/SceneObject.h"
#include "platform/lua/State.h"
#include "platform/tween/MaterialColor.h"
#include "platform/tween/TweenRunner.h"
#include "script/LuaManager.h"

namespace FrameWork {

namespace {

// The scene object a script handed over: an object itself, or the object a
// component sits on.
std::shared_ptr<host::SceneObject> ObjectOf(const luab::AnyObject& go) {
    if (go.IsNull()) return nullptr;
    if (auto object = go.As<host::SceneObject>()) return object;
    if (auto component = go.As<host::Component>()) return component->ObjectPtr();
    return nullptr;
}

std::shared_ptr<host::SceneObject> RequireObject(const luab::AnyObject& go, const char* operation) {
    auto object = ObjectOf(go);
    // A destroyed object can still be held by a shared pointer, so the null test alone is not
    // enough.
    if (!object || object->IsDestroyed())
        throw std::invalid_argument(std::string(operation) + " needs a live scene object");
    return object;
}

}  // namespace

luab::Ref LuaManagerHelper::GetType(const std::string& classname) {
    LuaManager* manager = LuaManager::Instance();
    luab::State* state = manager ? manager->GetState() : nullptr;
    if (!state || !state->IsOpen()) return {};
    // Only registered native names pass; without this test, an ordinary script table of the same
    // name could be returned as a type.
    if (!state->RegisteredNames().count(classname)) return {};
    return state->GetTable(classname, false);
}

std::function<void()> LuaManagerHelper::Action(std::function<void()> func) {
    // Returning the argument is enough, as the script function is already a std::function when it
    // arrives.
    return func;
}

ResManager* LuaManagerHelper::GetResManager() {
    return ResManager::Instance();
}
LocalDataManager* LuaManagerHelper::GetLocalDataManager() {
    return LocalDataManager::Instance();
}

std::shared_ptr<tween::Sequence> LuaManagerHelper::AddTimer(float delayTime, std::function<void()> callback,
                                                            bool isLoop) {
    auto sequence = tween::TweenRunner::NewSequence();
    // With a delayTime of 2 the callback runs after 2 seconds; with isLoop it runs again at 4, 6
    // and so on.
    sequence->AppendInterval(delayTime).AppendCallback(std::move(callback));
    if (isLoop) sequence->SetLoops(-1, tween::LoopType::Restart);
    return sequence;
}

void LuaManagerHelper::KillTween(const std::shared_ptr<tween::Tween>& seq, bool isComplete) {
    if (seq) seq->Kill(isComplete);
}

std::shared_ptr<tween::Tween> LuaManagerHelper::MatDoColor(const luab::AnyObject& go,
                                                           const luab::Color& toColor, float duration,
                                                           std::function<void()> onFinish) {
    auto object = RequireObject(go, "MatDoColor");
    const glm::vec4 to(toColor.r, toColor.g, toColor.b, toColor.a);
    std::shared_ptr<tween::Tween> made;
    // A renderer takes precedence; the MaterialColor component is used only on an object without
    // one.
    if (auto renderer = object->GetComponent<host::Renderer>())
        made = tween::TweenRunner::DoColor(renderer, to, duration);
    else if (auto material = object->GetComponent<tween::MaterialColor>())
        made = tween::TweenRunner::DoColor(material, to, duration);
    else
        throw std::invalid_argument("MatDoColor needs an object with a renderer material");
    // Reached only after one of the two tween branches, since the last branch throws.
    made->OnComplete(std::move(onFinish));
    return made;
}

std::shared_ptr<tween::Tween> LuaManagerHelper::DoLocalPosition(const luab::AnyObject& go,
                                                                const glm::vec3& toPos, float duration,
                                                                std::function<void()> onFinish) {
    auto object = RequireObject(go, "DoLocalPosition");
    auto made = tween::TweenRunner::DoLocalMove(object, toPos, duration, false);
    made->OnComplete(std::move(onFinish));
    return made;
}

void LuaManagerHelper::OnCallLuaFunc(const luab::Bytes& data, const luab::Ref& func) {
    // The copy is made by length, so zero bytes in the data are kept. If the function raises an
    // error, the warning below is not logged.
    if (func.IsPresent()) func.Call({std::string(data.begin(), data.end())});
    LMDebuger::LogWarning("OnCallLuaFunc length:>>" + std::to_string(data.size()), LoggeTag::FRAMEWORK);
}

}  // namespace FrameWork
