/*
 * Exposes the translation records, the translator, the address bundle and the help desk class to
 * the Lua state passed in, by pairing script names with native members. A script builds a source
 * and a translator, hands the source to translateText with one callback for success and one for
 * failure, and reads the records it is given. The address bundle and the help desk class are
 * reached through shareInstance instead of a constructor.
 */
#include "publisher/KivoServiceBindings.h"

#include <memory>

#include "platform/lua/Module.h"
#include "publisher/KivoQVHybrid.h"
#include "publisher/KivoSDK.h"
#include "publisher/KivoTranslator.h"
#include "publisher/KivoURLBundle.h"

void RegisterKivoServiceBindings(luab::State& state) {
    luab::Module module(state);
    module.Class<KivoTranslationSource>("KivoTranslationSource")
        .Constructor([](const std::string& text) { return std::make_shared<KivoTranslationSource>(text); })
        .Method("isNull", &KivoTranslationSource::isNull);
    // No constructor is bound for a translation or a translation set, so this registration gives
    // scripts read access and no way to build one.
    module.Class<KivoTranslation>("KivoTranslation")
        .Method("isNull", &KivoTranslation::isNull)
        .Method("getText", &KivoTranslation::getText)
        .Method("getLanguage", &KivoTranslation::getLanguage)
        .Method("getSourceLanguage", &KivoTranslation::getSourceLanguage)
        .Method("getSourceText", &KivoTranslation::getSourceText)
        .Method("ToString", &KivoTranslation::ToString);
    module.Class<KivoTranslationSet>("KivoTranslationSet")
        .Method("isNull", &KivoTranslationSet::isNull)
        .Method("getByIndex", &KivoTranslationSet::getByIndex);
    module.Class<KivoTranslator>("KivoTranslator")
        .Constructor([](const std::string& sourceLanguage, const std::string& targetLanguage) {
            return std::make_shared<KivoTranslator>(sourceLanguage, targetLanguage);
        })
        .Method("isNull", &KivoTranslator::isNull)
        .Method("setTargetLanguage", &KivoTranslator::setTargetLanguage)
        .Method("translateText",
                [](KivoTranslator& self, const KivoTranslationSource& source,
                   KivoTranslator::TranslatedListener listener1, KivoTranslator::FailedListener listener2) {
                    // The listeners arrive by value and are moved on, which spares a second copy
                    // of the callbacks.
                    self.translateText(source, std::move(listener1), std::move(listener2));
                });
    // The bridge's class is registered with its bases already; this adds to it.
    module.Class<KivoSDK>("KivoSDK").Method("getPreparedTranslator", &KivoSDK::getPreparedTranslator);

    module.Class<KivoURLBundle>("KivoURLBundle")
        .StaticMethod("shareInstance", &KivoURLBundle::shareInstance)
        .Method("forumURL", &KivoURLBundle::forumURL)
        .Method("livechatURL", &KivoURLBundle::livechatURL)
        .Method("paymentLivechatURL", &KivoURLBundle::paymentLivechatURL)
        .Method("serviceURL", &KivoURLBundle::serviceURL);
    // The callback is set on the instance but removed through a static method, which a script
    // calls on the class without fetching the instance first.
    module.Class<KivoQVHybrid>("KivoQVHybrid")
        .StaticMethod("shareInstance", &KivoQVHybrid::shareInstance)
        .StaticMethod("RemoveQVHUnreadMessageCountCallback",
                      &KivoQVHybrid::RemoveQVHUnreadMessageCountCallback)
        .Method("presentQVH", &KivoQVHybrid::presentQVH)
        .Method("OpenQVHPanel", &KivoQVHybrid::OpenQVHPanel)
        .Method("setUnreadMessageCountCallback", &KivoQVHybrid::setUnreadMessageCountCallback);
}
