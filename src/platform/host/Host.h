#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/host/Asset.h"
#include "platform/host/AsyncOperation.h"
#include "platform/host/Clock.h"
#include "platform/host/Component.h"
#include "platform/host/Device.h"
#include "platform/host/Gui.h"
#include "platform/host/Input.h"
#include "platform/host/Layers.h"
#include "platform/host/LogType.h"
#include "platform/host/Recorder.h"
#include "platform/host/Routine.h"
#include "platform/host/Scene.h"
#include "platform/host/SceneObject.h"

namespace host {

class Preferences;
class Resources;
class ComponentRegistry;
class AssetBundle;
class TemplateAsset;
class FontAsset;
class SceneLoadOperation;
class Contacts2D;

struct HostSettings {
    DeviceInfo device;
    // Folder of the built-in resources (the runner's own files).
    std::string builtinFolder;
    // Where the preference store keeps its file; defaults to persistentDataPath.
    std::string preferencesFile;
    double fixedDeltaTime = 0.02;
    // Largest declared size of a bundle entry that is read; a larger claim
    // fails the asset load instead of reserving that much memory.
    uint64_t maxBundleEntryBytes = 256ull << 20;
    // Echo host log lines to stderr (warnings and worse).
    bool echoLog = false;
    // Where the faces of the built-in font live (DejaVu Sans of the Debian
    // fonts package).
    std::string fontFolder = "/usr/share/fonts/truetype/dejavu";
    // "screen pixels": cameras that render to the screen are rasterised even
    // when no image hook reads their picture. Off, the runner and most tests
    // pay nothing for what nobody looks at.
    bool screenPixels = false;
};

using LogHandler = std::function<void(const std::string& text, const std::string& stack, LogType type)>;
using SceneLoadedHandler = std::function<void(Scene& scene, LoadSceneMode mode)>;
using SceneUnloadedHandler = std::function<void(Scene& scene)>;
using RenderPhaseHook = std::function<void()>;

// The headless engine host. Owns the frame: Step(dt) runs, in this order,
//   1. clock update (dt clamped to Clock::maximumDeltaTime, scaled by timeScale),
//      then the injected input becomes the frame's input state
//   2. pending async operations advance (completions are delivered here)
//   3. fixed steps for the elapsed fixed intervals: OnFixedUpdate, the
//      persisting 2D contacts, then routines waiting for the fixed step
//   4. OnStart of components not yet started
//   5. OnUpdate
//   6. routines (next frame, frames, seconds, waiters, async, joins), then
//      the phases platform folders add after them (animation), in the order
//      they were added
//   7. OnLateUpdate
//   8. the render phase: its hooks in ascending order (the camera pass), then
//      the immediate-mode GUI pass over the components that are GuiReceivers
//   9. routines waiting for the end of the frame
//  10. deferred destroys
// One host is current per process at a time (the last constructed).
class Host {
public:
    explicit Host(HostSettings settings = {});
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    static Host& Current();
    static Host* CurrentOrNull();
    // Whether the calling thread is the one that made the current host (the
    // frame runs there); false when no host is running.
    static bool OnMainThread();

    void Step(double dt);
    // Real-time loop at the target frame rate (default 30) until `frames`
    // frames ran, `seconds` passed, a quit was requested or `stop` answers true.
    void Run(long long frames, double seconds, const std::function<bool()>& stop = {});

    const HostSettings& Settings() const { return m_settings; }
    DeviceInfo& Device() { return m_settings.device; }
    AppState& App() { return m_app; }
    const AppState& App() const { return m_app; }
    // The named layers; "layers.json" of the built-in folder is read once,
    // when the host is made.
    Layers& LayerTable() { return m_layers; }
    const Layers& LayerTable() const { return m_layers; }
    Clock& Time() { return m_clock; }
    Recorder& Records() { return m_recorder; }
    // The frame's touches, pointer, wheel and keys; events injected into it
    // take effect at the start of the next Step.
    host::Input& Input() { return m_input; }
    const host::Input& Input() const { return m_input; }
    Preferences& Prefs();
    Resources& BuiltIn();
    // The built-in font by its file name ("Arial.ttf", the only one), with
    // a face per style; read once, null for any other name. Throws
    // std::runtime_error when the font folder lacks the regular face.
    std::shared_ptr<FontAsset> GetBuiltinFont(const std::string& name);
    ComponentRegistry& Registry();

