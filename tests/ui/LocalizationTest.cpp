// The window framework's dictionary reload reaches the toolkit's texts.
#include <gtest/gtest.h>

#include "platform/host/Resources.h"
#include "platform/uikit/ILocalize.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILocalize.h"
#include "platform/uikit/UIRoot.h"
#include "support/HostDriver.h"
#include "ui/Localization.h"

namespace {

// Reloads the dictionary through the window framework and checks that a toolkit label shows the
// new text. The Listener sits on the label's object and counts announcements, which tells a single
// one from several. The toolkit's localisation state is static, so the test resets it at both
// ends.
class Listener : public host::Component, public uikit::ILocalize {
public:
    void OnLocalize() override { ++heard; }
    int heard = 0;
};

TEST(LocalizationReloadTest, ReloadRecordsReadsTheLanguageAgainAndAnnouncesOnce) {
    testsupport::HostDriver driver("ui-localization");
    uikit::Localization::Reset();
    driver.Host().BuiltIn().Add("Localization.txt", "KEY,English\nhi,Hello\n");
    auto root = driver.Host().CreateObject("UI Root");
    root->AddComponent<uikit::UIRoot>();
    auto object = driver.Host().CreateObject("Label", root.get());
    auto label = object->AddComponent<uikit::UILabel>();
    object->AddComponent<uikit::UILocalize>()->key = "hi";
    auto listener = object->AddComponent<Listener>();
    driver.PumpFrames(1);
    uikit::Localization::SetLanguage("English");
    ASSERT_EQ(label->text(), "Hello");
    ASSERT_EQ(listener->heard, 1);

    // Adding the same name again replaces the text that the reload will read. The count then goes
    // from 1, for choosing the language, to 2, for the reload.
    driver.Host().BuiltIn().Add("Localization.txt", "KEY,English\nhi,Hello again\n");
    FrameWork::Localization::Reload();
    EXPECT_EQ(driver.Host().Records().Count("localization", "Reload"), 1u);
    EXPECT_EQ(listener->heard, 2);
    EXPECT_EQ(label->text(), "Hello again");
    uikit::Localization::Reset();
}

}  // namespace
