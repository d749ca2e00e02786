/*
 * Reads shader descriptions from JSON, finds shaders by their declared name and keeps the global
 * shader values. Read parses a document and registers the result in a process-wide list, which
 * Find searches first before it loads from bundles, then from the built-in folder, and at last
 * tries a fixed fallback. Global values are keyed by integer ids that PropertyToID hands out per
 * name. The id table and the shader lists each have their own mutex; neither is held while assets
 * are loaded, because Read takes the shader one itself.
 */
#include "platform/graphics/Shader.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

#include "platform/graphics/JsonRead.h"
#include "platform/host/AssetBundle.h"
#include "platform/host/Host.h"
#include "platform/host/Resources.h"

namespace host {

namespace {

// Upper limits on what one shader document may declare; Read fails when either is exceeded.
constexpr int kMaxProperties = 4096;
constexpr int kMaxPasses = 1024;

// Two views of one table: ids maps a name to its number, and names[number] gives the name back.
// Both are changed together under the mutex, and entries are never removed.
struct PropertyIds {
    std::mutex mutex;
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names{""};  // id 0 is no name
};

PropertyIds& Ids() {
    static PropertyIds ids;
    return ids;
}

// One map per value type, so the same name can hold a float and a vector at once without either
// replacing the other.
struct Globals {
    std::unordered_map<int, float> floats;
    std::unordered_map<int, glm::vec4> vectors;
    std::unordered_map<int, glm::mat4> matrices;
    std::unordered_map<int, std::shared_ptr<Texture>> textures;
    std::unordered_map<int, std::vector<glm::vec4>> arrays;
    std::set<std::string> keywords;
    int maximumLOD = INT_MAX;
};

Globals& TheGlobals() {
    static Globals globals;
    return globals;
}

// Every shader read from bytes, so Find sees them while they live.
struct Known {
    std::mutex mutex;
    // Weak references, so being listed here doesn't keep a shader alive.
    std::vector<std::weak_ptr<Shader>> loaded;
    std::vector<std::weak_ptr<AssetBundle>> scannedBundles;
    // Strong references: these shaders stay alive until ResetGlobals.
    std::vector<std::shared_ptr<Shader>> builtIn;
    bool builtInRead = false;
};

Known& TheKnown() {
    static Known known;
    return known;
}

// Returns the live shader that declares this name, or null. The list is searched from the back, so
// when two shaders declare the same name the one read last wins.
std::shared_ptr<Shader> MatchLoaded(const std::string& name) {
    auto& known = TheKnown();
    std::lock_guard lock(known.mutex);
    std::erase_if(known.loaded, [](const std::weak_ptr<Shader>& w) { return w.expired(); });
    for (auto it = known.loaded.rbegin(); it != known.loaded.rend(); ++it)
        if (auto s = it->lock())
            if (!s->IsDestroyed() && s->DeclaredName() == name) return s;
    return nullptr;
}

bool EndsWithShader(const std::string& entry) {
    static const std::string ext = ".shader";
    // Must come first, as stepping back seven characters from the end of a shorter string would
    // leave its range.
    if (entry.size() < ext.size()) return false;
    // Only the entry's characters are lowered, since ext is lower case already; "Glow.SHADER"
    // therefore matches.
    return std::equal(ext.begin(), ext.end(), entry.end() - static_cast<long>(ext.size()),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// Loads the ".shader" entries of bundles not looked at yet; loading them
// puts them among the known shaders.
void ScanBundles() {
    auto* h = Host::CurrentOrNull();
    if (!h) return;
    for (const auto& bundle : h->LoadedBundles()) {
        {
            auto& known = TheKnown();
            // Held for the bookkeeping only. The block ends before LoadAsset, because Read locks
            // this mutex and std::mutex can't be locked twice by one thread.
            std::lock_guard lock(known.mutex);
            std::erase_if(known.scannedBundles,
                          [](const std::weak_ptr<AssetBundle>& w) { return w.expired(); });
            bool seen = std::any_of(known.scannedBundles.begin(), known.scannedBundles.end(),
                                    [&](const std::weak_ptr<AssetBundle>& w) { return w.lock() == bundle; });
            if (seen) continue;
            // Marked before its entries are loaded, so a Find made during the loading doesn't
            // start on the same bundle again.
            known.scannedBundles.push_back(bundle);
        }
        for (const auto& entry : bundle->GetAllAssetNames())
            if (EndsWithShader(entry)) bundle->LoadAsset(entry, AssetKind::Shader);
    }
}

// Loads every shader file under the built-in "shaders" folder once and holds on to the results. A
// missing folder or a file error is passed over quietly, since Find treats this as one more place
// to look.
void ReadBuiltInFolder() {
    auto* h = Host::CurrentOrNull();
    {
        auto& known = TheKnown();
        std::lock_guard lock(known.mutex);
        // Without a host the flag stays unset, so a later call can still do the reading once a
        // host exists.
        if (known.builtInRead || !h) return;
        known.builtInRead = true;
    }
    const std::string& folder = h->BuiltIn().Folder();
    if (folder.empty()) return;
    std::error_code ec;
    std::filesystem::path root = std::filesystem::path(folder) / "shaders";
    if (!std::filesystem::is_directory(root, ec)) return;
    std::vector<std::shared_ptr<Shader>> found;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec) || !EndsWithShader(it->path().filename().string())) continue;
        // Relative to the built-in folder and not to root, so the "shaders/" part stays in the
        // path.
        std::string rel = std::filesystem::relative(it->path(), folder, ec).generic_string();
        if (ec) continue;
        // Cuts the seven characters of ".shader": "shaders/Glow.shader" becomes "shaders/Glow".
        rel = rel.substr(0, rel.size() - 7);
        // The cast gives null when nothing was loaded or the asset isn't a shader, and the file is
        // then skipped.
        if (auto s = std::dynamic_pointer_cast<Shader>(h->BuiltIn().Load(rel, AssetKind::Shader)))
            found.push_back(s);
    }
    // Locked again only now that the loading is over; the results were gathered in a local list
    // until here.
    auto& known = TheKnown();
    std::lock_guard lock(known.mutex);
    for (auto& s : found) known.builtIn.push_back(std::move(s));
}

// Made on first use and kept for the life of the process. It is constructed directly and not
// through Read, so it isn't in the loaded list and Find has to ask for it by name.
const std::shared_ptr<Shader>& Fallback() {
    static const std::shared_ptr<Shader> fallback = std::make_shared<Shader>(
        "Unlit - Transparent Colored", "", Shader::FallbackName, 3000, INT_MAX, 1,
        std::vector<ShaderProperty>{{"_MainTex", ShaderPropertyType::Texture, glm::vec4(0), "white"},
                                    {"_Color", ShaderPropertyType::Color, glm::vec4(1), ""}});
    return fallback;
}

// Type names must match exactly, including case. Fail has to leave by throwing, since the iterator
// is used right after it.
ShaderPropertyType TypeFromName(const std::string& type, const std::string& entry) {
    static const std::map<std::string, ShaderPropertyType> types{
        {"Color", ShaderPropertyType::Color},     {"Vector", ShaderPropertyType::Vector},
        {"Float", ShaderPropertyType::Float},     {"Range", ShaderPropertyType::Range},
        {"Texture", ShaderPropertyType::Texture}, {"Int", ShaderPropertyType::Int}};
    auto it = types.find(type);
    if (it == types.end()) jsonread::Fail(entry, "unknown property type '" + type + "'");
    return it->second;
}

}  // namespace

