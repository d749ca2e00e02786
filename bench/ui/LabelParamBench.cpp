// Label parameters: one language announcement re-localising 1,000
// common-mode labels (paste, font, style) against 1,000 bare pastes, and
// the load of a 500-row parameter table against the table reader's load of
// the same asset through the same facade. Aims: the announcement under
// 16 ms (half a 30 fps frame), the table load at most 1.5x the reader's.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../content/ResBenchContent.h"
#include "content/Table.h"
#include "framework/BenchRatio.h"
#include "platform/host/Asset.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIRoot.h"
#include "ui/LanguageConfig.h"
#include "ui/UILabelParamLibrary.h"
#include "ui/UILocalizeLabel.h"

namespace {

constexpr int kLabels = 1000;
constexpr int kRows = 500;

// Gives the twelve cells in the order of the header in Table. The effect distance is quoted
// because it contains a comma and would otherwise split into two cells.
std::string Row(const std::string& name, int size) {
    return name + "," + std::to_string(size) +
           ",1,TRUE,FF000080,00FF00FF,2,0000FFFF,\"(2,-1)\",3,4,FFFFFFFF\n";
}

std::string Table(int rows) {
    std::string text =
        "STRING,INT,INT,BOOL,STRING,STRING,INT,STRING,STRING,INT,INT,STRING\n"
        "Name,FontSize,UIFontStyle,ApplyGradient,GradientTop,GradientBottom,EffectStyle,EffectColor,"
        "EffectDistance,SpacingX,SpacingY,FontColor\n";
    // Names are unique, so the loaded map must have as many entries as there are rows. Sizes run
    // from 10 to 49 and then repeat: row 39 gets 49, row 40 gets 10.
    for (int i = 0; i < rows; ++i) text += Row("P" + std::to_string(i), 10 + i % 40);
    return text;
}

// Holds everything the four benchmarks share. Only table 0 has a Title row, the one the labels ask
// for by name; table 1 has a single other row, and table 7 is the large one for the load
// benchmarks. The content is declared first, so it outlives the root and label pointers.
struct Scene {
    Scene()
        : content({{"uilabelparam/uilabelparam-0.csv", Table(1) + Row("Title", 30)},
                   {"uilabelparam/uilabelparam-1.csv", Table(1)},
                   {"uilabelparam/uilabelparam-7.csv", Table(kRows)}},
                  nlohmann::json::array({{{"path", "/"}}})) {
        content.config->useBinary = false;
        // Answers true for every language, so switching needs no dictionary files.
        uikit::Localization::loadSeam = [](const std::string&, bool) { return true; };
        FrameWork::LanguageConfig::AddLanguage(1);
        FrameWork::LanguageConfig::SetLanguageType(1, "English");
        FrameWork::LanguageConfig::AddLanguage(2);
        FrameWork::LanguageConfig::SetLanguageType(2, "Japanese");
        FrameWork::LanguageConfig::SetFontStyle(2, 1);
        // The labels are created under English, and BM_Relocalise begins by asking for Japanese,
        // so its very first switch is a real change.
        uikit::Localization::SetLanguage("English");
        auto& host = content.driver->Host();
        root = host.CreateObject("UI Root");
        root->AddComponent<uikit::UIRoot>();
        for (int i = 0; i < kLabels; ++i) {
            auto object = host.CreateObject("Label" + std::to_string(i), root.get());
            // The label is added before the localising component that styles it on the same
            // object, and its pointer is kept for the bare pastes.
            labels.push_back(object->AddComponent<uikit::UILabel>());
            object->AddComponent<FrameWork::UILocalizeLabel>()->CommonParamName("Title");
        }
    }
    benchsupport::ResBenchContent content;
    std::shared_ptr<host::SceneObject> root;
    std::vector<std::shared_ptr<uikit::UILabel>> labels;
};

// Built on first use and then shared. Each benchmark calls this before its loop, so set-up is
// never timed, and the language left by one run carries over to the next.
Scene& TheScene() {
    static Scene scene;
    return scene;
}

void BM_BarePaste(benchmark::State& state) {
    auto& scene = TheScene();
    const auto param = FrameWork::UILabelParamLibrary::Instance().GetParam(0, "Title");
    // An error raised before the loop makes the loop run no iterations, so a null parameter is
    // never dereferenced below.
    if (!param) state.SkipWithError("no parameter");
    for (auto _ : state)
        for (const auto& label : scene.labels) param->PasteTo(*label);
}
BENCHMARK(BM_BarePaste)->Unit(benchmark::kMillisecond);

void BM_Relocalise(benchmark::State& state) {
    auto& scene = TheScene();
    bool japanese = false;
    for (auto _ : state) {
        // Alternates so that each announcement changes the language instead of repeating the
        // current one.
        japanese = !japanese;
        uikit::Localization::SetLanguage(japanese ? "Japanese" : "English");
    }
    // 30 is the font size in the Title row, while the generated P0 row beside it has 10, so this
    // value shows that the right row reached the last label.
    if (scene.labels.back()->fontSize() != 30) state.SkipWithError("the labels were not styled");
}
BENCHMARK(BM_Relocalise)->Unit(benchmark::kMillisecond);

void BM_TableReaderLoad(benchmark::State& state) {
    auto& scene = TheScene();
    const std::string path = "uilabelparam/uilabelparam-7.csv";
    for (auto _ : state) {
        auto asset = scene.content.res->Load<host::TextAsset>(path);
        FrameWork::Table table;
        table.Name = "uilabelparam-7.csv";
        benchmark::DoNotOptimize(table.LoadTable(*asset, table.Name));
        // Every load is paired with an unload, so nothing accumulates however many iterations run.
        scene.content.res->UnLoadAsset(path);
    }
}
BENCHMARK(BM_TableReaderLoad)->Unit(benchmark::kMillisecond);

void BM_ParameterTableLoad(benchmark::State& state) {
    // Called for its set-up alone: the load below needs the content and configuration, even when a
    // filter selects just this benchmark.
    TheScene();
    for (auto _ : state) {
        FrameWork::UILabelParamLanguageConfig config(7);
        config.Load("uilabelparam-7");
        // Guards the ratio: a load that dropped rows would look faster than the reader's.
        if (config.mParamMap.size() != kRows) state.SkipWithError("rows missing");
    }
}
BENCHMARK(BM_ParameterTableLoad)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double paste = reporter.Time("BM_BarePaste");
    const double relocalise = reporter.Time("BM_Relocalise");
    // The infinite limit leaves this ratio for information; the aim is set on the absolute time
    // below, in milliseconds as registered.
    benchsupport::ReportRatio("1,000 labels: one announcement / 1,000 bare pastes",
                              paste > 0 ? relocalise / paste : 0, INFINITY);
    benchsupport::ReportFigure("one announcement to 1,000 common-mode labels", relocalise, -INFINITY, 16.0,
                               " ms");
    const double reader = reporter.Time("BM_TableReaderLoad");
    const double ours = reporter.Time("BM_ParameterTableLoad");
    benchsupport::ReportRatio("500-row parameter table / the reader's load of it",
                              reader > 0 ? ours / reader : 0, 1.5);
    benchmark::Shutdown();
    return 0;
}
