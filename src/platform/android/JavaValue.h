#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace android {

class JavaObject;

// A Java byte array, kept apart from Java strings.
struct JavaBytes {
    std::string data;
    bool operator==(const JavaBytes&) const = default;
};

// An object reference; a null one is a typed null (a null String is plain
// null instead).
struct JavaRef {
    std::shared_ptr<JavaObject> object;
    bool operator==(const JavaRef& other) const { return object == other.object; }
    explicit operator bool() const { return object != nullptr; }
    JavaObject* operator->() const { return object.get(); }
};

struct JavaStringArray {
    std::vector<std::string> items;
    bool operator==(const JavaStringArray&) const = default;
};

struct JavaIntArray {
    std::vector<int32_t> items;
    bool operator==(const JavaIntArray&) const = default;
};

// What crosses the bridge: null, boolean, int, long, double, String, byte[],
// float, object reference, String[], int[].
using JavaValue = std::variant<std::monostate, bool, int32_t, int64_t, double, std::string, JavaBytes, float,
                               JavaRef, JavaStringArray, JavaIntArray>;

// Null, or a null object reference.
inline bool IsNull(const JavaValue& value) {
    if (std::holds_alternative<std::monostate>(value)) return true;
    if (auto* ref = std::get_if<JavaRef>(&value)) return !ref->object;
    return false;
}

inline JavaValue Ref(std::shared_ptr<JavaObject> object) {
    return JavaRef{std::move(object)};
}

// The object a value refers to; null for anything else.
inline std::shared_ptr<JavaObject> ObjectOf(const JavaValue& value) {
    if (auto* ref = std::get_if<JavaRef>(&value)) return ref->object;
    return nullptr;
}

}  // namespace android
