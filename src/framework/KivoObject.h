#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/android/JavaBridge.h"
#include "platform/android/JavaValue.h"

// The holder of one object of the publisher's native kit, the base of every
// kit record. It lives beside the activity bridge, which hands intents over
// in it; the kit wrappers build on it. A record never frees the kit's object.
class KivoObject {
public:
    KivoObject() = default;
    // Anything but an object reference (a null answer) stands for no object.
    explicit KivoObject(const android::JavaValue& object);
    explicit KivoObject(android::JavaRef object) : mObject(std::move(object)) {}
    virtual ~KivoObject() = default;

    bool isNull() const { return !mObject; }
    const android::JavaRef& GetObject() const { return mObject; }
    android::JavaValue Value() const { return mObject; }

    // The enum constant's "ordinal"; 0 for an absent constant (logged).
    static int32_t ObjectToEnum(const android::JavaValue& object);
    // The static field `enumName` of `className`; empty (logged) when there is none.
    static android::JavaRef EnumToObject(const std::string& enumName, const std::string& className);
    // A new "java.util.HashMap" filled in the map's order; empty for none.
    static android::JavaRef DicToMap(const std::optional<std::map<std::string, std::string>>& dictionary);
    // A new "java.util.ArrayList" filled in order; empty for none.
    static android::JavaRef ListToList(const std::optional<std::vector<std::string>>& list);

    // A call on the held object; see KivoCall::Method.
    android::JavaValue Call(const std::string& method, android::JavaType answer,
                            const std::vector<android::JavaValue>& args = {}) const;

protected:
    android::JavaRef mObject;
};

// Kit calls that never raise: a failure (no object, a missing class or
// method, a Java exception, an answer of the wrong kind) is logged as
// "Failed to call '<method>': <reason>." and answers null, which the readers
// below turn into empty text, false or 0. Arguments are never logged: they
// carry keys and tokens.
namespace KivoCall {
android::JavaValue Method(const android::JavaValue& object, const std::string& method,
                          android::JavaType answer, const std::vector<android::JavaValue>& args = {});
android::JavaValue Static(const std::string& className, const std::string& method, android::JavaType answer,
                          const std::vector<android::JavaValue>& args = {});
android::JavaValue New(const std::string& className, const std::vector<android::JavaValue>& args = {});
std::string Text(const android::JavaValue& value);
bool Flag(const android::JavaValue& value);
// An int or long answer, or a boxed one read through "intValue"/"longValue".
int64_t Number(const android::JavaValue& value);
}  // namespace KivoCall