Shader::Shader(std::string name, std::string path, std::string declaredName, int renderQueue, int maximumLOD,
               int passCount, std::vector<ShaderProperty> properties)
    : Asset(std::move(name), std::move(path)),
      m_declaredName(std::move(declaredName)),
      m_renderQueue(renderQueue),
      m_maximumLOD(maximumLOD),
      m_passCount(passCount),
      m_properties(std::move(properties)) {}

// Builds a shader from a JSON document. Only 'name' is required; without the others the queue is
// 2000, the LOD is INT_MAX, there is one pass and no properties. The shader is registered at the
// very end, so a document that fails on the way leaves the known list unchanged.
std::shared_ptr<Shader> Shader::Read(const std::string& entryPath, const std::string& bytes) {
    using namespace jsonread;
    nlohmann::json doc = Parse(bytes, entryPath);
    if (!doc.contains("name")) Fail(entryPath, "a shader needs a 'name'");
    std::string declared = String(doc["name"], entryPath, "name");
    if (declared.empty()) Fail(entryPath, "a shader needs a 'name'");
    int queue =
        doc.contains("queue") ? static_cast<int>(Integer(doc["queue"], entryPath, "queue", 0, 5000)) : 2000;
    int lod =
        doc.contains("lod") ? static_cast<int>(Integer(doc["lod"], entryPath, "lod", 0, INT_MAX)) : INT_MAX;
    int passes = doc.contains("passes")
                     ? static_cast<int>(Integer(doc["passes"], entryPath, "passes", 0, kMaxPasses))
                     : 1;
    std::vector<ShaderProperty> properties;
    if (doc.contains("properties")) {
        const auto& list = doc["properties"];
        if (!list.is_array()) Fail(entryPath, "'properties' must be an array");
        if (list.size() > static_cast<size_t>(kMaxProperties)) Fail(entryPath, "too many properties");
        for (const auto& p : list) {
            if (!p.is_object() || !p.contains("name")) Fail(entryPath, "a property needs a 'name'");
            ShaderProperty prop;
            prop.name = String(p["name"], entryPath, "name");
            if (prop.name.empty()) Fail(entryPath, "a property needs a 'name'");
            // A property without a type counts as a Float.
            prop.type = p.contains("type") ? TypeFromName(String(p["type"], entryPath, "type"), entryPath)
                                           : ShaderPropertyType::Float;
            // The type decides how the default is read, which is why it is settled first. Without
            // one, the values ShaderProperty starts with remain.
            if (p.contains("default")) {
                const auto& d = p["default"];
                switch (prop.type) {
                    case ShaderPropertyType::Color:
                    case ShaderPropertyType::Vector:
                        prop.defaultValue = Vec4(d, entryPath, "default");
                        break;
                    case ShaderPropertyType::Texture:
                        prop.defaultTexture = String(d, entryPath, "default");
                        break;
                    default:
                        // Float, Range and Int share this case and keep their single number in x.
                        prop.defaultValue.x = Float(d, entryPath, "default");
                        break;
                }
            }
            properties.push_back(std::move(prop));
        }
    }
    // The asset is named after its path, while Find goes by the declared name, so the two can
    // differ.
    auto shader = std::make_shared<Shader>(AssetStem(entryPath), entryPath, std::move(declared), queue, lod,
                                           passes, std::move(properties));
    auto& known = TheKnown();
    std::lock_guard lock(known.mutex);
    // Dropping dead entries at each read keeps the list from growing as shaders come and go.
    std::erase_if(known.loaded, [](const std::weak_ptr<Shader>& w) { return w.expired(); });
    known.loaded.push_back(shader);
    return shader;
}

