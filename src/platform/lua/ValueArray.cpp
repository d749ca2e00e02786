/*
 * Gives scripts bounds-checked, 1-based access to a native vector and registers the operators that
 * lead there. Bind maps indexing, assignment, the length operator and a Length property to Get,
 * Set and Length.
 */
#include "platform/lua/ValueArray.h"

#include "platform/lua/ClassRegistry.h"
#include "platform/lua/Function.h"
#include "platform/lua/State.h"

namespace luab {

Value ValueArray::Get(int index) const {
    // Reading outside the range yields nil, like a missing table entry.
    if (index < 1 || index > Length()) return {};
    return m_items[static_cast<size_t>(index - 1)];
}

void ValueArray::Set(int index, Value value) {
    // Assignment never grows the array: with three items, index 4 throws, and an empty array
    // rejects every index.
    if (index < 1 || index > Length())
        throw std::out_of_range("index " + std::to_string(index) + " is outside 1.." +
                                std::to_string(Length()));
    m_items[static_cast<size_t>(index - 1)] = std::move(value);
}

void ValueArray::Bind(State& state) {
    TypeInfo& type = TypeOf<ValueArray>();
    type.SetNames("Array", "Array");
    auto& classes = state.Classes();
    ClassRecord& record = classes.Ensure(type);
    record.fullName = "Array";
    using Slot = ClassRegistry::Slot;
    classes.Add(record, Slot::IndexGet, "[]", MakeCallable<true>(&ValueArray::Get));
    classes.Add(record, Slot::IndexSet, "[]=", MakeCallable<true>(&ValueArray::Set));
    classes.Add(record, Slot::Length, "#", MakeCallable<true>(&ValueArray::Length));
    classes.Add(record, Slot::Getter, "Length", MakeCallable<true>(&ValueArray::Length));
}

}  // namespace luab
