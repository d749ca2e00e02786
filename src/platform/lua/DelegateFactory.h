#pragma once
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/lua/Module.h"

namespace luab {

// The list of callback types scripts can make by name from a Lua function
// (`GestureListener.VoidDelegate(fn)`). Each subsystem adds its own types;
// Init installs a constructor for every one into a state. Plain Lua functions
// are accepted wherever a callback is expected; a made delegate also carries
// its exact signature.
class DelegateFactory {
public:
    // `path`: dotted script name, the last part the type's name.
    template <class Sig>
    DelegateFactory& Add(const std::string& path) {
        m_entries.push_back({path, [](State& state, const std::string& module, const std::string& name) {
                                 Module(state, module)
                                     .Class<DelegateObject<Sig>>(name)
                                     .Constructor([](std::function<Sig> fn) {
                                         if (!fn) throw std::invalid_argument("a delegate needs a function");
                                         return std::make_shared<DelegateObject<Sig>>(
                                             DelegateObject<Sig>{std::move(fn)});
                                     });
                             }});
        return *this;
    }

    void Init(State& state) const;
    std::vector<std::string> Names() const;

private:
    struct Entry {
        std::string path;
        std::function<void(State&, const std::string&, const std::string&)> install;
    };
    std::vector<Entry> m_entries;
};

}  // namespace luab
