/*
 * Makes the publisher kit's C++ types callable from Lua by registering them on one script state.
 * The exception and session classes are registered as shared objects because the quick login
 * answer hands them to the script that way. That answer starts as plain values from the kit, is
 * wrapped here and then goes to the script's listener.
 */
#include "publisher/PublisherBindings.h"

#include <functional>
#include <memory>

#include "platform/lua/Module.h"
#include "platform/lua/Value.h"
#include "publisher/KivoSDK.h"
#include "publisher/PublisherAccountBindings.h"
#include "publisher/KivoServiceBindings.h"
#include "publisher/KivoWebServiceBindings.h"
#include "publisher/KivoAttributionBindings.h"
#include "publisher/ComplianceBindings.h"

void RegisterPublisherBindings(luab::State& state) {
    luab::Module module(state);
    module.Class<KivoException>("KivoException")
        .Constructor([] { return std::make_shared<KivoException>(); })
        .Method("isNull", &KivoException::isNull)
        .Method("isNone", &KivoException::isNone)
        .Method("isOccurred", &KivoException::isOccurred)
        .Method("getCode",
                [](const KivoException& self) {
                    // The test is on whether a code is present, not on its value, so a code of 0
                    // still reaches the script as a number.
                    auto code = self.getCode();
                    return code ? luab::Value(*code) : luab::Value();
                })
        .Method("setCode", &KivoException::setCode)
        .Method("getReadableUniqueCode", &KivoException::getReadableUniqueCode)
        .Method("ToString", &KivoException::ToString);
    module.Class<KivoSession>("KivoSession").Method("isNull", &KivoSession::isNull);

    using ScriptLoginListener =
        std::function<void(std::shared_ptr<KivoException>, std::shared_ptr<KivoSession>)>;
    module.Class<KivoSDK, host::Component>("KivoSDK")
        .StaticMethod("shareInstance", &KivoSDK::shareInstance)
        .StaticProperty(
            "m_SelectLanguage", [] { return static_cast<int32_t>(KivoSDK::m_SelectLanguage); },
            [](int32_t language) {
                KivoSDK::m_SelectLanguage = static_cast<Lumara::SystemLanguage>(language);
            })
        .Method("loadParamFromConfig", &KivoSDK::loadParamFromConfig)
        .Method("quickLogin", [](KivoSDK& self, ScriptLoginListener listener) {
            KivoSDK::KivoQuickLoginListener::Listener call;
            // With no script listener `call` stays empty; wrapping an empty std::function would
            // throw std::bad_function_call when the answer came.
            if (listener)
                call = [listener](KivoException exception, KivoSession session) {
                    listener(std::make_shared<KivoException>(std::move(exception)),
                             std::make_shared<KivoSession>(std::move(session)));
                };
            self.quickLogin(std::move(call));
        });
    // The remaining publisher groups go on the same state, so a caller needs only this one
    // function for them too.
    RegisterPublisherAccountBindings(state);
    RegisterKivoServiceBindings(state);
    RegisterKivoWebServiceBindings(state);
    RegisterKivoAttributionBindings(state);
    RegisterComplianceBindings(state);
}
