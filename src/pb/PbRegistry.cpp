/*
 * Keeps the protobuf types loaded into one Lua state and answers lookups by name. The object lives
 * in a userdata in the Lua registry, so the state's garbage collector ends its life. Load merges
 * new files into a copy of the known ones, and Rebuild builds a whole new pool from it, replacing
 * the current state only after every file has built. Plans and the remembered type point into the
 * pool, so they are dropped whenever the pool is replaced or released. Clearing a single type just
 * hides its name, which the lookups check first.
 */
#include "pb/PbRegistry.h"

#include <lua.hpp>

#include <functional>
#include <new>

namespace pb {

namespace {
using google::protobuf::DescriptorPool;
using google::protobuf::FileDescriptorProto;

const char kRegistryKey[] = "pb.registry";

// Runs the destructor without freeing, because the memory belongs to the Lua userdata.
int CollectRegistry(lua_State* L) {
    static_cast<PbRegistry*>(lua_touserdata(L, 1))->~PbRegistry();
    return 0;
}

class Collector : public DescriptorPool::ErrorCollector {
public:
    void AddError(const std::string& file, const std::string& element, const google::protobuf::Message*,
                  ErrorLocation, const std::string& message) override {
        // One bad file can report several errors; the first is kept. The text reads like
        // 'a.proto': pkg.Msg: reason, without the middle part when no element is named.
        if (text.empty()) text = "'" + file + "': " + (element.empty() ? "" : element + ": ") + message;
    }
    std::string text;
};

// Recurses through nested messages and adds their enums. The entry types generated for map fields
// are among the nested ones, so callers that list types must filter them.
void AddTypes(const google::protobuf::Descriptor* message, std::set<std::string>& names) {
    names.insert(message->full_name());
    for (int i = 0; i < message->nested_type_count(); ++i) AddTypes(message->nested_type(i), names);
    for (int i = 0; i < message->enum_type_count(); ++i) names.insert(message->enum_type(i)->full_name());
}
}  // namespace

PbRegistry& PbRegistry::Of(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, kRegistryKey);
    auto* registry = static_cast<PbRegistry*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    // Nothing is stored under the key on the first call, and lua_touserdata then gives null.
    if (registry) return *registry;
    void* memory = lua_newuserdata(L, sizeof(PbRegistry));
    // Constructed before the metatable is attached, so __gc cannot meet an object that does not
    // exist yet.
    registry = new (memory) PbRegistry();
    lua_newtable(L);
    lua_pushcfunction(L, &CollectRegistry);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_setfield(L, LUA_REGISTRYINDEX, kRegistryKey);
    return *registry;
}

// Strips one leading dot, the mark of a fully qualified name, since the pool's lookups expect
// names without it.
std::string PbRegistry::Normalize(const std::string& name) {
    return !name.empty() && name.front() == '.' ? name.substr(1) : name;
}

bool PbRegistry::Load(const std::string& bytes, std::string& error) {
    google::protobuf::FileDescriptorSet set;
    if (!set.ParseFromString(bytes)) {
        error = "Failed to load descriptors: the bytes are not a FileDescriptorSet.";
        return false;
    }
    // Works on a copy, so a failure further down leaves the loaded files as they were.
    auto files = m_files;
    std::set<std::string> added;
    for (const auto& file : set.file()) {
        if (file.name().empty()) {
            error = "Failed to load descriptors: a file has no name.";
            return false;
        }
        // A file of the same name is replaced, and within one set the later entry wins.
        files[file.name()] = file;
        added.insert(file.name());
    }
    if (!Rebuild(std::move(files), error)) return false;
    // Types of the files just loaded are visible again after a Clear(type).
    for (const auto& name : added) {
        const auto* file = m_pool->FindFileByName(name);
        if (!file) continue;
        std::set<std::string> names;
        for (int i = 0; i < file->message_type_count(); ++i) AddTypes(file->message_type(i), names);
        for (int i = 0; i < file->enum_type_count(); ++i) names.insert(file->enum_type(i)->full_name());
        // Covers the files of this load and no others, so a type hidden earlier in another file
        // stays hidden even though the pool was rebuilt.
        for (const auto& type : names) m_hidden.erase(type);
    }
    return true;
}

