/*
 * Runs a world of scenes, objects and components, and drives it frame by frame through Step.
 * Creating, activating and destroying objects become notices to their components, with flags on
 * each component that keep the notices paired and in order. During a frame, removal is gentle:
 * live entries become holes and destroyed objects wait in a graveyard, and both are cleared at the
 * end of Step, so running loops keep valid indexes and pointers. Trees described in JSON are built
 * objects first, components second, and creation notices wait until the outermost build ends.
 */
#include "platform/host/Host.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <typeinfo>
#include <utility>

#include "platform/host/AssetBundle.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/host/Contacts2D.h"
#include "platform/host/FontAsset.h"
#include "platform/host/JsonFields.h"
#include "platform/host/Preferences.h"
#include "platform/host/Resources.h"
#include "platform/host/SceneLoadOperation.h"
#include "platform/host/Text.h"

namespace host {

namespace {
// Atomic because worker threads ask whether they are on the main thread.
std::atomic<Host*> g_current{nullptr};
}  // namespace

Host::Host(HostSettings settings) : m_settings(std::move(settings)) {
    // Hosts nest: the one that was current is remembered here, and the destructor puts it back.
    m_previous = g_current.load();
    g_current = this;
    m_clock.fixedDeltaTime = m_settings.fixedDeltaTime;
    std::string prefsFile = m_settings.preferencesFile;
    // An explicit file wins; otherwise the preferences go into the device's persistent data
    // folder, and with neither setting the path passed on is empty.
    if (prefsFile.empty() && !m_settings.device.persistentDataPath.empty())
        prefsFile = m_settings.device.persistentDataPath + "/prefs.json";
    m_prefs = std::make_unique<Preferences>(prefsFile, &m_recorder,
                                            [this](const std::string& text) { Log(LogType::Warning, text); });
    m_builtin = std::make_unique<Resources>(m_settings.builtinFolder, &m_recorder);
    m_registry = std::make_unique<ComponentRegistry>();
    m_registry->Register<Text>("Text");
    m_contacts = std::make_unique<Contacts2D>();
    ReadLayerFile();
    // The persistent scene is kept apart from m_scenes, so a single load, which empties that list,
    // leaves its objects alone.
    m_persistent = std::make_unique<Scene>("DontDestroyOnLoad", -1, true);
    // CreateObject and AddRoot fall back on the active scene, so one has to exist from the start.
    m_scenes.push_back(std::make_unique<Scene>("Untitled", m_nextSceneHandle++));
    m_activeScene = m_scenes.back().get();
}

Host::~Host() {
    // Tear down every object so component notices see a living host.
    for (auto& scene : m_scenes) {
        // A copy, because destroying a root takes it out of scene->m_roots during the loop.
        auto roots = scene->m_roots;
        for (auto& r : roots) DestroyObjectNow(r.get(), true);
    }
    auto roots = m_persistent->m_roots;
    for (auto& r : roots) DestroyObjectNow(r.get(), true);
    for (auto& t : m_routines) t->Stop();
    m_routines.clear();
    m_pending.clear();
    ReleaseGraveyard();
    if (g_current.load() == this) g_current = m_previous;
}

// Throws when no host exists; code that may run without one asks CurrentOrNull instead.
Host& Host::Current() {
    Host* current = g_current.load();
    if (!current) throw std::logic_error("no host is running");
    return *current;
}

Host* Host::CurrentOrNull() {
    return g_current.load();
}

bool Host::OnMainThread() {
    Host* current = g_current.load();
    return current && std::this_thread::get_id() == current->m_mainThread;
}

Preferences& Host::Prefs() {
    return *m_prefs;
}
Resources& Host::BuiltIn() {
    return *m_builtin;
}

// Knows one name, served by the DejaVu faces of the font folder. They are read on the first
// request and cached; when reading throws, nothing is cached and the next request tries again.
std::shared_ptr<FontAsset> Host::GetBuiltinFont(const std::string& name) {
    if (name != "Arial.ttf") return nullptr;
    if (m_builtinFont) return m_builtinFont;
    auto read = [this](const char* file) {
        std::string path = (std::filesystem::path(m_settings.fontFolder) / file).string();
        std::ifstream in(path, std::ios::binary);
        if (!in) throw std::runtime_error("The built-in font face '" + path + "' is missing.");
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto face = FontAsset::Read(path, bytes);
        face->SetName("Arial");
        return face;
    };
    // The regular face is required and its absence throws. Styled faces are probed first and may
    // be missing, but one that exists and fails the checks of FontAsset::Read throws as well.
    auto font = read("DejaVuSans.ttf");
    // A missing styled face leaves that style drawn from the regular one.
    const std::pair<FontStyle, const char*> styled[] = {
        {FontStyle::Bold, "DejaVuSans-Bold.ttf"},
        {FontStyle::Italic, "DejaVuSans-Oblique.ttf"},
        {FontStyle::BoldAndItalic, "DejaVuSans-BoldOblique.ttf"}};
    for (const auto& [style, file] : styled) {
        // With an error code, a probe that fails counts as a missing file instead of throwing.
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::path(m_settings.fontFolder) / file, ec))
            font->SetFace(style, read(file));
    }
    m_builtinFont = font;
    return font;
}
ComponentRegistry& Host::Registry() {
    return *m_registry;
}

// ---------------------------------------------------------------- frame

void Host::Step(double dt) {
    if (dt < 0) dt = 0;
    // A long gap is cut for game time but not for real time. With a maximum of 0.1 and a time
    // scale of 0.5, a dt of 2 adds 0.05 to time, 0.1 to unscaledTime and 2 to
    // realtimeSinceStartup.
    double clamped = std::min(dt, m_clock.maximumDeltaTime);
    // While this is set, Unregister leaves holes in m_live and destroyed objects are kept, which
    // the loops of the phases below depend on.
    m_inStep = true;
    m_clock.frameCount += 1;
    m_clock.unscaledDeltaTime = clamped;
    m_clock.deltaTime = clamped * m_clock.timeScale;
    m_clock.time += m_clock.deltaTime;
    m_clock.unscaledTime += clamped;
    m_clock.realtimeSinceStartup += dt;
    m_input.BeginFrame();

    // The order matters: a scene loaded in the async phase gets its OnStart in this same frame.
    // Start comes after the fixed steps and before the updates, so a new component has started
    // before its first OnUpdate but joins the fixed steps from the next frame.
    RunAsyncPhase();
    RunFixedPhase();
    RunStartPhase();
    RunFrameNotice(kUpdateNotice, [](Component& c) { c.OnUpdate(); });
    // The number tells the tasks which point of the frame this is: 0 after the updates, 1 after
    // each fixed step, 2 after the GUI pass.
    RunRoutines(0);
    RunPhasesAfterRoutines();
    RunFrameNotice(kLateUpdateNotice, [](Component& c) { c.OnLateUpdate(); });
    RunRenderPhase();
    RunGuiPass();
    RunRoutines(2);
    // Destroy only queues; the work is done here, once the frame's notices and routines have run.
    RunDeferredDestroys();
    if (m_needsCompact) Compact();
    ReleaseGraveyard();
    m_inStep = false;
}

