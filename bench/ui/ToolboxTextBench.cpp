// The toolbox's text paths against what they stand on: 10,000 localised
// values against the same finds in a std::unordered_map (aim: within 2x),
// and the ellipsis cut of a 500-character label against the label's own
// processing of that text (aim: within 1.5x).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "uikit/BenchFont.h"
#include "framework/BenchRatio.h"
#include "platform/graphics/GraphicsModule.h"
#include "platform/host/Host.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UikitModule.h"
#include "ui/UIHelper.h"

namespace {

constexpr int kKeys = 10000;

// Shared by both benchmarks, so they look up identical strings.
std::string Key(int i) {
    return "ui_text_key_" + std::to_string(i);
}
std::string Text(int i) {
    return "The localised text of entry " + std::to_string(i);
}

// Fills the localisation's static state by hand instead of loading it, and resets it before and
// after so that nothing leaks in from, or out to, other benchmarks.
void BM_GetLocalizeValue10000(benchmark::State& state) {
    uikit::Localization::Reset();
    uikit::Localization::Dictionary dictionary;
    // Each key gets a list of one text, matching the single known language; language index 0 then
    // selects it.
    for (int i = 0; i < kKeys; ++i) dictionary[Key(i)] = {Text(i)};
    uikit::Localization::SetDictionary(std::move(dictionary));
    uikit::Localization::SetKnownLanguages({"English"});
    uikit::Localization::SetLanguageIndex(0);
    // Marked by hand, since the dictionary was put in directly and not through a load.
    uikit::Localization::SetLocalizationHasBeenSet(true);
    // Keys are made ahead of the loop, as in the map benchmark, so neither side times string
    // building.
    std::vector<std::string> keys;
    for (int i = 0; i < kKeys; ++i) keys.push_back(Key(i));
    std::string shown;
    for (auto _ : state) {
        for (const auto& key : keys) shown = FrameWork::UIHelper::GetLocalizeValue(key);
        benchmark::DoNotOptimize(shown.data());
    }
    // Each lookup overwrites the last, so what remains belongs to key 9999. A lookup that handed
    // back the key or an empty string would be caught here.
    if (shown != Text(kKeys - 1)) state.SkipWithError("the last value is not the dictionary's");
    uikit::Localization::Reset();
}
BENCHMARK(BM_GetLocalizeValue10000)->Unit(benchmark::kMicrosecond);

void BM_MapFinds10000(benchmark::State& state) {
    std::unordered_map<std::string, std::string> map;
    std::vector<std::string> keys;
    for (int i = 0; i < kKeys; ++i) {
        keys.push_back(Key(i));
        map[Key(i)] = Text(i);
    }
    std::string shown;
    for (auto _ : state) {
        // The iterator is used unchecked because every key was inserted above. Copying into shown
        // matches the other benchmark, so both pay for the same string copy.
        for (const auto& key : keys) shown = map.find(key)->second;
        benchmark::DoNotOptimize(shown.data());
    }
}
BENCHMARK(BM_MapFinds10000)->Unit(benchmark::kMicrosecond);

// Gives each benchmark its own label, 400 by 100 at font size 20. The text is "word " repeated 100
// times, which makes the 500 characters.
struct LabelScene {
    host::Host h;
    std::shared_ptr<uikit::UILabel> label;
    std::string text;
    LabelScene() {
        host::GraphicsModule::Install(h);
        host::PhysicsModule::Install(h);
        uikit::Install(h);
        label = h.CreateObject("Label")->AddComponent<uikit::UILabel>();
        label->SetBitmapFont(benchsupport::TestFont());
        label->SetFontSize(20);
        label->SetDimensions(400, 100);
        for (int i = 0; i < 100; ++i) text += "word ";
    }
};

bool g_cut = false;

void BM_SetEllipsisText500(benchmark::State& state) {
    LabelScene scene;
    bool fitted = true;
    for (auto _ : state)
        fitted = FrameWork::UIHelper::SetEllipsisText(scene.label.get(), scene.text, 400, 100);
    // Keeps the outcome of the last pass for main to print; without any pass it stays false.
    g_cut = !fitted;
}
BENCHMARK(BM_SetEllipsisText500)->Unit(benchmark::kMicrosecond);

void BM_LabelProcessText500(benchmark::State& state) {
    LabelScene scene;
    scene.label->SetOverflowMethod(static_cast<int>(uikit::Overflow::ResizeFreely));
    for (auto _ : state) {
        // Clearing first makes the next assignment a real change of text, so each pass has layout
        // work to do.
        scene.label->SetText("");
        scene.label->SetText(scene.text);
        scene.label->ProcessText();
        benchmark::DoNotOptimize(scene.label->Width());
    }
}
BENCHMARK(BM_LabelProcessText500)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double localized = reporter.Time("BM_GetLocalizeValue10000"),
                 map = reporter.Time("BM_MapFinds10000");
    const double ellipsis = reporter.Time("BM_SetEllipsisText500"),
                 own = reporter.Time("BM_LabelProcessText500");
    // The ellipsis ratio means what it says only when this prints yes; otherwise the text fitted
    // and no cut was timed.
    std::printf("the long text was cut: %s\n", g_cut ? "yes" : "no");
    // Both times of a pair share the microsecond unit, and a missing baseline reports 0.
    benchsupport::ReportRatio("GetLocalizeValue / map finds", map > 0 ? localized / map : 0, 2);
    benchsupport::ReportRatio("SetEllipsisText / label processing", own > 0 ? ellipsis / own : 0, 1.5);
    benchmark::Shutdown();
    return 0;
}
