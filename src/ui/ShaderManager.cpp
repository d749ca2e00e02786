/*
 * Resolves ordinary shader names on the host alone, and UI names from the bundle, then the host,
 * then the fallback. Install routes the draw calls' lookups into Find, and each attempt leaves a
 * note when a host exists.
 */
#include "ui/ShaderManager.h"

#include "content/ResManager.h"
#include "platform/graphics/Shader.h"
#include "platform/host/Host.h"
#include "platform/uikit/UIDrawCall.h"

namespace FrameWork {

namespace {

void Note(const char* where, const std::string& name) {
    if (auto* h = host::Host::CurrentOrNull()) h->Records().Add("shader", where, name);
}

std::shared_ptr<host::Shader> HostShader(const std::string& name) {
    Note("host", name);
    return host::Shader::Find(name);
}

}  // namespace

std::shared_ptr<host::Shader> ShaderManager::Find(const std::string& name) {
    if (name.empty()) return nullptr;
    if (name.find("ui/") == std::string::npos) return HostShader(name);
    std::shared_ptr<host::Shader> shader;
    // Before the facade has its bundles, a UI shader cannot be the right one.
    auto* res = ResManager::Instance();
    if (res && res->InitFinish) {
        // The "ui/" part stays in the path: "ui/Glow" becomes
        // "art/shader/uihotupdate/ui/Glow.shader".
        const std::string path = ShaderNamePath + name + ".shader";
        Note("asset", path);
        shader = res->Load<host::Shader>(path);
        if (!shader) shader = HostShader(name);
    }
    // A UI name asked for before InitFinish comes straight here, without trying the host under its
    // own name.
    if (!shader) shader = HostShader(FallbackShader);
    return shader;
}

void ShaderManager::Install() {
    uikit::UIDrawCall::SetShaderLookup([](const std::string& name) { return Find(name); });
}

}  // namespace FrameWork
