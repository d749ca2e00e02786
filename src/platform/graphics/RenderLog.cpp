#include "platform/graphics/RenderLog.h"

#include "platform/graphics/Material.h"

namespace host {

void RenderLogEntry::TakeMaterial(const Material& m) {
    material = m.Name();
    shader = m.shader()->DeclaredName();
    floats = m.FloatValues();
    vectors = m.VectorValues();
}

float RenderLogEntry::GetFloat(const std::string& name) const {
    auto it = floats.find(Shader::PropertyToID(name));
    return it != floats.end() ? it->second : 0.0f;
}

glm::vec4 RenderLogEntry::GetVector(const std::string& name) const {
    auto it = vectors.find(Shader::PropertyToID(name));
    return it != vectors.end() ? it->second : glm::vec4(0.0f);
}

RenderLog& RenderLog::Current() {
    static RenderLog log;
    return log;
}

}  // namespace host