    // Objects.
    ObjectPtr CreateObject(std::string name, SceneObject* parent = nullptr);
    // The active object with this name, or a '/' path from a root.
    ObjectPtr Find(std::string_view nameOrPath) const;
    void Destroy(SceneObject* object);
    void Destroy(Component* component);
    void DestroyImmediate(SceneObject* object);
    void DestroyImmediate(Component* component);
    void DontDestroyOnLoad(SceneObject* object);
    ObjectPtr Instantiate(const TemplateAsset& tmpl, SceneObject* parent = nullptr);
    ObjectPtr InstantiateTree(const nlohmann::json& description, SceneObject* parent = nullptr);
    ObjectPtr Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    std::vector<ObjectPtr> RootObjects(bool includePersistent = true) const;
    template <class T>
    std::vector<std::shared_ptr<T>> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<std::shared_ptr<T>> out;
        for (auto& root : RootObjects()) root->GetComponentsInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    std::shared_ptr<T> FindObjectOfType(bool includeInactive = false) const {
        auto all = FindObjectsOfType<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }

    // Scenes. Descriptions are registered by name or read from the built-in
    // folder ("scenes/<name>.scene", JSON).
    void RegisterScene(const std::string& name, nlohmann::json description);
    bool HasScene(const std::string& name) const;
    // Synchronous load; false (and an error log) when the scene is unknown.
    bool LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Asynchronous load; null (and an error log) when the scene is unknown.
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name,
                                                       LoadSceneMode mode = LoadSceneMode::Single);
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);
    Scene* ActiveScene() const { return m_activeScene; }
    bool SetActiveScene(const std::string& name);
    Scene* GetSceneByName(const std::string& name) const;
    std::vector<Scene*> LoadedScenes() const;
    Scene& PersistentScene() { return *m_persistent; }
    int AddSceneLoadedHandler(SceneLoadedHandler handler);
    void RemoveSceneLoadedHandler(int id);
    // Runs once for each scene that goes: unloaded, or replaced by a single
    // load; the scene's objects are gone by then.
    int AddSceneUnloadedHandler(SceneUnloadedHandler handler);
    void RemoveSceneUnloadedHandler(int id);

    // Render-phase hooks run each frame after the after-frame notices and
    // before the routines waiting for the end of the frame, in ascending
    // `order` (equal orders as added). A hook may add or remove hooks; one
    // added during the phase runs from the next frame when its order is
    // already passed.
    int AddRenderPhaseHook(int order, RenderPhaseHook hook);
    void RemoveRenderPhaseHook(int id);

    // Bundles currently loaded, by file path.
    std::vector<std::shared_ptr<AssetBundle>> LoadedBundles() const;
    void TrackBundle(const std::shared_ptr<AssetBundle>& bundle) { m_bundles.push_back(bundle); }

    // Notices from the platform.
    void SetPaused(bool paused);
    void SetFocus(bool focused);
    void Quit();  // raises the quit notice on every component
    void RequestQuit();
    void LowMemory();
    int AddLowMemoryHandler(std::function<void()> handler);
    void RemoveLowMemoryHandler(int id);
    // The 2D contacts between objects; their persisting notices run on each
    // fixed step.
    Contacts2D& Contacts() { return *m_contacts; }

    // Log: every line is recorded ("log") and passed to the log hooks.
    void Log(LogType type, const std::string& text, const std::string& stack = {});
    int AddLogHandler(LogHandler handler);
    void RemoveLogHandler(int id);
    std::vector<std::string> LogLines() const;

    // Async machinery.
    void AddPending(const std::shared_ptr<AsyncOperation>& op);
    std::shared_ptr<AsyncOperation> UnloadUnusedAssets();

    // Runs a notice of `component`, logging an exception it raises as the
    // host does for any uncaught exception, then going on.
    template <class F>
    void Guard(Component* component, F&& notice) {
        try {
            notice();
        } catch (const std::exception& e) {
            ReportNoticeException(component, e.what());
        } catch (...) {
            ReportNoticeException(component, "unknown exception");
        }
    }

    // Adds a frame phase that runs right after the routines of every frame;
    // answers an id for RemovePhaseAfterRoutines.
    int AddPhaseAfterRoutines(std::function<void()> phase);
    void RemovePhaseAfterRoutines(int id);

    // Routine scheduler (used by Component::StartRoutine).
    RoutineHandle Start(Component* owner, Routine routine, std::string name);
    size_t RoutineCount() const { return m_routines.size(); }

