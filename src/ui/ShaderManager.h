#pragma once
#include <memory>
#include <string>

namespace host {
class Shader;
}

namespace FrameWork {

// Resolves the shader names of the UI toolkit's draw calls. Names with
// "ui/" are UI shaders that content bundles deliver (so an update can ship
// new ones); every other name is the host's. Each step is noted on the host
// as ("shader", "asset" or "host", name).
class ShaderManager {
public:
    static constexpr const char* ShaderNamePath = "art/shader/uihotupdate/";
    static constexpr const char* FallbackShader = "Unlit/Transparent Colored";

    // Never fails: the last resort is the fallback shader.
    static std::shared_ptr<host::Shader> Find(const std::string& name);
    // Makes Find the toolkit's shader lookup of its draw calls.
    static void Install();
};

}  // namespace FrameWork
