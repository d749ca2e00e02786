/*
 * Drives the permission service against a fake activity that is registered with the Java bridge
 * before each fixture test and cleared after it. A test fills the fake's granted set, calls
 * Permission, then reads back both the verdict and the permission strings the fake was asked
 * about. Request answers are delivered by hand, with the test calling OnRequestPermissionsResult
 * in the activity's place. A last test, outside the fixture, checks that the SDK start runs once.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/android/JavaBridge.h"
#include "platform/android/JavaObject.h"
#include "framework/ActivityBridge.h"
#include "services/Permission.h"
#include "services/SDKManager.h"
#include "support/HostDriver.h"

namespace {

using FrameWork::Permission;

// An activity that grants what it is told to and notes what it was asked.
class PermissionActivity : public android::JavaObject {
public:
    PermissionActivity() : JavaObject("com.tovira.lumara.MainActivity") {
        Define("checkSelfPermission", [this](const std::vector<android::JavaValue>& a) {
            asked.push_back(std::get<std::string>(a.at(0)));
            return android::JavaValue(granted.count(std::get<std::string>(a.at(0))) > 0);
        });
        Define("requestPermissions", [this](const std::vector<android::JavaValue>& a) {
            requested.push_back(std::get<std::string>(a.at(0)));
            return android::JavaValue();
        });
        Define("shouldShowRequestPermissionRationale", [](const auto&) { return android::JavaValue(false); });
        // An int on purpose: the caller expects a boolean, and the raising test below relies on
        // the mismatch.
        Define("CheckObbExit", [](const auto&) { return android::JavaValue(int32_t{1}); });
    }
    std::set<std::string> granted;
    std::vector<std::string> asked;
    std::vector<std::string> requested;
};

class PermissionTest : public ::testing::Test {
protected:
    void SetUp() override {
        activity = std::make_shared<PermissionActivity>();
        android::JavaBridge::RegisterObject(android::JavaBridge::CurrentActivityName, activity);
    }
    void TearDown() override { android::JavaBridge::Clear(); }
    std::shared_ptr<PermissionActivity> activity;
};

TEST_F(PermissionTest, StorageNeedsReadAndWriteAndOtherTypesAreAlwaysGranted) {
    activity->granted = {"android.permission.READ_EXTERNAL_STORAGE"};
    EXPECT_FALSE(Permission::CheckPermisson(Permission::Storage));
    activity->granted.insert("android.permission.WRITE_EXTERNAL_STORAGE");
    EXPECT_TRUE(Permission::CheckPermisson(Permission::Storage));
    // Neither storage grant covers Notification, so it is still refused.
    EXPECT_FALSE(Permission::CheckPermisson(Permission::Notification));
    // Taken after the Storage and Notification checks, so the comparison below covers only the
    // calls in between.
    const size_t asked = activity->asked.size();
    EXPECT_TRUE(Permission::CheckPermisson(7));
    EXPECT_TRUE(Permission::shouldShowRequestPermissionRationale(7));
    EXPECT_FALSE(Permission::shouldShowRequestPermissionRationale(Permission::Storage));
    EXPECT_EQ(activity->asked.size(), asked);  // type 7 asks nobody
}

TEST_F(PermissionTest, ARequestIsAnsweredOnceThroughTheActivitysResult) {
    std::vector<bool> answers;
    Permission::RequestPermisson(Permission::Storage, [&](bool yes) { answers.push_back(yes); });
    // Both permissions travel in one comma-joined string, so a single request leaves a single
    // entry.
    EXPECT_EQ(activity->requested,
              (std::vector<std::string>{
                  "android.permission.READ_EXTERNAL_STORAGE,android.permission.WRITE_EXTERNAL_STORAGE"}));
    EXPECT_TRUE(answers.empty());
    // The first result uses up the waiting callback; the false that follows finds none, so answers
    // stays at one true.
    Permission::OnRequestPermissionsResult(true);
    Permission::OnRequestPermissionsResult(false);  // nobody waits any more
    EXPECT_EQ(answers, (std::vector<bool>{true}));
    Permission::RequestPermisson(9, [&](bool yes) { answers.push_back(yes); });  // nothing to ask
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
}

TEST_F(PermissionTest, AnActivityThatIsMissingOrAnswersTheWrongKindRaises) {
    EXPECT_THROW(FrameWork::ActivityBridge::CheckObbExit(), std::runtime_error);  // an int, not a boolean
    EXPECT_THROW(Permission::GotoSetting(), std::exception);                      // no such method
    // With no activity registered the check throws instead of returning false, so a caller can
    // tell "refused" from "nobody to ask".
    android::JavaBridge::Clear();
    EXPECT_THROW(Permission::CheckPermisson(Permission::Storage), std::runtime_error);
}

TEST(SDKManager, StartsOncePerProcess) {
    testsupport::HostDriver driver("sdk");
    // The flag is static and outlives a test, so an earlier start in this process would otherwise
    // leave the count at 0.
    FrameWork::SDKManager::m_Inited = false;
    FrameWork::SDKManager::Init();
    FrameWork::SDKManager::Init();
    EXPECT_EQ(driver.Host().Records().Count("sdk", "SDKManager.Init"), 1u);
}

}  // namespace
