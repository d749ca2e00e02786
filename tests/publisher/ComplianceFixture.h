#pragma once
// The services fixture with a compliance system of its own, kit objects
// answering as a case writes them, and a check callback that records what
// it saw.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "KivoServicesFixture.h"
#include "framework/CommonCShaperCallFun.h"
#include "platform/kits/KitFake.h"
#include "publisher/ComplianceSystem.h"

namespace publishertest {

inline constexpr const char* ComplianceClass = "com.qsk.sdk.compliance.QSKCompliance";
inline constexpr const char* StatusClass = "com.qsk.sdk.compliance.QSKComplianceStatus";
inline constexpr const char* RestrictionsClass = "com.qsk.sdk.compliance.QSKComplianceRestrictions";

class ComplianceFixture : public KivoServicesFixture {
protected:
    void SetUp() override {
        KivoServicesFixture::SetUp();
        compliance = std::make_shared<ComplianceSystem>();
        compliance->SetComplianceCallBack(
            std::make_shared<FrameWork::CommonCShaperCallFun>([this](const std::any&) {
                calls.push_back(std::this_thread::get_id());
                if (onCall) onCall();
            }));
    }
    void TearDown() override {
        ComplianceSystem::_instance.store(nullptr);
        compliance.reset();
        KivoServicesFixture::TearDown();
    }

    using Answers =
        std::map<std::string, std::function<android::JavaValue(const std::vector<android::JavaValue>&)>>;
    // A kit object of the class whose methods answer as given.
    static android::JavaValue Kit(const std::string& cls, const Answers& answers = {}) {
        auto value = kits::NewKitObject(cls);
        for (const auto& [method, answer] : answers) android::ObjectOf(value)->Script(method, answer);
        return value;
    }
    static std::function<android::JavaValue(const std::vector<android::JavaValue>&)> Is(
        android::JavaValue v) {
        return [v](const std::vector<android::JavaValue>&) { return v; };
    }
    static android::JavaValue Enum(const std::string& cls, const std::string& name) {
        return kits::EnumConstant(cls, name);
    }

    // The kit answers the next checks with this call, on a kit thread.
    void AnswerCheck(const std::string& method, std::vector<android::JavaValue> args,
                     std::vector<std::string> types, int times = 1) {
        kits::KitFake::Script(
            ComplianceClass, "check",
            kits::Answer::Call(method, std::move(args), std::move(types)).On(kits::Where::Kit).Times(times));
    }
    // Check, wait for the kit's thread, then run the queue.
    void CheckAndDeliver(int frames = 1) {
        compliance->Check();
        ASSERT_TRUE(android::JavaThreads::WaitIdle());
        driver->PumpFrames(frames);
    }

    std::shared_ptr<ComplianceSystem> compliance;
    std::vector<std::thread::id> calls;
    std::function<void()> onCall;
};

}  // namespace publishertest
