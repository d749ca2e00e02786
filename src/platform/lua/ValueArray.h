#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/lua/Value.h"

namespace luab {

class State;

// A native array handed to Lua by reference (a userdata indexed 1..Length),
// so a script can fill it and the caller sees what it wrote.
class ValueArray : public std::enable_shared_from_this<ValueArray> {
public:
    explicit ValueArray(size_t size = 0) : m_items(size) {}
    explicit ValueArray(std::vector<Value> items) : m_items(std::move(items)) {}

    size_t Size() const { return m_items.size(); }
    Value& operator[](size_t i) { return m_items.at(i); }
    const Value& operator[](size_t i) const { return m_items.at(i); }
    std::vector<Value>& Items() { return m_items; }

    // Script side (1-based): a[i], a[i] = v, #a.
    Value Get(int index) const;
    void Set(int index, Value value);
    int Length() const { return static_cast<int>(m_items.size()); }

    // Registers the userdata class into a state (done by every new state).
    static void Bind(State& state);

private:
    std::vector<Value> m_items;
};

}  // namespace luab
