#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include "pb/PbPlan.h"

struct lua_State;

namespace pb {

// The message and enum types one Lua state has loaded. Every load builds a
// new descriptor pool from all files known so far (a file loaded again under
// the same name replaces the old one), so a failed load changes nothing.
class PbRegistry {
public:
    // The registry of `L`'s state, made on first use and freed with the state.
    static PbRegistry& Of(lua_State* L);

    // A serialized FileDescriptorSet. False, with the reason, when it does not
    // parse or does not build.
    bool Load(const std::string& bytes, std::string& error);
    void Clear();
    // Forgets one type: it is unknown until a file defining it is loaded again.
    void Clear(const std::string& typeName);

    // Remembers the last type found, since a script mostly sends and reads
    // one type many times over.
    const google::protobuf::Descriptor* FindMessage(const std::string& name);
    // That last type when `name` (size bytes) is its name as found, else null.
    const google::protobuf::Descriptor* LastMessage(const char* name, size_t size) const {
        return m_lastType && size == m_lastName.size() && m_lastName.compare(0, size, name, size) == 0
                   ? m_lastType
                   : nullptr;
    }
    const google::protobuf::EnumDescriptor* FindEnum(const std::string& name) const;
    // The encoding plans of the current pool's types.
    PbPlans& Plans() { return m_plans; }
    // A buffer for encoded bytes, reused from call to call.
    std::string& Scratch() { return m_scratch; }
    // Every visible type: (full name, is an enum), sorted by name.
    std::vector<std::pair<std::string, bool>> Types() const;

    static std::string Normalize(const std::string& name);

private:
    bool Rebuild(std::map<std::string, google::protobuf::FileDescriptorProto> files, std::string& error);

    std::map<std::string, google::protobuf::FileDescriptorProto> m_files;
    std::unique_ptr<google::protobuf::DescriptorPool> m_pool;
    std::set<std::string> m_hidden;
    PbPlans m_plans;
    std::string m_lastName;
    const google::protobuf::Descriptor* m_lastType = nullptr;
    std::string m_scratch;
};

}  // namespace pb
