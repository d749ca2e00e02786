/*
 * Stores per-material property values in separate maps by type, all keyed by the ids that
 * Shader::PropertyToID gives. Numeric getters look in the maps first and fall back on the shader's
 * declared default, so the code relies on m_shader never being null; the constructor and SetShader
 * both refuse a null one. Read builds a material from JSON by writing into the same maps, section
 * by section, and the order of the sections settles which value wins. Copies share shader and
 * textures through their pointers but own their maps. A process-wide counter follows construction
 * and destruction.
 */
#include "platform/graphics/Material.h"

#include <atomic>
#include <cstdint>
#include <stdexcept>

#include "platform/graphics/JsonRead.h"

namespace host {

namespace {
// Each constructor adds one, and either Destroy or the destructor takes it off again, with
// IsDestroyed deciding which.
std::atomic<int> g_live{0};
constexpr size_t kMaxValues = 4096;
constexpr size_t kMaxArrayLength = 65536;

// A missing key yields a shared empty object, so callers can loop over an optional section without
// testing for it. The result otherwise refers into `doc`, which must outlive the loop. A section
// of 4096 values passes and one of 4097 fails.
const nlohmann::json& ObjectAt(const nlohmann::json& doc, const char* key, const std::string& entry) {
    static const nlohmann::json empty = nlohmann::json::object();
    if (!doc.contains(key)) return empty;
    const auto& v = doc[key];
    if (!v.is_object()) jsonread::Fail(entry, std::string("'") + key + "' must be an object");
    if (v.size() > kMaxValues) jsonread::Fail(entry, std::string("'") + key + "' holds too many values");
    return v;
}
}  // namespace

// The base is initialised before the body can reject a null shader, so the name expression tests
// `shader` itself before asking for its declared name. The throw comes before the count is raised,
// because the destructor does not run for an object whose constructor threw.
Material::Material(std::shared_ptr<Shader> shader, std::string name, std::string path)
    : Asset(name.empty() && shader ? shader->DeclaredName() : std::move(name), std::move(path)) {
    if (!shader) throw std::invalid_argument("Failed to make a material: it needs a shader.");
    m_shader = std::move(shader);
    ++g_live;
}

// The copy gets an empty path, so it does not pass for the bundle entry its source came from.
// Shader and textures are shared with the source, while later changes to values or keywords stay
// separate.
Material::Material(const Material& source)
    : Asset(source.Name(), ""),
      m_shader(source.m_shader),
      m_renderQueue(source.m_renderQueue),
      m_floats(source.m_floats),
      m_ints(source.m_ints),
      m_vectors(source.m_vectors),
      m_matrices(source.m_matrices),
      m_textures(source.m_textures),
      m_arrays(source.m_arrays),
      m_keywords(source.m_keywords) {
    hideFlags = source.hideFlags;
    ++g_live;
}

Material::~Material() {
    // A material already destroyed has left the count in Destroy, so it must not be subtracted
    // twice.
    if (!IsDestroyed()) --g_live;
}

void Material::Destroy() {
    if (IsDestroyed()) return;
    Asset::Destroy();
    --g_live;
}

int Material::LiveCount() {
    return g_live.load();
}

// Values stay in the maps when the shader changes, including those the new shader does not
// declare; HasProperty still reports them.
void Material::SetShader(std::shared_ptr<Shader> shader) {
    if (!shader)
        throw std::invalid_argument("Failed to set the shader of material '" + Name() + "': it is null.");
    m_shader = std::move(shader);
}

void Material::SetRenderQueue(int queue) {
    // Zero is a real queue of the material's own; only -1 hands the choice back to the shader.
    if (queue < -1 || queue > 5000)
        throw std::invalid_argument("Failed to set the render queue of material '" + Name() +
                                    "': it must be -1 or within 0..5000.");
    m_renderQueue = queue;
}

int Material::ColorId() {
    // The id is looked up on the first call and reused, which spares the colour accessors a name
    // lookup each time.
    static const int id = Shader::PropertyToID("_Color");
    return id;
}

glm::vec4 Material::DefaultVector(int id) const {
    if (const ShaderProperty* p = m_shader->FindProperty(id)) return p->defaultValue;
    return glm::vec4(0.0f);
}

// A value stored as an int also answers a float read: after SetInt(id, 3) alone this returns 3.0.
// When both maps hold the id, each getter prefers its own type, since setting one does not remove
// the other. The last resort is the x component of the shader's default vector.
float Material::GetFloat(int id) const {
    auto it = m_floats.find(id);
    if (it != m_floats.end()) return it->second;
    auto ii = m_ints.find(id);
    if (ii != m_ints.end()) return static_cast<float>(ii->second);
    return DefaultVector(id).x;
}

int Material::GetInt(int id) const {
    auto it = m_ints.find(id);
    if (it != m_ints.end()) return it->second;
    auto fi = m_floats.find(id);
    // The cast drops the fraction towards zero, so 2.7 reads as 2 and -2.7 as -2.
    if (fi != m_floats.end()) return static_cast<int>(fi->second);
    return static_cast<int>(DefaultVector(id).x);
}

// Unlike the numeric getters, this does not consult the shader; an unset matrix reads as identity.
glm::mat4 Material::GetMatrix(const std::string& name) const {
    auto it = m_matrices.find(Shader::PropertyToID(name));
    return it == m_matrices.end() ? glm::mat4(1.0f) : it->second;
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& name) const {
    auto it = m_textures.find(Shader::PropertyToID(name));
    return it == m_textures.end() ? nullptr : it->second;
}

void Material::SetTexture(const std::string& name, std::shared_ptr<Texture> texture) {
    // A null texture is stored as an entry rather than erasing one, so HasProperty still finds the
    // id afterwards.
    m_textures[Shader::PropertyToID(name)] = std::move(texture);
}

// Without a stored vector the result is scale 1 and offset 0, which leaves texture coordinates
// unchanged.
glm::vec4 Material::StOf(const std::string& name) const {
    auto it = m_vectors.find(Shader::PropertyToID(name + "_ST"));
    return it == m_vectors.end() ? glm::vec4(1, 1, 0, 0) : it->second;
}

glm::vec2 Material::GetTextureScale(const std::string& name) const {
    glm::vec4 st = StOf(name);
    return {st.x, st.y};
}

glm::vec2 Material::GetTextureOffset(const std::string& name) const {
    glm::vec4 st = StOf(name);
    return {st.z, st.w};
}

// Reads the whole vector and writes it back so that the offset survives. From an unset state,
// scale (2, 3) stores (2, 3, 0, 0); a following offset of (0.5, 0.25) makes it (2, 3, 0.5, 0.25).
void Material::SetTextureScale(const std::string& name, const glm::vec2& scale) {
    glm::vec4 st = StOf(name);
    m_vectors[Shader::PropertyToID(name + "_ST")] = glm::vec4(scale, st.z, st.w);
}

void Material::SetTextureOffset(const std::string& name, const glm::vec2& offset) {
    glm::vec4 st = StOf(name);
    m_vectors[Shader::PropertyToID(name + "_ST")] = glm::vec4(st.x, st.y, offset);
}

std::vector<glm::vec4> Material::GetVectorArray(const std::string& name) const {
    auto it = m_arrays.find(Shader::PropertyToID(name));
    return it == m_arrays.end() ? std::vector<glm::vec4>{} : it->second;
}

void Material::SetVectorArray(const std::string& name, std::vector<glm::vec4> values) {
    m_arrays[Shader::PropertyToID(name)] = std::move(values);
}

bool Material::HasProperty(int id) const {
    if (m_shader->FindProperty(id)) return true;
    return m_floats.count(id) || m_ints.count(id) || m_vectors.count(id) || m_matrices.count(id) ||
           m_textures.count(id) || m_arrays.count(id);
}

void Material::CopyPropertiesFromMaterial(const Material& source) {
    // Each map is replaced, not merged, so values that `source` lacks disappear here. Copying from
    // itself would change nothing and is skipped.
    if (&source == this) return;
    m_floats = source.m_floats;
    m_ints = source.m_ints;
    m_vectors = source.m_vectors;
    m_matrices = source.m_matrices;
    m_textures = source.m_textures;
    m_arrays = source.m_arrays;
    m_keywords = source.m_keywords;
}

// Any failure leaves by exception, and the half-filled material is then released with its shared
// pointer, so callers never receive a partial one.
std::shared_ptr<Material> Material::Read(const std::string& entryPath, const std::string& bytes,
                                         const AssetLoader& siblings) {
    using namespace jsonread;
    nlohmann::json doc = Parse(bytes, entryPath);
    if (!doc.contains("shader")) Fail(entryPath, "a material needs a 'shader'");
    std::string shaderName = String(doc["shader"], entryPath, "shader");
    auto shader = Shader::Find(shaderName);
    if (!shader) Fail(entryPath, "unknown shader '" + shaderName + "'");
    auto material = std::make_shared<Material>(shader, AssetStem(entryPath), entryPath);
    // This writes the field directly, past SetRenderQueue, so the same limits of -1 and 5000 are
    // given here.
    if (doc.contains("queue"))
        material->m_renderQueue = static_cast<int>(Integer(doc["queue"], entryPath, "queue", -1, 5000));
    for (const auto& [key, value] : ObjectAt(doc, "floats", entryPath).items())
        material->m_floats[Shader::PropertyToID(key)] = Float(value, entryPath, "floats");
    for (const auto& [key, value] : ObjectAt(doc, "ints", entryPath).items())
        material->m_ints[Shader::PropertyToID(key)] =
            static_cast<int>(Integer(value, entryPath, "ints", INT32_MIN, INT32_MAX));
    // Both groups fill the same map and "colors" comes second, so a key present in both ends up
    // with its colour value.
    for (const char* group : {"vectors", "colors"})
        for (const auto& [key, value] : ObjectAt(doc, group, entryPath).items())
            material->m_vectors[Shader::PropertyToID(key)] = Vec4(value, entryPath, group);
    for (const auto& [key, value] : ObjectAt(doc, "vectorArrays", entryPath).items()) {
        if (!value.is_array() || value.size() > kMaxArrayLength)
            Fail(entryPath, "'vectorArrays' must hold arrays");
        std::vector<glm::vec4> list;
        for (const auto& v : value) list.push_back(Vec4(v, entryPath, "vectorArrays"));
        material->m_arrays[Shader::PropertyToID(key)] = std::move(list);
    }
    // This runs after "vectors", so a scale or offset here overrides its half of an "_ST" vector
    // given there. With "_MainTex_ST" as [1, 1, 0.5, 0] and a scale of [2, 2], the result is (2,
    // 2, 0.5, 0). "path" is optional; an entry may carry only scale or offset.
    for (const auto& [key, value] : ObjectAt(doc, "textures", entryPath).items()) {
        if (!value.is_object()) Fail(entryPath, "a texture must be an object");
        if (value.contains("path")) {
            std::string path = String(value["path"], entryPath, "path");
            // A missing loader, a failed load that gives null and an asset that is not a Texture
            // all end as null here and share the one error below.
            auto texture =
                siblings ? std::dynamic_pointer_cast<Texture>(siblings(path, AssetKind::Texture)) : nullptr;
            if (!texture) Fail(entryPath, "no texture '" + path + "'");
            material->SetTexture(key, texture);
        }
        if (value.contains("scale")) material->SetTextureScale(key, Vec2(value["scale"], entryPath, "scale"));
        if (value.contains("offset"))
            material->SetTextureOffset(key, Vec2(value["offset"], entryPath, "offset"));
    }
    if (doc.contains("keywords")) {
        const auto& list = doc["keywords"];
        if (!list.is_array() || list.size() > kMaxValues)
            Fail(entryPath, "'keywords' must be an array of strings");
        // The keywords go into a set, so repeated names collapse into one.
        for (const auto& k : list) material->m_keywords.insert(String(k, entryPath, "keywords"));
    }
    return material;
}

}  // namespace host