void Host::RunRenderPhase() {
    if (m_renderHooks.empty()) return;
    // While this is set, RemoveRenderPhaseHook only marks an entry, so the iteration stays valid
    // and a hook that removes itself is not destroyed while it runs. Marked entries are erased
    // after the loop.
    m_inRenderPhase = true;
    for (auto& [key, entry] : m_renderHooks) {
        if (entry.removed) continue;
        try {
            entry.hook();
        } catch (const std::exception& e) {
            Log(LogType::Exception, std::string("Exception in a render-phase hook: ") + e.what());
        } catch (...) {
            Log(LogType::Exception, "Exception in a render-phase hook: unknown exception");
        }
    }
    m_inRenderPhase = false;
    std::erase_if(m_renderHooks, [](const auto& entry) { return entry.second.removed; });
}

int Host::AddRenderPhaseHook(int order, RenderPhaseHook hook) {
    if (!hook) throw std::invalid_argument("Failed to add a render-phase hook: it is empty.");
    // One counter serves hooks, phases and all handler tables, so ids of different kinds do not
    // coincide.
    int id = m_nextHandlerId++;
    // The id is part of the key, so hooks with the same order do not replace each other.
    m_renderHooks[{order, id}] = RenderHookEntry{std::move(hook)};
    return id;
}

void Host::RemoveRenderPhaseHook(int id) {
    // Callers know just the id, which is the second half of the key, so the entry has to be found
    // by a scan.
    auto it = std::find_if(m_renderHooks.begin(), m_renderHooks.end(),
                           [id](const auto& entry) { return entry.first.second == id; });
    if (it == m_renderHooks.end()) return;
    if (m_inRenderPhase)
        it->second.removed = true;  // the running hook may be this one
    else
        m_renderHooks.erase(it);
}

void Host::ReadLayerFile() {
    if (m_settings.builtinFolder.empty()) return;
    const std::string path = m_settings.builtinFolder + "/layers.json";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return;
    // A built-in file, yet still bounded: the table is a few hundred bytes.
    constexpr std::uintmax_t kMaxBytes = 64 * 1024;
    // A failed size query ends here too: file_size then sets the error code, which is tested after
    // the call.
    if (std::filesystem::file_size(path, ec) > kMaxBytes || ec) {
        Log(LogType::Warning, "Failed to read 'layers.json': the file is too large.");
        return;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    m_layers.Read(text, [this](const std::string& warning) { Log(LogType::Warning, warning); });
}

// Phases run in the order they were added, after the routines that follow OnUpdate and before
// OnLateUpdate.
int Host::AddPhaseAfterRoutines(std::function<void()> phase) {
    int id = m_nextHandlerId++;
    m_phasesAfterRoutines.emplace_back(id, std::move(phase));
    return id;
}

void Host::RemovePhaseAfterRoutines(int id) {
    std::erase_if(m_phasesAfterRoutines, [id](const auto& entry) { return entry.first == id; });
}

void Host::RunPhasesAfterRoutines() {
    // A phase may add or remove phases; those take effect from the next frame.
    auto phases = m_phasesAfterRoutines;
    for (auto& entry : phases) {
        try {
            entry.second();
        } catch (const std::exception& e) {
            Log(LogType::Exception, e.what());
        }
    }
}

// Runs frames until a limit is reached, a quit is requested or `stop` returns true. A limit of
// zero or less is off. The tests come before each frame, so a quit requested during a frame lets
// that frame finish.
void Host::Run(long long frames, double seconds, const std::function<bool()>& stop) {
    using clock = std::chrono::steady_clock;
    auto start = clock::now();
    auto next = start;
    long long ran = 0;
    while (true) {
        if (frames > 0 && ran >= frames) break;
        double elapsed = std::chrono::duration<double>(clock::now() - start).count();
        if (seconds > 0 && elapsed >= seconds) break;
        if (m_app.quitRequested) break;
        if (stop && stop()) break;
        // Read again for each frame, so the rate can change while running; a target that is not
        // positive means 30.
        int fps = m_app.targetFrameRate > 0 ? m_app.targetFrameRate : 30;
        double dt = 1.0 / fps;
        // The frame is told its nominal length, not a measured one. At 30 frames a second each
        // step is 1/30 s, even when the frame before took longer.
        Step(dt);
        ++ran;
        // The deadline advances from the previous deadline, not from the moment of waking, so
        // small oversleeps do not add up: while frames keep pace at 30 a second, the tenth
        // deadline lies a third of a second after the start.
        next += std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(dt));
        auto now = clock::now();
        if (next > now)
            std::this_thread::sleep_until(next);
        else
            next = now;  // running late: do not try to catch up
    }
}

void Host::RunAsyncPhase() {
    if (m_pending.empty()) return;
    // The list is taken out first, so an operation that adds another one does not disturb this
    // loop.
    auto pending = std::move(m_pending);
    m_pending.clear();
    std::vector<std::shared_ptr<AsyncOperation>> still;
    for (auto& op : pending) {
        bool finished = false;
        try {
            finished = op->Advance();
        } catch (const std::exception& e) {
            Log(LogType::Exception, std::string("Async operation failed: ") + e.what());
            // An operation that throws counts as finished: it is completed and dropped rather than
            // tried again each frame.
            finished = true;
        }
        if (finished) {
            try {
                op->Complete();
            } catch (const std::exception& e) {
                Log(LogType::Exception, std::string("Async completion raised: ") + e.what());
            }
        } else {
            still.push_back(op);
        }
    }
    // Operations added during this phase first advance on the next frame.
    still.insert(still.end(), m_pending.begin(), m_pending.end());
    m_pending = std::move(still);
}

void Host::RunFixedPhase() {
    // A step of zero or less would never use up the accumulator, and the loop below would not end.
    if (m_clock.fixedDeltaTime <= 0) return;
    // Time left over is carried to the next frame: with steps of 0.02, a frame of 0.05 runs two
    // steps and keeps 0.01, and a following frame of 0.03 brings the sum to 0.04 and runs two
    // more.
    m_fixedAccumulator += m_clock.deltaTime;
    // Guard against float drift making a whole step disappear.
    while (m_fixedAccumulator + 1e-9 >= m_clock.fixedDeltaTime) {
        m_fixedAccumulator -= m_clock.fixedDeltaTime;
        m_clock.fixedTime += m_clock.fixedDeltaTime;
        RunFrameNotice(kFixedUpdateNotice, [](Component& c) { c.OnFixedUpdate(); });
        // Contacts are stepped after OnFixedUpdate and before the routines of this step, so both
        // kinds of code keep a fixed place around it.
        m_contacts->FixedStep();
        RunRoutines(1);
    }
}

// The reference is weak, so a component that dies before the start phase simply drops out. One
// switched off and on again may be queued twice; RunStartPhase skips it the second time because
// m_started is set by then.
void Host::QueueStart(Component* c) {
    if (!c->m_started) m_startQueue.push_back(c->weak_from_this());
}

