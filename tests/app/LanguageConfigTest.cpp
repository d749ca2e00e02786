/*
 * Feeds JSON language numbers to the config reader, and to a whole scene tree built by the host,
 * and expects a number that is no usable integer to end in std::invalid_argument with the field's
 * name in the message. The tree test needs the components registered first, because the "type"
 * strings are resolved through that registry.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/AppStart.h"
#include "app/BuildLanagueConfig.h"
#include "app/RefrenceObjects.h"
#include "platform/host/Host.h"
#include "support/HostDriver.h"

namespace {

TEST(LanguageConfigTest, ALanguageNumberOutsideItsRangeIsAFieldErrorNotAnEnumeration) {
    // Each input is bad in its own way: 1.11e95 is far beyond any integer type, 4294967296 is 2^32
    // and would wrap to 0 in 32 bits, and 1.5 has a fraction.
    for (const char* bad : {R"({"language":1.11e95})", R"({"language":4294967296})", R"({"language":1.5})"}) {
        try {
            Lumara::BuildLanagueConfig::FromJson(nlohmann::json::parse(bad));
            ADD_FAILURE() << "accepted " << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("'language'"), std::string::npos) << e.what();
        }
    }
    auto read = Lumara::BuildLanagueConfig::FromJson(
        nlohmann::json::parse(R"({"language":6,"languageItems":[{"key":"tips","value":"Hallo"}]})"));
    EXPECT_EQ(read->language, Lumara::SystemLanguage::Chinese);
    EXPECT_EQ(read->GetValue("tips"), "Hallo");
}

TEST(LanguageConfigTest, AReferenceObjectsTemplateWithAnOutOfRangeLanguageBuildsNothing) {
    testsupport::HostDriver d("language-refs");
    FrameWork::AppStart::RegisterComponents(d.Host().Registry());
    const auto before = d.Host().RootObjects().size();
    // The valid 10 stands before the bad entry, so one readable language does not save the
    // template.
    auto tree = nlohmann::json::parse(
        R"({"name":"Panel","components":[{"type":"RefrenceObjects","lanagues":[{"language":10},{"language":1.11e95}]}]})");
    try {
        d.Host().InstantiateTree(tree);
        ADD_FAILURE() << "built";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("'language'"), std::string::npos) << e.what();
    }
    EXPECT_EQ(d.Host().RootObjects().size(), before);
    EXPECT_FALSE(d.Host().Find("Panel"));
}

}  // namespace
