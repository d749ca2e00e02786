// The authoring-time label styles: the style table and the style list read
// once, the sixteen copied look values, per-language overrides and their
// clean-up when the component goes.
#include <gtest/gtest.h>

#include "LabelParamFixture.h"
#include "content/LocalDataManager.h"
#include "ui/UILabelStyle.h"
#include "ui/UILableTemplate.h"
#include "ui/UILocalizeStyle.h"

namespace uitest {
namespace {

using FrameWork::UILabelStyle;
using FrameWork::UILableTemplate;
using FrameWork::UILocalizeStyle;

// Runs the authoring-time style classes on real components in a test host. The first test loads a
// style table and a style list from packed files, counts how often those files are read and tries
// the list's lookups. The second copies one label's look to another through a template, then lays
// a per-language override over that template. The loaded table, the style list, the template map
// and the data manager are reached through statics, so what a test puts there has to be taken out
// again before the next one runs.
class LabelStyleAuthoringTest : public LabelParamFixture {
public:
    // The statics are cleared first, and the manager's instance is unset before this fixture gives
    // up its own reference, so the static does not outlast it. The base fixture comes last because
    // the objects above were made on its host.
    void TearDown() override {
        UILabelStyle::DropInstance();
        UILableTemplate::mDataTabel.reset();
        FrameWork::LocalDataManager::SetInstance(nullptr);
        data.reset();
        LabelParamFixture::TearDown();
    }
    std::shared_ptr<FrameWork::LocalDataManager> data;
};

TEST_F(LabelStyleAuthoringTest, TheStyleTableAndTheStyleListAreReadOnce) {
    // Five records chosen for the lookups below: a blank name, a name that occurs twice ("Title"
    // at 0 and 3), one that contains it with other text in front ("SubTitle"), and one that
    // matches nothing searched for ("body").
    const nlohmann::json list = {{"styleInfo",
                                  {{{"StyleName", "Title"}},
                                   {{"StyleName", ""}},
                                   {{"StyleName", "SubTitle"}},
                                   {{"StyleName", "Title"}},
                                   {{"StyleName", "body"}}}}};
    // The table text has a type row, a name row and one data row, which is why count() is expected
    // to be 1 and not 3.
    StartTables({{"csv/txtstyle.csv", "STRING,INT\nName,Color\nRed,255\n"},
                 {"art/ui/prefab/UILabelTemplate/UILabelStyle.asset", list.dump()}});
    data = Host().CreateObject("App")->AddComponent<FrameWork::LocalDataManager>();
    FrameWork::LocalDataManager::SetInstance(data.get());
    ASSERT_EQ(Run([this] { return data->Init(); }).error, "");

    UILableTemplate::LoadData();
    const auto table = UILableTemplate::mDataTabel;
    ASSERT_TRUE(table);
    EXPECT_EQ(table->count(), 1);
    data->Reset();  // the cache forgets it; the template class keeps its own
    UILableTemplate::LoadData();
    // The same table pointer together with a read count still at 1 shows that the second LoadData
    // returned what the class already held.
    EXPECT_EQ(UILableTemplate::mDataTabel, table);
    EXPECT_EQ(Reads("txtstyle.csv"), 1u);

    auto& styles = UILabelStyle::Instance();
    EXPECT_EQ(&UILabelStyle::Instance(), &styles);
    EXPECT_EQ(Reads("UILabelStyle.asset"), 1u);
    ASSERT_EQ(styles.styleInfo.size(), 5u);
    // GetStyleInfo compares exactly and gives the first match: "Title" yields record 0 although
    // record 3 has the same name, and "title" yields null.
    EXPECT_EQ(styles.GetStyleInfo("Title"), &styles.styleInfo[0]);
    EXPECT_EQ(styles.GetStyleInfo("title"), nullptr);
    // SearchStyles looks for part of a name and ignores case. An empty text matches the blank
    // record too, giving 5; "TIT" finds records 0, 2 and 3 in list order.
    EXPECT_EQ(styles.SearchStyles("").size(), 5u);
    EXPECT_EQ(styles.SearchStyles("TIT"),
              (std::vector<const FrameWork::StyleInfo*>{&styles.styleInfo[0], &styles.styleInfo[2],
                                                        &styles.styleInfo[3]}));
    EXPECT_TRUE(styles.SearchStyles("none").empty());
}

TEST_F(LabelStyleAuthoringTest, TemplatesCopyTheLookAndOverridesGoWithTheComponent) {
    StartTables({});
    auto source = NewLabel("Source");
    auto tmpl = source->Object()->AddComponent<UILableTemplate>();
    source->SetFontSize(40);
    // The setters take plain numbers: 3 reads back as BoldAndItalic for the font style, and 3 as
    // Outline8 for the effect style further down.
    source->SetFontStyle(3);
    source->SetApplyGradient(false);
    source->SetGradientTop({1, 0, 0, 1});
    source->SetGradientBottom({0, 1, 0, 1});
    source->SetEffectStyle(3);
    source->SetEffectColor({0, 0, 1, 1});
    source->SetEffectDistance({3, 4});
    source->SetSpacingX(5);
    source->SetSpacingY(6);
    source->SetUseFloatSpacing(true);
    source->SetFloatSpacingX(1.5f);
    source->SetFloatSpacingY(2.5f);
    source->SetColor({0.2f, 0.3f, 0.4f, 1});
    auto target = NewLabel("Target");
    // The template sits on the source label's object and takes the look from that label, so the
    // values set above must arrive on the target although nothing was set on the template itself.
    tmpl->Replace(*target);
    EXPECT_EQ(target->fontSize(), 40);
    EXPECT_EQ(target->fontStyle(), host::FontStyle::BoldAndItalic);
    EXPECT_FALSE(target->applyGradient());
    EXPECT_EQ(target->gradientTop(), source->gradientTop());
    EXPECT_EQ(target->gradientBottom(), source->gradientBottom());
    EXPECT_EQ(target->effectStyle(), uikit::TextEffect::Outline8);
    EXPECT_EQ(target->effectColor(), source->effectColor());
    EXPECT_EQ(target->effectDistance(), source->effectDistance());
    EXPECT_EQ(target->spacingX(), 5);
    EXPECT_EQ(target->spacingY(), 6);
    EXPECT_TRUE(target->useFloatSpacing());
    EXPECT_EQ(target->floatSpacingX(), 1.5f);
    EXPECT_EQ(target->floatSpacingY(), 2.5f);
    EXPECT_EQ(target->Color(), source->Color());
    EXPECT_EQ(target->trueTypeFont(), source->trueTypeFont());

    UILableTemplate::mTemplateMap["Big"] = tmpl;
    EXPECT_EQ(UILableTemplate::GetTemplate("Big"), tmpl);
    EXPECT_EQ(UILableTemplate::GetDicKeyByValue(tmpl.get()), "Big");
    EXPECT_EQ(UILableTemplate::GetDicKeyByValue(nullptr), "");
    // TearDown does not touch this static map, so the entry is removed here; otherwise it would
    // stay visible to later tests.
    UILableTemplate::mTemplateMap.clear();

    auto styled = NewLabel("Styled");
    auto style = styled->Object()->AddComponent<UILocalizeStyle>();
    style->SetLangueStyle(UILocalizeStyle::English, tmpl);
    // Selecting a language without a template leaves the current language empty and the label at
    // the 16 it was created with.
    style->SelectLanguage("French");  // no template: nothing
    EXPECT_EQ(style->CurrentLanguage(), "");
    EXPECT_EQ(styled->fontSize(), 16);
    style->CreateOverridedEnglishStyle();
    ASSERT_TRUE(style->OverridedEnglishStyle);
    EXPECT_TRUE(style->ExistStyle(UILocalizeStyle::English));
    EXPECT_FALSE(style->ExistStyle(UILocalizeStyle::Chinese));
    // Two levels of switches are set: OverrideEnglish for the language, and one flag per field.
    // Size and position are flagged, so 22 replaces the template's 40, while the effect style has
    // no flag set and stays the template's.
    style->OverrideEnglish = true;
    style->OverridedEnglishStyle->OverrideFontSize = true;
    style->OverridedEnglishStyle->FontSize = 22;
    style->OverridedEnglishStyle->OverrideLocalPosition = true;
    style->OverridedEnglishStyle->LocalPosition = {7, 8, 0};
    style->SelectLanguage(UILocalizeStyle::English);
    EXPECT_EQ(style->CurrentLanguage(), "English");
    EXPECT_EQ(styled->fontSize(), 22);                              // the override
    EXPECT_EQ(styled->effectStyle(), uikit::TextEffect::Outline8);  // the template
    EXPECT_EQ(styled->transform().localPosition, glm::vec3(7, 8, 0));
    EXPECT_EQ(styled->floatSpacingX(), 1.5f);  // fractional spacing, as the record says

    // The local shared pointer keeps the component readable after its destruction, so the test can
    // see that both override records and both maps were emptied.
    Host().DestroyImmediate(style.get());
    EXPECT_FALSE(style->OverridedEnglishStyle);
    EXPECT_FALSE(style->OverridedChineseStyle);
    EXPECT_TRUE(style->StyleMap().empty());
    EXPECT_TRUE(style->OverridedStyleMap().empty());
}

}  // namespace
}  // namespace uitest