void Host::RunStartPhase() {
    if (m_startQueue.empty()) return;
    // Components that an OnStart enables go into the emptied queue and start on the next frame.
    auto queue = std::move(m_startQueue);
    m_startQueue.clear();
    for (auto& weak : queue) {
        auto c = weak.lock();
        if (!c || c->m_destroyed || c->m_started) continue;
        if (!c->m_enabledNotified) continue;  // queued again when it is enabled
        // Set before the notice, so a component that is disabled and enabled again inside OnStart
        // is not queued for a second one.
        c->m_started = true;
        Guard(c.get(), [&] { c->OnStart(); });
    }
}

void Host::RunRoutines(int phase) {
    size_t count = m_routines.size();  // routines started during this pass wait for the next one
    for (size_t i = 0; i < count && i < m_routines.size(); ++i) {
        // A copy of the handle, since a resumed routine may start another, which can reallocate
        // m_routines.
        RoutineHandle task = m_routines[i];
        if (task->Ready(phase)) task->Resume();
    }
    m_routines.erase(std::remove_if(m_routines.begin(), m_routines.end(),
                                    [](const RoutineHandle& t) { return t->Finished(); }),
                     m_routines.end());
}

void Host::RunDeferredDestroys() {
    // OnDisable and OnDestroy may queue further destroys, so this repeats until both queues are
    // empty and those go in the same frame.
    while (!m_destroyQueue.empty() || !m_componentDestroyQueue.empty()) {
        auto components = std::move(m_componentDestroyQueue);
        m_componentDestroyQueue.clear();
        // Components go before objects in each round, so one queued together with its object still
        // gets its own "component.destroy" record, which DestroyObjectNow does not write for
        // components.
        for (auto& c : components) DestroyComponentNow(c.get());
        auto objects = std::move(m_destroyQueue);
        m_destroyQueue.clear();
        for (auto& o : objects) DestroyObjectNow(o.get(), true);
    }
}

// Closes the holes in both arrays in one go, in place and in order, because m_liveNotices[i]
// describes m_live[i]: A, hole, C becomes A, C. Indexes shift, which is why Step calls this only
// after its last loop over m_live.
void Host::Compact() {
    size_t kept = 0;
    for (size_t i = 0; i < m_live.size(); ++i) {
        if (!m_live[i]) continue;
        m_live[kept] = m_live[i];
        m_liveNotices[kept] = m_liveNotices[i];
        ++kept;
    }
    m_live.resize(kept);
    m_liveNotices.resize(kept);
    m_needsCompact = false;
}

namespace {
// Gives the index into m_noticeCounts: 0 for fixed updates, 1 for updates, and 2 for whatever else
// is passed, which among the callers here is the late update.
int NoticeSlot(FrameNotice notice) {
    return notice == kFixedUpdateNotice ? 0 : notice == kUpdateNotice ? 1 : 2;
}

// Beside the frame notices in a live entry: the component is a GuiReceiver.
constexpr uint8_t kGuiEntry = 0x80;

// Asked once per type: a dynamic cast compares type names and would run for
// every component added.
bool IsGuiReceiver(const Component& component) {
    // The entries are compared by address. Should a type have two type_info objects, it merely
    // gets two entries with the same answer.
    static std::vector<std::pair<const std::type_info*, bool>> known;
    const std::type_info* type = &typeid(component);
    for (const auto& [seen, is] : known)
        if (seen == type) return is;
    const bool is = dynamic_cast<const GuiReceiver*>(&component) != nullptr;
    known.emplace_back(type, is);
    return is;
}
}  // namespace

void Host::RunGuiPass() {
    if (m_guiReceivers == 0) return;
    // Receivers added or removed by a receiver take part from the next frame.
    std::vector<std::weak_ptr<Component>> receivers;
    for (size_t i = 0; i < m_live.size(); ++i)
        if ((m_liveNotices[i] & kGuiEntry) && m_live[i]) receivers.push_back(m_live[i]->weak_from_this());
    // Each event reaches all receivers before the next event begins, so the last receiver sees a
    // press before the first one sees the release.
    m_gui.RunPass(m_input, static_cast<float>(m_app.screenHeight), [&] {
        for (const auto& weak : receivers) {
            auto c = weak.lock();
            // Tested for each event, because an earlier delivery of the same pass may have
            // destroyed or disabled this receiver.
            if (!c || c->m_destroyed || !c->m_enabledNotified || !c->m_started) continue;
            // The entry carries kGuiEntry, which Register sets only after the same cast succeeded,
            // so this one does not throw.
            Guard(c.get(), [&] { dynamic_cast<GuiReceiver&>(*c).OnGUI(m_gui); });
        }
    });
}

template <class Notice>
void Host::RunFrameNotice(FrameNotice notice, Notice call) {
    // Components registered during the phase are not started yet, so a
    // phase that nobody implements at its start has nothing to call.
    if (m_noticeCounts[NoticeSlot(notice)] == 0) return;
    // Components lie scattered over the heap and each notice starts at the
    // head of its object (table pointer and state flags): fetching that line
    // a few entries ahead hides much of the memory latency that otherwise
    // dominates this loop.
    constexpr size_t kAhead = 6;
    // An index rather than an iterator, since a notice may register components and make m_live
    // reallocate.
    for (size_t i = 0; i < m_live.size(); ++i) {
        if (i + kAhead < m_live.size()) {
            if (const char* next = reinterpret_cast<const char*>(m_live[i + kAhead])) {
                __builtin_prefetch(next);
            }
        }
        // The notice bits are tested first, so a component without this notice is passed over
        // without being dereferenced.
        if (!(m_liveNotices[i] & notice)) continue;
        Component* c = m_live[i];
        // The entry is null when the component was destroyed earlier in this frame.
        if (c && c->m_enabledNotified && c->m_started) Guard(c, [c, &call] { call(*c); });
    }
}

// Unlike the frame notices, this also reaches components that are disabled or not started, as long
// as OnCreate was given and they are not destroyed.
void Host::ForEachLive(const std::function<void(Component&)>& fn) {
    for (size_t i = 0; i < m_live.size(); ++i) {
        Component* c = m_live[i];
        if (c && c->m_created && !c->m_destroyed) Guard(c, [&] { fn(*c); });
    }
}

void Host::ReportNoticeException(Component* component, const std::string& what) {
    std::string where = component ? component->TypeName() + " on '" + component->Name() + "'" : "a component";
    Log(LogType::Exception, "Exception in a notice of " + where + ": " + what);
}

// ---------------------------------------------------------------- components

void Host::Register(Component* component) {
    m_live.push_back(component);
    const bool gui = IsGuiReceiver(*component);
    // The bits are copied at registration, and the frame loops and Unregister read the copy;
    // changing m_frameNotices afterwards has no effect on them. Both arrays must grow together.
    m_liveNotices.push_back(static_cast<uint8_t>(component->m_frameNotices | (gui ? kGuiEntry : 0)));
    if (gui) ++m_guiReceivers;
    for (FrameNotice notice : {kFixedUpdateNotice, kUpdateNotice, kLateUpdateNotice})
        if (component->m_frameNotices & notice) ++m_noticeCounts[NoticeSlot(notice)];
}

