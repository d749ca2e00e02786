#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/android/JavaClass.h"
#include "platform/android/JavaObject.h"

namespace android {

// The answer kind a native caller expects.
enum class JavaType { Void, Bool, Int, Long, Float, Double, String, Object, Array };
const char* JavaTypeName(JavaType type);

// Java objects and classes by name, as native code finds them. The app's
// activity is registered under CurrentActivityName.
//
// The typed calls check the answer against the kind the caller expects: a
// null String, object or array answer is null; any other mismatch raises
// JavaException naming the method and both kinds.
class JavaBridge {
public:
    static constexpr const char* CurrentActivityName = "currentActivity";

    static void RegisterObject(const std::string& name, std::shared_ptr<JavaObject> object);
    static void Unregister(const std::string& name);
    // Null when nothing is registered under the name.
    static std::shared_ptr<JavaObject> FindObject(const std::string& name);
    static std::shared_ptr<JavaObject> CurrentActivity() { return FindObject(CurrentActivityName); }
    static void Clear();

    // Replaces a class of the same name.
    static void RegisterClass(std::shared_ptr<JavaClass> javaClass);
    // Raises JavaException "java.lang.ClassNotFoundException: <name>".
    static std::shared_ptr<JavaClass> FindClass(const std::string& name);
    // Back to the built-in classes only.
    static void ResetClasses();

    static JavaValue NewObject(const std::string& className, const std::vector<JavaValue>& args = {});
    static JavaValue CallStatic(const std::string& className, const std::string& method, JavaType answer,
                                const std::vector<JavaValue>& args = {}, const std::string& signature = {});
    // Raises "java.lang.NullPointerException" for a null object.
    static JavaValue CallMethod(const JavaValue& object, const std::string& method, JavaType answer,
                                const std::vector<JavaValue>& args = {}, const std::string& signature = {});
    static JavaValue GetStaticField(const std::string& className, const std::string& name, JavaType answer);
    static JavaValue GetField(const JavaValue& object, const std::string& name, JavaType answer);

    // Raises as the typed calls do; public for wrappers that call objects directly.
    static JavaValue CheckAnswer(const std::string& owner, const std::string& method, JavaType expected,
                                 JavaValue answer);
};

}  // namespace android