private:
    friend class SceneObject;
    friend class Transform;
    friend class Component;
    friend class AssetBundle;
    friend class SceneLoadOperation;

    void ReportNoticeException(Component* component, const std::string& what);
    void RunAsyncPhase();
    void RunFixedPhase();
    void RunStartPhase();
    void RunRoutines(int phase);
    void RunPhasesAfterRoutines();
    void RunDeferredDestroys();
    void ForEachLive(const std::function<void(Component&)>& fn);
    template <class Notice>
    void RunFrameNotice(FrameNotice notice, Notice call);
    void Compact();

    void Register(Component* component);
    void Unregister(Component* component);
    void NotifyActivation(SceneObject* object);
    void NotifyDeactivation(SceneObject* object);
    void CreateComponent(Component* component);
    void QueueStart(Component* component);
    void DestroyObjectNow(SceneObject* object, bool detach);
    void DestroyComponentNow(Component* component);
    void ReleaseGraveyard();
    void AddRoot(Scene* scene, const ObjectPtr& object);
    void RemoveRoot(SceneObject* object);
    void DoLoadScene(const std::string& name, LoadSceneMode mode, bool raise);
    void RaiseSceneLoaded(Scene& scene, LoadSceneMode mode);
    void RaiseSceneUnloaded(Scene& scene);
    void RunRenderPhase();
    void RunGuiPass();
    void ReadLayerFile();
    void DiscardFailedScene(Scene* scene, Scene* previousActive);
    ObjectPtr Build(const nlohmann::json& description, SceneObject* parent, Scene* scene);
    void FlushBuildNotices();
    void StopRoutinesOf(SceneObject* object);

    HostSettings m_settings;
    AppState m_app;
    Clock m_clock;
    Recorder m_recorder;
    host::Input m_input;
    Gui m_gui{&m_recorder};
    std::unique_ptr<Preferences> m_prefs;
    std::unique_ptr<Resources> m_builtin;
    std::shared_ptr<FontAsset> m_builtinFont;
    std::unique_ptr<ComponentRegistry> m_registry;

    std::vector<Component*> m_live;  // registered components in creation order (null = removed)
    // Beside m_live: the frame notices of each entry, and how many live
    // entries have each one (by bit), so a phase no component implements
    // costs nothing.
    std::vector<uint8_t> m_liveNotices;
    int m_noticeCounts[3] = {0, 0, 0};
    int m_guiReceivers = 0;                              // live entries with kGuiEntry
    std::vector<std::weak_ptr<Component>> m_startQueue;  // enabled, not yet started
    bool m_needsCompact = false;
    std::vector<std::unique_ptr<Scene>> m_scenes;
    std::unique_ptr<Scene> m_persistent;
    Scene* m_activeScene = nullptr;
    int m_nextSceneHandle = 1;
    std::map<std::string, nlohmann::json> m_sceneSources;
    std::vector<ObjectPtr> m_destroyQueue;
    std::vector<ObjectPtr> m_graveyard;  // destroyed this frame; released at the end of Step
    std::vector<std::shared_ptr<Component>> m_componentGraveyard;
    bool m_inStep = false;
    std::vector<std::shared_ptr<Component>> m_componentDestroyQueue;
    std::vector<std::shared_ptr<AsyncOperation>> m_pending;
    std::vector<RoutineHandle> m_routines;
    std::map<int, LogHandler> m_logHandlers;
    std::map<int, std::function<void()>> m_lowMemoryHandlers;
    std::map<int, SceneLoadedHandler> m_sceneLoadedHandlers;
    std::map<int, SceneUnloadedHandler> m_sceneUnloadedHandlers;
    struct RenderHookEntry {
        RenderPhaseHook hook;
        bool removed = false;  // removed while the phase ran; erased after it
    };
    std::map<std::pair<int, int>, RenderHookEntry> m_renderHooks;  // by (order, id)
    bool m_inRenderPhase = false;
    Layers m_layers;
    std::vector<std::pair<int, std::function<void()>>> m_phasesAfterRoutines;
    int m_nextHandlerId = 1;
    bool m_inLogHandler = false;
    int m_buildDepth = 0;       // while >0, creation notices wait for the whole tree
    AssetLoader m_buildAssets;  // assets of the template being instantiated
    std::vector<Component*> m_buildCreated;
    double m_fixedAccumulator = 0;
    std::unique_ptr<Contacts2D> m_contacts;
    std::vector<std::weak_ptr<AssetBundle>> m_bundles;
    std::vector<std::string> m_logLines;
    Host* m_previous = nullptr;
    std::thread::id m_mainThread = std::this_thread::get_id();
};

}  // namespace host
