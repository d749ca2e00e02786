// A language change announced to 1,000 localised labels (lookup and text
// set, no layout) against 1,000 lookups in a plain
// std::unordered_map<std::string, std::string> with the same string
// assignments; aim: within 3x.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/BenchRatio.h"
#include "platform/graphics/GraphicsModule.h"
#include "platform/host/Host.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILocalize.h"
#include "platform/uikit/UIRoot.h"
#include "platform/uikit/UikitModule.h"

namespace {

// Switches between two languages on every iteration and compares the cost of updating all labels
// with that of copying the same texts out of plain maps. Key and Text generate the strings for
// both benchmarks, so lengths and contents match. Scene fills the static Localization tables and
// creates one label with a UILocalize per key. As those tables outlive any Scene, they are reset
// both before filling and on destruction.
constexpr int kLabels = 1000;
// The index into this array is the language number used throughout, including the position of a
// text within a dictionary entry.
const char* const kLanguages[] = {"English", "French"};

std::string Key(int i) {
    return "ui_text_key_" + std::to_string(i);
}
// Text(1, 7) gives "French text of the label number 7". Each text names its language and label, so
// a label left in the old language can be told apart.
std::string Text(int language, int i) {
    return std::string(kLanguages[language]) + " text of the label number " + std::to_string(i);
}

struct Scene {
    host::Host h;
    std::vector<std::shared_ptr<uikit::UILabel>> labels;
    Scene() {
        host::GraphicsModule::Install(h);
        host::PhysicsModule::Install(h);
        uikit::Install(h);
        uikit::Localization::Reset();
        uikit::Localization::Dictionary dictionary;
        // Each key's texts stand in the order of the languages passed to SetKnownLanguages below;
        // changing one order without the other would pair texts with the wrong language.
        for (int i = 0; i < kLabels; ++i) dictionary[Key(i)] = {Text(0, i), Text(1, i)};
        uikit::Localization::SetDictionary(std::move(dictionary));
        uikit::Localization::SetKnownLanguages({kLanguages[0], kLanguages[1]});
        uikit::Localization::SetLocalizationHasBeenSet(true);
        auto root = h.CreateObject("UI Root");
        root->AddComponent<uikit::UIRoot>();
        for (int i = 0; i < kLabels; ++i) {
            auto object = h.CreateObject("Label", root.get());
            labels.push_back(object->AddComponent<uikit::UILabel>());
            // The key is assigned before the first Step, so the component has it by the time the
            // scene runs.
            object->AddComponent<uikit::UILocalize>()->key = Key(i);
        }
        h.Step(1.0 / 30);
    }
    ~Scene() { uikit::Localization::Reset(); }
};

bool g_labelsFollow = false;

void BM_LanguageChange1000Labels(benchmark::State& state) {
    Scene scene;
    int language = 0;
    for (auto _ : state) {
        // Alternates 1, 0, 1, so no two consecutive iterations set the same language and each one
        // has a real change to announce.
        language = 1 - language;
        uikit::Localization::SetLanguage(kLanguages[language]);
        benchmark::DoNotOptimize(scene.labels.back()->Text16().data());
    }
    // language still holds the last value set. After three iterations it is 1, so the last label
    // must read "French text of the label number 999".
    g_labelsFollow = scene.labels.back()->text() == Text(language, kLabels - 1);
    if (!g_labelsFollow) state.SkipWithError("the labels did not follow the language");
}
BENCHMARK(BM_LanguageChange1000Labels)->Unit(benchmark::kMicrosecond);

// Keys are built in advance, so the timing covers only the lookup and the string assignment. Every
// key was put into both maps, which is why the result of find is used without a check against end.
void BM_MapLookups1000(benchmark::State& state) {
    std::unordered_map<std::string, std::string> maps[2];
    std::vector<std::string> keys, shown(kLabels);
    for (int i = 0; i < kLabels; ++i) {
        keys.push_back(Key(i));
        for (int l = 0; l < 2; ++l) maps[l][Key(i)] = Text(l, i);
    }
    int language = 0;
    for (auto _ : state) {
        language = 1 - language;
        for (int i = 0; i < kLabels; ++i)
            shown[static_cast<size_t>(i)] = maps[language].find(keys[static_cast<size_t>(i)])->second;
        benchmark::DoNotOptimize(shown.back().data());
    }
}
BENCHMARK(BM_MapLookups1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double change = reporter.Time("BM_LanguageChange1000Labels"),
                 map = reporter.Time("BM_MapLookups1000");
    // This also prints "no" when the label benchmark was not run, because the flag starts as
    // false.
    std::printf("labels follow the language: %s\n", g_labelsFollow ? "yes" : "no");
    benchsupport::ReportRatio("language change / map lookups", map > 0 ? change / map : 0, 3);
    benchmark::Shutdown();
    return 0;
}
