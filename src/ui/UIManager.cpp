/*
 * Loads windows from the rows of a table, stacks, shows, hides and closes them, and keeps screen
 * captures by id. Opening runs in a fixed order: instantiate the template, hide other windows if
 * the style asks for it, Create, InitDepthInfo, UILayer::AddUI, Show. Three lists carry the state:
 * mWndList holds windows created and not yet closed, mActiveWndList the shown ones,
 * mGoBackHandlerWnds those registered for the escape key. Reset must have filled the row maps
 * before a window can be loaded.
 */
#include "ui/UIManager.h"

#include <algorithm>
#include <stdexcept>

#include "content/LocalDataManager.h"
#include "content/ResManager.h"
#include "content/Table.h"
#include "framework/LMDebuger.h"
#include "platform/graphics/Camera.h"
#include "platform/host/Asset.h"
#include "platform/host/Host.h"
#include "platform/host/Transform.h"
#include "platform/uikit/UIRoot.h"
#include "render/BlurComponent.h"
#include "render/CaputureToRenderTexture.h"
#include "script/LuaManager.h"
#include "ui/UICameraManager.h"
#include "ui/UILabelParamLibrary.h"
#include "ui/UILayer.h"
#include "ui/UIPanelBase.h"

namespace FrameWork {

namespace {

constexpr const char* kColumns[] = {"ID", "ViewName", "LuaClassName", "ResPath"};

// A missing cell reads as empty text, so only the ID column can fail a row.
std::string TextOf(const TableRecord& row, const char* column) {
    auto cell = row.Get(column);
    return cell ? cell->ToString() : std::string();
}

// A copy of the template that instantiates inactive, so no notice of its
// components runs before the window is created.
host::TemplateAsset Inactive(const host::TemplateAsset& tmpl) {
    // Works on a copy of the tree, so the loaded template that others may share keeps its own
    // active flag.
    nlohmann::json tree = tmpl.Tree();
    if (tree.is_object()) tree["active"] = false;
    host::TemplateAsset copy(tmpl.Name(), tmpl.Path(), std::move(tree));
    copy.bundle = tmpl.bundle;
    return copy;
}

}  // namespace

UIManager::UIManager() {
    instance = this;
}

UIManager::~UIManager() {
    // A newer manager may have taken the pointer already; destroying the older one must then leave
    // it alone.
    if (instance == this) instance = nullptr;
}

std::vector<UIInfo> UIManager::ReadUIInfos(const Table& table) {
    const auto* names = table.GetNameList();
    // Checked before the rows, so a missing column is reported by name even for a table without
    // rows. A null name list fails on the first column, "ID".
    for (const char* column : kColumns)
        if (!names || std::find(names->begin(), names->end(), column) == names->end())
            throw std::runtime_error(std::string("Failed to read the window table: no column '") + column +
                                     "'.");
    std::vector<UIInfo> infos;
    const auto* rows = table.values();
    if (!rows) return infos;
    for (const auto& row : *rows) {
        if (!row) continue;
        auto id = row->Get("ID");
        // The type is tested first, so Int is only asked of a cell that really holds an int32_t.
        if (!id || !std::holds_alternative<int32_t>(id->GetValue()))
            throw std::runtime_error("Failed to read the window table: column 'ID' of row '" +
                                     row->MainKey() + "' is not an integer.");
        infos.push_back(
            {id->Int(), TextOf(*row, "LuaClassName"), TextOf(*row, "ResPath"), TextOf(*row, "ViewName")});
    }
    return infos;
}

// The pointer leads into mUIInfoMap and dies with the next Reset; code that runs scripts while
// using a row has to copy it.
const UIInfo* UIManager::GetUIInfo(int id) const {
    auto it = mUIInfoMap.find(id);
    return it == mUIInfoMap.end() ? nullptr : &it->second;
}

host::Transform* UIManager::UIRoot() {
    if (!mUIRoot || mUIRoot->Owner()->IsDestroyed()) {
        auto* root = uikit::UIRoot::Root();
        // Null when the toolkit has no root; windows are then instantiated without a parent.
        mUIRoot = root ? &root->transform() : nullptr;
    }
    return mUIRoot;
}

void UIManager::Reset() {
    BaseManager::Reset();
    // Cleared before the load, so a failure below leaves no rows at all rather than those of the
    // previous table.
    mUIInfoMap.clear();
    mUIInfoOrder.clear();
    auto* data = LocalDataManager::Instance();
    auto table = data ? data->LoadUIConfig() : nullptr;
    if (!table) throw std::runtime_error(ConfigMissing);
    for (auto& info : ReadUIInfos(*table)) {
        const int id = info.ID;
        // The first row of an id wins: for ids 5, 7, 5 the map holds two rows and the order is 5,
        // 7. The id is copied beforehand because the row is moved away here.
        if (mUIInfoMap.emplace(id, std::move(info)).second) mUIInfoOrder.push_back(id);
    }
    UILabelParamLibrary::Instance().Reset();
}

void UIManager::LuaGCStep() {
    if (auto* lua = LuaManager::Instance()) lua->LuaGCStep();
}

std::shared_ptr<UIBase> UIManager::LoadUIRes(const std::string& path, host::Transform* parent) {
    auto* res = ResManager::Instance();
    auto tmpl = res ? res->Load<host::TemplateAsset>(path) : nullptr;
    if (!tmpl) return nullptr;
    auto object = host::Host::Current().Instantiate(Inactive(*tmpl), parent ? parent->Owner() : nullptr);
    auto ui = object ? object->GetComponent<UIBase>() : nullptr;
    // Remembered so that ToWindow can give the load back by path if the object turns out not to be
    // a window.
    if (ui) ui->ResPath = path;
    return ui;
}

std::shared_ptr<UIResWaiter> UIManager::LoadUIResAsy(const std::string& path, host::Transform* parent) {
    auto waiter = std::make_shared<UIResWaiter>();
    auto* res = ResManager::Instance();
    if (!res) {
        // Every way out has to set done, or a routine waiting on this waiter would never go on.
        waiter->done = true;
        return waiter;
    }
    // The parent may go while the template loads: hold its object weakly.
    std::weak_ptr<host::SceneObject> weakParent;
    if (parent) weakParent = parent->Owner()->shared_from_this();
    // An expired weak pointer and one that was never set both lock to null; this flag tells a
    // parent that has gone, where nothing is made, from no parent asked for.
    const bool hadParent = parent != nullptr;
    res->LoadAsy<host::TemplateAsset>(
        path, [waiter, path, weakParent, hadParent](std::shared_ptr<host::TemplateAsset> tmpl) {
            auto parentObject = weakParent.lock();
            if (tmpl && (!hadParent || (parentObject && !parentObject->IsDestroyed()))) {
                auto object = host::Host::Current().Instantiate(*tmpl, parentObject.get());
                if (object) object->SetActive(false);
                waiter->ui = object ? object->GetComponent<UIBase>() : nullptr;
                if (waiter->ui) waiter->ui->ResPath = path;
            }
            // Set last, after ui, and also when nothing could be made, so the waiting routine
            // finds either the result or null.
            waiter->done = true;
        });
    return waiter;
}

// Turns a load result into a window or null, logging the reason; `what` serves only the messages.
// An object whose UIBase is no window is destroyed here, so the caller has nothing to clean up.
UIManager::WindowPtr UIManager::ToWindow(const std::shared_ptr<UIBase>& ui, const std::string& what) {
    if (!ui) {
        LMDebuger::LogError("Failed to load the window " + what + ": its template is missing.");
        return nullptr;
    }
    auto window = std::dynamic_pointer_cast<UIPanelBase>(ui);
    if (!window) {
        LMDebuger::LogError("Failed to load the window " + what + ": its template holds no window.");
        host::Host::Current().Destroy(ui->Object());
        // The load took a use of the template's bundle: give it back.
        if (auto* res = ResManager::Instance()) res->UnLoadAsset(ui->ResPath);
    }
    return window;
}

UIManager::WindowPtr UIManager::LoadWnd(const std::string& name) {
    // Goes through the table order, not the map's id order, so of several rows with one view name
    // the first in the table is loaded.
    for (int id : mUIInfoOrder)
        if (mUIInfoMap.at(id).ViewName == name) return LoadWnd(id, luab::Value());
    LMDebuger::LogError("Failed to load the window '" + name + "': no row has that view name.");
    return nullptr;
}

// Loads and creates, but neither stacks nor shows the window; OpenWnd adds those steps. The caller
// gets null for an unknown id or an unusable template.
UIManager::WindowPtr UIManager::LoadWnd(int id, const luab::Value& param) {
    const UIInfo* info = GetUIInfo(id);
    if (!info) {
        LMDebuger::LogError("Failed to load the window " + std::to_string(id) + ": no such row.");
        return nullptr;
    }
    // Copied: Create runs scripts, and they may reset the table.
    const UIInfo row = *info;
    auto window = ToWindow(LoadUIRes(row.ResPath, UIRoot()), std::to_string(id) + " '" + row.ResPath + "'");
    if (!window) return nullptr;
    // Comes after the load has succeeded, so a failed load leaves the other windows on screen.
    ApplyHideOther(*window);
    window->Create(row.ID, row.ViewName, row.ClassName, param);
    // Listed only after Create, so scripts that run inside it do not yet find this window through
    // IsWndOpen or GetWnds.
    mWndList.push_back(window);
    return window;
}

// The parameters are taken by value because the routine's frame must own them across the waits.
// The callback also runs on failure, with null, so the caller always learns the outcome of a
// finished load.
host::Routine UIManager::LoadWndAsy(int id, luab::Value param, std::function<void(WindowPtr)> callback) {
    const UIInfo* info = GetUIInfo(id);
    if (!info) {
        LMDebuger::LogError("Failed to load the window " + std::to_string(id) + ": no such row.");
        if (callback) callback(nullptr);
        co_return;
    }
    // The table may be reset while the template loads, which would leave `info` dangling after the
    // wait.
    const UIInfo row = *info;
    auto waiter = LoadUIResAsy(row.ResPath, UIRoot());
    co_await std::static_pointer_cast<host::Waiter>(waiter);
    auto window = ToWindow(waiter->ui, std::to_string(id) + " '" + row.ResPath + "'");
    if (window) {
        ApplyHideOther(*window);
        co_await window->CreateAsy(row.ID, row.ViewName, row.ClassName, param);
        mWndList.push_back(window);
    }
    if (callback) callback(window);
}

UIManager::WindowPtr UIManager::OpenWnd(const std::string& name, const luab::Value& param) {
    for (int id : mUIInfoOrder)
        if (mUIInfoMap.at(id).ViewName == name) return OpenWnd(id, param);
    // An unknown name ends quietly here, whereas LoadWnd by name logs it.
    return nullptr;
}

UIManager::WindowPtr UIManager::OpenWnd(int id, const luab::Value& param) {
    LuaGCStep();
    auto window = LoadWnd(id, param);
    if (!window) return nullptr;
    // Has to precede AddUI, which raises an error for a window without a top panel. Show comes
    // last, when the depth is settled.
    window->InitDepthInfo();
    UILayer::AddUI(window);
    ShowWnd(window);
    return window;
}

void UIManager::OpenWndAsy(int id, luab::Value param, luab::Ref callBack, luab::Ref target) {
    StartRoutine(OpenWndAsyRoutine(id, std::move(param), std::move(callBack), std::move(target)),
                 "OpenWndAsy");
}

host::Routine UIManager::OpenWndAsyRoutine(int id, luab::Value param, luab::Ref callBack, luab::Ref target) {
    // Lives in this routine's frame, so the reference captured below stays valid while LoadWndAsy
    // is awaited.
    WindowPtr window;
    // Named before the co_await: the operand builds no owning temporary.
    std::function<void(WindowPtr)> keep = [&window](WindowPtr loaded) { window = std::move(loaded); };
    co_await LoadWndAsy(id, std::move(param), keep);
    // After a failed load the script callback is not called; the log is the only sign.
    if (!window) co_return;
    window->InitDepthInfo();
    UILayer::AddUI(window);
    ShowWnd(window);
    if (!callBack.IsPresent()) co_return;
    // The target goes in as the first argument, where a Lua method expects self.
    if (target.IsPresent())
        callBack.Call({luab::Value(target), window->ScriptValue()});
    else
        callBack.Call({window->ScriptValue()});
}

void UIManager::ShowWnd(const WindowPtr& window) {
    if (!window) return;
    window->Show();
    // Showing a listed window again calls Show but adds no second entry and keeps its place in the
    // order.
    if (std::find(mActiveWndList.begin(), mActiveWndList.end(), window) == mActiveWndList.end())
        mActiveWndList.push_back(window);
}

void UIManager::HideWnd(const WindowPtr& window) {
    if (!window) return;
    // Taken off the list before Hide, so code that Hide runs already sees the window as inactive.
    // It stays in mWndList and still counts as open.
    std::erase(mActiveWndList, window);
    window->Hide();
}

bool UIManager::IsExempt(const UIPanelBase& window) {
    return window.LifeCycle == GlobalConstant::LifeCycle::DontDestryOnLoad ||
           window.Layer == UILayer::Layer::Tutorials || window.Layer == UILayer::Layer::SystemMsgLayer;
}

void UIManager::ApplyHideOther(const UIPanelBase& window) {
    if (window.UIStyle != GlobalConstant::UIStyle::HideOther) return;
    // Hide may run code that changes mActiveWndList, so the loop goes over a copy, last shown
    // first. Hide is called directly because the whole list is emptied afterwards.
    const auto shown = mActiveWndList;
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if (*it && !IsExempt(**it)) (*it)->Hide();
    // Exempt windows leave the list too, though they stay on screen.
    mActiveWndList.clear();
}

void UIManager::Forget(const WindowPtr& window) {
    std::erase(mWndList, window);
    std::erase(mActiveWndList, window);
    // Escape must never reach a window that has gone.
    std::erase(mGoBackHandlerWnds, window);
}

// The reference must not point into the manager's own lists: Forget erases from them before
// Destroy uses it. The closing loops below pass elements of a copy.
void UIManager::CloseWnd(const WindowPtr& window) {
    if (!window) return;
    LuaGCStep();
    HideWnd(window);
    UILayer::RemoveUI(window);
    Forget(window);
    window->Destroy();
}

void UIManager::CloseWnd(int id) {
    // Several windows can share an id, and all of them are closed, the latest loaded first. The
    // copy is needed because CloseWnd shrinks mWndList during the loop.
    const auto open = mWndList;
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if ((*it)->ViewID == id) CloseWnd(*it);
}

void UIManager::CloseWnd(const std::string& viewName) {
    const auto open = mWndList;
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if ((*it)->ViewName == viewName) CloseWnd(*it);
}

void UIManager::CloseAll() {
    const auto open = mWndList;
    for (auto it = open.rbegin(); it != open.rend(); ++it) CloseWnd(*it);
}

// Unlike ApplyHideOther, exempt windows keep their place in mActiveWndList.
void UIManager::HideAllWnd() {
    const auto shown = mActiveWndList;
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if (!IsExempt(**it)) HideWnd(*it);
}

void UIManager::CloseAllWndImmediately() {
    const auto open = mWndList;
    // Only the life cycle spares a window here; those of Tutorials and SystemMsgLayer are closed
    // too, though HideAllWnd leaves them.
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if ((*it)->LifeCycle != GlobalConstant::LifeCycle::DontDestryOnLoad) CloseWnd(*it);
}

void UIManager::CloseAllWndExceptSnapshot() {
    const auto open = mWndList;
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        const auto& window = *it;
        if (window->LifeCycle == GlobalConstant::LifeCycle::DontDestryOnLoad) continue;
        // A window that still has a snapshot is only hidden and stays open, so RestoreSnapShot can
        // reach it later.
        if (window->SnapShotCount() > 0) {
            HideWnd(window);
        } else {
            // The band's entry is not removed here; UILayer prunes destroyed windows when it next
            // reads the band.
            Forget(window);
            window->Destroy();
        }
    }
}

