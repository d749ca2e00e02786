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

RenderLog& RenderLog::LastFrame() {
    static RenderLog log;
    return log;
}

void RenderLog::EndFrame() {
    LastFrame().m_entries = std::move(Current().m_entries);
    Current().m_entries.clear();
}

std::vector<const RenderLogEntry*> RenderLog::OfKind(RenderLogEntry::Kind kind) const {
    std::vector<const RenderLogEntry*> out;
    for (const auto& e : m_entries)
        if (e.kind == kind) out.push_back(&e);
    return out;
}

nlohmann::json RenderLog::ToJson() const {
    nlohmann::json entries = nlohmann::json::array();
    for (const auto& e : m_entries) {
        if (e.kind == RenderLogEntry::Kind::Render) {
            nlohmann::json r = e.render;
            r["kind"] = "render";
            entries.push_back(std::move(r));
            continue;
        }
        entries.push_back({{"kind", "blit"},
                           {"source", e.source},
                           {"destination", e.destination},
                           {"material", e.material},
                           {"shader", e.shader},
                           {"pass", e.pass}});
    }
    return {{"entries", entries}};
}

}  // namespace host
