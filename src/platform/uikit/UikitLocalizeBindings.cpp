/*
 * Lets Lua query and switch the localisation language, refresh a localised label and drive the
 * typewriter effect. BindLocalization binds the three classes in turn, mostly by forwarding to the
 * C++ accessors. Localization has only static members here, so scripts use it without an instance.
 */
#include "platform/uikit/UikitLocalizeBindings.h"

#include <string>

#include "platform/lua/Module.h"
#include "platform/lua/Stack.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/UILocalize.h"
#include "platform/uikit/UITypewriter.h"

namespace uikit {

void BindLocalization(luab::Module& module) {
    module.Class<Localization>("Localization")
        .StaticProperty(
            "language", [] { return Localization::language(); },
            [](const std::string& language) { Localization::SetLanguage(language); })
        .StaticProperty("knownLanguages", [] { return Localization::knownLanguages(); })
        .StaticMethod("Get", [](const std::string& key) { return Localization::Get(key); })
        .StaticMethod("Exists", [](const std::string& key) { return Localization::Exists(key); });

    // Assigning key here only stores the text; OnLocalize is a separate call that scripts can make
    // afterwards.
    module.Class<UILocalize, host::Component>("UILocalize")
        .Property(
            "key", [](const UILocalize& l) { return l.key; },
            [](UILocalize& l, const std::string& key) { l.key = key; })
        .Method("OnLocalize", [](UILocalize& l) { l.OnLocalize(); });

    using T = UITypewriter;
    // Speed and fade time go through setters, while the delays are bound as plain fields. isActive
    // and isPause have no setter, so scripts influence them only through the methods. onPaused is
    // a list in C++ but looks like a single function to scripts: reading gives the first entry, or
    // an empty function if there is none.
    module.Class<UITypewriter, host::Component>("UITypewriter")
        .Property(
            "charsPerSecond", [](const T& t) { return t.charsPerSecond(); },
            [](T& t, int value) { t.SetCharsPerSecond(value); })
        .Property(
            "fadeInTime", [](const T& t) { return t.fadeInTime(); },
            [](T& t, float value) { t.SetFadeInTime(value); })
        .Property("delayOnPeriod", &T::delayOnPeriod)
        .Property("delayOnNewLine", &T::delayOnNewLine)
        .Property("keepFullDimensions", &T::keepFullDimensions)
        .Property("isActive", [](const T& t) { return t.isActive(); })
        .Property("isPause", [](const T& t) { return t.isPause(); })
        .Property(
            "onPaused",
            [](const T& t) { return t.onPaused.empty() ? std::function<void()>() : t.onPaused.front(); },
            [](T& t, std::function<void()> fn) {
                // Assignment replaces the whole list, including callbacks put there by C++ code.
                t.onPaused.clear();
                // An empty function is not stored, because calling an empty std::function throws;
                // assigning one therefore just clears the list.
                if (fn) t.onPaused.push_back(std::move(fn));
            })
        .Method("SetPauseOffset", [](T& t, int start, int lines) { return t.SetPauseOffset(start, lines); })
        .Method("CloseAutoPause", [](T& t) { t.CloseAutoPause(); })
        .Method("FinishToOffset", [](T& t, int offset) { t.FinishToOffset(offset); })
        .Method("Finish", [](T& t) { t.Finish(); })
        .Method("ResetToBeginning", [](T& t) { t.ResetToBeginning(); });
}

}  // namespace uikit