void Host::Unregister(Component* component) {
    auto it = std::find(m_live.begin(), m_live.end(), component);
    if (it != m_live.end()) {
        // The stored bits are used, not the component's own, so the counters drop by exactly what
        // Register added.
        const uint8_t notices = m_liveNotices[static_cast<size_t>(it - m_live.begin())];
        if (notices & kGuiEntry) --m_guiReceivers;
        for (FrameNotice notice : {kFixedUpdateNotice, kUpdateNotice, kLateUpdateNotice})
            if (notices & notice) --m_noticeCounts[NoticeSlot(notice)];
        *it = nullptr;
        // The hole keeps the indexes of a running frame loop valid. Within Step it is closed at
        // the end of the frame, outside Step right below.
        m_needsCompact = true;
    }
    if (!m_inStep && m_needsCompact) Compact();
}

void Host::CreateComponent(Component* c) {
    // During a build the component is only noted. FlushBuildNotices calls this again when the
    // outermost build ends, so OnCreate finds the whole tree in place.
    if (m_buildDepth > 0) {
        m_buildCreated.push_back(c);
        return;
    }
    if (c->m_created || c->m_destroyed) return;
    // Set before the notice, so an activation set off inside OnCreate does not create the
    // component again.
    c->m_created = true;
    Guard(c, [c] { c->OnCreate(); });
    // Everything is tested afresh after OnCreate, which may have destroyed or disabled the
    // component, deactivated its object, or already led to OnEnable through NotifyActivation.
    if (!c->m_destroyed && c->m_enabled && !c->m_enabledNotified && c->Object()->ActiveInHierarchy()) {
        c->m_enabledNotified = true;
        QueueStart(c);
        Guard(c, [c] { c->OnEnable(); });
    }
}

void Host::NotifyActivation(SceneObject* object) {
    // An object below an inactive ancestor stays silent even if its own flag is set.
    if (!object->ActiveInHierarchy()) return;
    // A copy, because the notices may add or destroy components; its shared pointers also keep
    // each component alive through the loop.
    auto components = object->m_components;
    for (auto& c : components) {
        if (c->m_destroyed) continue;
        // Components that were built under an inactive object get their OnCreate here, when it
        // first becomes active.
        if (!c->m_created) {
            CreateComponent(c.get());
        } else if (c->m_enabled && !c->m_enabledNotified) {
            c->m_enabledNotified = true;
            QueueStart(c.get());
            Guard(c.get(), [&] { c->OnEnable(); });
        }
    }
    auto children = object->m_transform.m_children;
    // Children switched off by their own flag stay inactive whatever the parent does, and their
    // subtrees are not visited.
    for (auto& child : children)
        if (child->m_activeSelf) NotifyActivation(child.get());
}

void Host::NotifyDeactivation(SceneObject* object) {
    auto components = object->m_components;
    for (auto& c : components) {
        // Routines stop for disabled components too, as they depend on the object being active and
        // not on the component being enabled.
        c->StopAllRoutines();
        // OnDisable answers an earlier OnEnable; a component that never got that one is left
        // alone. The flag is cleared first, so a nested call does not send the notice again.
        if (c->m_enabledNotified) {
            c->m_enabledNotified = false;
            Guard(c.get(), [&] { c->OnDisable(); });
        }
    }
    auto children = object->m_transform.m_children;
    for (auto& child : children)
        if (child->m_activeSelf) NotifyDeactivation(child.get());
}

void Host::DestroyComponentNow(Component* c) {
    if (c->m_destroyed) return;
    // Erasing the component from its owner's list may drop the last other reference, so this one
    // holds it until the method is done.
    auto keep = c->shared_from_this();
    if (c->m_enabledNotified) {
        c->m_enabledNotified = false;
        Guard(c, [c] { c->OnDisable(); });
    }
    // A component whose OnCreate never ran, such as one from a failed build, gets no OnDestroy
    // either.
    if (c->m_created) Guard(c, [c] { c->OnDestroy(); });
    c->m_destroyed = true;
    c->StopAllRoutines();
    Unregister(c);
    m_recorder.Add("component.destroy", c->TypeName(), c->Name());
    if (SceneObject* owner = c->Object()) {
        auto& list = owner->m_components;
        list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    }
    // During Step the component lives on until the end of the frame, since RunFrameNotice works
    // with plain pointers and may be inside one of its notices. Outside Step it is let go at once.
    m_componentGraveyard.push_back(keep);
    if (!m_inStep) m_componentGraveyard.clear();
}

// Destroys the components, then the children, and marks the object itself last, so
// "object.destroy" is recorded for children before their parent. `detach` is set for the top of
// the tree only.
void Host::DestroyObjectNow(SceneObject* object, bool detach) {
    if (object->m_destroyed) return;
    auto keep = object->shared_from_this();
    // A copy, so that notices which change the object's component list do not disturb the loop.
    auto components = object->m_components;
    for (auto& c : components) {
        if (c->m_destroyed) continue;
        if (c->m_enabledNotified) {
            c->m_enabledNotified = false;
            Guard(c.get(), [&] { c->OnDisable(); });
        }
        if (c->m_created) Guard(c.get(), [&] { c->OnDestroy(); });
        c->m_destroyed = true;
        c->StopAllRoutines();
        Unregister(c.get());
    }
    auto children = object->m_transform.m_children;
    // Children are not detached one by one: their parent goes as well, and ReleaseGraveyard clears
    // its child list.
    for (auto& child : children) DestroyObjectNow(child.get(), false);
    object->m_destroyed = true;
    m_recorder.Add("object.destroy", object->m_name);
    if (detach) {
        // The top object is listed either with a scene or with a parent. RemoveRoot returns early
        // when the object has no scene, so both places can be tried.
        RemoveRoot(object);
        if (SceneObject* parent = object->m_transform.m_parent) {
            auto& siblings = parent->m_transform.m_children;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
        }
    }
    m_graveyard.push_back(keep);
    if (!m_inStep) ReleaseGraveyard();
}

// Breaks the object <-> component ownership of what was destroyed, so handles
// held elsewhere keep only what they point at.
void Host::ReleaseGraveyard() {
    for (auto& obj : m_graveyard) {
        obj->m_components.clear();
        obj->m_transform.m_children.clear();
    }
    m_graveyard.clear();
    m_componentGraveyard.clear();
}

RoutineHandle Host::Start(Component* owner, Routine routine, std::string name) {
    // An invalid routine gives null without a word, while an owner that is gone or inactive gives
    // null and a logged error.
    if (!routine.Valid()) return nullptr;
    if (!owner || owner->IsDestroyed() || !owner->Object() || !owner->Object()->ActiveInHierarchy()) {
        Log(LogType::Error, "Failed to start routine '" + name + "': its object is inactive or destroyed.");
        return nullptr;
    }
    auto task = std::make_shared<RoutineTask>(owner, routine.Release(), std::move(name));
    // Finished tasks are swept from the owner's list at each start, so a component that starts
    // many short routines does not pile them up.
    owner->m_routines.erase(std::remove_if(owner->m_routines.begin(), owner->m_routines.end(),
                                           [](const RoutineHandle& t) { return t->Finished(); }),
                            owner->m_routines.end());
    // The task is listed with its owner and the host before it first runs, so code called from
    // that run already finds it there.
    owner->m_routines.push_back(task);
    m_routines.push_back(task);
    // The first part of the routine runs inside this call, not at the next routine phase, and the
    // returned task may already be finished.
    task->Resume();
    return task;
}

