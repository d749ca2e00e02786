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
#include "platform/kits/KitFake.h"
#include "publisher/KivoLogin.h"
#include "publisher/KivoPayment.h"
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
        // Every successful login starts the store and sends attribution's
        // launch event. Here the store stays silent and the device has no
        // play services (so the event goes out at once, without an analytics
        // answer), so neither takes turns in the main-thread queue between
        // the login flows' own answers.
        kits::KitFake::Script("com.qsk.sdk.payment.QSKPayment", "initialize",
                              kits::Answer::Value(android::JavaValue{}));
        activity->SetGooglePlayServicesAvailable(1);
        // Likewise the agreements the init step asks for: tests that read
        // them script their own answer.
        kits::KitFake::Script("com.qsk.sdk.agreementsigning.QSKAgreementSigning", "requestAssignedAgreements",
                              kits::Answer::Value(android::JavaValue{}));
    }
    void TearDown() override {
        android::JavaThreads::Shutdown();
        KivoLogin::shareInstance()->setCheckStateBox(nullptr);
        FrameWork::SDKManager::Reset();
        KivoPayment::shareInstance()->Reset();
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
