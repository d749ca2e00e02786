/*
 * Keeps the process-wide tables of named Java objects and classes, and carries native calls to
 * them. A typed call finds its target, lets the object or class run the method, and passes the
 * result through CheckAnswer, which rejects a wrong kind and settles how null is represented. Both
 * tables share one mutex, held only for the table access itself, so constructors and method bodies
 * may call back into the bridge. The built-in classes are added on the first use of the class
 * table.
 */
#include "platform/android/JavaBridge.h"

#include <map>
#include <mutex>

#include "platform/android/JavaBuiltins.h"
#include "platform/android/JavaException.h"

namespace android {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<JavaObject>> objects;
    std::map<std::string, std::shared_ptr<JavaClass>> classes;
    bool builtins = false;

    // The caller must already hold the mutex. The flag makes this run once until ResetClasses
    // lowers it, so a class registered later under a built-in name is not overwritten.
    void EnsureBuiltins() {
        if (builtins) return;
        // This runs under the registry mutex, which is not recursive, so building these classes
        // must not call back into the locking functions of JavaBridge.
        for (auto& cls : MakeBuiltinClasses()) classes[cls->Name()] = cls;
        builtins = true;
    }
};

// A function-local static is built on first use, and the language makes that safe between threads.
// It is therefore ready even for calls made during static initialisation.
Registry& Objects() {
    static Registry registry;
    return registry;
}

// The numbers are positions in the JavaValue variant, so reordering or adding alternatives there
// means changing this switch. A null JavaRef still reports "object", because only the position is
// looked at.
const char* KindOf(const JavaValue& value) {
    switch (value.index()) {
        case 0:
            return "null";
        case 1:
            return "bool";
        case 2:
            return "int";
        case 3:
            return "long";
        case 4:
            return "double";
        case 5:
            return "String";
        case 6:
            return "byte[]";
        case 7:
            return "float";
        case 8:
            return "object";
        case 9:
            return "String[]";
        default:
            return "int[]";
    }
}

// Primitives must match exactly, with no widening: an int32_t does not fit Long, nor a float
// Double. Null fits String, Object and Array, but no primitive.
bool Fits(JavaType expected, const JavaValue& answer) {
    bool null = std::holds_alternative<std::monostate>(answer);
    switch (expected) {
        case JavaType::Void:
            // Whatever a void method's body returns is accepted, since CheckAnswer throws it away.
            return true;
        case JavaType::Bool:
            return std::holds_alternative<bool>(answer);
        case JavaType::Int:
            return std::holds_alternative<int32_t>(answer);
        case JavaType::Long:
            return std::holds_alternative<int64_t>(answer);
        case JavaType::Float:
            return std::holds_alternative<float>(answer);
        case JavaType::Double:
            return std::holds_alternative<double>(answer);
        case JavaType::String:
            // Null can arrive as the empty alternative or as a JavaRef to nothing, and both count
            // as a null text.
            return null || std::holds_alternative<std::string>(answer) ||
                   (std::holds_alternative<JavaRef>(answer) && IsNull(answer));
        case JavaType::Object:
            // Strings and arrays are Java objects too; only primitives are not.
            return null || std::holds_alternative<JavaRef>(answer) ||
                   std::holds_alternative<std::string>(answer) || Fits(JavaType::Array, answer);
        case JavaType::Array:
            return null || std::holds_alternative<JavaBytes>(answer) ||
                   std::holds_alternative<JavaStringArray>(answer) ||
                   std::holds_alternative<JavaIntArray>(answer) ||
                   (std::holds_alternative<JavaRef>(answer) && IsNull(answer));
    }
    return false;
}

}  // namespace

const char* JavaTypeName(JavaType type) {
    switch (type) {
        case JavaType::Void:
            return "void";
        case JavaType::Bool:
            return "bool";
        case JavaType::Int:
            return "int";
        case JavaType::Long:
            return "long";
        case JavaType::Float:
            return "float";
        case JavaType::Double:
            return "double";
        case JavaType::String:
            return "String";
        case JavaType::Object:
            return "object";
        case JavaType::Array:
            return "array";
    }
    return "?";
}

void JavaBridge::RegisterObject(const std::string& name, std::shared_ptr<JavaObject> object) {
    auto& r = Objects();
    std::lock_guard lock(r.mutex);
    r.objects[name] = std::move(object);
}

void JavaBridge::Unregister(const std::string& name) {
    auto& r = Objects();
    std::lock_guard lock(r.mutex);
    r.objects.erase(name);
}