// ---------------------------------------------------------------- objects

void Host::AddRoot(Scene* scene, const ObjectPtr& object) {
    // A null scene stands for the active one; Build hands its scene argument straight on.
    if (!scene) scene = m_activeScene;
    // The scene pointer and the root list change together, since RemoveRoot uses the pointer to
    // find the list.
    object->m_scene = scene;
    scene->m_roots.push_back(object);
}

void Host::RemoveRoot(SceneObject* object) {
    Scene* scene = object->m_scene;
    if (!scene) return;
    auto& roots = scene->m_roots;
    roots.erase(
        std::remove_if(roots.begin(), roots.end(), [&](const ObjectPtr& r) { return r.get() == object; }),
        roots.end());
    object->m_scene = nullptr;
}

ObjectPtr Host::CreateObject(std::string name, SceneObject* parent) {
    auto object = std::make_shared<SceneObject>(std::move(name));
    m_recorder.Add("object.create", object->m_name);
    // A destroyed parent counts as none, and the object becomes a root of the active scene.
    if (parent && !parent->IsDestroyed()) {
        object->m_transform.m_parent = parent;
        parent->m_transform.m_children.push_back(object);
    } else {
        AddRoot(m_activeScene, object);
    }
    return object;
}

namespace {

// Searches depth first, a node before its children. An inactive node hides its whole subtree.
SceneObject* FindActiveByName(const ObjectPtr& node, std::string_view name) {
    if (node->IsDestroyed() || !node->ActiveSelf()) return nullptr;
    if (node->Name() == name) return node.get();
    for (const auto& child : node->transform().Children())
        if (auto* found = FindActiveByName(child, name)) return found;
    return nullptr;
}

}  // namespace

// Without a slash the name is looked for at every depth; with one the text is a path from a root.
// "A/B" and "/A/B" find the same object, while "/A" looks at root objects only and "A" looks
// everywhere.
ObjectPtr Host::Find(std::string_view nameOrPath) const {
    if (nameOrPath.empty()) return nullptr;
    auto roots = RootObjects();
    if (nameOrPath.find('/') != std::string_view::npos) {
        std::string_view path = nameOrPath;
        if (path.front() == '/') path.remove_prefix(1);
        size_t slash = path.find('/');
        std::string_view rootName = path.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        for (auto& root : roots) {
            // Several roots may share a name, so a root that lacks the rest of the path, or whose
            // match is inactive, does not end the search.
            if (root->IsDestroyed() || root->Name() != rootName) continue;
            SceneObject* found = rest.empty() ? root.get() : root->transform().Find(rest);
            if (found && found->ActiveInHierarchy()) return found->shared_from_this();
        }
        return nullptr;
    }
    for (auto& root : roots)
        if (auto* found = FindActiveByName(root, nameOrPath)) return found->shared_from_this();
    return nullptr;
}

// Returns a copy that shares ownership, so it stays usable when scenes change while a caller walks
// it.
std::vector<ObjectPtr> Host::RootObjects(bool includePersistent) const {
    std::vector<ObjectPtr> out;
    for (const auto& scene : m_scenes) out.insert(out.end(), scene->m_roots.begin(), scene->m_roots.end());
    if (includePersistent) out.insert(out.end(), m_persistent->m_roots.begin(), m_persistent->m_roots.end());
    return out;
}

// Takes effect in RunDeferredDestroys at the end of the current Step, or of the next one when
// called between frames. Until then the object stays in place, and m_destroyQueued keeps it from
// being queued twice.
void Host::Destroy(SceneObject* object) {
    if (!object || object->m_destroyed || object->m_destroyQueued) return;
    object->m_destroyQueued = true;
    m_destroyQueue.push_back(object->shared_from_this());
}

void Host::Destroy(Component* component) {
    if (!component || component->m_destroyed || component->m_destroyQueued) return;
    component->m_destroyQueued = true;
    m_componentDestroyQueue.push_back(component->shared_from_this());
}

// Sends the notices and detaches the object before returning. If it was also queued by Destroy,
// the later pass finds m_destroyed set and skips it.
void Host::DestroyImmediate(SceneObject* object) {
    if (object) DestroyObjectNow(object, true);
}

void Host::DestroyImmediate(Component* component) {
    if (component) DestroyComponentNow(component);
}

void Host::DontDestroyOnLoad(SceneObject* object) {
    if (!object || object->m_destroyed) return;
    // A scene owns whole trees through their roots, so a call for a child moves its root and all
    // that hangs below it.
    SceneObject* root = object->transform().Root();
    if (root->m_scene == m_persistent.get()) return;
    // RemoveRoot drops the scene's reference, so another must hold the object until AddRoot has
    // stored it.
    auto keep = root->shared_from_this();
    RemoveRoot(root);
    AddRoot(m_persistent.get(), keep);
    m_recorder.Add("object.persistent", root->m_name);
}

// ---------------------------------------------------------------- templates

namespace {

// Anything other than an array of at least three entries gives the fallback; entries after the
// third are ignored.
glm::vec3 ReadVec3(const nlohmann::json& v, glm::vec3 fallback, std::string_view field) {
    if (!v.is_array() || v.size() < 3) return fallback;
    return glm::vec3(FloatField(v[0], field), FloatField(v[1], field), FloatField(v[2], field));
}

// The build recurses once per level; deeper trees are refused before they can
// exhaust the stack.
constexpr int kMaxNesting = 1000;

// A component noted during the object pass and created after it. Both pointers are borrowed, one
// from the tree being built and one from the caller's description, so it must not be kept beyond
// the Build call.
struct PendingComponent {
    SceneObject* object;
    const nlohmann::json* description;
};

}  // namespace

