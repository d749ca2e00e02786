#pragma once
#include <map>
#include <memory>
#include <vector>

#include <cstdint>

namespace FrameWork {

class UIPanelBase;

// The depth bands windows are stacked in. Each band starts at its base
// depth; a window added to a band goes 2 above the top panel of the band's
// last window, and a band grown more than 800 above its base is packed
// again from the base. Windows of NormalLayer keep their authored depths.
// Process-wide, main thread only.
class UILayer {
public:
    enum class Layer : int32_t {
        SceneLayer = -1000,
        NormalLayer = 0,
        PopupLayer = 1000,
        Tutorials = 1999,
        InfoLayer = 2000,
        LoadingLayer = 2001,
        SystemMsgLayer = 3000,
        ServiceLayer = 4000,
        TopLayer = 9000,
        CursorLayer = 10000,
    };
    static constexpr int mDepthStep = 2;
    static constexpr int mAdjustDistance = 800;

    // Whether `value` names a band; the band's base depth.
    static bool IsLayer(int32_t value);
    static int BaseOf(Layer band);

    // A window without any panel raises an error and is not added.
    static void AddUI(const std::shared_ptr<UIPanelBase>& window);
    static void RemoveUI(const std::shared_ptr<UIPanelBase>& window);
    static void AdjustLayers(Layer band);
    // A band that never held a window raises an error (std::out_of_range).
    static std::shared_ptr<UIPanelBase> GetTopWnd(Layer band);
    static std::shared_ptr<UIPanelBase> GetBottomWnd() { return nullptr; }
    static int GetTopLayerIndex(Layer band);
    static void BringForward(const std::shared_ptr<UIPanelBase>& window);
    static void MoveBehind(const std::shared_ptr<UIPanelBase>&, const std::shared_ptr<UIPanelBase>&) {}
    static void MoveBehind(const std::shared_ptr<UIPanelBase>&) {}
    static void MoveFront(const std::shared_ptr<UIPanelBase>&, const std::shared_ptr<UIPanelBase>&) {}
    static void MoveFront(const std::shared_ptr<UIPanelBase>&) {}

    // The windows of a band in the order they were added (destroyed ones
    // left out); empty for a band that never held one.
    static std::vector<std::shared_ptr<UIPanelBase>> Windows(Layer band);
    // Forgets every band (a new process).
    static void Clear() { mWndMap.clear(); }

private:
    using Entries = std::vector<std::weak_ptr<UIPanelBase>>;
    // The band's list with destroyed windows pruned, or null. A window can
    // go without RemoveUI (a scene change): it must not be read again.
    static Entries* LiveList(Layer band);

    static inline std::map<Layer, Entries> mWndMap;
};

}  // namespace FrameWork
