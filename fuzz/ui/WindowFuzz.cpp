// Window template fields ("Layer", "UIShowType", "UIStyle", "LifeCycle",
// "BindLuaClassName", "LuaParam", "RefObjects", "RefObjs") on an object
// tree, then the native manager's open and close order without a VM:
// {"tree": <object tree>, "frames": n, "keys": ["Area", ...]}. A build either
// succeeds or throws; an opened window sits in a real band with its panels
// in order, a reference is asked for without crashing, and a closed window
// is destroyed and gone from its band.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../ToolkitFuzz.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/host/Host.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UikitModule.h"
#include "ui/UILayer.h"
#include "ui/UIPanelBase.h"
#include "ui/WidgetBase.h"

namespace {

using FrameWork::UILayer;
using FrameWork::UIPanelBase;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nlohmann::json doc;
    if (!fuzzkit::ParseObject(data, size, doc)) return 0;
    host::Host h;
    fuzzkit::InstallToolkit(h);
    h.Registry().Register<FrameWork::UIBase>("UIBase");
    h.Registry().Register<UIPanelBase>("UIPanelBase");
    h.Registry().Register<FrameWork::WidgetBase>("WidgetBase");
    UILayer::Clear();
    host::ObjectPtr root;
    if (!fuzzkit::BuildTree(h, doc, root)) return 0;
    std::vector<std::shared_ptr<FrameWork::UIBase>> uis;
    root->GetComponentsInChildren<FrameWork::UIBase>(uis, true);
    std::vector<std::string> keys;
    if (doc.contains("keys") && doc["keys"].is_array())
        for (const auto& key : doc["keys"])
            if (key.is_string()) keys.push_back(key.get<std::string>());
    for (const auto& ui : uis)
        for (const auto& key : keys) try {
                (void)ui->GetRefObject<host::SceneObject>(key);
                (void)ui->GetRefObject<uikit::UIPanel>(key);
            } catch (const std::runtime_error&) {
                // An invalid cast is the documented answer to a reference of another kind.
            }

    std::vector<std::shared_ptr<UIPanelBase>> opened, refused;
    for (const auto& ui : uis) {
        auto window = std::dynamic_pointer_cast<UIPanelBase>(ui);
        if (!window) continue;
        fuzzkit::Check(UILayer::IsLayer(static_cast<int32_t>(window->Layer)));
        window->Create(1, "W", window->BindLuaClassName, luab::Value());
        window->InitDepthInfo();
        fuzzkit::Check(window->ChildPanels().empty() ||
                       window->DepthRange() == window->MaxDepth() - window->MinDepth());
        try {
            UILayer::AddUI(window);
        } catch (const std::exception&) {
            fuzzkit::Check(window->ChildPanels().empty());
            refused.push_back(window);
            continue;
        }
        window->Show();
        opened.push_back(window);
    }
    const int frames = fuzzkit::Count(doc, "frames", 2, 0, 10);
    for (int i = 0; i < frames; ++i) h.Step(0.1);
    for (const auto& window : opened) {
        const auto band = UILayer::Windows(window->Layer);
        fuzzkit::Check(std::find(band.begin(), band.end(), window) != band.end());
        window->Hide();
        UILayer::RemoveUI(window);
        window->Destroy();
        fuzzkit::Check(window->IsDestroyed());
        const auto after = UILayer::Windows(window->Layer);
        fuzzkit::Check(std::find(after.begin(), after.end(), window) == after.end());
    }
    // A window that could not be placed is closed too, as the window manager
    // closes it: two windows on one object hold each other as children until
    // they are closed.
    for (const auto& window : refused) try {
            window->Destroy();
        } catch (const std::exception&) {
        }
    h.Step(0.1);
    UILayer::Clear();
    return 0;
}
