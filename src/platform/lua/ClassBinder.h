#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/lua/ClassRegistry.h"
#include "platform/lua/Forwarding.h"
#include "platform/lua/Function.h"
#include "platform/lua/State.h"

namespace luab {

// Static members shared by classes and static classes (CRTP, so each call
// answers the binder it was made on).
template <class Self>
class StaticMembers {
public:
    StaticMembers(State& state, ClassRecord& record) : m_state(state), m_record(record) {}

    // Registering a name again adds an overload (by argument count and type).
    template <class F, class... D>
    Self& StaticMethod(const std::string& name, F fn, Defaults<D...> defaults = {}) {
        Classes().Add(m_record, ClassRegistry::Slot::Static, name,
                      MakeCallable<false>(std::move(fn), std::move(defaults)));
        return self();
    }
    template <class G>
    Self& StaticProperty(const std::string& name, G getter) {
        Classes().Add(m_record, ClassRegistry::Slot::StaticGetter, name,
                      MakeCallable<false>(std::move(getter)));
        return self();
    }
    template <class G, class S>
    Self& StaticProperty(const std::string& name, G getter, S setter) {
        StaticProperty(name, std::move(getter));
        Classes().Add(m_record, ClassRegistry::Slot::StaticSetter, name,
                      MakeCallable<false>(std::move(setter)));
        return self();
    }
    // A static variable the scripts read and write (an atomic one through
    // load and store).
    template <class M>
    Self& StaticVariable(const std::string& name, M* variable) {
        using V = typename VariableOf<M>::Type;
        return StaticProperty(
            name, [variable]() -> V { return VariableOf<M>::Load(*variable); },
            [variable](V value) { VariableOf<M>::Store(*variable, std::move(value)); });
    }

    ClassRecord& Record() { return m_record; }

protected:
    ClassRegistry& Classes() { return m_state.Classes(); }
    Self& self() { return static_cast<Self&>(*this); }
    State& m_state;
    ClassRecord& m_record;
};

class StaticClassBinder : public StaticMembers<StaticClassBinder> {
public:
    using StaticMembers::StaticMembers;
};

// A process-wide object the scripts reach through its class alone: member
// functions and data members of T (or of its bases) forward to T::Instance();
// static functions bind as they are.
//   Module(...).Singleton<Routing>("AssetBundleRouting").Method("Init", &Routing::Init)
template <class T>
class SingletonBinder : public StaticMembers<SingletonBinder<T>> {
public:
    using StaticMembers<SingletonBinder<T>>::StaticMembers;

    template <class F, class... D>
    SingletonBinder& Method(const std::string& name, F fn, Defaults<D...> defaults = {}) {
        if constexpr (std::is_member_function_pointer_v<F>)
            return this->StaticMethod(name, ForwardToInstance<T, F>::Make(fn), std::move(defaults));
        else
            return this->StaticMethod(name, std::move(fn), std::move(defaults));
    }
    template <class M, class C>
    SingletonBinder& Property(const std::string& name, M C::*field) {
        static_assert(std::is_base_of_v<C, T>, "not a member of the singleton");
        using V = typename VariableOf<std::remove_cv_t<M>>::Type;
        return this->StaticProperty(
            name, [field]() -> V { return VariableOf<M>::Load(static_cast<C&>(InstanceOf<T>()).*field); },
            [field](V value) {
                VariableOf<M>::Store(static_cast<C&>(InstanceOf<T>()).*field, std::move(value));
            });
    }
};

// Registration of one native class: Module(...).Class<T>("Name")
//     .Method("M", &T::M).Property("P", &T::GetP, &T::SetP)
//     .StaticMethod("Make", &T::Make).Constructor<int>();
template <class T>
class ClassBinder : public StaticMembers<ClassBinder<T>> {
public:
    using StaticMembers<ClassBinder<T>>::StaticMembers;

