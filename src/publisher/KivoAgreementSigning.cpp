/*
 * Wraps the agreement module of the publisher's Java kit, so that game code can list agreements,
 * have the player informed of them and sign them. A request packs the caller's callback into a
 * listener adapter and passes it to the kit; the kit's answer arrives in that adapter's Answer,
 * and Deliver turns it into records and queues the callback for the main thread. The records hold
 * a Java object rather than copied values, so their getters call into the kit each time. To sign,
 * a status answer prepares a file, and that file is then handed to sign.
 */
#include "publisher/KivoAgreementSigning.h"

#include <exception>
#include <tuple>

#include <fmt/format.h>

#include "framework/LMDebuger.h"
#include "platform/android/JavaBridge.h"
#include "platform/android/JavaBuiltins.h"
#include "publisher/KivoProxyArgs.h"
#include "publisher/KivoSDK.h"

using android::JavaType;
using FrameWork::LMDebuger;
namespace Args = KivoProxyArgs;

namespace {

// The kit's list, element by element. Reading stops at the first element
// the list will not hand over, so a list that overstates its size yields
// what it holds.
std::vector<KivoAgreement> ReadAgreements(const android::JavaValue& list) {
    std::vector<KivoAgreement> agreements;
    if (android::IsNull(list)) return agreements;
    // The size is read once, before the loop and outside the try block, so an exception from this
    // call goes to the caller, unlike one from "get".
    const int64_t size = KivoCall::Number(KivoCall::Method(list, "size", JavaType::Int));
    for (int64_t i = 0; i < size; ++i) {
        // The try block sits inside the loop so that the agreements read so far survive a failure:
        // if element 2 of 5 throws, the result holds elements 0 and 1.
        try {
            agreements.emplace_back(
                android::JavaBridge::CallMethod(list, "get", JavaType::Object, {static_cast<int32_t>(i)}));
        } catch (const std::exception& e) {
            LMDebuger::LogError(std::string("Failed to read the agreements: ") + e.what() + ".");
            break;
        }
    }
    return agreements;
}

// Gives null for a number outside the three constants, which can occur because type() casts the
// kit's value without a check. Callers must test for null before building a string from it.
const char* TypeName(KivoSDKConstant::KivoAgreementType type) {
    switch (type) {
        case KivoSDKConstant::KivoAgreementType::TermsOfService:
            return "TermsOfService";
        case KivoSDKConstant::KivoAgreementType::PrivacyPolicy:
            return "PrivacyPolicy";
        case KivoSDKConstant::KivoAgreementType::TermsOfSubscription:
            return "TermsOfSubscription";
    }
    return nullptr;
}

// One answer of the agreement service: the exception, then a record over
// each further argument, captured on the kit's thread and handed to the
// callback on the main thread. Nothing is queued without a callback.
template <class... Records, class Callback>
std::optional<android::JavaValue> Deliver(const android::ProxyCall& call, const char* method,
                                          const Callback& callback) {
    // An empty optional reports that this adapter does not handle the method. The empty JavaValue
    // returned further down reports the call as handled, even when no callback is set.
    if (call.method != method) return std::nullopt;
    if (!callback) return android::JavaValue{};
    KivoException exception(Args::Arg(call, 0));
    // Argument 0 is the exception, so records start at 1. With one record type, argument 1 fills
    // it; with none, as in Deliver<>, the tuple is empty and the callback receives the exception
    // alone.
    size_t index = 1;
    // Braced initialisation runs in order: the records follow the arguments.
    std::tuple<Records...> records{Records(Args::Arg(call, index++))...};
    // The closure copies the callback, the exception and the records. It must not capture the
    // call, which is only a reference and may be gone when the main thread gets to run the
    // closure.
    KivoSDK::RunInMainThread([callback, exception, records] {
        std::apply([&](const auto&... record) { callback(exception, record...); }, records);
    });
    return android::JavaValue{};
}

// Asks the controller to inform the player, answering through a status adapter.
void Inform(const KivoObject& controller, const char* method,
            KivoAgreementSigning::KivoStatusRequestListener::Listener listener) {
    auto adapter = std::make_shared<KivoAgreementSigning::KivoStatusRequestListener>(std::move(listener));
    controller.Call(method, JavaType::Void, {android::Ref(adapter)});
}

}  // namespace

// Narrowing to 32 bits loses nothing, since the kit's method returns a Java int.
int32_t KivoAgreement::id() const {
    return static_cast<int32_t>(KivoCall::Number(Call("getId", JavaType::Int)));
}
// The kit returns a Java enum object, which ObjectToEnum reduces to a number. The cast accepts
// numbers that match no named constant.
KivoSDKConstant::KivoAgreementType KivoAgreement::type() const {
    return static_cast<KivoSDKConstant::KivoAgreementType>(ObjectToEnum(Call("getType", JavaType::Object)));
}
std::string KivoAgreement::title() const {
    return KivoCall::Text(Call("getTitle", JavaType::String));
}
std::string KivoAgreement::localizedName() const {
    return KivoCall::Text(Call("getLocalizedName", JavaType::String));
}
std::string KivoAgreement::version() const {
    return KivoCall::Text(Call("getVersion", JavaType::String));
}
std::string KivoAgreement::innerVersion() const {
    return std::to_string(KivoCall::Number(Call("getInnerVersion", JavaType::Int)));
}
std::string KivoAgreement::url() const {
    return KivoCall::Text(Call("getUrl", JavaType::String));
}

