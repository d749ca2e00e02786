#pragma once
// The bridge fixture with the small kit services' helpers: journal readers
// by class, the proxy a call handed over, and the help desk's callback put
// back after each case.
#include <memory>
#include <string>
#include <vector>

#include "KivoBridgeFixture.h"
#include "platform/android/JavaProxy.h"
#include "platform/kits/KitFake.h"
#include "publisher/KivoQVHybrid.h"

namespace publishertest {

class KivoServicesFixture : public KivoBridgeFixture {
protected:
    void SetUp() override {
        KivoBridgeFixture::SetUp();
        bridge = KivoSDK::shareInstance();
    }
    void TearDown() override {
        KivoQVHybrid::RemoveQVHUnreadMessageCountCallback();
        bridge.reset();
        KivoBridgeFixture::TearDown();
    }

    // The one call of `method` on `cls`; fails the case when there is not exactly one.
    static android::JournalEntry Only(const std::string& cls, const std::string& method) {
        auto calls = Calls(cls, method);
        EXPECT_EQ(calls.size(), 1u) << cls << " " << method;
        return calls.empty() ? android::JournalEntry{} : calls.front();
    }
    // The proxy an argument holds; null for anything else.
    static std::shared_ptr<android::JavaProxy> ProxyIn(const android::JavaValue& value) {
        return std::dynamic_pointer_cast<android::JavaProxy>(android::ObjectOf(value));
    }
    // Methods journalled on `cls`, in order; statics marked.
    static std::vector<std::string> MethodsOf(const std::vector<std::string>& classes) {
        std::vector<std::string> methods;
        for (const auto& e : android::JavaJournal::Entries())
            for (const auto& cls : classes)
                if (e.className == cls) methods.push_back((e.objectId == 0 ? "static " : "") + e.method);
        return methods;
    }
    static android::JavaValue Str(const char* text) { return std::string(text); }

    std::shared_ptr<KivoSDK> bridge;
};

}  // namespace publishertest
