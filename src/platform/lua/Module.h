#pragma once
#include <string>

#include "platform/lua/ClassBinder.h"
#include "platform/lua/EnumBinder.h"
#include "platform/lua/State.h"

namespace luab {

// A module of script-visible names: the globals (empty path) or a dotted
// path of nested global tables ("FrameWork", "FrameWork.Net").
//   luab::Module(state, "FrameWork").Class<ResManager>("ResManager")...
class Module {
public:
    explicit Module(State& state, std::string path = {});

    const std::string& Path() const { return m_path; }
    Module Sub(const std::string& name) const;

    template <class T, class... Bases>
    ClassBinder<T> Class(const std::string& name) {
        ClassRecord& record = m_state.Classes().Ensure(TypeOf<T>());
        PushTable();
        m_state.Classes().Place(record, m_path, name);
        PopTable();
        ClassBinder<T> binder(m_state, record);
        (binder.template Base<Bases>(), ...);
        return binder;
    }

    // A class with static members only.
    StaticClassBinder StaticClass(const std::string& name);
    // A class whose members forward to its one instance.
    template <class T>
    SingletonBinder<T> Singleton(const std::string& name) {
        StaticClassBinder binder = StaticClass(name);
        return SingletonBinder<T>(m_state, binder.Record());
    }

    template <class E>
    EnumBinder<E> Enum(const std::string& name) {
        PushTable();
        EnumBinder<E> binder(m_state, m_path, name);
        PopTable();
        return binder;
    }

    // A function of the module itself.
    template <class F, class... D>
    Module& Function(const std::string& name, F fn, Defaults<D...> defaults = {}) {
        AddFunction(name, MakeCallable<false>(std::move(fn), std::move(defaults)));
        return *this;
    }

    // Pushes the module table.
    void PushTable() const;

private:
    void PopTable() const;
    void AddFunction(const std::string& name, std::unique_ptr<Callable> callable);
    std::string FullName(const std::string& name) const {
        return m_path.empty() ? name : m_path + "." + name;
    }

    State& m_state;
    std::string m_path;
};

}  // namespace luab
