/*
 * Records drawing work as a list of plain command records and replays it later for a camera or a
 * light. Each recording method fills the fields its operation uses and appends one record; Execute
 * then walks the records in order. The text in a record's op ties recording, Describe and Execute
 * together, so a new or renamed operation must be spelled alike in all three. On replay, global
 * shader values are set and temporaries are taken from and given back to the pool, while the other
 * operations come out as JSON.
 */
#include "platform/graphics/CommandBuffer.h"

#include <algorithm>
#include <stdexcept>

#include "platform/graphics/Camera.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/RenderTexturePool.h"
#include "platform/graphics/Shader.h"

namespace host {

namespace {

// Four bare numbers make nlohmann::json build an array, in the order x, y, z, w; a colour
// therefore reads red, green, blue, alpha.
nlohmann::json Vec4Json(const glm::vec4& v) {
    return {v.x, v.y, v.z, v.w};
}

}  // namespace

// A null texture pointer is allowed and prints as "none", so a description can be made of any
// identifier.
std::string RenderTargetIdentifier::Describe() const {
    switch (kind) {
        case Kind::CameraTarget:
            return "camera target";
        case Kind::CurrentActive:
            return "current active";
        case Kind::Temporary:
            return "temporary " + Shader::PropertyName(nameId);
        case Kind::Texture:
            return texture ? "texture " + texture->Name() : "texture none";
        case Kind::RenderTexture:
            return renderTexture ? "render texture " + renderTexture->Name() : "render texture none";
    }
    // Reached only by a value outside the enumerators, since each named kind has returned above.
    return {};
}

void CommandBuffer::SetGlobalFloat(const std::string& name, float value) {
    // The braces fill op and name, the first two fields; the rest keep the defaults given in
    // Command, so field order there matters.
    Command c{"SetGlobalFloat", name};
    c.number = value;
    m_commands.push_back(std::move(c));
}

void CommandBuffer::SetGlobalVector(const std::string& name, const glm::vec4& value) {
    Command c{"SetGlobalVector", name};
    c.vector = value;
    m_commands.push_back(std::move(c));
}

void CommandBuffer::SetGlobalVectorArray(const std::string& name, std::vector<glm::vec4> values) {
    Command c{"SetGlobalVectorArray", name};
    // The list is the buffer's own by now, so later changes to the caller's vector do not reach
    // the recording.
    c.vectors = std::move(values);
    m_commands.push_back(std::move(c));
}

void CommandBuffer::SetGlobalTexture(const std::string& name, RenderTargetIdentifier texture) {
    Command c{"SetGlobalTexture", name};
    // The identifier holds a shared pointer, which keeps the texture alive until the buffer is
    // cleared or destroyed.
    c.first = std::move(texture);
    m_commands.push_back(std::move(c));
}

void CommandBuffer::SetRenderTarget(RenderTargetIdentifier color, RenderTargetIdentifier depth) {
    Command c{"SetRenderTarget"};
    c.first = std::move(color);
    c.second = std::move(depth);
    m_commands.push_back(std::move(c));
}

void CommandBuffer::ClearRenderTarget(bool clearDepth, bool clearColor, const glm::vec4& color, float depth) {
    Command c{"ClearRenderTarget"};
    // Slot 0 is the depth flag and slot 1 the colour flag; Describe reads them back by the same
    // positions.
    c.flags[0] = clearDepth;
    c.flags[1] = clearColor;
    c.vector = color;
    c.number = depth;
    m_commands.push_back(std::move(c));
}

void CommandBuffer::DrawMesh(std::shared_ptr<Mesh> mesh, const glm::mat4& matrix,
                             std::shared_ptr<Material> material, int subMesh, int pass) {
    Command c{"DrawMesh"};
    c.mesh = std::move(mesh);
    c.matrix = matrix;
    c.material = std::move(material);
    c.ints[0] = subMesh;
    // The pass sits in slot 1 for Blit as well, which lets Describe write material and pass for
    // both operations in one place.
    c.ints[1] = pass;
    m_commands.push_back(std::move(c));
}

void CommandBuffer::GetTemporaryRT(int nameId, int width, int height, int depth, FilterMode filter,
                                   RenderTextureFormat format) {
    // Checking while recording means Execute has just one special size, -1, to resolve. For
    // example, -1 x 256 is accepted, while 0 x 256 and -2 x 256 throw.
    if (width < -1 || width == 0 || height < -1 || height == 0)
        throw std::invalid_argument("Failed to record a temporary render texture of " +
                                    std::to_string(width) + " x " + std::to_string(height) +
                                    ": sizes are positive, or -1 for the camera's.");
    Command c{"GetTemporaryRT", Shader::PropertyName(nameId)};
    // The id in slot 0 is the key a later release is matched by; the name taken from it serves the
    // description.
    c.ints[0] = nameId;
    c.ints[1] = width;
    c.ints[2] = height;
    c.ints[3] = depth;
    c.filter = filter;
    c.format = format;
    m_commands.push_back(std::move(c));
}

void CommandBuffer::ReleaseTemporaryRT(int nameId) {
    Command c{"ReleaseTemporaryRT", Shader::PropertyName(nameId)};
    c.ints[0] = nameId;
    m_commands.push_back(std::move(c));
}

void CommandBuffer::Blit(RenderTargetIdentifier source, RenderTargetIdentifier destination,
                         std::shared_ptr<Material> material, int pass) {
    Command c{"Blit"};
    c.first = std::move(source);
    c.second = std::move(destination);
    c.material = std::move(material);
    c.ints[1] = pass;
    m_commands.push_back(std::move(c));
}

nlohmann::json CommandBuffer::Describe(const Command& c) {
    // The double braces make an object with one key; a single pair would make an array of two
    // strings.
    nlohmann::json d = {{"op", c.op}};
    if (!c.name.empty()) d["name"] = c.name;
    if (c.op == "SetGlobalFloat") d["value"] = c.number;
    if (c.op == "SetGlobalVector") d["value"] = Vec4Json(c.vector);
    if (c.op == "SetGlobalVectorArray") {
        d["values"] = nlohmann::json::array();
        for (const auto& v : c.vectors) d["values"].push_back(Vec4Json(v));
    }
    if (c.op == "SetGlobalTexture") d["texture"] = c.first.Describe();
    if (c.op == "SetRenderTarget") {
        d["color"] = c.first.Describe();
        d["depth"] = c.second.Describe();
    }
    if (c.op == "ClearRenderTarget") {
        d["clearDepth"] = c.flags[0];
        d["clearColor"] = c.flags[1];
        d["color"] = Vec4Json(c.vector);
        d["depthValue"] = c.number;
    }
    if (c.op == "DrawMesh") {
        d["mesh"] = c.mesh ? c.mesh->Name() : std::string();
        d["subMesh"] = c.ints[0];
    }
    if (c.op == "GetTemporaryRT") {
        d["width"] = c.ints[1];
        d["height"] = c.ints[2];
        d["depthBits"] = c.ints[3];
        d["filter"] = static_cast<int>(c.filter);
        d["format"] = static_cast<int>(c.format);
    }
    if (c.op == "Blit") {
        d["source"] = c.first.Describe();
        d["destination"] = c.second.Describe();
    }
    // These tests are independent, not an else chain: a DrawMesh or Blit record has passed its own
    // block above and gets the shared keys here.
    if (c.op == "DrawMesh" || c.op == "Blit") {
        d["material"] = c.material ? c.material->Name() : std::string();
        d["pass"] = c.ints[1];
    }
    return d;
}

nlohmann::json CommandBuffer::Describe() const {
    nlohmann::json commands = nlohmann::json::array();
    for (const auto& c : m_commands) commands.push_back(Describe(c));
    return {{"name", m_name}, {"commands", commands}};
}

// Runs the records in order and returns one description for each. The temporaries list belongs to
// the caller, so a buffer can release what an earlier one took if both are given the same list.
nlohmann::json CommandBuffer::Execute(const Camera* camera, std::vector<Temporary>& temporaries) const {
    nlohmann::json ran = nlohmann::json::array();
    for (const auto& c : m_commands) {
        nlohmann::json d = Describe(c);
        if (c.op == "SetGlobalFloat") Shader::SetGlobalFloat(c.name, c.number);
        if (c.op == "SetGlobalVector") Shader::SetGlobalVector(c.name, c.vector);
        if (c.op == "SetGlobalVectorArray") Shader::SetGlobalVectorArray(c.name, c.vectors);
        // Render targets are no pictures; only a picture becomes the global.
        if (c.op == "SetGlobalTexture" && c.first.kind == RenderTargetIdentifier::Kind::Texture)
            Shader::SetGlobalTexture(c.name, c.first.texture);
        if (c.op == "GetTemporaryRT") {
            // With a camera of 1920 x 1080, a recorded -1 x 512 becomes 1920 x 512. Without a
            // camera, -1 becomes 1.
            const int width = c.ints[1] == -1 ? (camera ? camera->PixelWidth() : 1) : c.ints[1];
            const int height = c.ints[2] == -1 ? (camera ? camera->PixelHeight() : 1) : c.ints[2];
            // The lower limit of 1 covers a camera whose pixel size comes out as 0.
            auto texture = RenderTexturePool::Instance().Take(std::max(width, 1), std::max(height, 1),
                                                              c.ints[3], c.format);
            texture->filterMode = c.filter;
            temporaries.push_back({c.ints[0], texture});
            // Replaces the recorded size, which may be -1, with the size of the texture really
            // taken.
            d["width"] = texture->Width();
            d["height"] = texture->Height();
            d["texture"] = texture->Name();
        }
        if (c.op == "ReleaseTemporaryRT") {
            // Gives back the oldest temporary under this id, so two takes of one id need two
            // releases. An id that is not in the list changes nothing.
            for (auto it = temporaries.begin(); it != temporaries.end(); ++it) {
                if (it->nameId != c.ints[0]) continue;
                RenderTexturePool::Instance().GiveBack(it->texture);
                temporaries.erase(it);
                // The erase has invalidated the iterator, so the loop must end here.
                break;
            }
        }
        ran.push_back(std::move(d));
    }
    return ran;
}

}  // namespace host