// Open means created and not closed, so hidden windows count; IsWndActive asks for the shown list
// instead.
bool UIManager::IsWndOpen(int id) const {
    return std::any_of(mWndList.begin(), mWndList.end(),
                       [id](const WindowPtr& w) { return w->ViewID == id; });
}

std::vector<UIManager::WindowPtr> UIManager::GetWnds(int id) const {
    std::vector<WindowPtr> out;
    for (const auto& w : mWndList)
        if (w->ViewID == id) out.push_back(w);
    return out;
}

bool UIManager::IsWndActive(int id) const {
    return std::any_of(mActiveWndList.begin(), mActiveWndList.end(),
                       [id](const WindowPtr& w) { return w->ViewID == id; });
}

// Goes by the list, not the screen: an exempt window left visible by ApplyHideOther is reported as
// inactive until it is shown again.
bool UIManager::IsWndActive(const WindowPtr& window) const {
    return window && std::find(mActiveWndList.begin(), mActiveWndList.end(), window) != mActiveWndList.end();
}

void UIManager::SnapShot(int id) {
    // Iterates over a temporary copy, so a window opened or closed during a call cannot invalidate
    // the loop.
    for (const auto& window : std::vector<WindowPtr>(mWndList))
        if (!IsExempt(*window)) window->SnapShot(id);
}

