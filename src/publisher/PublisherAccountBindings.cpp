/*
 * Registers the account side of the publisher for Lua scripts: the session, the user profile, the
 * login scenes and the guideline that leads to them. A script takes the shared guideline, asks it
 * for the account login scene and that for the guest login scene, whose methods check for a
 * candidate or log in. Answers come back through adapters that move each exception and session
 * into a shared object the script can keep. Optional texts become script values, and enums become
 * plain integers.
 */
#include "publisher/PublisherAccountBindings.h"

#include <functional>
#include <memory>
#include <optional>

#include "platform/lua/Module.h"
#include "platform/lua/Value.h"
#include "publisher/KivoAccountManagementGuideline.h"

namespace {

using ScriptException = std::shared_ptr<KivoException>;
using ScriptSession = std::shared_ptr<KivoSession>;
using ScriptCheck = std::function<void(ScriptException, bool, luab::Value)>;
using ScriptLogin = std::function<void(ScriptException, ScriptSession)>;
using ScriptToken = std::function<void(ScriptException, luab::Value)>;

// Absent text becomes an empty value, while text that is present but has no characters stays text,
// so a script can tell the two apart.
luab::Value OptionalText(const std::optional<std::string>& text) {
    return text ? luab::Value(*text) : luab::Value();
}

// An absent script function stays an absent callback, so the adapter drops
// the answer instead of calling nothing.
KivoSceneCallbacks::Check CheckOf(ScriptCheck listener) {
    if (!listener) return {};
    return [listener](KivoException e, bool hasBound, std::optional<std::string> kivoid) {
        // The exception object is made for every answer, so a script cannot detect success by
        // testing it for nil and has to look at what it holds.
        listener(std::make_shared<KivoException>(std::move(e)), hasBound, OptionalText(kivoid));
    };
}

KivoSceneCallbacks::Login LoginOf(ScriptLogin listener) {
    if (!listener) return {};
    return [listener](KivoException e, KivoSession s) {
        // The session is likewise always an object, after a failed login too; both are moved
        // because the lambda owns its by-value parameters.
        listener(std::make_shared<KivoException>(std::move(e)), std::make_shared<KivoSession>(std::move(s)));
    };
}

}  // namespace

void RegisterPublisherAccountBindings(luab::State& state) {
    luab::Module module(state);
    // currentSession gives the script its own copy of the session object on each call.
    // getLoginType is cast to int32_t, so scripts compare numbers and renumbering the enum would
    // change what they see.
    module.Class<KivoSession>("KivoSession")
        .StaticMethod("currentSession",
                      [] { return std::make_shared<KivoSession>(KivoSession::currentSession()); })
        .StaticMethod("invalidateCurrentSession", &KivoSession::invalidateCurrentSession)
        .Method("getKivoId", &KivoSession::getKivoId)
        .Method("getAccesskey", &KivoSession::getAccesskey)
        .Method("isHasBind", &KivoSession::isHasBind)
        .Method("isValid", &KivoSession::isValid)
        .Method("getLoginType",
                [](const KivoSession& self) { return static_cast<int32_t>(self.getLoginType()); })
        .Method("getThirdPlatformId", &KivoSession::getThirdPlatformId)
        .Method("getThirdPlatformAccessKey", &KivoSession::getThirdPlatformAccessKey)
        .Method("ToString", &KivoSession::ToString)
        .Method("requestSSOTokenForWeb", [](const KivoSession& self, ScriptToken listener) {
            KivoSession::KivoRequestSSOTokenForWebListener::Listener call;
            // Follows the same rule as CheckOf and LoginOf: without a script function `call` stays
            // empty, and an empty listener is what the session receives.
            if (listener)
                call = [listener](KivoException e, std::optional<std::string> token) {
                    listener(std::make_shared<KivoException>(std::move(e)), OptionalText(token));
                };
            self.requestSSOTokenForWeb(std::move(call));
        });
    // Only these four methods are registered, so the list of bound platforms cannot be reached
    // from this class in a script.
    module.Class<KivoUserProfile>("KivoUserProfile")
        .Method("isNull", &KivoUserProfile::isNull)
        .Method("getKivoID", &KivoUserProfile::getKivoID)
        .Method("getLoginType", &KivoUserProfile::getLoginType)
        .Method("getDeviceBindState",
                [](const KivoUserProfile& self) { return static_cast<int32_t>(self.getDeviceBindState()); });
    // isNull lets a script find out whether the scene holds a kit object before it uses the login
    // methods.
    module.Class<KivoGuestLoginScene>("KivoGuestLoginScene")
        .Method("isNull", &KivoGuestLoginScene::isNull)
        .Method("checkCandidate", [](const KivoGuestLoginScene& self,
                                     ScriptCheck listener) { self.checkCandidate(CheckOf(listener)); })
        .Method("login",
                [](const KivoGuestLoginScene& self, ScriptLogin listener) { self.login(LoginOf(listener)); })
        .Method("createAndLogin", [](const KivoGuestLoginScene& self, ScriptLogin listener) {
            self.createAndLogin(LoginOf(listener));
        });
    module.Class<KivoAccountLoginScene>("KivoAccountLoginScene")
        .Method("isNull", &KivoAccountLoginScene::isNull)
        .Method("getGuestLoginScene", [](const KivoAccountLoginScene& self) {
            // The scene is returned by value, so it is moved into a new shared object; two calls
            // give a script two distinct wrappers.
            return std::make_shared<KivoGuestLoginScene>(self.getGuestLoginScene());
        });
    module.Class<KivoAccountManagementGuideline>("KivoAccountManagementGuideline")
        .StaticMethod("shareInstance", &KivoAccountManagementGuideline::shareInstance)
        .Method("getAccountLoginScene",
                [](KivoAccountManagementGuideline& self) {
                    // As with the guest scene, each call wraps the result anew.
                    return std::make_shared<KivoAccountLoginScene>(self.getAccountLoginScene());
                })
        .Method("getUserProfile", [](KivoAccountManagementGuideline& self) {
            return std::make_shared<KivoUserProfile>(self.getUserProfile());
        });
}
