#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/host/Asset.h"

namespace host {

enum class ShaderPropertyType { Color = 0, Vector = 1, Float = 2, Range = 3, Texture = 4, Int = 5 };

// A property a shader declares, with the value a material starts from.
struct ShaderProperty {
    std::string name;
    ShaderPropertyType type = ShaderPropertyType::Float;
    glm::vec4 defaultValue{0.0f};  // floats and ints in x
    std::string defaultTexture;    // "white", "black", ... for textures
};

// A shader as the host knows it: nothing is compiled, but its declared name,
// queue, level of detail, properties and passes are what materials and the
// scripts read. ".shader" assets are JSON:
//   {"name": "UI/Foo", "queue": 3000, "lod": 100, "passes": 1,
//    "properties": [{"name": "_Color", "type": "Color", "default": [1,1,1,1]}]}
class Shader : public Asset {
public:
    static constexpr AssetKind StaticKind = AssetKind::Shader;
    static constexpr const char* FallbackName = "Unlit/Transparent Colored";

    Shader(std::string name, std::string path, std::string declaredName, int renderQueue, int maximumLOD,
           int passCount, std::vector<ShaderProperty> properties);
    AssetKind Kind() const override { return AssetKind::Shader; }

    // Reads a ".shader" entry; throws std::runtime_error naming it.
    static std::shared_ptr<Shader> Read(const std::string& entryPath, const std::string& bytes);

    // The shader of that declared name among the loaded shader assets, the
    // ".shader" entries of the loaded bundles and the built-in "shaders/"
    // folder, else the compiled-in "Unlit/Transparent Colored"; null for an
    // empty or unknown name.
    static std::shared_ptr<Shader> Find(const std::string& name);

    // The declared name ("UI/Foo"), which Find matches.
    const std::string& DeclaredName() const { return m_declaredName; }
    int RenderQueue() const { return m_renderQueue; }
    int MaximumLOD() const { return m_maximumLOD; }
    void SetMaximumLOD(int lod) { m_maximumLOD = lod; }
    int PassCount() const { return m_passCount; }
    const std::vector<ShaderProperty>& Properties() const { return m_properties; }
    const ShaderProperty* FindProperty(int id) const;
    int FindPropertyIndex(const std::string& name) const;

    // Ids of property names, stable for the life of the process.
    static int PropertyToID(const std::string& name);
    static std::string PropertyName(int id);

    // Global values every material sees where it sets none itself.
    static void SetGlobalFloat(const std::string& name, float value);
    static void SetGlobalFloat(int id, float value);
    static float GetGlobalFloat(const std::string& name);
    static void SetGlobalVector(const std::string& name, const glm::vec4& value);
    static void SetGlobalVector(int id, const glm::vec4& value);
    static glm::vec4 GetGlobalVector(const std::string& name);
    static void SetGlobalColor(const std::string& name, const glm::vec4& value) {
        SetGlobalVector(name, value);
    }
    static glm::vec4 GetGlobalColor(const std::string& name) { return GetGlobalVector(name); }
    static void SetGlobalMatrix(const std::string& name, const glm::mat4& value);
    static glm::mat4 GetGlobalMatrix(const std::string& name);
    static void SetGlobalTexture(const std::string& name, std::shared_ptr<Texture> texture);
    static std::shared_ptr<Texture> GetGlobalTexture(const std::string& name);
    static void SetGlobalVectorArray(const std::string& name, std::vector<glm::vec4> values);
    static std::vector<glm::vec4> GetGlobalVectorArray(const std::string& name);
    static void EnableKeyword(const std::string& keyword);
    static void DisableKeyword(const std::string& keyword);
    static bool IsKeywordEnabled(const std::string& keyword);
    static int GlobalMaximumLOD();
    static void SetGlobalMaximumLOD(int lod);
    // Back to no globals and the built-in folder unread (a new host).
    static void ResetGlobals();

private:
    std::string m_declaredName;
    int m_renderQueue;
    int m_maximumLOD;
    int m_passCount;
    std::vector<ShaderProperty> m_properties;
};

}  // namespace host
