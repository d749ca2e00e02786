// Story map and book templates as bundles carry them: {"tree": <object
// tree>}. A build either succeeds or throws; then every marker and path
// reads its name, the lists collect, paths reveal and the book moves, all
// over a few frames: a malformed name or slot raises and changes nothing,
// and a book item stays within its view's slots. Last the tree is cloned,
// which writes the fields back and reads them again.
#include <cstddef>
#include <cstdint>
#include <exception>

#include <nlohmann/json.hpp>

#include "../ToolkitFuzz.h"
#include "platform/host/Host.h"
#include "story/SectionInfo.h"
#include "story/SectionInfoList.h"
#include "story/SectionPath.h"
#include "story/SectionPathList.h"
#include "story/StoryBookListItem.h"
#include "story/StoryBookListView.h"
#include "story/StoryMapComponents.h"
#include "ui/WidgetBase.h"

namespace {

template <class F>
bool Try(F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void Names(host::SceneObject& root) {
    for (auto& info : fuzzkit::All<Lumara::SectionInfo>(root)) {
        const int32_t before = info->SectionID;
        if (!Try([&] { info->InjectFromName(); })) fuzzkit::Check(info->SectionID == before);
    }
    for (auto& path : fuzzkit::All<Lumara::SectionPath>(root)) {
        const int32_t from = path->SectionIDFrom;
        const int32_t to = path->SectionIDTo;
        if (!Try([&] { path->RefreshLua(); }))
            fuzzkit::Check(path->SectionIDFrom == from && path->SectionIDTo == to);
        Try([&] { path->FadeIn({}, {}, {}); });
    }
}

void Lists(host::SceneObject& root) {
    for (auto& list : fuzzkit::All<Lumara::SectionInfoList>(root)) {
        list->GetSectionInfos();
        list->CreateTestObject();
        list->HideFocus();
        list->CleanupTestObject();
    }
    for (auto& list : fuzzkit::All<Lumara::SectionPathList>(root))
        for (auto& path : list->GetSectionPaths()) {
            list->SetActivePath(path->SectionID, true);
            Try([&] { list->FadeIn(path->SectionID, {}, {}, {}); });
        }
}

void Book(host::SceneObject& root) {
    for (auto& view : fuzzkit::All<Lumara::StoryBookListView>(root)) {
        view->Reposition();
        view->Sort();
        if (!view->Items().empty()) Try([&] { view->CenterOn(view->Items().front()); });
        for (int step = 0; step < 3; ++step) {
            if (!Try([&] { step % 2 ? view->MoveLeft() : view->MoveRight(); })) continue;
            for (const auto& item : view->Items())
                fuzzkit::Check(item->PosID >= 0 && static_cast<size_t>(item->PosID) < view->SlotCount());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nlohmann::json doc;
    if (!fuzzkit::ParseObject(data, size, doc)) return 0;
    host::Host h;
    fuzzkit::InstallToolkit(h);
    h.Registry().Register<FrameWork::WidgetBase>("WidgetBase");
    Lumara::RegisterStoryMapComponents(h.Registry());
    host::ObjectPtr root;
    if (!fuzzkit::BuildTree(h, doc, root)) return 0;
    Names(*root);
    Lists(*root);
    Book(*root);
    for (int frame = 0; frame < 4; ++frame) h.Step(0.25);
    Try([&] { h.DestroyImmediate(h.Instantiate(*root).get()); });
    h.DestroyImmediate(root.get());
    return 0;
}
