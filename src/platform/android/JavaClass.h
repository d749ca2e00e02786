#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/android/JavaObject.h"

namespace android {

// A stand-in Java class: a constructor, static methods and static members by
// name. Constructions and static calls are journalled (object id 0 for the
// statics, the new object's id for a construction).
class JavaClass {
public:
    using Constructor = std::function<std::shared_ptr<JavaObject>(const std::vector<JavaValue>& args)>;
    using Static = JavaObject::Method;

    explicit JavaClass(std::string name) : m_name(std::move(name)) {}
    virtual ~JavaClass() = default;
    JavaClass(const JavaClass&) = delete;
    JavaClass& operator=(const JavaClass&) = delete;

    const std::string& Name() const { return m_name; }

    // Raises JavaException: "java.lang.InstantiationException" when the class
    // has no constructor, or whatever the constructor throws.
    std::shared_ptr<JavaObject> New(const std::vector<JavaValue>& args = {});
    JavaValue CallStatic(const std::string& method, const std::vector<JavaValue>& args = {},
                         const std::string& signature = {});
    JavaValue GetStatic(const std::string& name);

    void DefineConstructor(Constructor constructor);
    void DefineStatic(const std::string& name, Static body);
    void DefineStaticField(const std::string& name, JavaValue value);
    // A static member computed at each read (the current activity).
    void DefineStaticGetter(const std::string& name, std::function<JavaValue()> getter);
    // A test's answer for a static method, in place of the class's own.
    void Script(const std::string& method, Static answer);
    void Unscript(const std::string& method);
    bool HasStatic(const std::string& method) const;

private:
    std::string m_name;
    mutable std::mutex m_mutex;
    Constructor m_constructor;
    std::map<std::string, Static> m_statics;
    std::map<std::string, Static> m_scripts;
    std::map<std::string, std::function<JavaValue()>> m_fields;
};

}  // namespace android
