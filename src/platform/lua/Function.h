#pragma once
// Templates that turn native callables into Callables: parameter conversion
// (Param), result conversion (PushResult), signatures (FunctionTraits) and
// trailing default arguments (Defaults).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/lua/Overloads.h"
#include "platform/lua/Stack.h"

namespace luab {

// Values for the trailing parameters a caller may leave out.
template <class... D>
struct Defaults {
    std::tuple<D...> values;
};
template <class... D>
Defaults<std::decay_t<D>...> WithDefaults(D&&... values) {
    return {std::tuple<std::decay_t<D>...>(std::forward<D>(values)...)};
}

// How one parameter is read from the stack and handed to the callee.
template <class P, class = void>
struct Param {
    using D = std::decay_t<P>;
    using Storage = D;
    static constexpr bool kNullable = false;
    static int Match(lua_State* L, int index) { return Stack<D>::Match(L, index); }
    static Storage Get(lua_State* L, int index, bool) { return Stack<D>::Check(L, index); }
    static Storage&& Pass(Storage& s) { return std::move(s); }
};

// A text parameter taken as a view reads what a std::string parameter reads
// (a number as its text too), so a native signature can keep its view.
template <class P>
struct Param<P, std::enable_if_t<std::is_same_v<std::decay_t<P>, std::string_view>>> {
    struct Storage {
        std::string_view view;
        std::string number;
        bool isNumber = false;
    };
    static constexpr bool kNullable = false;
    static int Match(lua_State* L, int index) { return Stack<std::string>::Match(L, index); }
    static Storage Get(lua_State* L, int index, bool) {
        if (lua_type(L, index) == LUA_TNUMBER) return {{}, Stack<std::string>::Check(L, index), true};
        return {Stack<std::string_view>::Check(L, index), {}, false};
    }
    static std::string_view Pass(Storage& s) { return s.isNumber ? std::string_view(s.number) : s.view; }
};

// A parameter that reads no argument: how many values the call received,
// the object of a method included. For a binding whose contract is an exact
// argument count, which the usual conversion (missing values read as nil)
// does not check.
struct ArgCount {
    int count = 0;
};
template <class P>
struct Param<P, std::enable_if_t<std::is_same_v<std::decay_t<P>, ArgCount>>> {
    using Storage = ArgCount;
    static constexpr bool kNullable = false;
    static int Match(lua_State*, int) { return 1; }
    static Storage Get(lua_State* L, int, bool) { return {lua_gettop(L)}; }
    static ArgCount Pass(Storage& s) { return s; }
};

template <class P>
using ObjectOf = std::remove_cv_t<std::remove_pointer_t<std::remove_reference_t<P>>>;

template <class P>
constexpr bool kObjectParam =
    std::is_class_v<ObjectOf<P>> && !std::is_same_v<ObjectOf<P>, ArgCount> && IsObject<ObjectOf<P>>::value &&
    (std::is_pointer_v<std::remove_reference_t<P>> || std::is_reference_v<P> || std::is_class_v<P>);

// Bound objects by reference, pointer or value.
template <class P>
struct Param<P, std::enable_if_t<kObjectParam<P>>> {
    using T = ObjectOf<P>;
    using Storage = Held<T>;
    static constexpr bool kNullable = std::is_pointer_v<std::remove_reference_t<P>>;
    static int Match(lua_State* L, int index) { return ObjectStack<T>::Match(L, index, kNullable); }
    static Storage Get(lua_State* L, int index, bool self) {
        return ObjectStack<T>::GetHeld(L, index, kNullable, self);
    }
    static decltype(auto) Pass(Storage& s) {
        if constexpr (std::is_pointer_v<std::remove_reference_t<P>>)
            return s.get();
        else
            return static_cast<std::conditional_t<std::is_reference_v<P>, P, T&>>(*s);
    }
};

template <class R>
void PushValue(lua_State* L, R&& value) {
    using D = std::remove_cv_t<std::remove_reference_t<R>>;
    if constexpr (std::is_pointer_v<D> && std::is_class_v<std::remove_cv_t<std::remove_pointer_t<D>>> &&
                  IsObject<std::remove_cv_t<std::remove_pointer_t<D>>>::value) {
        using T = std::remove_cv_t<std::remove_pointer_t<D>>;
        ObjectStack<T>::PushReference(L, const_cast<T*>(value));
    } else if constexpr (std::is_class_v<D> && IsObject<D>::value) {
        // A reference to an object the native side owns goes to Lua as a
        // reference; a temporary goes as a copy.
        if constexpr (std::is_lvalue_reference_v<R> && SharesFromThis<D>)
            ObjectStack<D>::PushReference(L, const_cast<D*>(&value));
        else
            ObjectStack<D>::PushCopy(L, value);
    } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
        Stack<const char*>::Push(L, value);
    } else {
        Stack<D>::Push(L, value);
    }
}

template <class T>
struct IsTuple : std::false_type {};
template <class... T>
struct IsTuple<std::tuple<T...>> : std::true_type {};

// Pushes a callee's result; a std::tuple becomes several results.
template <class R>
int PushResult(lua_State* L, R&& result) {
    using D = std::remove_cv_t<std::remove_reference_t<R>>;
    if constexpr (IsTuple<D>::value) {
        return std::apply(
            [L](auto&&... items) {
                (PushValue(L, std::forward<decltype(items)>(items)), ...);
                return static_cast<int>(sizeof...(items));
            },
            std::forward<R>(result));
    } else {
        PushValue(L, std::forward<R>(result));
        return 1;
    }
}

