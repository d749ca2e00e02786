#pragma once
#include <map>
#include <memory>

namespace FrameWork {

class UIPanelBase;

// A window's record of its visibility under snapshot ids; the base keeps
// nothing and restores everything.
class UISnapShot {
public:
    explicit UISnapShot(std::weak_ptr<UIPanelBase> ui) : mUI(std::move(ui)) {}
    virtual ~UISnapShot() = default;

    virtual void SnapShot(int /*id*/) {}
    virtual bool Restore(int /*id*/) { return true; }
    virtual int Count() const { return 0; }

protected:
    std::weak_ptr<UIPanelBase> mUI;
};

// Records whether the window was active; restoring asks the scripts'
// window manager to close, hide or show it back.
class UIActiveSnapShot : public UISnapShot {
public:
    using UISnapShot::UISnapShot;

    void SnapShot(int id) override;
    bool Restore(int id) override;
    int Count() const override { return static_cast<int>(mStateMap.size()); }

private:
    std::map<int, bool> mStateMap;
};

}  // namespace FrameWork