// Works in two passes, all objects first and then the components, so the field context is made
// from a complete tree. A malformed structure throws and takes back the whole tree; a component
// without a type or of an unknown type is logged and left out.
ObjectPtr Host::Build(const nlohmann::json& description, SceneObject* parent, Scene* scene) {
    if (!description.is_object()) throw std::runtime_error("an object description must be a JSON object");
    // Above zero, CreateComponent collects components instead of notifying them. A nested build
    // only raises the count.
    ++m_buildDepth;
    // Set as soon as the top object exists, so a failure further down the
    // tree takes it (and everything built under it) out of the scene again.
    ObjectPtr root;
    try {
        std::vector<PendingComponent> pending;
        std::function<ObjectPtr(const nlohmann::json&, SceneObject*, int)> node = [&](const nlohmann::json& d,
                                                                                      SceneObject* under,
                                                                                      int level) {
            if (!d.is_object()) throw std::runtime_error("an object description must be a JSON object");
            // Levels count from 1 at the top object, so 1000 levels are accepted and the 1001st
            // throws.
            if (level > kMaxNesting) {
                std::string name = description.value("name", std::string("GameObject"));
                throw std::runtime_error("Failed to build '" + name + "': the template nests deeper than " +
                                         std::to_string(kMaxNesting) + " levels.");
            }
            auto object = std::make_shared<SceneObject>(d.value("name", std::string("GameObject")));
            if (!root) root = object;
            m_recorder.Add("object.create", object->m_name);
            object->m_activeSelf = d.value("active", true);
            object->m_layer = IntegerField(d, "layer", 0);
            if (object->m_layer < 0 || object->m_layer >= Layers::kCount)
                ThrowFieldError("layer", d["layer"], "a layer from 0 to 31");
            object->m_tag = d.value("tag", std::string("Untagged"));
            // A value that is not an unsigned number is ignored here, whereas a layer out of range
            // throws.
            if (d.contains("hideFlags") && d["hideFlags"].is_number_unsigned())
                object->hideFlags = static_cast<HideFlags>(d["hideFlags"].get<unsigned>());
            auto& t = object->m_transform;
            if (d.contains("position"))
                t.localPosition = ReadVec3(d["position"], t.localPosition, "position");
            if (d.contains("rotation"))
                t.SetLocalEulerAngles(ReadVec3(d["rotation"], glm::vec3(0), "rotation"));
            if (d.contains("scale")) t.localScale = ReadVec3(d["scale"], t.localScale, "scale");
            // `under` is set for inner nodes, so `parent` applies to the top object alone; without
            // either it becomes a root of the scene.
            if (under) {
                t.m_parent = under;
                under->m_transform.m_children.push_back(object);
            } else if (parent) {
                t.m_parent = parent;
                parent->m_transform.m_children.push_back(object);
            } else {
                AddRoot(scene, object);
            }
            if (d.contains("components")) {
                if (!d["components"].is_array()) throw std::runtime_error("'components' must be an array");
                for (const auto& c : d["components"]) pending.push_back(PendingComponent{object.get(), &c});
            }
            if (d.contains("children")) {
                if (!d["children"].is_array()) throw std::runtime_error("'children' must be an array");
                for (const auto& child : d["children"]) node(child, object.get(), level + 1);
            }
            return object;
        };
        node(description, nullptr, 1);
        root->m_source = description;
        FieldContext context(root.get(), m_buildAssets);
        for (const auto& p : pending) {
            const auto& c = *p.description;
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                Log(LogType::Error, "Failed to build '" + p.object->m_name + "': a component has no type.");
                continue;
            }
            std::string type = c["type"].get<std::string>();
            auto component = m_registry->Create(type);
            if (!component) {
                Log(LogType::Error,
                    "Failed to build '" + p.object->m_name + "': unknown component type '" + type + "'.");
                continue;
            }
            // The enabled flag and the fields are set before Attach, so whatever attaching leads
            // to finds them in place.
            component->m_enabled = c.value("enabled", true);
            component->ReadFields(c, context);
            p.object->Attach(component, type);
        }
    } catch (...) {
        --m_buildDepth;
        // The list holds plain pointers, which would dangle once the tree is destroyed, so it is
        // emptied first.
        m_buildCreated.clear();
        if (root) DestroyObjectNow(root.get(), true);
        throw;
    }
    FlushBuildNotices();
    return root;
}

void Host::FlushBuildNotices() {
    // Only the outermost build goes on; an inner one leaves its components in the list for it.
    if (--m_buildDepth != 0) return;
    // Taken out first, because an OnCreate may build another tree, which fills the list anew.
    auto created = std::move(m_buildCreated);
    m_buildCreated.clear();
    // Components of inactive objects are left out; NotifyActivation creates them when their object
    // becomes active.
    for (Component* c : created)
        if (!c->m_destroyed && c->Object()->ActiveInHierarchy()) CreateComponent(c);
}

// The instantiate record is written before the build, so it precedes the "object.create" entries
// of the tree. The active scene matters only when there is no parent.
ObjectPtr Host::InstantiateTree(const nlohmann::json& description, SceneObject* parent) {
    m_recorder.Add("object.instantiate",
                   description.is_object() ? description.value("name", std::string()) : "");
    return Build(description, parent, m_activeScene);
}

ObjectPtr Host::Instantiate(const TemplateAsset& tmpl, SceneObject* parent) {
    if (tmpl.IsDestroyed())
        throw std::runtime_error("Failed to instantiate '" + tmpl.Name() + "': the template is destroyed.");
    // Fields name assets by entry path inside the template's own bundle.
    AssetLoader assets;
    // The loader stays empty when the template names no bundle or when that bundle is no longer
    // loaded.
    if (!tmpl.bundle.empty())
        for (const auto& b : LoadedBundles())
            if (b->Name() == tmpl.bundle) {
                // A weak reference, so the loader does not keep the bundle alive; once the bundle
                // has gone it returns null.
                std::weak_ptr<AssetBundle> weak = b;
                assets = [weak](const std::string& path, AssetKind kind) -> std::shared_ptr<Asset> {
                    auto bundle = weak.lock();
                    return bundle ? bundle->LoadAsset(path, kind) : nullptr;
                };
                break;
            }
    // Build reads the loader from this member. The previous one is put back on success and on
    // failure, so a template instantiated from within another build leaves the outer loader as it
    // was.
    AssetLoader previous = std::exchange(m_buildAssets, std::move(assets));
    ObjectPtr object;
    try {
        object = InstantiateTree(tmpl.Tree(), parent);
    } catch (...) {
        m_buildAssets = std::move(previous);
        throw;
    }
    m_buildAssets = std::move(previous);
    // The suffix is added after the build, so unless an outer build is still collecting notices,
    // OnCreate has already run and saw the plain name.
    object->SetName(object->Name() + "(Clone)");
    return object;
}

namespace {

// Writes a live tree in the form that Build reads. Components whose type is not registered are
// left out, since Build could not create them.
nlohmann::json Describe(const SceneObject& object, const ComponentRegistry& registry) {
    nlohmann::json d;
    d["name"] = object.Name();
    d["active"] = object.ActiveSelf();
    d["layer"] = object.Layer();
    d["tag"] = object.Tag();
    if (object.hideFlags != HideFlags::None) d["hideFlags"] = static_cast<unsigned>(object.hideFlags);
    const auto& t = object.transform();
    d["position"] = {t.localPosition.x, t.localPosition.y, t.localPosition.z};
    glm::vec3 e = t.LocalEulerAngles();
    d["rotation"] = {e.x, e.y, e.z};
    d["scale"] = {t.localScale.x, t.localScale.y, t.localScale.z};
    d["components"] = nlohmann::json::array();
    for (const auto& c : object.Components()) {
        if (c->IsDestroyed() || !registry.Has(c->TypeName())) continue;
        nlohmann::json fields = c->WriteFields();
        // The two keys below need an object, so any other result of WriteFields is replaced by an
        // empty one.
        if (!fields.is_object()) fields = nlohmann::json::object();
        // Written after the component's own fields, so a field with the same key cannot replace
        // the type or the enabled flag.
        fields["type"] = c->TypeName();
        fields["enabled"] = c->Enabled();
        d["components"].push_back(fields);
    }
    d["children"] = nlohmann::json::array();
    for (const auto& child : t.Children())
        if (!child->IsDestroyed()) d["children"].push_back(Describe(*child, registry));
    return d;
}

}  // namespace

// The copy goes through a description, so it carries over what Describe and the components'
// WriteFields put into it and no other state.
ObjectPtr Host::Instantiate(const SceneObject& original, SceneObject* parent) {
    auto object = InstantiateTree(Describe(original, *m_registry), parent);
    object->SetName(original.Name() + "(Clone)");
    return object;
}

