#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/BaseManager.h"
#include "framework/ManagerInstance.h"
#include "platform/host/Routine.h"
#include "platform/lua/Ref.h"
#include "platform/lua/Value.h"

namespace luab {
class State;
class Looper;
class DelegateFactory;
}  // namespace luab

namespace FrameWork {

class LuaBinder;
class LuaFileHelper;

// The host of the one Lua VM: creates the state, opens the native modules,
// has the script-visible types registered, installs the source loader over
// the Lua bundles, starts the VM and its looper, calls "uiManager.Update"
// every frame, and fires "LUAINIT" at the end of every start and
// "LUADISPOSE" first thing when the VM closes. Main thread only.
class LuaManager : public BaseManager, public ManagerInstance<LuaManager> {
public:
    static constexpr const char* MSG_LuaInit = "LUAINIT";
    static constexpr const char* MSG_LuaReset = "LUAREST";
    static constexpr const char* MSG_LuaDispos = "LUADISPOSE";
    static constexpr const char* UIMgrUpdate = "uiManager.Update";

    LuaManager();
    ~LuaManager() override;

    // The binder used by the next start.
    void RegisterBinder(std::shared_ptr<LuaBinder> binder) { luabinder = std::move(binder); }
    // The delegate factory every later start installs into its state.
    static void InstallDelegateFactory(std::shared_ptr<luab::DelegateFactory> factory);
    static luab::DelegateFactory* CurrentDelegateFactory();

    bool IsLuaVMComplete() const { return m_luaVMInited; }
    // Synchronous start; nothing when a VM is started. A script error (the
    // main Lua bundle missing, for one) reaches the caller.
    void StartLuaVM();
    // The same start spread over frames.
    host::Routine AsyStartLuaVM();
    // Fires "LUADISPOSE", then disposes the VM, its looper and its loader.
    void Close();
    // The soft restart's first step: only the source loader goes.
    void Reset() override;
    // Calls "uiManager.Update" when the scripts define it.
    void InUpdate(float time) override;

    void InitUIUpdateFunc();
    void LoadLuaFile();
    bool HasFile(const std::string& filename);
    // These two need a running VM; without one they raise a script error.
    void DoFile(const std::string& filename);
    void Require(const std::string& filename);
    // Missing references (with a warning) when absent or without a VM.
    luab::Ref GetTable(const std::string& fullPath);
    luab::Ref GetLuaFun(const std::string& funcName);
    // Nothing when there is no VM or no such function; otherwise every result.
    std::optional<std::vector<luab::Value>> CallFunction(const std::string& funcName,
                                                         const std::vector<luab::Value>& args = {});
    luab::Ref NewLuaTable();
    void LuaFullGC();
    void LuaGCStep();
    // Kilobytes in use; 0 without a VM.
    int LuaMemory() const;
    void OnSceneUnLoad(const std::string& name);

    // The running state (null before the first start and after Close).
    luab::State* GetState() const { return lua.get(); }
    LuaFileHelper* FileHelper() const { return luafileHelper.get(); }
    luab::Looper* Looper() const { return loop.get(); }
    const luab::Ref& UIUpdateFunction() const { return UIUpdate; }

private:
    // Releases the per-frame function, then destroys the looper at once and
    // disposes the state and the loader.
    void DropVm();
    void CreateStateAndOpenModules();
    void BindTypes();
    void InitDelegatesAndWaits();
    void LoadSources();
    void LaunchState();
    void FireInit();
    void RequireState(const char* what) const;

    std::unique_ptr<luab::State> lua;
    std::unique_ptr<LuaFileHelper> luafileHelper;
    std::shared_ptr<luab::Looper> loop;
    luab::Ref levelLoaded;
    bool m_luaVMInited = false;
    std::shared_ptr<LuaBinder> luabinder;
    luab::Ref UIUpdate;
    bool m_mainBundleMissing = false;
};

}  // namespace FrameWork
