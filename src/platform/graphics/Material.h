#pragma once
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/graphics/Shader.h"
#include "platform/host/Asset.h"

namespace host {

// A shader with values for its properties. Values are kept by property id
// (Shader::PropertyToID); a property reads the material's own value, else
// the shader's declared default, else zero. ".mat" assets are JSON:
//   {"shader": "UI/Foo", "queue": 3100, "floats": {"_Cutoff": 0.5},
//    "ints": {...}, "vectors": {"offsets": [x,y,z,w]}, "colors": {"_Color": [r,g,b,a]},
//    "textures": {"_MainTex": {"path": "tex/a.png", "scale": [1,1], "offset": [0,0]}},
//    "keywords": ["GRAY_ON"]}
// with texture paths naming entries of the same bundle.
class Material : public Asset {
public:
    static constexpr AssetKind StaticKind = AssetKind::Material;

    // Throws std::invalid_argument without a shader. The name defaults to
    // the shader's.
    explicit Material(std::shared_ptr<Shader> shader, std::string name = {}, std::string path = {});
    // A copy with every value, keyword and the queue of `source`.
    explicit Material(const Material& source);
    Material& operator=(const Material&) = delete;
    ~Material() override;
    AssetKind Kind() const override { return AssetKind::Material; }
    void Destroy() override;

    // Reads a ".mat" entry; `siblings` loads its textures. Throws
    // std::runtime_error naming the entry.
    static std::shared_ptr<Material> Read(const std::string& entryPath, const std::string& bytes,
                                          const AssetLoader& siblings);
    // Materials made and not yet destroyed, process-wide.
    static int LiveCount();

    const std::shared_ptr<Shader>& shader() const { return m_shader; }
    void SetShader(std::shared_ptr<Shader> shader);
    // The material's own queue, else (-1) the shader's.
    int RenderQueue() const { return m_renderQueue >= 0 ? m_renderQueue : m_shader->RenderQueue(); }
    int RawRenderQueue() const { return m_renderQueue; }
    void SetRenderQueue(int queue);

    float GetFloat(int id) const;
    float GetFloat(const std::string& name) const { return GetFloat(Shader::PropertyToID(name)); }
    void SetFloat(int id, float value) { m_floats[id] = value; }
    void SetFloat(const std::string& name, float value) { SetFloat(Shader::PropertyToID(name), value); }
    int GetInt(int id) const;
    int GetInt(const std::string& name) const { return GetInt(Shader::PropertyToID(name)); }
    void SetInt(int id, int value) { m_ints[id] = value; }
    void SetInt(const std::string& name, int value) { SetInt(Shader::PropertyToID(name), value); }
    glm::vec4 GetVector(int id) const {
        auto it = m_vectors.find(id);
        return it != m_vectors.end() ? it->second : DefaultVector(id);
    }
    glm::vec4 GetVector(const std::string& name) const { return GetVector(Shader::PropertyToID(name)); }
    void SetVector(int id, const glm::vec4& value) { m_vectors[id] = value; }
    void SetVector(const std::string& name, const glm::vec4& value) {
        SetVector(Shader::PropertyToID(name), value);
    }
    glm::vec4 GetColor(const std::string& name) const { return GetVector(name); }
    void SetColor(const std::string& name, const glm::vec4& value) { SetVector(name, value); }
    // "_Color".
    glm::vec4 Color() const { return GetVector(ColorId()); }
    void SetColor(const glm::vec4& value) { SetVector(ColorId(), value); }
    glm::mat4 GetMatrix(const std::string& name) const;
    void SetMatrix(const std::string& name, const glm::mat4& value) {
        m_matrices[Shader::PropertyToID(name)] = value;
    }
    std::shared_ptr<Texture> GetTexture(const std::string& name) const;
    void SetTexture(const std::string& name, std::shared_ptr<Texture> texture);
    // Scale and offset live in the vector "<name>_ST" as (sx, sy, ox, oy).
    glm::vec2 GetTextureScale(const std::string& name) const;
    glm::vec2 GetTextureOffset(const std::string& name) const;
    void SetTextureScale(const std::string& name, const glm::vec2& scale);
    void SetTextureOffset(const std::string& name, const glm::vec2& offset);
    std::vector<glm::vec4> GetVectorArray(const std::string& name) const;
    void SetVectorArray(const std::string& name, std::vector<glm::vec4> values);
    // Declared by the shader or set on this material.
    bool HasProperty(int id) const;
    bool HasProperty(const std::string& name) const { return HasProperty(Shader::PropertyToID(name)); }

    void EnableKeyword(const std::string& keyword) { m_keywords.insert(keyword); }
    void DisableKeyword(const std::string& keyword) { m_keywords.erase(keyword); }
    bool IsKeywordEnabled(const std::string& keyword) const { return m_keywords.count(keyword) > 0; }
    std::vector<std::string> ShaderKeywords() const { return {m_keywords.begin(), m_keywords.end()}; }
    void SetShaderKeywords(const std::vector<std::string>& keywords) {
        m_keywords = {keywords.begin(), keywords.end()};
    }

    // The values set on this material, by property id.
    const std::unordered_map<int, float>& FloatValues() const { return m_floats; }
    const std::unordered_map<int, glm::vec4>& VectorValues() const { return m_vectors; }

    // Values, textures and keywords of `source`; shader and queue stay.
    void CopyPropertiesFromMaterial(const Material& source);

private:
    static int ColorId();
    glm::vec4 DefaultVector(int id) const;
    glm::vec4 StOf(const std::string& name) const;

    std::shared_ptr<Shader> m_shader;
    int m_renderQueue = -1;
    std::unordered_map<int, float> m_floats;
    std::unordered_map<int, int> m_ints;
    std::unordered_map<int, glm::vec4> m_vectors;
    std::unordered_map<int, glm::mat4> m_matrices;
    std::unordered_map<int, std::shared_ptr<Texture>> m_textures;
    std::unordered_map<int, std::vector<glm::vec4>> m_arrays;
    std::set<std::string> m_keywords;
};

}  // namespace host