// Searches from the cheapest place to the dearest and returns null when none has the name. Bundles
// and the built-in folder are read only when the earlier steps found nothing, so a loaded shader
// hides a built-in one with the same declared name.
std::shared_ptr<Shader> Shader::Find(const std::string& name) {
    if (name.empty()) return nullptr;
    if (auto s = MatchLoaded(name)) return s;
    ScanBundles();
    // Asked again because the scan adds what it loads to the known shaders instead of returning
    // it.
    if (auto s = MatchLoaded(name)) return s;
    ReadBuiltInFolder();
    {
        auto& known = TheKnown();
        std::lock_guard lock(known.mutex);
        for (const auto& s : known.builtIn)
            if (s->DeclaredName() == name) return s;
    }
    // Tried last, so a real shader declaring this name is preferred to the fixed one.
    if (name == FallbackName) return Fallback();
    return nullptr;
}

// Goes from id to name and then compares names. The pointer refers into this shader's own list and
// is good only while the shader lives.
const ShaderProperty* Shader::FindProperty(int id) const {
    std::string name = PropertyName(id);
    for (const auto& p : m_properties)
        if (p.name == name) return &p;
    return nullptr;
}

// Gives the first match when a name is declared twice, and -1 when there is none.
int Shader::FindPropertyIndex(const std::string& name) const {
    for (size_t i = 0; i < m_properties.size(); ++i)
        if (m_properties[i].name == name) return static_cast<int>(i);
    return -1;
}

// Gives a name its number, adding it on first sight. Numbers last for the whole process, even
// across ResetGlobals, so callers may keep them.
int Shader::PropertyToID(const std::string& name) {
    auto& ids = Ids();
    std::lock_guard lock(ids.mutex);
    auto it = ids.ids.find(name);
    if (it != ids.ids.end()) return it->second;
    // The next free index in names. Slot 0 is filled from the start, so the first name gets 1 and
    // the second 2.
    int id = static_cast<int>(ids.names.size());
    ids.ids.emplace(name, id);
    ids.names.push_back(name);
    return id;
}