void UIManager::RestoreSnapShot(int id) {
    const auto open = mWndList;
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if (!IsExempt(**it)) (*it)->RestoreSnapShot(id);
}

void UIManager::RegisterEscWnd(const WindowPtr& window) {
    // Duplicates are kept: a window registered twice needs two calls of UnregisterEscWnd, which
    // removes one entry at a time. Forget removes them all at once.
    if (window) mGoBackHandlerWnds.push_back(window);
}

void UIManager::UnregisterEscWnd(const WindowPtr& window) {
    auto it = std::find(mGoBackHandlerWnds.begin(), mGoBackHandlerWnds.end(), window);
    if (it != mGoBackHandlerWnds.end()) mGoBackHandlerWnds.erase(it);
}

void UIManager::OnUpdate() {
    // Refreshed once per update, so captures added or released since then are not yet counted.
    mRenderTextureMapCount = static_cast<int>(mRenderTextureMap.size());
    if (mEnableEsc && !mGoBackHandlerWnds.empty() && host::Host::Current().Input().GetKeyDown("escape"))
        EscapeKey();
}

void UIManager::EscapeKey() {
    // Only a shown window answers, the deepest first registered among equals;
    // a hidden or destroyed entry never does, so with none shown nothing is
    // called.
    WindowPtr best;
    for (const auto& window : mGoBackHandlerWnds) {
        if (!window || window->IsDestroyed() || !window->Object() || !window->IsWndActive()) continue;
        // With depths 1002, 1010 and 1010 in registration order, the second window is chosen, as
        // an equal depth does not replace it.
        if (!best || window->MaxDepth() > best->MaxDepth()) best = window;
    }
    if (best) best->OnClickEsc();
}

