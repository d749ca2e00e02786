/*
 * Stacks windows by depth within bands. AddUI takes the depth of the band's last entry, places the
 * new window above it and appends it, so list order is the order of adding; AdjustLayers renumbers
 * a band in that order. The lists hold weak pointers, and their readers go through LiveList, which
 * drops dead windows first, so an entry can be locked and used at once. BringForward changes a
 * depth but not the list order.
 */
#include "ui/UILayer.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "framework/LMDebuger.h"
#include "platform/uikit/UIPanel.h"
#include "ui/UIPanelBase.h"

namespace FrameWork {

namespace {

// A shared pointer can outlive the window it points to, so both the component and its object are
// asked.
bool Gone(const std::shared_ptr<UIPanelBase>& window) {
    return !window || window->IsDestroyed() || !window->Object() || window->Object()->IsDestroyed();
}

[[noreturn]] void NoList(UILayer::Layer band) {
    throw std::out_of_range("UILayer: the band " + std::to_string(static_cast<int>(band)) +
                            " has never held a window.");
}

}  // namespace

bool UILayer::IsLayer(int32_t value) {
    switch (static_cast<Layer>(value)) {
        case Layer::SceneLayer:
        case Layer::NormalLayer:
        case Layer::PopupLayer:
        case Layer::Tutorials:
        case Layer::InfoLayer:
        case Layer::LoadingLayer:
        case Layer::SystemMsgLayer:
        case Layer::ServiceLayer:
        case Layer::TopLayer:
        case Layer::CursorLayer:
            return true;
    }
    return false;
}

// The enumeration's values are not the bases above PopupLayer.
int UILayer::BaseOf(Layer band) {
    // Tutorials (1999) starts at 2000 and InfoLayer (2000) at 3000, while PopupLayer, TopLayer and
    // the others in the default case use their own value.
    switch (band) {
        case Layer::Tutorials:
            return 2000;
        case Layer::InfoLayer:
            return 3000;
        case Layer::LoadingLayer:
            return 4000;
        case Layer::SystemMsgLayer:
            return 5000;
        case Layer::ServiceLayer:
            return 6000;
        default:
            return static_cast<int>(band);
    }
}

UILayer::Entries* UILayer::LiveList(Layer band) {
    auto it = mWndMap.find(band);
    if (it == mWndMap.end()) return nullptr;
    std::erase_if(it->second, [](const std::weak_ptr<UIPanelBase>& entry) { return Gone(entry.lock()); });
    return &it->second;
}

std::vector<std::shared_ptr<UIPanelBase>> UILayer::Windows(Layer band) {
    std::vector<std::shared_ptr<UIPanelBase>> out;
    if (auto* list = LiveList(band))
        for (const auto& entry : *list) out.push_back(entry.lock());
    return out;
}

int UILayer::GetTopLayerIndex(Layer band) {
    auto* list = LiveList(band);
    if (!list) NoList(band);
    if (list->empty()) return BaseOf(band);
    return list->back().lock()->MaxDepth();
}

void UILayer::AddUI(const std::shared_ptr<UIPanelBase>& window) {
    if (Gone(window)) return;
    if (!window->TopPanel())
        throw std::invalid_argument("UILayer.AddUI: the window '" + window->Name() +
                                    "' has no panel (was InitDepthInfo run?).");
    const Layer band = window->Layer;
    const int top = window->MaxDepth();
    if (band == Layer::NormalLayer && (top < BaseOf(Layer::NormalLayer) || top > BaseOf(Layer::PopupLayer)))
        LMDebuger::LogWarningFormat(LoggeTag::NONE, "UI:{0}'s depth is out of NormalLayer's range:{1}",
                                    window->Name(), window->TopPanel()->Name());
    // The band must exist before GetTopLayerIndex runs, which raises an error for an unknown one.
    mWndMap.try_emplace(band);
    auto* list = LiveList(band);
    for (const auto& entry : *list)
        if (entry.lock() == window) return;
    // In an empty PopupLayer this is 1000 + 2 = 1002; if that window's panels reach 1005, the next
    // one gets 1007.
    const int index = GetTopLayerIndex(band) + mDepthStep;
    if (band != Layer::NormalLayer) window->AdjustLayerTo(index);
    list->push_back(window);
    // Checked after the append, so packing moves the new window too: in PopupLayer 1802 triggers
    // it, 1800 does not.
    if (band != Layer::SceneLayer && band != Layer::NormalLayer && index - BaseOf(band) > mAdjustDistance)
        AdjustLayers(band);
}

void UILayer::AdjustLayers(Layer band) {
    auto* list = LiveList(band);
    if (!list) return;
    std::shared_ptr<UIPanelBase> previous;
    for (const auto& entry : *list) {
        auto window = entry.lock();
        // The first window lands on the base itself; MaxDepth is read after the previous one has
        // moved, so the steps follow the new depths.
        window->AdjustLayerTo(previous ? previous->MaxDepth() + mDepthStep : BaseOf(band));
        previous = window;
    }
}

void UILayer::RemoveUI(const std::shared_ptr<UIPanelBase>& window) {
    if (!window) return;
    // Looked up by the window's current Layer, so that must not change between AddUI and RemoveUI.
    auto it = mWndMap.find(window->Layer);
    if (it == mWndMap.end()) return;
    std::erase_if(it->second,
                  [&](const std::weak_ptr<UIPanelBase>& entry) { return entry.lock() == window; });
}

std::shared_ptr<UIPanelBase> UILayer::GetTopWnd(Layer band) {
    auto* list = LiveList(band);
    if (!list) NoList(band);
    std::shared_ptr<UIPanelBase> top;
    int maxDepth = 0;
    for (const auto& entry : *list) {
        auto window = entry.lock();
        if (!window->Object()->ActiveInHierarchy() || !window->SelfPanel()) continue;
        const int depth = window->SelfPanel()->Depth();
        // Strictly greater, starting from 0: on a tie the earlier added window stays, and null
        // comes back when no active window's panel is above 0.
        if (depth > maxDepth) {
            maxDepth = depth;
            top = window;
        }
    }
    return top;
}

void UILayer::BringForward(const std::shared_ptr<UIPanelBase>& window) {
    if (Gone(window) || !LiveList(window->Layer)) return;
    auto top = GetTopWnd(window->Layer);
    if (top && top != window) window->AdjustLayerTo(top->SelfPanel()->Depth() + mDepthStep);
}

}  // namespace FrameWork
