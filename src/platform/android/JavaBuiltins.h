#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/android/JavaClass.h"

namespace android {

// The Java library classes native code meets: boxed values, "java.util.HashMap"
// and "java.util.ArrayList". JavaBridge registers them (and the player class)
// as its built-in classes.
JavaValue BoxInt(int32_t value);
JavaValue BoxLong(int64_t value);
JavaValue BoxBoolean(bool value);
JavaValue BoxDouble(double value);
std::shared_ptr<JavaObject> NewHashMap();
std::shared_ptr<JavaObject> NewArrayList();

// The player class of the app: its static "currentActivity" answers the
// activity registered with JavaBridge.
inline constexpr const char* PlayerClassName = "com.tovira.lumara.LumaraPlayer";

// A Java enum: its constants are static fields answering "ordinal" and
// "name"; the static "valueOf" finds one by name and raises
// "java.lang.IllegalArgumentException" for another name.
class JavaEnumClass : public JavaClass {
public:
    JavaEnumClass(std::string name, const std::vector<std::string>& constants);
    // Null for an unknown name.
    std::shared_ptr<JavaObject> Constant(const std::string& name) const;

private:
    std::vector<std::shared_ptr<JavaObject>> m_constants;
    std::vector<std::string> m_names;
};

std::vector<std::shared_ptr<JavaClass>> MakeBuiltinClasses();

}  // namespace android