// Picks the camera a capture is attached to: RTCamera, or else the one from SceneCameraGetter, and
// in mode 0 also the UI cameras. The active one with the greatest depth wins, so a scene camera at
// 0 loses to a UI camera at 3; an equal depth keeps the earlier candidate. Null when none is
// active.
UIManager::CameraPtr UIManager::CaptureCamera(int mode) const {
    std::vector<CameraPtr> candidates;
    candidates.push_back(RTCamera ? RTCamera : (SceneCameraGetter ? SceneCameraGetter() : nullptr));
    if (mode == 0)
        if (auto* cameras = UICameraManager::Instance())
            if (const auto* map = cameras->UICameraMap())
                for (const auto& [name, camera] : *map) candidates.push_back(camera);
    CameraPtr best;
    for (const auto& camera : candidates) {
        if (!camera || !camera->IsActiveAndEnabled()) continue;
        if (!best || camera->depth > best->depth) best = camera;
    }
    return best;
}

void UIManager::Capture(int id, std::shared_ptr<CaputureToRenderTextureBase> capture) {
    auto found = mRenderTextureMap.find(id);
    if (found != mRenderTextureMap.end()) {
        auto earlier = found->second;
        // Removed from the map before Release, so anything that call triggers no longer finds the
        // old capture under this id.
        mRenderTextureMap.erase(found);
        if (earlier) earlier->Release();
    }
    mRenderTextureMap[id] = std::move(capture);
}

