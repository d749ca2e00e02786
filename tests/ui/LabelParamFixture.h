/*
 * Builds label parameter tables in two forms and sets up the surroundings in which tests load
 * them. A test describes rows, turns them into CSV text or binary bytes, and hands the results to
 * StartTables, which packs them and creates the UI root. Languages and the current language are
 * then set before the library is first used, because that first use decides what is loaded. Set-up
 * and tear-down both clear the process-wide localization and library state, so one test's tables
 * don't reach the next.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "content/ResManagerFixture.h"
#include "content/TableFixture.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIRoot.h"
#include "ui/LanguageConfig.h"
#include "ui/UILabelParamLibrary.h"

namespace uitest {

// One parameter row, written as CSV text or as the typed binary layout.
struct ParamRow {
    // The defaults form a complete, parseable row, so a test names just the fields it is about.
    // Colours are written as eight hexadecimal digits, and the distance as a bracketed pair.
    std::string name;
    int fontSize = 20;
    int fontStyle = 0;
    bool gradient = false;
    std::string top = "FFFFFFFF", bottom = "FFFFFFFF";
    int effect = 0;
    std::string effectColor = "000000FF", distance = "(1,1)";
    int spacingX = 0, spacingY = 0;
    std::string color = "FFFFFFFF";
};

// Twelve types that match the twelve names below by position. ParamCsv and ParamBytes write their
// values in the same order, so a new column has to be added in all of these places.
inline const char* const kParamTypes = "STRING,INT,INT,BOOL,STRING,STRING,INT,STRING,STRING,INT,INT,STRING";
inline const char* const kParamNames =
    "Name,FontSize,UIFontStyle,ApplyGradient,GradientTop,GradientBottom,EffectStyle,EffectColor,"
    "EffectDistance,"
    "SpacingX,SpacingY,FontColor";

// With `numbered` a leading "ID" column numbers the rows: the CSV reader
// keeps only the first row of a key, so rows sharing a name need their own.
inline std::string ParamCsv(const std::vector<ParamRow>& rows, const std::string& types = kParamTypes,
                            const std::string& names = kParamNames, bool numbered = false) {
    // Two heading lines, types first and then names. Passing altered headings leaves the row
    // values as they are, which is how a test declares a wrong type or loses a column.
    std::string text = (numbered ? "INT," : "") + types + "\n" + (numbered ? "ID," : "") + names + "\n";
    int id = 0;
    // The distance is quoted because its own comma would otherwise split it into two columns.
    // Other texts go in unescaped, so they must hold no comma, quote or line break. Numbering
    // starts at 1.
    for (const auto& r : rows)
        text += (numbered ? std::to_string(++id) + "," : std::string()) + r.name + "," +
                std::to_string(r.fontSize) + "," + std::to_string(r.fontStyle) + "," +
                (r.gradient ? "TRUE" : "FALSE") + "," + r.top + "," + r.bottom + "," +
                std::to_string(r.effect) + "," + r.effectColor + ",\"" + r.distance + "\"," +
                std::to_string(r.spacingX) + "," + std::to_string(r.spacingY) + "," + r.color + "\n";
    return text;
}

inline std::string ParamBytes(const std::vector<ParamRow>& rows) {
    using tabletest::Code;
    using F = tabletest::FILETYPE;
    tabletest::TableBytes b;
    // The count passed is two more than the number of data rows: three rows give 5. The column
    // codes fix how each row below must be written, value by value.
    b.Header(static_cast<int32_t>(rows.size()) + 2, {{Code(F::STRING), "Name"},
                                                     {Code(F::INT), "FontSize"},
                                                     {Code(F::INT), "UIFontStyle"},
                                                     {Code(F::BOOL), "ApplyGradient"},
                                                     {Code(F::STRING), "GradientTop"},
                                                     {Code(F::STRING), "GradientBottom"},
                                                     {Code(F::INT), "EffectStyle"},
                                                     {Code(F::STRING), "EffectColor"},
                                                     {Code(F::STRING), "EffectDistance"},
                                                     {Code(F::INT), "SpacingX"},
                                                     {Code(F::INT), "SpacingY"},
                                                     {Code(F::STRING), "FontColor"}});
    for (const auto& r : rows)
        b.String(r.name)
            .Int32(r.fontSize)
            .Int32(r.fontStyle)
            .Bool(r.gradient)
            .String(r.top)
            .String(r.bottom)
            .Int32(r.effect)
            .String(r.effectColor)
            .String(r.distance)
            .Int32(r.spacingX)
            .Int32(r.spacingY)
            .String(r.color);
    return b.Data();
}

// Packed parameter tables behind a started resource facade, a UI root, the
// toolkit's language set without a dictionary, and a fresh library.
class LabelParamFixture : public contenttest::ResManagerFixture {
public:
    // The base set-up runs first, since `config` is used right after it. Tests start in CSV form
    // and switch `useBinary` themselves. The seam reports success for every language, so
    // SetLanguage works without a dictionary. Dropping the instance makes the next Instance() call
    // load from this test's tables.
    void SetUp() override {
        ResManagerFixture::SetUp();
        config->useBinary = false;
        uikit::Localization::Reset();
        uikit::Localization::loadSeam = [](const std::string&, bool) { return true; };
        FrameWork::UILabelParamLibrary::DropInstance();
    }
    // Undoes the set-up with the base last, and also clears the languages a test may have
    // registered.
    void TearDown() override {
        FrameWork::UILabelParamLibrary::DropInstance();
        FrameWork::LanguageConfig::Clear();
        uikit::Localization::Reset();
        ResManagerFixture::TearDown();
    }
    // Languages 1 "English" and 2 "Japanese", font styles Italic and Bold.
    static void Languages() {
        using FrameWork::LanguageConfig;
        // Each number is added before its type and font style are set. Style 2 is Italic and 1 is
        // Bold.
        LanguageConfig::AddLanguage(1);
        LanguageConfig::SetLanguageType(1, "English");
        LanguageConfig::SetFontStyle(1, 2);
        LanguageConfig::AddLanguage(2);
        LanguageConfig::SetLanguageType(2, "Japanese");
        LanguageConfig::SetFontStyle(2, 1);
    }
    // Has to run before NewLabel, which parents its labels to the `root` made here.
    void StartTables(const Files& tables) {
        Start(StandardPackage(), tables);
        root = Host().CreateObject("UI Root");
        root->AddComponent<uikit::UIRoot>();
    }
    // Loads of that asset path from its bundle.
    size_t Reads(const std::string& path) {
        // Each matching record adds one. The colon closes the path, so a longer path that merely
        // begins with it isn't counted. The total covers the whole test; compare two calls to
        // measure one load.
        size_t n = 0;
        for (const auto& r : Host().Records().OfKind("asset.load"))
            n += r.detail.find(path + ":") != std::string::npos;
        return n;
    }
    std::shared_ptr<uikit::UILabel> NewLabel(const std::string& name) {
        auto object = Host().CreateObject(name, root.get());
        return object->AddComponent<uikit::UILabel>();
    }

    // Null until StartTables has run.
    std::shared_ptr<host::SceneObject> root;
};

}  // namespace uitest