// ---------------------------------------------------------------- scenes

void Host::RegisterScene(const std::string& name, nlohmann::json description) {
    // Registering a name again replaces the earlier description. HasScene and DoLoadScene both
    // look here first, so an entry hides a built-in scene file of the same name.
    m_sceneSources[name] = std::move(description);
}

bool Host::HasScene(const std::string& name) const {
    if (m_sceneSources.count(name)) return true;
    if (m_settings.builtinFolder.empty()) return false;
    std::error_code ec;
    // Only the existence of the file is tested; broken JSON comes to light in DoLoadScene.
    return std::filesystem::is_regular_file(m_settings.builtinFolder + "/scenes/" + name + ".scene", ec);
}

void Host::DoLoadScene(const std::string& name, LoadSceneMode mode, bool raise) {
    // The description is found and parsed before any scene is touched, so an unknown name or
    // invalid JSON leaves the loaded scenes as they were.
    nlohmann::json description;
    auto it = m_sceneSources.find(name);
    if (it != m_sceneSources.end()) {
        description = it->second;
    } else {
        std::ifstream in(m_settings.builtinFolder + "/scenes/" + name + ".scene");
        if (!in) throw std::runtime_error("Failed to load scene '" + name + "': it is not known.");
        // With exceptions switched off, the parser reports bad input as a discarded value, which
        // is tested next.
        description = nlohmann::json::parse(in, nullptr, false);
        if (description.is_discarded())
            throw std::runtime_error("Failed to load scene '" + name +
                                     "': the description is not valid JSON.");
    }
    if (mode == LoadSceneMode::Single) {
        // The scenes leave the host before their objects are destroyed, so notices find no active
        // scene, while this vector keeps the Scene objects alive for the unloaded handlers.
        auto scenes = std::move(m_scenes);
        m_scenes.clear();
        m_activeScene = nullptr;
        for (auto& scene : scenes) {
            auto roots = scene->m_roots;
            for (auto& r : roots) DestroyObjectNow(r.get(), true);
            scene->m_loaded = false;
        }
        // A loop of its own, so every old scene has been torn down before the first handler runs.
        for (auto& scene : scenes) RaiseSceneUnloaded(*scene);
    }
    m_scenes.push_back(std::make_unique<Scene>(name, m_nextSceneHandle++));
    Scene* scene = m_scenes.back().get();
    Scene* previousActive = m_activeScene;
    // An additive load leaves the active scene as it is, unless there is none.
    if (mode == LoadSceneMode::Single || !m_activeScene) m_activeScene = scene;
    m_recorder.Add("scene.load", name, mode == LoadSceneMode::Single ? "single" : "additive");
    if (description.contains("objects")) {
        // Every object of the scene exists before the first creation notice runs.
        ++m_buildDepth;
        try {
            if (!description["objects"].is_array())
                throw std::runtime_error("Failed to load scene '" + name + "': 'objects' must be an array.");
            for (const auto& object : description["objects"]) Build(object, nullptr, scene);
        } catch (...) {
            // Build has already lowered the count by its own share; this takes back the one added
            // for the scene.
            --m_buildDepth;
            m_buildCreated.clear();
            DiscardFailedScene(scene, previousActive);
            throw;
        }
        FlushBuildNotices();
    }
    // Comes last, so the handlers find objects that have had their OnCreate and OnEnable.
    if (raise) RaiseSceneLoaded(*scene, mode);
}

// A scene whose load failed part-way: what was built goes (no creation notice
// ran for it) and the scene is no longer loaded. A single load has already
// unloaded the other scenes, so the host falls back to an empty scene as at
// start.
void Host::DiscardFailedScene(Scene* scene, Scene* previousActive) {
    auto roots = scene->m_roots;
    for (auto& r : roots) DestroyObjectNow(r.get(), true);
    scene->m_loaded = false;
    auto it = std::find_if(m_scenes.begin(), m_scenes.end(), [&](const auto& s) { return s.get() == scene; });
    if (it != m_scenes.end()) m_scenes.erase(it);
    // The erase above destroyed the scene, so from here on the pointer is only compared.
    if (m_activeScene == scene) {
        // After a single load previousActive is null and matches nothing, which leads to one of
        // the fallbacks below.
        bool previousLoaded = std::any_of(m_scenes.begin(), m_scenes.end(),
                                          [&](const auto& s) { return s.get() == previousActive; });
        m_activeScene = previousLoaded ? previousActive : nullptr;
    }
    if (m_scenes.empty()) {
        m_scenes.push_back(std::make_unique<Scene>("Untitled", m_nextSceneHandle++));
        m_activeScene = m_scenes.back().get();
    } else if (!m_activeScene) {
        m_activeScene = m_scenes.front().get();
    }
}

namespace {

// Runs each handler of a copy of the table, so one may add or remove
// handlers; one removed meanwhile is skipped.
template <class Handlers, class... Args>
void RaiseEach(Host& host, const Handlers& handlers, const char* notice, Args&... args) {
    auto copy = handlers;
    for (auto& [id, handler] : copy) {
        // `handlers` is the live table, so this lookup notices a removal made by an earlier
        // handler. A handler added meanwhile is not in the copy and is first called at the next
        // notice.
        if (!handlers.count(id)) continue;
        try {
            handler(args...);
        } catch (const std::exception& e) {
            host.Log(LogType::Exception, std::string("Exception in a ") + notice + " handler: " + e.what());
        }
    }
}

}  // namespace

void Host::RaiseSceneLoaded(Scene& scene, LoadSceneMode mode) {
    RaiseEach(*this, m_sceneLoadedHandlers, "scene-loaded", scene, mode);
}

// The scene has left m_scenes by now, so the caller must keep it alive until the handlers return.
void Host::RaiseSceneUnloaded(Scene& scene) {
    m_recorder.Add("scene.unloaded", scene.Name());
    RaiseEach(*this, m_sceneUnloadedHandlers, "scene-unloaded", scene);
}

// Loads within the call, even in the middle of a frame. Failures are logged and reported as false,
// not thrown.
bool Host::LoadScene(const std::string& name, LoadSceneMode mode) {
    if (!HasScene(name)) {
        Log(LogType::Error, "Failed to load scene '" + name + "': it is not known.");
        return false;
    }
    try {
        DoLoadScene(name, mode, true);
    } catch (const std::exception& e) {
        Log(LogType::Error, e.what());
        return false;
    }
    return true;
}

std::shared_ptr<SceneLoadOperation> Host::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    if (!HasScene(name)) {
        Log(LogType::Error, "Failed to load scene '" + name + "': it is not known.");
        return nullptr;
    }
    auto op = std::make_shared<SceneLoadOperation>(this, name, mode);
    m_recorder.Add("scene.loadAsync", name, mode == LoadSceneMode::Single ? "single" : "additive");
    AddPending(op);
    return op;
}

