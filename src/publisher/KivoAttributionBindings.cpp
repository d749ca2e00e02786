/*
 * Exposes the agreement records and the advertisement component to Lua. Agreement methods are
 * mostly bound straight to the C++ members, while the event methods go through small lambdas that
 * let a script omit the parameter list. Both groups are registered through one module on the given
 * Lua state.
 */
#include "publisher/KivoAttributionBindings.h"

#include <memory>
#include <optional>

#include "platform/lua/Module.h"
#include "publisher/KivoAdvertisementSDK.h"
#include "publisher/KivoAgreementSigning.h"
#include "publisher/KivoSDK.h"

namespace {

using ScriptParameters = std::optional<std::vector<std::string>>;

void RegisterAgreements(luab::Module& module) {
    // The type is handed over as a plain number, since the enum itself is not registered here.
    // Scripts therefore compare it with the numeric values of the C++ constants, and renumbering
    // those would change what scripts see.
    module.Class<KivoAgreement>("KivoAgreement")
        .Method("isNull", &KivoAgreement::isNull)
        .Method("id", &KivoAgreement::id)
        .Method("type", [](const KivoAgreement& self) { return static_cast<int32_t>(self.type()); })
        .Method("title", &KivoAgreement::title)
        .Method("localizedName", &KivoAgreement::localizedName)
        .Method("version", &KivoAgreement::version)
        .Method("innerVersion", &KivoAgreement::innerVersion)
        .Method("url", &KivoAgreement::url)
        .Method("ToString", &KivoAgreement::ToString);
    module.Class<KivoAssignedAgreements>("KivoAssignedAgreements")
        .Method("isNull", &KivoAssignedAgreements::isNull)
        .Method("getAgreements", &KivoAssignedAgreements::getAgreements);
    module.Class<KivoAgreementSigningFile>("KivoAgreementSigningFile")
        .Method("isNull", &KivoAgreementSigningFile::isNull)
        .Method("getAgreements", &KivoAgreementSigningFile::getAgreements)
        .Method("getLocalizedTitle", &KivoAgreementSigningFile::getLocalizedTitle)
        .Method("getLocalizedCaption", &KivoAgreementSigningFile::getLocalizedCaption)
        .Method("getLocalizedAction", &KivoAgreementSigningFile::getLocalizedAction);
    // A script gets this record as the second argument of an inform callback, and calls
    // prepareFileToBeSigned on it to obtain the file that sign expects.
    module.Class<KivoAgreementSigningStatus>("KivoAgreementSigningStatus")
        .Method("isNull", &KivoAgreementSigningStatus::isNull)
        .Method("prepareFileToBeSigned", &KivoAgreementSigningStatus::prepareFileToBeSigned);
    module.Class<KivoAgreementSigningController>("KivoAgreementSigningController")
        .Method("isNull", &KivoAgreementSigningController::isNull)
        .Method("informAsap", &KivoAgreementSigningController::informAsap)
        .Method("informKindly", &KivoAgreementSigningController::informKindly);
    // The Lua callbacks given to these methods run on the main thread, because Deliver queues them
    // there. That matters since a Lua state must not be entered by several threads at once.
    module.Class<KivoAgreementSigning>("KivoAgreementSigning")
        .Method("isNull", &KivoAgreementSigning::isNull)
        .Method("requestAssignedAgreements", &KivoAgreementSigning::requestAssignedAgreements)
        .Method("getAgreementSigningController", &KivoAgreementSigning::getAgreementSigningController)
        .Method("sign", &KivoAgreementSigning::sign);
    // The bridge's class is registered with its bases already; this adds to it.
    module.Class<KivoSDK>("KivoSDK").Method("getAgreementSigning", &KivoSDK::getAgreementSigning);
}

void RegisterAttribution(luab::Module& module) {
    using Ads = KivoAdvertisementSDK;
    // An omitted list becomes an empty one, so the C++ methods receive a vector in either case.
    // The lambdas below capture this helper by value because they run long after this function has
    // returned.
    const auto list = [](const ScriptParameters& parameters) {
        return parameters.value_or(Ads::Parameters{});
    };
    // InitFinish and initConversionData have no setter, so scripts can only read them. The two
    // Firebase properties can be written, and writing has side effects: FireBaseInitFinish goes
    // through SetFireBaseInitFinish, which also queues a waiting listener, and fireBaseInitOk goes
    // through ReadyFlag's assignment, which also switches the crash reporter's readiness. The
    // atomic flags are read through lambdas that return a plain bool.
    module.Class<Ads, host::Component>("KivoAdvertisementSDK")
        .StaticMethod("shareInstance", &Ads::shareInstance)
        .Method("initialized", &Ads::initialized)
        .Method("InitFireBase", &Ads::InitFireBase)
        .Property("InitFinish", [](const Ads& self) { return self.InitFinish.load(); })
        .Property(
            "FireBaseInitFinish", [](const Ads& self) { return self.FireBaseInitFinish(); },
            [](Ads& self, bool finished) { self.SetFireBaseInitFinish(finished); })
        .Property(
            "fireBaseInitOk", [](const Ads& self) { return static_cast<bool>(self.fireBaseInitOk); },
            [](Ads& self, bool ok) { self.fireBaseInitOk = ok; })
        .Property("initConversionData", [](const Ads& self) { return self.initConversionData; })
        .Method("SendEvent",
                [list](Ads& self, const std::string& key, const ScriptParameters& parameters) {
                    // A script table such as {"level", "5"} arrives as alternating keys and
                    // values, here one pair.
                    self.SendEvent(key, list(parameters));
                })
        .Method("SendAppsFlyerEvent",
                [list](Ads& self, const std::string& key, const ScriptParameters& parameters) {
                    self.SendAppsFlyerEvent(key, list(parameters));
                })
        .Method("SendFacebookEvent",
                [list](Ads& self, const std::string& key, const ScriptParameters& parameters) {
                    self.SendFacebookEvent(key, list(parameters));
                })
        .Method("SendFacebookEventBySum",
                [list](Ads& self, const std::string& key, const std::string& sum,
                       const ScriptParameters& parameters) {
                    // The sum stays text up to this call, which raises std::invalid_argument and
                    // sends nothing if it is not a number.
                    self.SendFacebookEventBySum(key, sum, list(parameters));
                })
        .Method("SendFirebaseEvent",
                [list](Ads& self, const std::string& key, const ScriptParameters& parameters) {
                    // SendFirebaseEvent is overloaded, so a bare member pointer would be
                    // ambiguous. The helper's string vector selects the key and value overload;
                    // the one taking kits::FirebaseParameter is not offered to scripts.
                    self.SendFirebaseEvent(key, list(parameters));
                })
        .Method("SendKivoEventCollectionEvent",
                [list](Ads& self, const std::string& key, const ScriptParameters& parameters) {
                    self.SendKivoEventCollectionEvent(key, list(parameters));
                })
        .Method("OnFetchKivoID", &Ads::OnFetchKivoID)
        .Method("AddReceiveConversionDataListener", &Ads::AddReceiveConversionDataListener)
        .Method("GetAppsFlyerConversionData",
                [](const Ads& self) { return std::string(self.GetAppsFlyerConversionData()); });
}

}  // namespace

// Call it after the bridge's own class has been registered, since RegisterAgreements adds a method
// to KivoSDK without naming its bases.
void RegisterKivoAttributionBindings(luab::State& state) {
    luab::Module module(state);
    RegisterAgreements(module);
    RegisterAttribution(module);
}
