/*
 * Lets scripts reset, search, layer, clone and extend host scene objects. Most operations first
 * pass the raw pointer through Live, which throws for a null or destroyed object, then work on its
 * transform or hand the job to the current host. Search results are turned into owning pointers by
 * Shared before they are returned. The two recursive child searches are forwarded to the
 * framework's Util.
 */
#include "app/UtilObjects.h"

#include <cmath>
#include <stdexcept>

#include "framework/Util.h"
#include "platform/host/Asset.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/host/Host.h"
#include "platform/lua/Value.h"
#include "platform/uikit/UIEventListener.h"

namespace FrameWork {

namespace {

// `operation` is only used in the message, so a script error names the Util call that failed.
host::SceneObject& Live(host::SceneObject* object, const char* operation) {
    if (!object || object->IsDestroyed())
        throw std::invalid_argument(std::string("Failed to run Util.") + operation +
                                    ": no live object given.");
    return *object;
}

// shared_from_this joins the existing ownership; the object must already be held by a shared
// pointer. Null passes through as "not found".
host::ObjectPtr Shared(host::SceneObject* object) {
    return object ? object->shared_from_this() : nullptr;
}

// Vectors of length 1e-5 or less become zero, which keeps Vector3IsParallel from dividing by
// nearly nothing.
glm::vec3 NormalizedOrZero(const glm::vec3& v) {
    const float length = glm::length(v);
    return length > 1e-5f ? v / length : glm::vec3(0.0f);
}

void SetLayerTree(host::SceneObject& object, int layer) {
    object.SetLayer(layer);
    for (const auto& child : object.transform().Children()) SetLayerTree(*child, layer);
}

}  // namespace

void UtilObjects::ResetTransform(host::SceneObject* node) {
    if (!node) return;
    auto& t = node->transform();
    t.localPosition = glm::vec3(0.0f);
    t.localScale = glm::vec3(1.0f);
    // glm::quat takes w first, so this is the identity rotation.
    t.localRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

void UtilObjects::SetTransformRotate(float x, float y, float z, float w, host::SceneObject* node) {
    if (!node) return;
    // The parameters arrive as x, y, z, w, but the glm constructor wants w in front.
    node->transform().localRotation = glm::quat(w, x, y, z);
}

host::ObjectPtr UtilObjects::Child(host::SceneObject* go, const std::string& subnode) {
    return Shared(Live(go, "Child").transform().Find(subnode));
}

host::ObjectPtr UtilObjects::Peer(host::SceneObject* go, const std::string& subnode) {
    // A root object has no parent to search below, hence the null result.
    host::SceneObject* parent = Live(go, "Peer").transform().Parent();
    return parent ? Shared(parent->transform().Find(subnode)) : nullptr;
}

host::ObjectPtr UtilObjects::FindChild(host::SceneObject* trans, const std::string& subnode) {
    return Util::FindChild(trans, subnode);
}

host::ObjectPtr UtilObjects::RecursiveFindChild(host::SceneObject* aParent, const std::string& aName) {
    return Util::RecursiveFindChild(aParent, aName);
}

void UtilObjects::ClearChild(host::SceneObject* go) {
    if (!go) return;
    // A copy: destroying may detach children from the list being walked.
    const auto children = go->transform().Children();
    auto& hostRef = host::Host::Current();
    for (auto it = children.rbegin(); it != children.rend(); ++it) hostRef.Destroy(it->get());
}

void UtilObjects::SetObjLayer(host::SceneObject* parent, int layer) {
    SetLayerTree(Live(parent, "SetObjLayer"), layer);
}

void UtilObjects::AddClick(host::SceneObject* go, luab::Ref luafuc) {
    auto listener = uikit::UIEventListener::Get(Live(go, "AddClick"));
    // One more handler on the click list; those added before stay.
    listener->onClick.Add(
        [fn = luafuc](host::SceneObject*) {
            // Tested at click time, so a reference holding no function makes the click do nothing.
            if (fn.IsFunction()) fn.Call();
        },
        luafuc);
}

std::shared_ptr<host::Component> UtilObjects::AddComponent(host::SceneObject* go, const std::string& assembly,
                                                           const std::string& classname) {
    auto& object = Live(go, "AddComponent");
    // "Game" and "Door" give "Game.Door", which must match the registered name exactly.
    const std::string typeName = assembly + "." + classname;
    // Checked before the object is touched, so an unknown name adds nothing.
    if (!host::Host::Current().Registry().Has(typeName))
        throw std::invalid_argument("Failed to add the component '" + typeName + "' to '" + object.Name() +
                                    "': no type is registered under that name.");
    return object.AddComponent(typeName);
}

host::ObjectPtr UtilObjects::Instantiate(host::SceneObject* mainBoneTemplate, host::SceneObject* parent) {
    return host::Host::Current().Instantiate(Live(mainBoneTemplate, "Instantiate"), parent);
}

host::ObjectPtr UtilObjects::InstantiateTemplate(host::Asset* asset, host::SceneObject* parent) {
    // The cast yields null both for a null asset and for one of another type; the message below
    // tells the two apart.
    auto* tmpl = dynamic_cast<host::TemplateAsset*>(asset);
    if (!tmpl || tmpl->IsDestroyed())
        throw std::invalid_argument(
            std::string("Failed to run Util.Instantiate: ") +
            (asset ? "the asset '" + asset->Path() + "' is no template." : "no template given."));
    // A null parent is accepted and passed on to the host; only a destroyed one is refused.
    if (parent && parent->IsDestroyed())
        throw std::invalid_argument("Failed to run Util.Instantiate: the parent is destroyed.");
    return host::Host::Current().Instantiate(*tmpl, parent);
}

bool UtilObjects::Vector3IsParallel(const glm::vec3& left, const glm::vec3& right) {
    const glm::vec3 a = NormalizedOrZero(left);
    const glm::vec3 b = NormalizedOrZero(right);
    // The inner fabs makes opposite directions count: (1, 0, 0) and (-2, 0, 0) have dot -1, so the
    // difference is 0 and the result true. (1, 0, 0) and (1, 1, 0) give about 0.707, a difference
    // of 0.293, so false. A zeroed vector gives 0, a difference of 1. The limit of 0.1 admits
    // angles up to roughly 25 degrees.
    return std::fabs(std::fabs(glm::dot(a, b)) - 1.0f) < 0.1f;
}

}  // namespace FrameWork
