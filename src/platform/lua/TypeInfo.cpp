/*
 * Keeps a process-wide table from C++ type to TypeInfo and answers is-a questions and upcasts by
 * searching the base links that AddBase records. PathTo does the search and caches its answer per
 * target. IsA asks only whether a path exists, while CastToBase applies the path's casters in
 * turn.
 */
#include "platform/lua/TypeInfo.h"

#include <cxxabi.h>

#include <cstdlib>

namespace luab {

namespace {
std::unordered_map<std::type_index, TypeInfo*>& Known() {
    static std::unordered_map<std::type_index, TypeInfo*> known;
    return known;
}

// Bumped by every AddBase, so cached paths (also "not a base") never go stale.
size_t g_baseEpoch = 1;

// Cuts after the last scope mark before any template arguments, so a::B<c::D> gives B<c::D>.
std::string ShortName(const std::string& cppName) {
    auto templ = cppName.find('<');
    auto scope = cppName.rfind("::", templ == std::string::npos ? std::string::npos : templ);
    return scope == std::string::npos ? cppName : cppName.substr(scope + 2);
}
}  // namespace

// Falls back to the mangled name on failure. The demangler allocates the text with malloc, hence
// the free.
std::string DemangledName(const std::type_info& info) {
    int status = 0;
    char* text = abi::__cxa_demangle(info.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && text ? text : info.name();
    std::free(text);
    return out;
}

void RegisterTypeInfo(TypeInfo* info) {
    Known()[info->Cpp()] = info;
}

TypeInfo* TypeInfo::Find(std::type_index cpp) {
    auto it = Known().find(cpp);
    return it == Known().end() ? nullptr : it->second;
}

TypeInfo::TypeInfo(std::type_index cpp, std::string cppName) : m_cpp(cpp) {
    m_name = ShortName(cppName);
    m_fullName = m_name;
}

void TypeInfo::SetNames(std::string name, std::string fullName) {
    m_name = std::move(name);
    m_fullName = std::move(fullName);
}

// Adding a known base again keeps its first caster and the cached paths.
void TypeInfo::AddBase(TypeInfo* base, Caster upcast) {
    for (auto& [known, cast] : m_bases)
        if (known == base) return;
    m_bases.emplace_back(base, upcast);
    ++g_baseEpoch;
}

std::optional<std::vector<TypeInfo::Caster>> TypeInfo::PathTo(const TypeInfo* target) const {
    if (target == this) return std::vector<Caster>{};
    // The epoch is shared by all types because a base added to an ancestor also changes the paths
    // of its descendants.
    if (m_pathsEpoch != g_baseEpoch) {
        m_paths.clear();
        m_pathsEpoch = g_baseEpoch;
    }
    auto cached = m_paths.find(target);
    if (cached != m_paths.end()) return cached->second;
    std::optional<std::vector<Caster>> found;
    for (auto& [base, cast] : m_bases) {
        if (auto rest = base->PathTo(target)) {
            // This type's cast comes first, since each caster takes the pointer the previous one
            // returned.
            std::vector<Caster> path{cast};
            path.insert(path.end(), rest->begin(), rest->end());
            found = std::move(path);
            break;
        }
    }
    m_paths.emplace(target, found);
    return found;
}

bool TypeInfo::IsA(const TypeInfo* target) const {
    return target == this || PathTo(target).has_value();
}

void* TypeInfo::CastToBase(const TypeInfo* target, void* object) const {
    auto path = PathTo(target);
    if (!path) return nullptr;
    for (Caster cast : *path) object = cast(object);
    return object;
}

}  // namespace luab