// RunAsyncPhase calls this once per frame. The first call reports 0.45, later ones 0.9, and the
// whole load then happens inside a single call.
bool SceneLoadOperation::Advance() {
    ++m_frames;
    if (m_frames < 2) {
        m_progress = 0.45f;
        return false;
    }
    m_progress = 0.9f;
    // Progress stays at 0.9 until activation is allowed, and each frame asks again, so a caller
    // can prepare the load and choose the moment of the switch.
    if (!allowSceneActivation) return false;
    // An exception from here ends up in RunAsyncPhase, which logs it and completes the operation
    // all the same.
    m_host->DoLoadScene(m_name, m_mode, true);
    return true;
}

std::shared_ptr<AsyncOperation> Host::UnloadSceneAsync(const std::string& name) {
    Scene* scene = GetSceneByName(name);
    if (!scene) {
        Log(LogType::Error, "Failed to unload scene '" + name + "': it is not loaded.");
        return nullptr;
    }
    m_recorder.Add("scene.unload", name);
    // The operation remembers the handle, not the pointer or the name: by the time it runs the
    // scene may be gone, or another one may bear its name.
    int handle = scene->Handle();
    auto op = std::make_shared<DeferredOperation>([this, handle] {
        auto it = std::find_if(m_scenes.begin(), m_scenes.end(),
                               [&](const auto& s) { return s->Handle() == handle; });
        if (it == m_scenes.end()) return;
        auto roots = (*it)->m_roots;
        for (auto& r : roots) DestroyObjectNow(r.get(), true);
        (*it)->m_loaded = false;
        bool wasActive = m_activeScene == it->get();
        // Moving the scene out keeps it alive for the handlers below; the erase then removes only
        // the empty slot.
        auto keep = std::move(*it);
        m_scenes.erase(it);
        if (wasActive) m_activeScene = m_scenes.empty() ? nullptr : m_scenes.front().get();
        // With no scene left, an empty one takes over as at the start, so that new objects have a
        // place to go.
        if (!m_activeScene) {
            m_scenes.push_back(std::make_unique<Scene>("Untitled", m_nextSceneHandle++));
            m_activeScene = m_scenes.back().get();
        }
        RaiseSceneUnloaded(*keep);
    });
    AddPending(op);
    return op;
}

bool Host::SetActiveScene(const std::string& name) {
    Scene* scene = GetSceneByName(name);
    if (!scene) return false;
    m_activeScene = scene;
    return true;
}

// Additive loads can give several scenes the same name; the first in the list is returned. The
// persistent scene is not searched.
Scene* Host::GetSceneByName(const std::string& name) const {
    for (const auto& s : m_scenes)
        if (s->Name() == name) return s.get();
    return nullptr;
}

// The pointers are borrowed and stay valid only until their scene is unloaded.
std::vector<Scene*> Host::LoadedScenes() const {
    std::vector<Scene*> out;
    for (const auto& s : m_scenes) out.push_back(s.get());
    return out;
}

int Host::AddSceneLoadedHandler(SceneLoadedHandler handler) {
    int id = m_nextHandlerId++;
    m_sceneLoadedHandlers[id] = std::move(handler);
    return id;
}

void Host::RemoveSceneLoadedHandler(int id) {
    m_sceneLoadedHandlers.erase(id);
}

int Host::AddSceneUnloadedHandler(SceneUnloadedHandler handler) {
    int id = m_nextHandlerId++;
    m_sceneUnloadedHandlers[id] = std::move(handler);
    return id;
}

void Host::RemoveSceneUnloadedHandler(int id) {
    m_sceneUnloadedHandlers.erase(id);
}

// The host refers to bundles weakly, so being listed does not keep one loaded. Expired entries are
// passed over but not removed here.
std::vector<std::shared_ptr<AssetBundle>> Host::LoadedBundles() const {
    std::vector<std::shared_ptr<AssetBundle>> out;
    for (const auto& weak : m_bundles)
        if (auto b = weak.lock())
            if (!b->IsUnloaded()) out.push_back(b);
    return out;
}

// ---------------------------------------------------------------- notices

void Host::SetPaused(bool paused) {
    // The state changes before the notices, so a component that asks during OnPause gets the new
    // value.
    m_app.paused = paused;
    m_recorder.Add("app.pause", paused ? "true" : "false");
    ForEachLive([paused](Component& c) { c.OnPause(paused); });
}

void Host::SetFocus(bool focused) {
    m_app.focused = focused;
    ForEachLive([focused](Component& c) { c.OnFocus(focused); });
}

// Only sends the quit notices and does not end the loop; that is what RequestQuit is for.
void Host::Quit() {
    m_recorder.Add("app.quitNotice", "");
    ForEachLive([](Component& c) { c.OnQuit(); });
}

void Host::RequestQuit() {
    // Run looks at this flag before each frame, so the frame in progress is completed.
    m_app.quitRequested = true;
    m_recorder.Add("app.quit", "");
}

void Host::LowMemory() {
    m_recorder.Add("app.lowMemory", "");
    // Handlers may add or remove others while this copy is walked. Unlike in RaiseEach, one
    // removed meanwhile is still called this time.
    auto handlers = m_lowMemoryHandlers;
    for (auto& [id, h] : handlers) {
        try {
            h();
        } catch (const std::exception& e) {
            Log(LogType::Exception, std::string("Exception in a low-memory handler: ") + e.what());
        }
    }
}

int Host::AddLowMemoryHandler(std::function<void()> handler) {
    int id = m_nextHandlerId++;
    m_lowMemoryHandlers[id] = std::move(handler);
    return id;
}

void Host::RemoveLowMemoryHandler(int id) {
    m_lowMemoryHandlers.erase(id);
}

// ---------------------------------------------------------------- log

void Host::Log(LogType type, const std::string& text, const std::string& stack) {
    // The record and the stored line are made before the test for re-entry, so messages logged by
    // a log handler are kept even though no handler sees them.
    m_recorder.Add("log", LogTypeName(type), text);
    m_logLines.push_back(std::string("[") + LogTypeName(type) + "] " + text);
    if (m_settings.echoLog && type != LogType::Log)
        std::fprintf(stderr, "[%s] %s\n", LogTypeName(type), text.c_str());
    if (m_inLogHandler) return;  // a handler that logs does not re-enter the hooks
    m_inLogHandler = true;
    auto handlers = m_logHandlers;
    for (auto& [id, h] : handlers) {
        try {
            h(text, stack, type);
        } catch (...) {
            // A failing log hook must not take the caller down.
        }
    }
    // This line is reached even after a failing handler, since the loop catches everything;
    // otherwise the handlers would stay switched off.
    m_inLogHandler = false;
}

int Host::AddLogHandler(LogHandler handler) {
    int id = m_nextHandlerId++;
    m_logHandlers[id] = std::move(handler);
    return id;
}

void Host::RemoveLogHandler(int id) {
    m_logHandlers.erase(id);
}

std::vector<std::string> Host::LogLines() const {
    return m_logLines;
}

void Host::AddPending(const std::shared_ptr<AsyncOperation>& op) {
    if (op) m_pending.push_back(op);
}

// The operation is given no action to carry out; it gives the caller something to wait for, and
// the request is recorded.
std::shared_ptr<AsyncOperation> Host::UnloadUnusedAssets() {
    m_recorder.Add("assets.unloadUnused", "");
    auto op = std::make_shared<DeferredOperation>(nullptr);
    AddPending(op);
    return op;
}

}  // namespace host
