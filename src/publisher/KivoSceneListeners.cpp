/*
 * Answers the kit's login and binding notices: an absent result for a method other than
 * onComplete, an empty Java value for a handled one, with or without a callback. The check and
 * bind adapters read their text before posting, whereas the Vessra check queries its result inside
 * the posted closure.
 */
#include "publisher/KivoSceneListeners.h"

#include "publisher/KivoSDK.h"
#include "publisher/KivoAccountScenes.h"

using android::JavaType;
using android::JavaValue;

namespace {

// The text form of a check's object, read on the kit's thread.
std::optional<std::string> TextForm(const JavaValue& object) {
    // Null stays absent rather than becoming an empty text; a value that already is a string has
    // no object to call toString on.
    if (android::IsNull(object)) return std::nullopt;
    if (auto* text = std::get_if<std::string>(&object)) return *text;
    return KivoCall::Text(KivoCall::Method(object, "toString", JavaType::String));
}

}  // namespace

std::optional<JavaValue> KivoCheckAdapter::Answer(const android::ProxyCall& call) {
    if (call.method != "onComplete") return std::nullopt;
    if (!m_callback) return JavaValue{};
    const JavaValue ex = Arg(call, 0);
    const bool hasBound = KivoCall::Flag(Arg(call, 1));
    auto kivoid = TextForm(Arg(call, 2));
    // The closure copies the callback and arguments instead of capturing the adapter, so it does
    // not depend on the adapter still existing when it runs.
    KivoSDK::RunInMainThread(
        [callback = m_callback, ex, hasBound, kivoid] { callback(KivoException(ex), hasBound, kivoid); });
    return JavaValue{};
}

std::optional<JavaValue> KivoLoginAdapter::Answer(const android::ProxyCall& call) {
    if (call.method != "onComplete") return std::nullopt;
    if (!m_callback) return JavaValue{};
    const JavaValue ex = Arg(call, 0);
    const JavaValue session = Arg(call, 1);
    KivoSDK::RunInMainThread(
        [callback = m_callback, ex, session] { callback(KivoException(ex), KivoSession(session)); });
    return JavaValue{};
}

std::optional<JavaValue> KivoBindAdapter::Answer(const android::ProxyCall& call) {
    if (call.method != "onComplete") return std::nullopt;
    if (!m_callback) return JavaValue{};
    const JavaValue ex = Arg(call, 0);
    // Both forms of the notice are named onComplete, so the argument's form decides whether a text
    // is read.
    std::string text = IsStringForm(call, 1) ? KivoCall::Text(Arg(call, 1)) : std::string();
    KivoSDK::RunInMainThread([callback = m_callback, ex, text] { callback(KivoException(ex), text); });
    return JavaValue{};
}

std::optional<JavaValue> KivoVessraLoginCheckListener::Answer(const android::ProxyCall& call) {
    if (call.method != "onComplete") return std::nullopt;
    if (!m_callback) return JavaValue{};
    const JavaValue ex = Arg(call, 0);
    const JavaValue result = Arg(call, 1);
    KivoSDK::RunInMainThread([callback = m_callback, ex, result] {
        bool hasBound = false;
        std::string kivoid;
        // With a null result the callback hears false and an empty id, and mLoginResult keeps its
        // earlier value.
        if (!android::IsNull(result)) {
            hasBound = KivoCall::Flag(KivoCall::Method(result, "isHasBound", JavaType::Bool));
            kivoid = KivoCall::Text(KivoCall::Method(result, "getUserId", JavaType::String));
            // Stored before the callback runs, so the callback can already use the new login
            // context.
            KivoVessraLoginScene::mLoginResult =
                KivoObject(KivoCall::Method(result, "getContext", JavaType::Object));
        }
        callback(KivoException(ex), hasBound, kivoid);
    });
    return JavaValue{};
}