void UIManager::CaputureFrameToRenderTexture(int id, std::shared_ptr<BaseCommonCallFun> callback,
                                             float darkness, int mode) {
    auto camera = CaptureCamera(mode);
    // Without an active camera the request is dropped: the callback is not called, and an earlier
    // capture under this id stays in place.
    if (!camera) return;
    auto capture = camera->Object()->AddComponent<CaputureToRenderTexture>();
    capture->CallBack = std::move(callback);
    capture->darkness = darkness;
    Capture(id, std::move(capture));
}

void UIManager::CaputureFrameToRenderTextureNoBlur(int id, std::shared_ptr<BaseCommonCallFun> callback,
                                                   int mode) {
    CaputureFrameToRenderTexture(id, std::move(callback), 0, mode);
}

void UIManager::CancleCaputurFrameToRenderTexture(int id) {
    auto found = mRenderTextureMap.find(id);
    if (found == mRenderTextureMap.end()) return;
    // This copy keeps the capture alive once its map entry is erased; Cancle and Release still
    // need it.
    auto capture = found->second;
    mRenderTextureMap.erase(found);
    if (!capture) return;
    capture->Cancle();
    capture->Release();
}

void UIManager::BlurTextureToRenderTexture(int id, std::shared_ptr<host::Texture> texture,
                                           std::shared_ptr<BaseCommonCallFun> callback, float darkness) {
    // When ContainerCaputexture reports the id, the request ends here and neither the texture nor
    // the callback is used. Capture, by contrast, replaces an earlier entry.
    if (ContainerCaputexture(id)) return;
    auto camera = CaptureCamera(0);
    if (!camera) return;
    auto blur = camera->Object()->AddComponent<BlurComponent>();
    blur->srcTexture = std::move(texture);
    blur->CallBack = std::move(callback);
    blur->darkness = darkness;
    mRenderTextureMap[id] = std::move(blur);
}

// Does the same as CancleCaputurFrameToRenderTexture except that Cancle is not called first. An
// unknown id is ignored, so releasing twice does no harm.
void UIManager::ReleaseRenderTexture(int id) {
    auto found = mRenderTextureMap.find(id);
    if (found == mRenderTextureMap.end()) return;
    auto capture = found->second;
    mRenderTextureMap.erase(found);
    if (capture) capture->Release();
}

std::shared_ptr<host::RenderTexture> UIManager::GetRenderTexture(int id) const {
    auto found = mRenderTextureMap.find(id);
    // Null for an unknown id or an empty entry; otherwise whatever texture the capture holds at
    // this moment.
    return found == mRenderTextureMap.end() || !found->second ? nullptr
                                                              : found->second->CaputureReturnTexture;
}

}  // namespace FrameWork
