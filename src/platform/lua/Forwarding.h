#pragma once
// Small adapters that let bindings name native members directly where a
// forwarding lambda would otherwise be written out.
#include <atomic>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace luab {

// One overload of an overloaded function, picked by its signature:
//   Overload<std::string(std::string_view)>(&PathTool::TempDownLoadPath)
//   Overload<void(const std::string&) const>(&Config::Serialize)
// (Name the class too, Overload<Sig, C>, when the name also has templates.)
template <class Sig>
constexpr Sig* Overload(Sig* fn) {
    return fn;
}
template <class Sig, class C>
constexpr auto Overload(Sig C::*fn) {
    return fn;
}

// The class a member function belongs to.
template <class F>
struct MemberClass;
template <class Sig, class C>
struct MemberClass<Sig C::*> {
    using Type = C;
};
template <class F>
using ClassOfMember = typename MemberClass<F>::Type;

// The value type a variable is read and written as (an atomic's own value).
template <class M>
struct VariableOf {
    using Type = M;
    static const M& Load(const M& m) { return m; }
    static void Store(M& m, M value) { m = std::move(value); }
};
template <class V>
struct VariableOf<std::atomic<V>> {
    using Type = V;
    static V Load(const std::atomic<V>& m) { return m.load(); }
    static void Store(std::atomic<V>& m, V value) { m.store(value); }
};

// The one instance of a singleton class, whether Instance() answers a
// reference or a pointer; a missing instance is a script error, not a crash.
template <class T>
T& InstanceOf() {
    if constexpr (std::is_pointer_v<decltype(T::Instance())>) {
        auto* instance = T::Instance();
        if (!instance) throw std::runtime_error("there is no instance yet");
        return *instance;
    } else {
        return T::Instance();
    }
}

// A member function of T (or of a base) as a function of its arguments
// alone, called on T's instance.
template <class T, class F>
struct ForwardToInstance;
template <class T, class R, class C, class... A>
struct ForwardToInstance<T, R (C::*)(A...)> {
    static auto Make(R (C::*fn)(A...)) {
        return
            [fn](A... args) -> R { return (static_cast<C&>(InstanceOf<T>()).*fn)(std::forward<A>(args)...); };
    }
};
template <class T, class R, class C, class... A>
struct ForwardToInstance<T, R (C::*)(A...) const> {
    static auto Make(R (C::*fn)(A...) const) {
        return [fn](A... args) -> R {
            return (static_cast<const C&>(InstanceOf<T>()).*fn)(std::forward<A>(args)...);
        };
    }
};
template <class T, class R, class C, class... A>
struct ForwardToInstance<T, R (C::*)(A...) noexcept> : ForwardToInstance<T, R (C::*)(A...)> {};
template <class T, class R, class C, class... A>
struct ForwardToInstance<T, R (C::*)(A...) const noexcept> : ForwardToInstance<T, R (C::*)(A...) const> {};

// A member function of a base B as a method of T: the object arrives as a T,
// so the name stays on T's class (B's own binding would show it on every
// class derived from B).
template <class T, class F>
struct AsMethodOf;
template <class T, class R, class B, class... A>
struct AsMethodOf<T, R (B::*)(A...)> {
    static auto Make(R (B::*fn)(A...)) {
        return
            [fn](T& self, A... args) -> R { return (static_cast<B&>(self).*fn)(std::forward<A>(args)...); };
    }
};
template <class T, class R, class B, class... A>
struct AsMethodOf<T, R (B::*)(A...) const> {
    static auto Make(R (B::*fn)(A...) const) {
        return [fn](const T& self, A... args) -> R {
            return (static_cast<const B&>(self).*fn)(std::forward<A>(args)...);
        };
    }
};
template <class T, class R, class B, class... A>
struct AsMethodOf<T, R (B::*)(A...) noexcept> : AsMethodOf<T, R (B::*)(A...)> {};
template <class T, class R, class B, class... A>
struct AsMethodOf<T, R (B::*)(A...) const noexcept> : AsMethodOf<T, R (B::*)(A...) const> {};

}  // namespace luab
