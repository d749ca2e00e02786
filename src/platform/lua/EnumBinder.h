#pragma once
#include <string>
#include <type_traits>

#include "platform/lua/State.h"
#include "platform/lua/TypeInfo.h"

namespace luab {

// Registration of an enum: a table of value names in its module, and the
// names the conversions accept in place of numbers.
template <class E>
class EnumBinder {
    static_assert(std::is_enum_v<E>, "EnumBinder needs an enum type");

public:
    // Expects the module table at the top of the stack.
    EnumBinder(State& state, const std::string& modulePath, const std::string& name);

    EnumBinder& Value(const std::string& name, E value) {
        const long long number = static_cast<long long>(value);
        auto& values = TypeOf<E>().enumValues;
        bool known = false;
        for (auto& entry : values)
            if (entry.first == name) known = true;
        if (!known) values.emplace_back(name, number);
        SetField(name, static_cast<double>(number));
        return *this;
    }

private:
    void SetField(const std::string& name, double number);
    State& m_state;
    int m_table;
    std::string m_fullName;
};

namespace detail {
int MakeEnumTable(State& state, const std::string& fullName, const std::string& name);
void SetEnumField(State& state, int table, const std::string& fullName, const std::string& name,
                  double number);
}  // namespace detail

template <class E>
EnumBinder<E>::EnumBinder(State& state, const std::string& modulePath, const std::string& name)
    : m_state(state), m_fullName(modulePath.empty() ? name : modulePath + "." + name) {
    TypeOf<E>().SetNames(name, m_fullName);
    m_table = detail::MakeEnumTable(state, m_fullName, name);
}

template <class E>
void EnumBinder<E>::SetField(const std::string& name, double number) {
    detail::SetEnumField(m_state, m_table, m_fullName, name, number);
}

}  // namespace luab