    // `is-a`: the methods and properties of B reach T's objects, and a T is
    // accepted wherever a B is expected.
    template <class B>
    ClassBinder& Base() {
        static_assert(std::is_base_of_v<B, T>, "not a base class");
        TypeOf<T>().AddBase(&TypeOf<B>(), &UpcastTo<T, B>);
        this->Classes().AddBase(this->m_record, TypeOf<B>());
        return *this;
    }
    // F: a member function of T (or of a base), or a callable whose first
    // parameter is the object (T&, const T&, T* or std::shared_ptr<T>).
    // A base's member function is bound as T's own: the object must be a T.
    template <class F, class... D>
    ClassBinder& Method(const std::string& name, F fn, Defaults<D...> defaults = {}) {
        if constexpr (std::is_member_function_pointer_v<F>) {
            if constexpr (!std::is_same_v<ClassOfMember<F>, T>) {
                this->Classes().Add(this->m_record, ClassRegistry::Slot::Method, name,
                                    MakeCallable<true>(AsMethodOf<T, F>::Make(fn), std::move(defaults)));
                return *this;
            }
        }
        this->Classes().Add(this->m_record, ClassRegistry::Slot::Method, name,
                            MakeCallable<true>(std::move(fn), std::move(defaults)));
        return *this;
    }

    // A data member (read and write; an atomic one through load and store)
    // or a getter alone (read only).
    template <class G>
    ClassBinder& Property(const std::string& name, G getter) {
        if constexpr (std::is_member_object_pointer_v<G>) {
            using M = std::remove_cv_t<std::remove_reference_t<decltype(std::declval<T&>().*getter)>>;
            using V = typename VariableOf<M>::Type;
            return Property(
                name, [getter](const T& self) -> V { return VariableOf<M>::Load(self.*getter); },
                [getter](T& self, V value) { VariableOf<M>::Store(self.*getter, std::move(value)); });
        } else {
            this->Classes().Add(this->m_record, ClassRegistry::Slot::Getter, name,
                                MakeCallable<true>(std::move(getter)));
            return *this;
        }
    }
    // A getter and a setter of one name (`int X() const` and `void X(int)`):
    //   .Property("X", &T::X, &T::X)
    template <class R, class A>
    ClassBinder& Property(const std::string& name, R (T::*getter)() const, void (T::*setter)(A)) {
        return Property<decltype(getter), decltype(setter)>(name, getter, setter);
    }
    template <class R, class A>
    ClassBinder& Property(const std::string& name, R (T::*getter)(), void (T::*setter)(A)) {
        return Property<decltype(getter), decltype(setter)>(name, getter, setter);
    }
    template <class G, class S>
    ClassBinder& Property(const std::string& name, G getter, S setter) {
        this->Classes().Add(this->m_record, ClassRegistry::Slot::Getter, name,
                            MakeCallable<true>(std::move(getter)));
        this->Classes().Add(this->m_record, ClassRegistry::Slot::Setter, name,
                            MakeCallable<true>(std::move(setter)));
        return *this;
    }

    // "New" (also callable as Class(...)) making a shared T from the arguments.
    template <class... A>
    ClassBinder& Constructor() {
        return this->StaticMethod("New",
                                  [](A... args) { return std::make_shared<T>(std::forward<A>(args)...); });
    }
    template <class F, class... D>
    ClassBinder& Constructor(F factory, Defaults<D...> defaults = {}) {
        return this->StaticMethod("New", std::move(factory), std::move(defaults));
    }

    // obj[i], obj[i] = v and #obj.
    template <class G, class S, class N>
    ClassBinder& Indexer(G get, S set, N length) {
        this->Classes().Add(this->m_record, ClassRegistry::Slot::IndexGet, "[]",
                            MakeCallable<true>(std::move(get)));
        this->Classes().Add(this->m_record, ClassRegistry::Slot::IndexSet,
                            "[]=", MakeCallable<true>(std::move(set)));
        this->Classes().Add(this->m_record, ClassRegistry::Slot::Length, "#",
                            MakeCallable<true>(std::move(length)));
        return *this;
    }
};

}  // namespace luab