std::string KivoAgreement::ToString() const {
    // Read once, so that the name and its numeric substitute describe the same answer. A number
    // without a name, say 42, is printed as "42".
    const auto t = type();
    const char* name = TypeName(t);
    const std::string typeText = name ? name : std::to_string(static_cast<int32_t>(t));
    std::string text;
    // Appends one line to the captured text: an id of 7 becomes "KivoAgreement: id: 7" and a line
    // break. The last line ends with a break too.
    const auto line = [&text](const char* label, const std::string& value) {
        text += fmt::format("{0}{1}\n", label, value);
    };
    line("KivoAgreement: id: ", std::to_string(id()));
    line("KivoAgreement: type: ", typeText);
    line("KivoAgreement: title: ", title());
    line("KivoAgreement: localizedName: ", localizedName());
    line("KivoAgreement: version: ", version());
    line("KivoAgreement: innerVersion: ", innerVersion());
    line("KivoAgreement: url: ", url());
    return text;
}

std::vector<KivoAgreement> KivoAssignedAgreements::getAgreements() const {
    return ReadAgreements(Call("getAgreements", JavaType::Object));
}

std::vector<KivoAgreement> KivoAgreementSigningFile::getAgreements() const {
    return ReadAgreements(Call("getAgreements", JavaType::Object));
}
std::string KivoAgreementSigningFile::getLocalizedTitle() const {
    return KivoCall::Text(Call("getLocalizedTitle", JavaType::String));
}
std::string KivoAgreementSigningFile::getLocalizedCaption() const {
    return KivoCall::Text(Call("getLocalizedCaption", JavaType::String));
}
std::string KivoAgreementSigningFile::getLocalizedAction() const {
    // The kit's method name ends in "Sign", unlike this wrapper's. Such names are plain strings,
    // so the compiler does not notice a wrong one.
    return KivoCall::Text(Call("getLocalizedActionSign", JavaType::String));
}

KivoAgreementSigningFile KivoAgreementSigningStatus::prepareFileToBeSigned() const {
    return KivoAgreementSigningFile(
        Call("prepareFileToBeSigned", JavaType::Object, {android::Ref(android::NewArrayList())}));
}

std::optional<android::JavaValue> KivoAgreementSigning::KivoAssignedAgreementsRequestListener::Answer(
    const android::ProxyCall& call) {
    return Deliver<KivoAssignedAgreements>(call, "onResponse", m_callback);
}

std::optional<android::JavaValue> KivoAgreementSigning::KivoStatusRequestListener::Answer(
    const android::ProxyCall& call) {
    // Logged before Deliver looks at the callback, so an answer that is then dropped still leaves
    // a trace.
    if (call.method == "onResponse") LMDebuger::Log("KivoStatusRequestListener.onResponse");
    return Deliver<KivoAgreementSigningStatus>(call, "onResponse", m_callback);
}

std::optional<android::JavaValue> KivoAgreementSigning::KivoSigningListener::Answer(
    const android::ProxyCall& call) {
    // The kit passes no record here: success or failure has to be read from the exception.
    return Deliver<>(call, "onSigned", m_callback);
}

std::optional<android::JavaValue>
KivoAgreementTerminationController::KivoAssignedAgreementsRequestForTerminationListener::Answer(
    const android::ProxyCall& call) {
    // The second argument is wrapped as a signing file, not as the assigned agreements that the
    // similarly named request listener delivers.
    return Deliver<KivoAgreementSigningFile>(call, "onResponse", m_callback);
}

std::optional<android::JavaValue> KivoAgreementTerminationController::KivoTerminateRequestListener::Answer(
    const android::ProxyCall& call) {
    return Deliver<>(call, "onResponse", m_callback);
}

void KivoAgreementSigning::requestAssignedAgreements(
    KivoAssignedAgreementsRequestListener::Listener listener) const {
    auto adapter = std::make_shared<KivoAssignedAgreementsRequestListener>(std::move(listener));
    Call("requestAssignedAgreements", JavaType::Void, {android::Ref(adapter)});
}

KivoAgreementSigningController KivoAgreementSigning::getAgreementSigningController() const {
    return KivoAgreementSigningController(Call("signing", JavaType::Object));
}

void KivoAgreementSigning::sign(const KivoAgreementSigningFile& signingFile,
                                KivoSigningListener::Listener listener) const {
    auto adapter = std::make_shared<KivoSigningListener>(std::move(listener));
    // The kit receives the very Java object the record wraps, normally the one
    // prepareFileToBeSigned returned.
    Call("sign", JavaType::Void, {signingFile.Value(), android::Ref(adapter)});
}

void KivoAgreementSigningController::informAsap(
    KivoAgreementSigning::KivoStatusRequestListener::Listener listener) const {
    // Differs from informKindly only in the kit method called; both answer through the same kind
    // of status adapter.
    Inform(*this, "informAsap", std::move(listener));
}

void KivoAgreementSigningController::informKindly(
    KivoAgreementSigning::KivoStatusRequestListener::Listener listener) const {
    Inform(*this, "informKindly", std::move(listener));
}
