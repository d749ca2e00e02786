#pragma once
// A host over the kit fake with the app's activity, a configuration of a
// chosen channel, the built-in game configuration assets the case writes,
// and every static of the kit bridge put back afterwards.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "framework/ActivityBridge.h"
#include "framework/ServiceSettings.h"
#include "platform/android/FakeActivity.h"
#include "platform/android/JavaJournal.h"
#include "platform/android/JavaThreads.h"
#include "platform/host/Resources.h"
#include "publisher/KivoPayment.h"
#include "publisher/KivoSDK.h"
#include "support/FrameworkFixture.h"
#include "framework/LogCapture.h"

namespace publishertest {

class KivoBridgeFixture : public testsupport::FrameworkFixture {
protected:
    KivoBridgeFixture() : FrameworkFixture("kivo") {}

    void SetUp() override {
        FrameworkFixture::SetUp();
        activity = android::FakeActivity::Install(Device().streamingAssetsPath, "");
        android::JavaJournal::Clear();
    }
    void TearDown() override {
        android::JavaThreads::Shutdown();
        KivoSDK::setAppConfig(nullptr);
        KivoSDK::m_SelectLanguage = Lumara::SystemLanguage::English;
        KivoPayment::shareInstance()->Reset();
        FrameWork::ServiceSettings::Reset();
        FrameWork::ActivityBridge::SetMainThreadPost(nullptr);
        FrameWork::ActivityBridge::setActivityListener(nullptr, nullptr);
        activity.reset();
        FrameworkFixture::TearDown();
    }

    void Channel(int channel) {
        config->PlatformChannelValue = static_cast<FrameWork::FrameWorkConfig::ChannelEnum>(channel);
    }
    void AddAsset(const std::string& name, const nlohmann::json& data) {
        Host().BuiltIn().Add(name + ".asset", data.dump());
    }
    // An entry of the configuration's Android list.
    static nlohmann::json Entry(int language, const std::string& gameId,
                                std::vector<std::string> loginTypes = {}) {
        nlohmann::json e = {
            {"Name", "N" + gameId}, {"Language", language}, {"GameId", gameId}, {"SecreKey", ""}};
        if (!loginTypes.empty()) e["SupportLoginTypes"] = loginTypes;
        return e;
    }
    // A bridge of its own (not the shared instance), so that each case
    // loads its configuration afresh.
    std::shared_ptr<KivoSDK> NewBridge() {
        auto object = Host().CreateObject("KivoSDK");
        return object->AddComponent<KivoSDK>();
    }
    // Journal entries of the core class and its objects, the provider, in order.
    static std::vector<std::string> KitCalls() {
        std::vector<std::string> calls;
        for (const auto& e : android::JavaJournal::Entries())
            if (e.className == KivoSDK::CoreClassName || e.className == KivoSDK::ProviderClassName)
                calls.push_back((e.objectId == 0 ? "static " : "") + e.method);
        return calls;
    }
    static std::vector<android::JournalEntry> Calls(const std::string& cls, const std::string& method) {
        return android::JavaJournal::Find(cls, method);
    }

    testsupport::LogCapture logs;
    std::shared_ptr<android::FakeActivity> activity;
};

}  // namespace publishertest