// Signatures of functions, member functions and non-generic lambdas. Member
// functions take the object as their first parameter.
template <class F>
struct FunctionTraits;
template <class R, class... A>
struct FunctionTraits<R (*)(A...)> {
    using Result = R;
    using Params = std::tuple<A...>;
};
template <class R, class... A>
struct FunctionTraits<R (*)(A...) noexcept> : FunctionTraits<R (*)(A...)> {};
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...)> {
    using Result = R;
    using Params = std::tuple<C&, A...>;
};
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...) const> {
    using Result = R;
    using Params = std::tuple<const C&, A...>;
};
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...) noexcept> : FunctionTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...) const noexcept> : FunctionTraits<R (C::*)(A...) const> {};

// Lambdas: the call operator's parameters, without the closure object.
template <class F, class Sig>
struct LambdaTraits;
template <class F, class R, class C, class... A>
struct LambdaTraits<F, R (C::*)(A...) const> {
    using Result = R;
    using Params = std::tuple<A...>;
};
template <class F, class R, class C, class... A>
struct LambdaTraits<F, R (C::*)(A...)> {
    using Result = R;
    using Params = std::tuple<A...>;
};
template <class F, class = void>
struct CallTraitsOf : FunctionTraits<F> {};
template <class F>
struct CallTraitsOf<F, std::enable_if_t<std::is_class_v<F>>> : LambdaTraits<F, decltype(&F::operator())> {};
template <class F>
using CallTraits = CallTraitsOf<F>;

template <class Fn, class R, class ParamTuple, class DefaultTuple, bool HasSelf>
class FnCallable;

template <class Fn, class R, class... P, class... D, bool HasSelf>
class FnCallable<Fn, R, std::tuple<P...>, std::tuple<D...>, HasSelf> final : public Callable {
public:
    static constexpr int kArity = static_cast<int>(sizeof...(P));
    static constexpr int kDefaults = static_cast<int>(sizeof...(D));
    static_assert(kDefaults <= kArity - (HasSelf ? 1 : 0), "more defaults than parameters");

    FnCallable(Fn fn, std::tuple<D...> defaults) : m_fn(std::move(fn)), m_defaults(std::move(defaults)) {}

    int Arity() const override { return kArity; }

    int Call(lua_State* L) override {
        // Only trailing defaults need the argument count.
        return Invoke(L, kDefaults > 0 ? lua_gettop(L) : kArity, std::index_sequence_for<P...>{});
    }

    int Match(lua_State* L) const override {
        const int top = lua_gettop(L);
        if (top > kArity) return 0;
        return MatchAll(L, top, std::index_sequence_for<P...>{});
    }

private:
    template <size_t I>
    using ParamAt = Param<std::tuple_element_t<I, std::tuple<P...>>>;

    template <size_t... I>
    int MatchAll([[maybe_unused]] lua_State* L, [[maybe_unused]] int top, std::index_sequence<I...>) const {
        int total = 1;
        bool ok = true;
        (
            [&] {
                if (!ok) return;
                const int index = static_cast<int>(I) + 1;
                if (index > top && static_cast<int>(I) >= kArity - kDefaults) {
                    total += 1;
                    return;
                }
                const int score = ParamAt<I>::Match(L, index);
                if (score == 0) ok = false;
                total += score;
            }(),
            ...);
        return ok ? total : 0;
    }

    template <size_t I>
    typename ParamAt<I>::Storage Arg(lua_State* L, int top) const {
        constexpr int kFirstDefault = kArity - kDefaults;
        const int index = static_cast<int>(I) + 1;
        if constexpr (static_cast<int>(I) >= kFirstDefault) {
            if (index > top) {
                using Storage = typename ParamAt<I>::Storage;
                const auto& value = std::get<I - kFirstDefault>(m_defaults);
                // A null default for an object parameter is an empty hold.
                if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::nullptr_t>)
                    return Storage{};
                else
                    return Storage(value);
            }
        }
        return ParamAt<I>::Get(L, index, HasSelf && I == 0);
    }

    template <size_t... I>
    int Invoke(lua_State* L, [[maybe_unused]] int top, std::index_sequence<I...>) {
        // Braced initialisation converts the arguments left to right.
        std::tuple<typename ParamAt<I>::Storage...> args{Arg<I>(L, top)...};
        if constexpr (std::is_void_v<R>) {
            std::invoke(m_fn, ParamAt<I>::Pass(std::get<I>(args))...);
            return 0;
        } else {
            return PushResult<R>(L, std::invoke(m_fn, ParamAt<I>::Pass(std::get<I>(args))...));
        }
    }

    Fn m_fn;
    std::tuple<D...> m_defaults;
};

template <bool HasSelf, class F, class... D>
std::unique_ptr<Callable> MakeCallable(F fn, Defaults<D...> defaults = {}) {
    using Traits = CallTraits<F>;
    return std::make_unique<
        FnCallable<F, typename Traits::Result, typename Traits::Params, std::tuple<D...>, HasSelf>>(
        std::move(fn), std::move(defaults.values));
}

}  // namespace luab