// Returns a copy, because a reference into names could dangle when another thread adds a name and
// the vector moves.
std::string Shader::PropertyName(int id) {
    auto& ids = Ids();
    std::lock_guard lock(ids.mutex);
    // Zero, negative and unassigned ids all give an empty string.
    return id > 0 && static_cast<size_t>(id) < ids.names.size() ? ids.names[static_cast<size_t>(id)]
                                                                : std::string();
}

void Shader::SetGlobalFloat(const std::string& name, float value) {
    SetGlobalFloat(PropertyToID(name), value);
}
void Shader::SetGlobalFloat(int id, float value) {
    TheGlobals().floats[id] = value;
}
float Shader::GetGlobalFloat(const std::string& name) {
    auto& g = TheGlobals().floats;
    // Looking up a name that was never used still gives it an id, though no value is stored for
    // it.
    auto it = g.find(PropertyToID(name));
    // An unset float reads as 0; the other getters likewise answer a zero vector, the identity
    // matrix, a null texture or an empty array, so a caller can't tell unset from set to that
    // value.
    return it == g.end() ? 0.0f : it->second;
}
void Shader::SetGlobalVector(const std::string& name, const glm::vec4& value) {
    SetGlobalVector(PropertyToID(name), value);
}
void Shader::SetGlobalVector(int id, const glm::vec4& value) {
    TheGlobals().vectors[id] = value;
}
glm::vec4 Shader::GetGlobalVector(const std::string& name) {
    auto& g = TheGlobals().vectors;
    auto it = g.find(PropertyToID(name));
    return it == g.end() ? glm::vec4(0.0f) : it->second;
}
void Shader::SetGlobalMatrix(const std::string& name, const glm::mat4& value) {
    TheGlobals().matrices[PropertyToID(name)] = value;
}
glm::mat4 Shader::GetGlobalMatrix(const std::string& name) {
    auto& g = TheGlobals().matrices;
    auto it = g.find(PropertyToID(name));
    return it == g.end() ? glm::mat4(1.0f) : it->second;
}
void Shader::SetGlobalTexture(const std::string& name, std::shared_ptr<Texture> texture) {
    // Holds a strong reference, so the texture stays alive until it is replaced or ResetGlobals
    // runs.
    TheGlobals().textures[PropertyToID(name)] = std::move(texture);
}
std::shared_ptr<Texture> Shader::GetGlobalTexture(const std::string& name) {
    auto& g = TheGlobals().textures;
    auto it = g.find(PropertyToID(name));
    return it == g.end() ? nullptr : it->second;
}
void Shader::SetGlobalVectorArray(const std::string& name, std::vector<glm::vec4> values) {
    TheGlobals().arrays[PropertyToID(name)] = std::move(values);
}
std::vector<glm::vec4> Shader::GetGlobalVectorArray(const std::string& name) {
    auto& g = TheGlobals().arrays;
    auto it = g.find(PropertyToID(name));
    return it == g.end() ? std::vector<glm::vec4>{} : it->second;
}
void Shader::EnableKeyword(const std::string& keyword) {
    TheGlobals().keywords.insert(keyword);
}
void Shader::DisableKeyword(const std::string& keyword) {
    TheGlobals().keywords.erase(keyword);
}
bool Shader::IsKeywordEnabled(const std::string& keyword) {
    return TheGlobals().keywords.count(keyword) > 0;
}
int Shader::GlobalMaximumLOD() {
    return TheGlobals().maximumLOD;
}
void Shader::SetGlobalMaximumLOD(int lod) {
    TheGlobals().maximumLOD = lod;
}

// Clears values, keywords and the LOD limit, and lets the built-in folder and the bundles be read
// afresh, as they may differ under the next host. The loaded list is kept: its entries are weak
// and lapse with their shaders.
void Shader::ResetGlobals() {
    TheGlobals() = Globals{};
    auto& known = TheKnown();
    std::lock_guard lock(known.mutex);
    known.builtIn.clear();
    // Has to be cleared together with builtIn; left true, the emptied list would not be filled
    // again.
    known.builtInRead = false;
    known.scannedBundles.clear();
}

}  // namespace host
