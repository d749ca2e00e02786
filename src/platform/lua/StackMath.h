/*
 * Defines a Stack conversion for each math type from one macro, so they differ only in field
 * names, counts and three small accessors. Push copies the components into a float array through
 * Get and hands it to PushFields. Check fills the same kind of array from Default, lets ReadFields
 * overwrite what the table supplies, and writes the result back with Set. The metatable for a kind
 * has to be registered through SetValueMetatable under the same kind string that the macro passes.
 */
#pragma once
// Vectors, quaternions and colours travel as small Lua tables with the named
// fields (x, y, z, w / r, g, b, a) and the metatable the base script gives
// them ("Vector2", "Vector3", "Vector4", "Quaternion", "Color").
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/lua/Color.h"
#include "platform/lua/StackBasic.h"

namespace luab {

namespace detail {
// Pushes a table with `count` number fields named by `names` and the value
// metatable registered for `kind`.
void PushFields(lua_State* L, const char* kind, const char* const* names, const float* values, int count);
// Reads the fields; absent trailing fields keep their defaults, the first
// `required` must be numbers.
bool ReadFields(lua_State* L, int index, const char* const* names, float* values, int count, int required);
// Answers 2 when the first `required` fields are numbers and 0 otherwise; optional and extra
// fields are not looked at.
int MatchFields(lua_State* L, int index, const char* const* names, int required);
// Registers the value at `index` as the metatable for `kind`, replacing an earlier one. The value
// stays on the stack.
void SetValueMetatable(lua_State* L, const char* kind, int index);
}  // namespace detail

// Count is the number of fields, and Required is how many of the leading ones a script must
// supply. Kind serves both as the metatable key and as the type name in the error.
#define LUAB_FIELD_STACK(Type, Kind, Count, Required, ...)                      \
    template <>                                                                 \
    struct Stack<Type> {                                                        \
        static constexpr const char* kNames[Count] = {__VA_ARGS__};             \
        static void Push(lua_State* L, const Type& v) {                         \
            float values[Count];                                                \
            for (int i = 0; i < Count; ++i) values[i] = Get(v, i);              \
            detail::PushFields(L, Kind, kNames, values, Count);                 \
        }                                                                       \
        static int Match(lua_State* L, int index) {                             \
            return detail::MatchFields(L, index, kNames, Required);             \
        }                                                                       \
        static Type Check(lua_State* L, int index) {                            \
            Type v = Default();                                                 \
            float values[Count];                                                \
            for (int i = 0; i < Count; ++i) values[i] = Get(v, i);              \
            if (!detail::ReadFields(L, index, kNames, values, Count, Required)) \
                ThrowExpected(L, index, Kind);                                  \
            for (int i = 0; i < Count; ++i) Set(v, i, values[i]);               \
            return v;                                                           \
        }                                                                       \
                                                                                \
    private:                                                                    \
        static float Get(const Type& v, int i);                                 \
        static void Set(Type& v, int i, float f);                               \
        static Type Default();                                                  \
    };

// Overload scores cannot tell the vectors apart: a table with numeric x and y scores 2 for all
// three. A quaternion needs all four fields, and a colour may leave out only a.
LUAB_FIELD_STACK(glm::vec2, "Vector2", 2, 2, "x", "y")
LUAB_FIELD_STACK(glm::vec3, "Vector3", 3, 2, "x", "y", "z")
LUAB_FIELD_STACK(glm::vec4, "Vector4", 4, 2, "x", "y", "z", "w")
LUAB_FIELD_STACK(glm::quat, "Quaternion", 4, 4, "x", "y", "z", "w")
LUAB_FIELD_STACK(Color, "Color", 4, 3, "r", "g", "b", "a")

#undef LUAB_FIELD_STACK

inline float Stack<glm::vec2>::Get(const glm::vec2& v, int i) {
    // i stays below the type's Count, because the macro's loops are the only callers of these
    // private accessors.
    return v[i];
}
inline void Stack<glm::vec2>::Set(glm::vec2& v, int i, float f) {
    v[i] = f;
}
inline glm::vec2 Stack<glm::vec2>::Default() {
    return glm::vec2(0.0f);
}
inline float Stack<glm::vec3>::Get(const glm::vec3& v, int i) {
    return v[i];
}
inline void Stack<glm::vec3>::Set(glm::vec3& v, int i, float f) {
    v[i] = f;
}
inline glm::vec3 Stack<glm::vec3>::Default() {
    // Supplies z when a script leaves it out, so {x=1, y=2} reads as (1, 2, 0).
    return glm::vec3(0.0f);
}
inline float Stack<glm::vec4>::Get(const glm::vec4& v, int i) {
    return v[i];
}
inline void Stack<glm::vec4>::Set(glm::vec4& v, int i, float f) {
    v[i] = f;
}
inline glm::vec4 Stack<glm::vec4>::Default() {
    // w also falls back to 0, so {x=1, y=2} becomes (1, 2, 0, 0).
    return glm::vec4(0.0f);
}
// glm keeps quaternions as (x, y, z, w) in memory; the scripts name the same.
inline float Stack<glm::quat>::Get(const glm::quat& q, int i) {
    // Goes by member name, which keeps the order in step with kNames whatever the memory layout
    // is.
    return i == 0 ? q.x : i == 1 ? q.y : i == 2 ? q.z : q.w;
}
inline void Stack<glm::quat>::Set(glm::quat& q, int i, float f) {
    (i == 0 ? q.x : i == 1 ? q.y : i == 2 ? q.z : q.w) = f;
}
inline glm::quat Stack<glm::quat>::Default() {
    // The constructor takes w first, so this is the identity rotation. A successful Check
    // overwrites all of it, since every field is required.
    return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}
inline float Stack<Color>::Get(const Color& c, int i) {
    // The order must follow the names given to the macro: 0 is r and 3 is a.
    return i == 0 ? c.r : i == 1 ? c.g : i == 2 ? c.b : c.a;
}
inline void Stack<Color>::Set(Color& c, int i, float f) {
    (i == 0 ? c.r : i == 1 ? c.g : i == 2 ? c.b : c.a) = f;
}
inline Color Stack<Color>::Default() {
    // The alpha of a default Color is what a script gets when it passes only r, g and b.
    return Color{};
}

}  // namespace luab
