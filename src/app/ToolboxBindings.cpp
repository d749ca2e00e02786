/*
 * Exposes the native toolbox to Lua as static functions of FrameWork.Util, and the web-view
 * message as a class with readable properties. RegisterToolboxBindings opens the binder once and
 * passes it by reference through one helper per area, so the names all land in the same table.
 * Most entries are thin lambdas that adapt script arguments to the native signatures: shared
 * pointers become raw ones, matrices are converted from and to flat number lists, and optional
 * callbacks get empty defaults.
 */
#include "app/ToolboxBindings.h"

#include <memory>
#include <string>
#include <vector>

#include "app/UtilCamera.h"
#include "app/UtilObjects.h"
#include "app/UtilWebView.h"
#include "platform/host/Asset.h"
#include "platform/lua/Module.h"
#include "platform/lua/Stack.h"

namespace FrameWork {

namespace {

using luab::Ref;
using luab::WithDefaults;
using Object = std::shared_ptr<host::SceneObject>;
using CameraPtr = std::shared_ptr<host::Camera>;
using View = UtilWebView::ViewPtr;

// Scripts hold a 4x4 matrix as its 16 numbers, row by row.
std::vector<float> ToRows(const glm::mat4& m) {
    std::vector<float> out;
    out.reserve(16);
    // glm indexes the column first, hence m[col][row]. The x translation m[3][0] therefore comes
    // out at index 3, the end of the first row, and not at index 12 as in glm's own memory order.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) out.push_back(m[col][row]);
    return out;
}

// The inverse of ToRows. A list of other than 16 numbers throws before an element is read, which
// keeps the indexing below in range.
glm::mat4 FromRows(const std::vector<float>& rows) {
    if (rows.size() != 16)
        throw std::invalid_argument("Failed to read a matrix: 16 numbers, row by row, are expected.");
    glm::mat4 m(0.0f);
    // Index 7 is row 1, column 3, so it goes to m[3][1]. Swapping the two subscripts would
    // transpose the matrix and break the round trip with ToRows.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) m[col][row] = rows[static_cast<size_t>(row * 4 + col)];
    return m;
}

// The lambdas take the shared pointer by value, which keeps the object alive for the length of the
// call, and hand the helper a raw pointer. An empty shared pointer arrives there as null.
void RegisterObjects(luab::StaticClassBinder& util) {
    using U = UtilObjects;
    util.StaticMethod("ResetTransform", [](Object node) { U::ResetTransform(node.get()); })
        .StaticMethod("SetTransformRotate",
                      [](float x, float y, float z, float w, Object node) {
                          U::SetTransformRotate(x, y, z, w, node.get());
                      })
        .StaticMethod("Child",
                      [](Object go, const std::string& subnode) { return U::Child(go.get(), subnode); })
        .StaticMethod("Peer",
                      [](Object go, const std::string& subnode) { return U::Peer(go.get(), subnode); })
        .StaticMethod(
            "FindChild",
            [](Object trans, const std::string& subnode) { return U::FindChild(trans.get(), subnode); })
        .StaticMethod(
            "RecursiveFindChild",
            [](Object parent, const std::string& name) { return U::RecursiveFindChild(parent.get(), name); })
        .StaticMethod("ClearChild", [](Object go) { U::ClearChild(go.get()); })
        .StaticMethod("SetObjLayer", [](Object parent, int layer) { U::SetObjLayer(parent.get(), layer); })
        .StaticMethod("AddClick", [](Object go, Ref luafuc) { U::AddClick(go.get(), std::move(luafuc)); })
        .StaticMethod("AddComponent",
                      [](Object go, const std::string& assembly, const std::string& classname) {
                          return U::AddComponent(go.get(), assembly, classname);
                      })
        .StaticMethod("Instantiate",
                      [](Object tmpl, Object parent) { return U::Instantiate(tmpl.get(), parent.get()); })
        // A template that the scripts loaded through the resource facade is
        // no object of the scene yet: its copy is made from the template.
        .StaticMethod("Instantiate",
                      [](std::shared_ptr<host::Asset> asset, Object parent) {
                          // Registered under the same name as the scene-object form above; the two
                          // differ in the type of their first parameter, so that type has to stay
                          // distinct.
                          return U::InstantiateTemplate(asset.get(), parent.get());
                      })
        .StaticMethod("Vector3IsParallel", &U::Vector3IsParallel);
}

void RegisterCameras(luab::StaticClassBinder& util) {
    using C = UtilCamera;
    util.StaticMethod("SetSolidColorCamera", [](CameraPtr cam) { C::SetSolidColorCamera(cam.get()); })
        .StaticMethod("SetDepthCamera", [](CameraPtr cam) { C::SetDepthCamera(cam.get()); })
        .StaticMethod("GetEnvironmentLightIntensity", &C::GetEnvironmentLightIntensity)
        .StaticMethod("SetEnvironmentLightIntensity", &C::SetEnvironmentLightIntensity)
        .StaticMethod("EnabledPostProcessing",
                      [](Object go, bool enable) { C::EnabledPostProcessing(go.get(), enable); })
        .StaticMethod("SetPostProcessingValue",
                      [](Object go, const std::string& path, int type, const std::string& value) {
                          C::SetPostProcessingValue(go.get(), path, type, value);
                      })
        .StaticMethod(
            "CalulateReflectionCamra",
            [](CameraPtr main, CameraPtr mirror, float clipOffset, float farClip, float planeHeight) {
                C::CalulateReflectionCamra(main.get(), mirror.get(), clipOffset, farClip, planeHeight);
            })
        // The written matrix comes back as the result.
        .StaticMethod("CalculateReflectionMatrix",
                      [](luab::Value /*reflectionMatrix*/, const glm::vec4& plane) {
                          // The script's first argument keeps its place in the call but is not
                          // read. The helper writes into this local matrix instead, and the script
                          // gets the result as 16 numbers.
                          glm::mat4 m(0.0f);
                          C::CalculateReflectionMatrix(m, plane);
                          return ToRows(m);
                      })
        .StaticMethod("CameraSpacePlane", [](const std::vector<float>& worldToCamera, const glm::vec3& pos,
                                             const glm::vec3& normal, float sideSign, float offset) {
            // FromRows runs before the helper is entered, so a matrix of the wrong length throws
            // and no plane is computed.
            return C::CameraSpacePlane(FromRows(worldToCamera), pos, normal, sideSign, offset);
        });
}

// The opening functions that take callbacks give them empty Ref defaults, so a script may stop
// after url and rect. The defaults fill the trailing parameters, and their number has to match the
// Ref parameters of the lambda.
void RegisterWebViews(luab::StaticClassBinder& util) {
    using W = UtilWebView;
    // A getter rather than a stored value, so a script sees the view that is current when it reads
    // the property, not the one present at registration.
    util.StaticProperty("webView", [] { return W::webView; })
        .StaticMethod("OpenURL", &W::OpenURL)
        .StaticMethod(
            "OpenUrl",
            [](const std::string& url, const glm::vec4& rect, Ref cb, Ref target) {
                // The lambda owns its Ref parameters, so they can be moved on without touching the
                // caller's.
                return W::OpenUrl(url, rect, std::move(cb), std::move(target));
            },
            WithDefaults(Ref(), Ref()))
        .StaticMethod(
            "OpenUrlNoCircleView",
            [](const std::string& url, const glm::vec4& rect, Ref cb, Ref target) {
                return W::OpenUrlNoCircleView(url, rect, std::move(cb), std::move(target));
            },
            WithDefaults(Ref(), Ref()))
        .StaticMethod(
            "OpenUrlBase",
            [](const std::string& url, const glm::vec4& rect, Ref onMessage, Ref onError, Ref target) {
                // Message and error have separate callbacks here, which makes target the fifth
                // argument; in OpenUrl, with its single callback, it is the fourth.
                return W::OpenUrlBase(url, rect, std::move(onMessage), std::move(onError), std::move(target));
            },
            WithDefaults(Ref(), Ref(), Ref()))
        .StaticMethod(
            "OpenUrlEx",
            [](const std::string& url, const glm::vec4& rect, Ref onMessage, Ref onError, Ref target) {
                return W::OpenUrlEx(url, rect, std::move(onMessage), std::move(onError), std::move(target));
            },
            WithDefaults(Ref(), Ref(), Ref()))
        .StaticMethod("CloseWebView", &W::CloseWebView)
        // The caller's reference cannot be cleared from here; the result is
        // the cleared reference (nil) for the script to store.
        .StaticMethod("DestroyWebView",
                      [](View view) {
                          W::DestroyWebView(view);
                          // Has to be read after the call: DestroyWebView clears this lambda's own
                          // copy of the pointer, and that cleared copy is what becomes nil in the
                          // script.
                          return view;
                      })
        .StaticMethod("DestroyWebViewBase", [](View view) { W::DestroyWebViewBase(view); });
}

}  // namespace

void RegisterToolboxBindings(luab::State& state) {
    auto util = luab::Module(state, "FrameWork").StaticClass("Util");
    RegisterObjects(util);
    RegisterCameras(util);
    RegisterWebViews(util);

    using Message = webview::WebViewMessage;
    // The module is opened without a name, unlike FrameWork above. The properties have getters
    // only, and each getter returns by value, so a read copies the field out of the message.
    luab::Module(state)
        .Class<Message>("WebViewMessage")
        .Property("RawMessage", [](const Message& m) { return m.RawMessage; })
        .Property("Scheme", [](const Message& m) { return m.Scheme; })
        .Property("Path", [](const Message& m) { return m.Path; })
        .Property("Args", [](const Message& m) { return m.Args; });
}

}  // namespace FrameWork
