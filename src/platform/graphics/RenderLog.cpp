/*
 * Records what a frame drew and turns it into JSON. Entries gather in the current log until
 * EndFrame moves them to the last frame's; both logs are process-wide statics.
 */
#include "platform/graphics/RenderLog.h"

#include "platform/graphics/Material.h"
#include "platform/graphics/Renderer.h"

namespace host {

// The material must have a shader, as its name is read unchecked.
void RenderLogEntry::TakeMaterial(const Material& m) {
    material = m.Name();
    shader = m.shader()->DeclaredName();
    floats = m.FloatValues();
    vectors = m.VectorValues();
}

float RenderLogEntry::GetFloat(const std::string& name) const {
    // The maps are keyed by property id, so the name is converted first.
    auto it = floats.find(Shader::PropertyToID(name));
    return it != floats.end() ? it->second : 0.0f;
}

glm::vec4 RenderLogEntry::GetVector(const std::string& name) const {
    auto it = vectors.find(Shader::PropertyToID(name));
    return it != vectors.end() ? it->second : glm::vec4(0.0f);
}

nlohmann::json RenderLogEntry::ToJson() const {
    if (kind == Kind::Blit)
        return {{"kind", "blit"},       {"source", source}, {"destination", destination},
                {"material", material}, {"shader", shader}, {"pass", pass}};
    // A copy, so the record stays unchanged; if it is null, the first key makes it an object.
    nlohmann::json r = render;
    r["kind"] = "render";
    nlohmann::json renderers = nlohmann::json::array();
    for (const auto& d : drawn) {
        // Paths and material names are read now, so they show the state at writing, not at
        // drawing.
        const auto m = d.renderer->SharedMaterial();
        renderers.push_back({{"object", d.renderer->Object() ? d.renderer->Object()->Path() : std::string()},
                             {"queue", d.queue},
                             {"distance", d.distance},
                             {"material", m ? m->Name() : std::string()}});
    }
    r["renderers"] = std::move(renderers);
    return r;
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
    // A moved-from vector has unspecified contents, so it is emptied explicitly.
    Current().m_entries.clear();
}

// The pointers go into the log and hold only until entries are added or cleared.
std::vector<const RenderLogEntry*> RenderLog::OfKind(RenderLogEntry::Kind kind) const {
    std::vector<const RenderLogEntry*> out;
    for (const auto& e : m_entries)
        if (e.kind == kind) out.push_back(&e);
    return out;
}

nlohmann::json RenderLog::ToJson() const {
    nlohmann::json entries = nlohmann::json::array();
    for (const auto& e : m_entries) entries.push_back(e.ToJson());
    return {{"entries", entries}};
}

}  // namespace host
