// Templates and scenes as the host reads them: JSON object trees with
// components and their fields. Each input is built as a template under a
// holder, as a root, and loaded as a scene. A build either succeeds or throws
// and leaves the scene exactly as it was, without running a creation notice.
#include <cstddef>
#include <cstdint>
#include <exception>

#include <nlohmann/json.hpp>

#include "app/RefrenceObjects.h"
#include "platform/graphics/GraphicsModule.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/host/Host.h"
#include "story/DiyCameraController.h"
#include "story/DiyTimeController.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/uikit/UikitModule.h"
#include "ui/UIPanelBase.h"

namespace {

// Counts creation notices; a failed build must not run one.
class Probe : public host::Component {
public:
    static inline int created = 0;
    void OnCreate() override { ++created; }
};

size_t CountObjects(const host::SceneObject& object) {
    size_t n = 1;
    for (const auto& child : object.transform().Children()) n += CountObjects(*child);
    return n;
}

size_t CountAll(host::Host& h) {
    size_t n = 0;
    for (const auto& root : h.RootObjects()) n += CountObjects(*root);
    return n;
}

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// The component types whose fields templates carry; the launcher stays out,
// its creation starts the whole application.
void RegisterTypes(host::ComponentRegistry& registry) {
    registry.Register<FrameWork::UIPanelBase>("UIPanelBase");
    registry.Register<Lumara::RefrenceObjects>("RefrenceObjects");
    registry.Register<Lumara::DiyCameraController>("DiyCameraController");
    registry.Register<Lumara::DiyTimeController>("DiyTimeController");
    registry.Register<Probe>("Probe");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (doc.is_discarded()) return 0;
    host::Host h;
    // The graphics types ("Camera", ...) and the toolkit's ("UILabel", ...)
    // are among those templates carry.
    host::GraphicsModule::Install(h);
    host::PhysicsModule::Install(h);
    uikit::Install(h);
    RegisterTypes(h.Registry());
    auto holder = h.CreateObject("Holder");
    h.DontDestroyOnLoad(holder.get());

    for (host::SceneObject* parent : {holder.get(), static_cast<host::SceneObject*>(nullptr)}) {
        const size_t before = CountAll(h);
        const int created = Probe::created;
        try {
            auto object = h.InstantiateTree(doc, parent);
            Check(object != nullptr);
            h.DestroyImmediate(object.get());
        } catch (const std::exception&) {
            Check(CountAll(h) == before);
            Check(Probe::created == created);
        }
    }

    h.RegisterScene("Fuzz", doc);
    const int created = Probe::created;
    if (!h.LoadScene("Fuzz")) {
        Check(Probe::created == created);
        Check(CountAll(h) == CountObjects(*holder));
        Check(h.ActiveScene() != nullptr);
    }
    return 0;
}
