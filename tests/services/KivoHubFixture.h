#pragma once
// A host over the kit fake with the app's activity, for the service hub and
// its publisher adapter; every static of the hub, the bridge and the login
// wrapper is put back afterwards.
#include <memory>

#include <gtest/gtest.h>

#include "framework/ActivityBridge.h"
#include "framework/EventMsgCenter.h"
#include "framework/LogCapture.h"
#include "framework/ServiceSettings.h"
#include "platform/android/FakeActivity.h"
#include "platform/android/JavaThreads.h"
#include "publisher/KivoLogin.h"
#include "publisher/KivoSDK.h"
#include "services/SDKManager.h"
#include "support/FrameworkFixture.h"

namespace servicestest {

class KivoHubFixture : public testsupport::FrameworkFixture {
protected:
    explicit KivoHubFixture(const char* name) : FrameworkFixture(name) {}
    void SetUp() override {
        FrameworkFixture::SetUp();
        activity = android::FakeActivity::Install(Device().streamingAssetsPath, "");
    }
    void TearDown() override {
        android::JavaThreads::Shutdown();
        KivoLogin::shareInstance()->setCheckStateBox(nullptr);
        FrameWork::SDKManager::Reset();
        FrameWork::EventMsgCenter::Instance().Update();
        KivoSDK::setAppConfig(nullptr);
        FrameWork::ServiceSettings::Reset();
        FrameWork::ActivityBridge::SetMainThreadPost(nullptr);
        FrameWork::ActivityBridge::setActivityListener(nullptr, nullptr);
        activity.reset();
        FrameworkFixture::TearDown();
    }
    // One frame as the application object runs it: the main-thread fires
    // first, then the host's frame.
    void Frame() {
        FrameWork::EventMsgCenter::Instance().Update();
        driver->PumpFrames(1);
    }

    testsupport::LogCapture logs;
    std::shared_ptr<android::FakeActivity> activity;
};

}  // namespace servicestest
