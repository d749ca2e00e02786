// One recycling pass of the list of unequal items over 20 children, each
// pass stepping one child across with its item callback, against the
// toolkit's own recycling pass over the same children moved the same way;
// aim: within 1.5x, one pass under 10 us.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "framework/BenchRatio.h"
#include "platform/graphics/GraphicsModule.h"
#include "platform/host/Host.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UIRecyclingList.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIWidget.h"
#include "platform/uikit/UikitModule.h"
#include "ui/UIDynamicSizeWrapContent.h"

namespace {

// Twenty items of 100 make a strip 2000 long, while the clip region is 600 wide, so most children
// lie outside it at either end of the travel.
constexpr int kItems = 20;
constexpr int kItemSize = 100;

// Both list types get the same panel, children and callback, so a difference in time comes from
// the list itself.
template <class List>
struct Scene {
    // Declared first and therefore destroyed last, after the panel and list pointers below have
    // been released.
    host::Host h;
    std::shared_ptr<uikit::UIPanel> panel;
    std::shared_ptr<List> list;
    long long reports = 0;

    Scene() {
        host::GraphicsModule::Install(h);
        uikit::Install(h);
        auto viewObject = h.CreateObject("View");
        panel = viewObject->AddComponent<uikit::UIPanel>();
        panel->SetClipping(uikit::Clipping::SoftClip);
        panel->SetBaseClipRegion({0, 0, 600, 100});
        auto view = viewObject->AddComponent<uikit::UIScrollView>();
        view->SetMovement(static_cast<int>(uikit::ScrollMovement::Horizontal));
        view->contentPivot = uikit::Pivot::Left;
        auto listObject = h.CreateObject("List", viewObject.get());
        for (int i = 0; i < kItems; ++i) {
            auto item = h.CreateObject("Item" + std::to_string(i), listObject.get());
            // The children stand at x = 0, 100, up to 1900, and are in place before the list
            // component is added.
            item->transform().localPosition = {static_cast<float>(i * kItemSize), 0, 0};
            item->AddComponent<uikit::UIWidget>()->SetDimensions(kItemSize, 100);
        }
        list = listObject->template AddComponent<List>();
        // The callback captures this, so the scene must stay where it was built for as long as the
        // list can call it.
        list->onInitializeItem = [this](host::SceneObject*, int, int) { ++reports; };
        // One frame runs here so that start-up work falls outside the timed loop.
        h.Step(1.0 / 60.0);
    }
};

// Far end, then the start again: each move makes the list step once.
template <class List>
void Passes(benchmark::State& state, Scene<List>& s) {
    bool far = false;
    for (auto _ : state) {
        far = !far;
        // The first pass goes to 1500, the next back to 0. No host step runs in the loop, so the
        // time covers only what setting the offset sets off directly.
        s.panel->SetClipOffset({far ? 1500.0f : 0.0f, 0.0f});
        benchmark::DoNotOptimize(s.list->Children().data());
    }
    if (s.reports == 0) state.SkipWithError("the list never stepped");
}

void BM_DynamicSizeWrapPass(benchmark::State& state) {
    Scene<FrameWork::UIDynamicSizeWrapContent> s;
    s.list->Init(kItems);
    Passes(state, s);
}
BENCHMARK(BM_DynamicSizeWrapPass)->Unit(benchmark::kMicrosecond);

void BM_ToolkitRecyclingPass(benchmark::State& state) {
    Scene<uikit::UIRecyclingList> s;
    // Has to equal the spacing the scene used to lay out the children.
    s.list->itemSize = kItemSize;
    s.list->cullContent = false;
    Passes(state, s);
}
BENCHMARK(BM_ToolkitRecyclingPass)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double dynamic = reporter.Time("BM_DynamicSizeWrapPass"),
                 toolkit = reporter.Time("BM_ToolkitRecyclingPass");
    benchsupport::ReportRatio("unequal-size pass / toolkit recycling pass",
                              toolkit > 0 ? dynamic / toolkit : 0, 1.5);
    // The time is already in microseconds, the unit both benchmarks are registered with, so it is
    // compared with 10 directly.
    benchsupport::ReportBudget("one unequal-size pass", dynamic, 10.0, " us");
    benchmark::Shutdown();
    return 0;
}
