// One frame of dragging a scroll view over a recycling list of 20 items
// that shows 10,000 data items (the view's move, the list's wrap pass and
// the panel's rebuild) against the rebuild of the same 20 items alone;
// aim: within 1.5x, one frame under 0.5 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/BenchRatio.h"
#include "platform/graphics/GraphicsModule.h"
#include "platform/host/Host.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UIRecyclingList.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITexture.h"
#include "platform/uikit/UikitModule.h"

namespace {

constexpr int kItems = 20;
constexpr int kData = 10000;
constexpr int kItemSize = 100;
// A brisk finger: a third of an item a frame.
constexpr float kStep = 33;

struct Scene {
    host::Host h;
    std::shared_ptr<uikit::UIScrollView> view;
    std::shared_ptr<uikit::UIRecyclingList> list;
    std::vector<std::shared_ptr<uikit::UITexture>> items;
    long long reports = 0;
    int frame = 0;

    Scene() {
        host::GraphicsModule::Install(h);
        uikit::Install(h);
        auto viewObject = h.CreateObject("View");
        auto panel = viewObject->AddComponent<uikit::UIPanel>();
        panel->SetClipping(uikit::Clipping::SoftClip);
        panel->SetBaseClipRegion({0, -700, 600, 1400});
        view = viewObject->AddComponent<uikit::UIScrollView>();
        view->SetMovement(static_cast<int>(uikit::ScrollMovement::Vertical));
        auto listObject = h.CreateObject("List", viewObject.get());
        auto texture = std::make_shared<host::Texture>(16, 16);
        for (int i = 0; i < kItems; ++i) {
            auto item = h.CreateObject("Item" + std::to_string(i), listObject.get());
            item->transform().localPosition = {0, -static_cast<float>(i * kItemSize), 0};
            auto widget = item->AddComponent<uikit::UITexture>();
            widget->SetMainTexture(texture);
            widget->SetDimensions(600, kItemSize);
            items.push_back(widget);
        }
        list = listObject->AddComponent<uikit::UIRecyclingList>();
        list->itemSize = kItemSize;
        list->minIndex = 1 - kData;
        list->maxIndex = 0;
        list->onInitializeItem = [this](host::SceneObject*, int, int) { ++reports; };
        h.Step(1.0 / 60.0);
        uikit::UIPanel::UpdateAll(++frame);
    }
};

void BM_DragFrameOverRecyclingList(benchmark::State& state) {
    Scene s;
    float direction = 1;
    float travelled = 0;
    const float end = static_cast<float>((kData - kItems) * kItemSize);
    for (auto _ : state) {
        // Back and forth over the whole data.
        if (travelled + kStep * direction > end || travelled + kStep * direction < 0) direction = -direction;
        travelled += kStep * direction;
        s.view->MoveRelative({0, kStep * direction, 0});
        uikit::UIPanel::UpdateAll(++s.frame);
        benchmark::DoNotOptimize(s.view->Panel()->DrawCalls().data());
    }
    if (s.reports == 0) state.SkipWithError("the list never wrapped");
}
BENCHMARK(BM_DragFrameOverRecyclingList)->Unit(benchmark::kMicrosecond);

void BM_RebuildOfTheSameItems(benchmark::State& state) {
    Scene s;
    // The same rebuild a clip move asks for, without the move and the wrap.
    for (auto _ : state) {
        s.view->Panel()->Refresh();
        uikit::UIPanel::UpdateAll(++s.frame);
        benchmark::DoNotOptimize(s.view->Panel()->DrawCalls().data());
    }
}
BENCHMARK(BM_RebuildOfTheSameItems)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double drag = reporter.Time("BM_DragFrameOverRecyclingList"),
                 rebuild = reporter.Time("BM_RebuildOfTheSameItems");
    benchsupport::ReportRatio("drag frame / rebuild of the 20 items", rebuild > 0 ? drag / rebuild : 0, 1.5);
    benchsupport::ReportBudget("one drag frame", drag / 1000.0, 0.5, " ms");
    benchmark::Shutdown();
    return 0;
}
