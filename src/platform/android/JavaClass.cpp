/*
 * Runs the constructors, static methods and static fields of a Java class from functions stored by
 * name, and journals each use. The mutex protects only the tables: a function is copied out under
 * the lock and run after it is released, so it may call or redefine members of the same class.
 * Scripted answers are kept apart from the class's own methods and take precedence over them.
 */
#include "platform/android/JavaClass.h"

#include "platform/android/JavaException.h"
#include "platform/android/JavaJournal.h"

namespace android {

std::shared_ptr<JavaObject> JavaClass::New(const std::vector<JavaValue>& args) {
    Constructor constructor;
    {
        std::lock_guard lock(m_mutex);
        constructor = m_constructor;
    }
    if (!constructor) {
        // A failed construction is journalled as well, with id 0 because there is no object to
        // name.
        JavaJournal::Record(m_name, 0, "<init>", args);
        throw JavaException("java.lang.InstantiationException", m_name);
    }
    std::shared_ptr<JavaObject> object;
    // The entry needs the new object's id, so it is written after the constructor has run.
    // Anything the constructor journals therefore comes before it.
    try {
        object = constructor(args);
    } catch (...) {
        JavaJournal::Record(m_name, 0, "<init>", args);
        throw;
    }
    JavaJournal::Record(m_name, object ? object->Id() : 0, "<init>", args);
    return object;
}

JavaValue JavaClass::CallStatic(const std::string& method, const std::vector<JavaValue>& args,
                                const std::string& signature) {
    Static body;
    {
        std::lock_guard lock(m_mutex);
        auto scripted = m_scripts.find(method);
        // An entry in the script table wins even when its function is empty. Such a call ends in
        // NoSuchMethodError and does not fall back to the class's own method.
        if (scripted != m_scripts.end()) {
            body = scripted->second;
        } else {
            auto it = m_statics.find(method);
            if (it != m_statics.end()) body = it->second;
        }
    }
    // Recorded before the check, so a call to an unknown method also shows in the journal.
    JavaJournal::Record(m_name, 0, method, args, signature);
    if (!body)
        throw JavaException("java.lang.NoSuchMethodError",
                            "no static method '" + method + "' in class " + m_name);
    return body(args);
}

JavaValue JavaClass::GetStatic(const std::string& name) {
    JavaJournal::Record(m_name, 0, name, {});
    std::function<JavaValue()> getter;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_fields.find(name);
        if (it == m_fields.end())
            throw JavaException("java.lang.NoSuchFieldError",
                                "no static field '" + name + "' in class " + m_name);
        getter = it->second;
    }
    return getter();
}

void JavaClass::DefineConstructor(Constructor constructor) {
    std::lock_guard lock(m_mutex);
    m_constructor = std::move(constructor);
}

void JavaClass::DefineStatic(const std::string& name, Static body) {
    std::lock_guard lock(m_mutex);
    m_statics[name] = std::move(body);
}

void JavaClass::DefineStaticField(const std::string& name, JavaValue value) {
    // A fixed field is a getter returning a copy of the stored value, which leaves GetStatic a
    // single path for both sorts of field.
    DefineStaticGetter(name, [value = std::move(value)] { return value; });
}

void JavaClass::DefineStaticGetter(const std::string& name, std::function<JavaValue()> getter) {
    std::lock_guard lock(m_mutex);
    m_fields[name] = std::move(getter);
}

void JavaClass::Script(const std::string& method, Static answer) {
    std::lock_guard lock(m_mutex);
    m_scripts[method] = std::move(answer);
}

// The class's own method was never overwritten, so removing the script brings it back.
void JavaClass::Unscript(const std::string& method) {
    std::lock_guard lock(m_mutex);
    m_scripts.erase(method);
}

bool JavaClass::HasStatic(const std::string& method) const {
    std::lock_guard lock(m_mutex);
    return m_scripts.count(method) > 0 || m_statics.count(method) > 0;
}

}  // namespace android
