/*
 * Wraps the kit's translator and its answers in C++ objects. A translation starts in
 * translateText, which hands the kit a source and a proxy that implements the listener interface.
 * The kit answers by calling the proxy, which wraps the arguments and queues the matching C++
 * listener for the main thread. The text getters ask the kit anew on each call and keep nothing.
 */
#include "publisher/KivoTranslator.h"

#include <exception>

#include <fmt/format.h>

#include "framework/LMDebuger.h"
#include "platform/android/JavaBridge.h"
#include "publisher/KivoProxyArgs.h"
#include "publisher/KivoSDK.h"

using android::JavaType;
using FrameWork::LMDebuger;
namespace Args = KivoProxyArgs;

namespace {

// The sources of a failed translation, read from the kit's list. Reading
// stops at the first element the list will not hand over, so a list that
// overstates its size yields what it holds.
std::vector<KivoTranslationSource> ReadSources(const android::JavaValue& list) {
    std::vector<KivoTranslationSource> sources;
    if (android::IsNull(list)) return sources;
    // A size of zero or less skips the loop and gives an empty vector.
    const int64_t size = KivoCall::Number(KivoCall::Method(list, "size", JavaType::Int));
    for (int64_t i = 0; i < size; ++i) {
        // The try sits inside the loop so that the sources already read survive a failing element:
        // if the third of five fails, the first two are still returned.
        try {
            auto item =
                android::JavaBridge::CallMethod(list, "get", JavaType::Object, {static_cast<int32_t>(i)});
            sources.push_back(KivoTranslationSource(KivoObject(item).GetObject()));
        } catch (const std::exception& e) {
            LMDebuger::LogError(std::string("Failed to read the failed translation's sources: ") + e.what() +
                                ".");
            break;
        }
    }
    return sources;
}

}  // namespace

KivoTranslationSource::KivoTranslationSource(const std::string& text)
    : KivoObject(KivoCall::New(ClassName, {text})) {}

std::string KivoTranslation::getText() const {
    return KivoCall::Text(Call("getText", JavaType::String));
}
std::string KivoTranslation::getLanguage() const {
    return KivoCall::Text(Call("getLanguage", JavaType::String));
}
std::string KivoTranslation::getSourceLanguage() const {
    return KivoCall::Text(Call("getSourceLanguage", JavaType::String));
}
std::string KivoTranslation::getSourceText() const {
    return KivoCall::Text(Call("getSourceText", JavaType::String));
}
std::string KivoTranslation::ToString() const {
    // From English to French this could read "KivoTranslation:source en target:fr sourceText:Hello
    // targetText:Bonjour". Building it costs four calls to the kit.
    return fmt::format("KivoTranslation:source {0} target:{1} sourceText:{2} targetText:{3}",
                       getSourceLanguage(), getLanguage(), getSourceText(), getText());
}

KivoTranslation KivoTranslationSet::getByIndex(int32_t index) const {
    return KivoTranslation(Call("getByIndex", JavaType::Object, {index}));
}

void KivoTranslator::setTargetLanguage(const std::string& targetLanguage) {
    if (isNull()) {
        // The field is written only while there is no kit object; otherwise the language goes to
        // the kit and mTargetLanguage keeps its old value.
        mTargetLanguage = targetLanguage;
        return;
    }
    Call("setTargetLanguage", JavaType::Void, {targetLanguage});
}

void KivoTranslator::translateText(const KivoTranslationSource& source, TranslatedListener listener1,
                                   FailedListener listener2) {
    if (isNull()) return;
    // The listeners are captured by copy because the proxy can be called after translateText has
    // returned.
    auto proxy = Args::MakeProxy(ListenerInterface, [listener1, listener2](const android::ProxyCall& call) {
        if (call.method == "onTranslated") {
            LMDebuger::Log("Translate Success!");
            if (listener1) {
                // The argument is taken out of the call before queueing, because `call` is only a
                // reference and the queued work may run after it is gone.
                KivoTranslationSet set(Args::Arg(call, 0));
                KivoSDK::RunInMainThread([listener1, set] { listener1(set); });
            }
            return true;
        }
        if (call.method == "onFailed") {
            LMDebuger::LogWarning("Translate Fail!");
            if (listener2) {
                KivoException exception(Args::Arg(call, 0));
                // The list is read here rather than in the queued work, so the listener gets a
                // finished vector. An unreadable element shortens that vector but does not stop
                // the failure from being reported.
                auto sources = ReadSources(Args::Arg(call, 1));
                KivoSDK::RunInMainThread([listener2, exception, sources] { listener2(exception, sources); });
            }
            return true;
        }
        return false;
    });
    Call("translateText", JavaType::Void, {source.Value(), android::Ref(proxy)});
}
