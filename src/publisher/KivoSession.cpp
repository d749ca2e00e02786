/*
 * Wraps the Java session object and turns its answers into C++ values. currentSession fetches that
 * object through the session manager; the getters then rely on Text and Flag, which keep the null
 * check in one place. A token request travels the other way: the listener is wrapped in a proxy
 * adapter handed to Java, and Answer passes the result on to the main thread.
 */
#include "publisher/KivoSession.h"

#include <fmt/format.h>

#include "publisher/KivoLoginTypes.h"
#include "publisher/KivoSDK.h"

using android::JavaType;
using android::JavaValue;

KivoSession::KivoRequestSSOTokenForWebListener::KivoRequestSSOTokenForWebListener(Listener listener)
    : KivoListenerAdapter(SSOTokenInterface, std::move(listener)) {}

std::optional<JavaValue> KivoSession::KivoRequestSSOTokenForWebListener::Answer(
    const android::ProxyCall& call) {
    // An empty optional marks a method this adapter does not answer; the empty JavaValue below
    // marks a handled call with no result.
    if (call.method != "onComplete") return std::nullopt;
    if (!m_callback) return JavaValue{};
    JavaValue ex = Arg(call, 0);
    std::optional<std::string> token;
    // The token is set when the second argument has string form, so an absent token stays distinct
    // from an empty one.
    if (IsStringForm(call, 1)) token = KivoCall::Text(Arg(call, 1));
    // The callback is copied into the task, so the task can still run after the adapter is gone.
    KivoSDK::RunInMainThread([callback = m_callback, ex, token] { callback(KivoException(ex), token); });
    return JavaValue{};
}

KivoSession KivoSession::currentSession() {
    const JavaValue manager = KivoCall::Static(SessionManagerClassName, "sharedInstance", JavaType::Object);
    if (android::IsNull(manager)) return KivoSession();
    return KivoSession(KivoCall::Method(manager, "currentSession", JavaType::Object));
}

void KivoSession::invalidateCurrentSession() {
    KivoCall::Static(SessionClassName, "invalidateCurrentSession", JavaType::Void);
}

std::string KivoSession::Text(const char* method) const {
    return isNull() ? std::string() : KivoCall::Text(Call(method, JavaType::String));
}

bool KivoSession::Flag(const char* method) const {
    return !isNull() && KivoCall::Flag(Call(method, JavaType::Bool));
}

std::string KivoSession::getKivoId() const {
    return Text("getUserId");
}
std::string KivoSession::getAccesskey() const {
    return Text("getAccesskey");
}
bool KivoSession::isHasBind() const {
    return Flag("isHasBind");
}
bool KivoSession::isValid() const {
    // The null test is needed: Flag gives false for a null record, and its negation alone would
    // report that record as valid.
    return !isNull() && !Flag("isSessionExpired");
}
std::string KivoSession::getThirdPlatformId() const {
    return Text("getThirdPlatformId");
}
std::string KivoSession::getThirdPlatformAccessKey() const {
    return Text("getThirdPlatformAccessKey");
}

KivoLoginType KivoSession::getLoginType() const {
    if (isNull()) return KivoLoginType::NONE;
    return KivoLoginTypes::ReadOrdinal(ObjectToEnum(Call("getLoginType", JavaType::Object)));
}

void KivoSession::requestSSOTokenForWeb(KivoRequestSSOTokenForWebListener::Listener listener) const {
    // Without a session the listener is dropped and gets no call.
    if (isNull()) return;
    auto adapter = std::make_shared<KivoRequestSSOTokenForWebListener>(std::move(listener));
    Call("requestSSOTokenForWeb", JavaType::Void, {std::string("Default"), android::Ref(adapter)});
}

std::string KivoSession::ToString() const {
    std::string text;
    auto line = [&text](const char* label, const std::string& value) {
        text += fmt::format("{0}{1}\n", label, value);
    };
    line("KivoSession Session loginType: ", KivoLoginTypes::Name(getLoginType()));
    line("KivoSession Session Kivo Id: ", getKivoId());
    line("KivoSession Session bind state: ", isHasBind() ? "True" : "False");
    line("KivoSession Session thirdPlatformId: ", getThirdPlatformId());
    return text;
}
