/*
 * Wraps calls into Java so that a failure becomes a log line and a null value instead of an
 * exception. KivoObject's own calls and its collection builders go through the KivoCall functions,
 * which hold the try blocks. The readers Text, Flag and Number then turn whatever came back into a
 * plain value, so a chain such as ObjectToEnum needs no checks between its steps.
 */
#include "framework/KivoObject.h"

#include <exception>

#include "framework/LMDebuger.h"

namespace {

void LogFailure(const std::string& method, const std::exception& e) {
    FrameWork::LMDebuger::LogError("Failed to call '" + method + "': " + e.what() + ".");
}

}  // namespace

KivoObject::KivoObject(const android::JavaValue& object) {
    // Any other alternative leaves mObject empty, which isNull() reports.
    if (auto* ref = std::get_if<android::JavaRef>(&object)) mObject = *ref;
}

android::JavaValue KivoObject::Call(const std::string& method, android::JavaType answer,
                                    const std::vector<android::JavaValue>& args) const {
    return KivoCall::Method(mObject, method, answer, args);
}

int32_t KivoObject::ObjectToEnum(const android::JavaValue& object) {
    // A failed call reads as 0, the same answer as the first constant's ordinal, so callers can't
    // tell the two apart.
    return static_cast<int32_t>(
        KivoCall::Number(KivoCall::Method(object, "ordinal", android::JavaType::Int)));
}

android::JavaRef KivoObject::EnumToObject(const std::string& enumName, const std::string& className) {
    // The bridge is called directly here, so this needs its own try block.
    try {
        auto value = android::JavaBridge::GetStaticField(className, enumName, android::JavaType::Object);
        if (auto* ref = std::get_if<android::JavaRef>(&value)) return *ref;
    } catch (const std::exception& e) {
        LogFailure(className + "." + enumName, e);
    }
    return {};
}

android::JavaRef KivoObject::DicToMap(const std::optional<std::map<std::string, std::string>>& dictionary) {
    // No dictionary gives no Java object, while an empty one gives an empty HashMap.
    if (!dictionary) return {};
    KivoObject map(KivoCall::New("java.util.HashMap"));
    if (map.isNull()) return {};
    // A put that fails is logged and the loop goes on, so the map may come back without that
    // entry.
    for (const auto& [key, value] : *dictionary) map.Call("put", android::JavaType::Object, {key, value});
    return map.GetObject();
}

android::JavaRef KivoObject::ListToList(const std::optional<std::vector<std::string>>& list) {
    if (!list) return {};
    KivoObject array(KivoCall::New("java.util.ArrayList"));
    if (array.isNull()) return {};
    for (const auto& item : *list) array.Call("add", android::JavaType::Bool, {item});
    return array.GetObject();
}

namespace KivoCall {

android::JavaValue Method(const android::JavaValue& object, const std::string& method,
                          android::JavaType answer, const std::vector<android::JavaValue>& args) {
    try {
        return android::JavaBridge::CallMethod(object, method, answer, args);
    } catch (const std::exception& e) {
        LogFailure(method, e);
        return {};
    }
}

android::JavaValue Static(const std::string& className, const std::string& method, android::JavaType answer,
                          const std::vector<android::JavaValue>& args) {
    try {
        return android::JavaBridge::CallStatic(className, method, answer, args);
    } catch (const std::exception& e) {
        LogFailure(className + "." + method, e);
        return {};
    }
}

android::JavaValue New(const std::string& className, const std::vector<android::JavaValue>& args) {
    try {
        return android::JavaBridge::NewObject(className, args);
    } catch (const std::exception& e) {
        LogFailure(className + ".<init>", e);
        return {};
    }
}

std::string Text(const android::JavaValue& value) {
    if (auto* text = std::get_if<std::string>(&value)) return *text;
    return {};
}

bool Flag(const android::JavaValue& value) {
    // Only a plain bool counts: a boxed object or the number 1 reads as false.
    if (auto* flag = std::get_if<bool>(&value)) return *flag;
    return false;
}

int64_t Number(const android::JavaValue& value) {
    if (auto* n = std::get_if<int32_t>(&value)) return *n;
    if (auto* n = std::get_if<int64_t>(&value)) return *n;
    if (auto* ref = std::get_if<android::JavaRef>(&value)) {
        if (!*ref) return 0;
        // Every class but Integer is read as a long. A boxed Integer 7 is asked for "intValue",
        // comes back as an int32_t and leaves through the first test of the nested call.
        const char* reader = (*ref)->ClassName() == "java.lang.Integer" ? "intValue" : "longValue";
        const auto kind = reader[0] == 'i' ? android::JavaType::Int : android::JavaType::Long;
        auto inner = Method(value, reader, kind);
        // An answer that is itself an object would be unboxed again, perhaps without end, so it
        // stops at 0.
        if (std::holds_alternative<android::JavaRef>(inner)) return 0;
        return Number(inner);
    }
    return 0;
}

}  // namespace KivoCall