// The caller gets its own reference, so the object outlives an Unregister or Clear made on another
// thread meanwhile.
std::shared_ptr<JavaObject> JavaBridge::FindObject(const std::string& name) {
    auto& r = Objects();
    std::lock_guard lock(r.mutex);
    auto it = r.objects.find(name);
    return it == r.objects.end() ? nullptr : it->second;
}

// Only the objects go; registered classes stay until ResetClasses.
void JavaBridge::Clear() {
    auto& r = Objects();
    std::lock_guard lock(r.mutex);
    r.objects.clear();
}

void JavaBridge::RegisterClass(std::shared_ptr<JavaClass> javaClass) {
    auto& r = Objects();
    std::lock_guard lock(r.mutex);
    // The built-ins go in first. Otherwise their later arrival would replace a class registered
    // here under one of their names.
    r.EnsureBuiltins();
    // The pointer must not be null. std::move is only a cast, so Name() still reads a live object,
    // and ownership passes inside the assignment.
    r.classes[javaClass->Name()] = std::move(javaClass);
}

std::shared_ptr<JavaClass> JavaBridge::FindClass(const std::string& name) {
    auto& r = Objects();
    std::lock_guard lock(r.mutex);
    r.EnsureBuiltins();
    auto it = r.classes.find(name);
    if (it == r.classes.end()) throw JavaException("java.lang.ClassNotFoundException", name);
    return it->second;
}

void JavaBridge::ResetClasses() {
    // Declared before the lock so that it is destroyed after it: the registry's references to the
    // old classes are released once the mutex is free, and a destructor that uses the bridge
    // cannot deadlock.
    std::map<std::string, std::shared_ptr<JavaClass>> dropped;
    auto& r = Objects();
    std::lock_guard lock(r.mutex);
    dropped.swap(r.classes);
    r.builtins = false;
    r.EnsureBuiltins();
}

JavaValue JavaBridge::CheckAnswer(const std::string& owner, const std::string& method, JavaType expected,
                                  JavaValue answer) {
    // For example, an int32_t answer from "size" on a "java.util.HashMap" with Long expected
    // raises "java.util.HashMap.size answers int, not the expected long".
    if (!Fits(expected, answer))
        throw JavaException("java.lang.ClassCastException", owner + "." + method + " answers " +
                                                                KindOf(answer) + ", not the expected " +
                                                                JavaTypeName(expected));
    if (expected == JavaType::Void) return {};
    // Callers see one form of null per kind: an Object null becomes an empty JavaRef, and a String
    // null becomes the empty value whichever way it was written. An Array null is passed on as it
    // came.
    if (std::holds_alternative<std::monostate>(answer) && expected == JavaType::Object) return JavaRef{};
    if (expected == JavaType::String && IsNull(answer)) return {};
    return answer;
}

JavaValue JavaBridge::NewObject(const std::string& className, const std::vector<JavaValue>& args) {
    // FindClass has released the registry mutex by the time New runs, so a constructor may look up
    // or register objects and classes.
    return Ref(FindClass(className)->New(args));
}

JavaValue JavaBridge::CallStatic(const std::string& className, const std::string& method, JavaType answer,
                                 const std::vector<JavaValue>& args, const std::string& signature) {
    return CheckAnswer(className, method, answer, FindClass(className)->CallStatic(method, args, signature));
}

JavaValue JavaBridge::CallMethod(const JavaValue& object, const std::string& method, JavaType answer,
                                 const std::vector<JavaValue>& args, const std::string& signature) {
    auto target = ObjectOf(object);
    if (!target) throw JavaException("java.lang.NullPointerException", "calling '" + method + "' on null");
    // The error text uses the class name of the object itself, as the caller supplies only a
    // reference. The target pointer keeps the object alive for the length of the call.
    return CheckAnswer(target->ClassName(), method, answer, target->Call(method, args, signature));
}

JavaValue JavaBridge::GetStaticField(const std::string& className, const std::string& name, JavaType answer) {
    // Reading a field may run a getter that returns to the registry, as "currentActivity" does.
    // That works because the lookup's lock is already gone.
    return CheckAnswer(className, name, answer, FindClass(className)->GetStatic(name));
}

JavaValue JavaBridge::GetField(const JavaValue& object, const std::string& name, JavaType answer) {
    auto target = ObjectOf(object);
    if (!target) throw JavaException("java.lang.NullPointerException", "reading '" + name + "' of null");
    return CheckAnswer(target->ClassName(), name, answer, target->GetField(name));
}

}  // namespace android