bool PbRegistry::Rebuild(std::map<std::string, FileDescriptorProto> files, std::string& error) {
    auto pool = std::make_unique<DescriptorPool>();
    std::set<std::string> building;
    // Builds a file after its imports, as the pool requires. A file already in the pool was
    // finished through an earlier import and is skipped.
    std::function<bool(const std::string&)> build = [&](const std::string& name) -> bool {
        if (pool->FindFileByName(name)) return true;
        auto it = files.find(name);
        if (it == files.end()) {
            // Well-known imports the process carries need not be loaded.
            const auto* known = DescriptorPool::generated_pool()->FindFileByName(name);
            if (!known) {
                error = "Failed to load descriptors: '" + name + "' is imported but not loaded.";
                return false;
            }
            FileDescriptorProto proto;
            known->CopyTo(&proto);
            // Inserting is allowed while the loop below walks the map, since std::map iterators
            // stay valid. The added file ends up in m_files, so Types lists its types too.
            it = files.emplace(name, std::move(proto)).first;
        }
        // A finished file has already returned above, so a name met here twice is still waiting
        // for its own imports. With a importing b and b importing a, the second visit to a stops
        // here.
        if (!building.insert(name).second) {
            error = "Failed to load descriptors: '" + name + "' imports itself.";
            return false;
        }
        for (const auto& dependency : it->second.dependency())
            if (!build(dependency)) return false;
        Collector collector;
        if (!pool->BuildFileCollectingErrors(it->second, &collector)) {
            error = "Failed to load descriptors: " + collector.text + ".";
            return false;
        }
        return true;
    };
    for (const auto& [name, proto] : files)
        if (!build(name)) return false;
    // From here on nothing can fail. Plans and the last type go first, because assigning the new
    // pool destroys the descriptors they point to.
    m_plans.Clear();
    m_lastType = nullptr;
    m_pool = std::move(pool);
    m_files = std::move(files);
    return true;
}

// Also forgets the hidden names, so a later load starts with every type visible. The scratch
// buffer keeps its capacity.
void PbRegistry::Clear() {
    m_lastType = nullptr;
    m_plans.Clear();
    m_pool.reset();
    m_files.clear();
    m_hidden.clear();
}

void PbRegistry::Clear(const std::string& typeName) {
    // LastMessage does not look at the hidden names, so a remembered type would stay reachable.
    // The descriptor remains in the pool, and other types that use it still work.
    m_lastType = nullptr;
    m_hidden.insert(Normalize(typeName));
}

const google::protobuf::Descriptor* PbRegistry::FindMessage(const std::string& name) {
    const std::string full = Normalize(name);
    if (!m_pool || m_hidden.count(full)) return nullptr;
    const auto* type = m_pool->FindMessageTypeByName(full);
    if (type) {
        // Stored as the caller spelled it, dot included, because LastMessage compares raw bytes. A
        // script that switches between "a.B" and ".a.B" takes the full lookup each time.
        m_lastName = name;
        m_lastType = type;
    }
    return type;
}

const google::protobuf::EnumDescriptor* PbRegistry::FindEnum(const std::string& name) const {
    const std::string full = Normalize(name);
    if (!m_pool || m_hidden.count(full)) return nullptr;
    return m_pool->FindEnumTypeByName(full);
}

std::vector<std::pair<std::string, bool>> PbRegistry::Types() const {
    std::vector<std::pair<std::string, bool>> out;
    if (!m_pool) return out;
    // The set gives the sorted order and holds each name once.
    std::set<std::string> names;
    for (const auto& [fileName, proto] : m_files) {
        const auto* file = m_pool->FindFileByName(fileName);
        if (!file) continue;
        for (int i = 0; i < file->message_type_count(); ++i) AddTypes(file->message_type(i), names);
        for (int i = 0; i < file->enum_type_count(); ++i) names.insert(file->enum_type(i)->full_name());
    }
    for (const auto& name : names) {
        if (m_hidden.count(name)) continue;
        const auto* message = m_pool->FindMessageTypeByName(name);
        // Map entry types are generated by protobuf for map fields, so they are left out of the
        // list.
        if (message && message->options().map_entry()) continue;
        // The names come from messages and enums alone, so one that is not a message is an enum.
        out.emplace_back(name, message == nullptr);
    }
    return out;
}

}  // namespace pb
