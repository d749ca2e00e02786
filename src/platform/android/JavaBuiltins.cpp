/*
 * Builds the library classes that JavaBridge offers by default, along with the objects they
 * create. Their behaviour lives in lambdas stored by method name: boxes capture an immutable
 * value, while the map and the list capture themselves and guard their contents with their own
 * mutex. MakeBuiltinClasses ties these objects to constructors and static methods, and the Box and
 * New functions give C++ code the same objects directly. JavaEnumClass is not among the defaults
 * and takes its constants from whoever creates it.
 */
#include "platform/android/JavaBuiltins.h"

#include <mutex>

#include "platform/android/JavaBridge.h"
#include "platform/android/JavaException.h"

namespace android {

namespace {

std::shared_ptr<JavaObject> MakeBox(const char* className, const char* getter, JavaValue value) {
    auto box = std::make_shared<JavaObject>(className);
    // The lambdas hold copies of the value, so the box never changes and needs no lock.
    box->Define(getter, [value](const std::vector<JavaValue>&) { return value; });
    box->Define("toString", [value](const std::vector<JavaValue>&) {
        return std::visit(
            [](const auto& v) -> JavaValue {
                using T = std::decay_t<decltype(v)>;
                // bool has to be tested before the arithmetic case, which it also satisfies:
                // std::to_string(true) would give "1" and not "true". The last branch is there
                // because the visitor must compile for all alternatives of the variant.
                if constexpr (std::is_same_v<T, bool>)
                    return std::string(v ? "true" : "false");
                else if constexpr (std::is_arithmetic_v<T>)
                    return std::to_string(v);
                else
                    return JavaValue{};
            },
            value);
    });
    return box;
}

template <typename T>
T Arg(const std::vector<JavaValue>& args, const char* what) {
    // Exactly one argument of exactly this type is accepted. An int32_t given to the Long box
    // raises, as nothing is converted.
    if (args.size() != 1 || !std::holds_alternative<T>(args[0]))
        throw JavaException("java.lang.IllegalArgumentException",
                            std::string(what) + " expects one argument");
    return std::get<T>(args[0]);
}

template <typename T>
std::shared_ptr<JavaClass> BoxClass(const char* className, const char* getter) {
    auto cls = std::make_shared<JavaClass>(className);
    // The lambda copies the name pointers and not the texts, so both must outlive the class; the
    // string literals passed by MakeBuiltinClasses do.
    cls->DefineConstructor(
        [=](const std::vector<JavaValue>& a) { return MakeBox(className, getter, Arg<T>(a, className)); });
    // A new box is made on each call, so two boxes of the same number are different objects.
    cls->DefineStatic("valueOf", [=](const std::vector<JavaValue>& a) {
        return Ref(MakeBox(className, getter, Arg<T>(a, "valueOf")));
    });
    return cls;
}

// Keys compare by value for plain values and by identity for objects (boxed
// keys are not unwrapped: native code passes texts as keys).
class HashMapObject : public JavaObject {
public:
    // Entries sit in a vector and are searched one by one, since equality is all that is asked of
    // a key. The methods capture this, which is valid because the object itself stores them.
    HashMapObject() : JavaObject("java.util.HashMap") {
        Define("put", [this](const std::vector<JavaValue>& a) {
            if (a.size() != 2)
                throw JavaException("java.lang.IllegalArgumentException", "put expects two arguments");
            std::lock_guard lock(m_mutex);
            // An existing key keeps its place and its old value is returned: putting "a" with 1
            // answers null, then "a" with 2 answers 1, and the size stays 1.
            for (auto& [k, v] : m_entries)
                if (k == a[0]) {
                    JavaValue old = v;
                    v = a[1];
                    return old;
                }
            m_entries.emplace_back(a[0], a[1]);
            return JavaValue{};
        });
        Define("get", [this](const std::vector<JavaValue>& a) {
            if (a.size() != 1)
                throw JavaException("java.lang.IllegalArgumentException", "get expects one argument");
            std::lock_guard lock(m_mutex);
            // The value is copied out while the lock is held. A null answer means either a missing
            // key or a stored null.
            for (auto& [k, v] : m_entries)
                if (k == a[0]) return v;
            return JavaValue{};
        });
        Define("size", [this](const std::vector<JavaValue>&) {
            std::lock_guard lock(m_mutex);
            return JavaValue(static_cast<int32_t>(m_entries.size()));
        });
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<JavaValue, JavaValue>> m_entries;
};

// A growing list whose methods each take the mutex for one operation. A caller that reads "size"
// and then "get" gets no guarantee that the list is unchanged between the two.
class ArrayListObject : public JavaObject {
public:
    ArrayListObject() : JavaObject("java.util.ArrayList") {
        Define("add", [this](const std::vector<JavaValue>& a) {
            if (a.size() != 1)
                throw JavaException("java.lang.IllegalArgumentException", "add expects one argument");
            std::lock_guard lock(m_mutex);
            m_items.push_back(a[0]);
            // Java's add reports whether the list changed, which for a list is always true.
            return JavaValue(true);
        });
        Define("size", [this](const std::vector<JavaValue>&) {
            std::lock_guard lock(m_mutex);
            return JavaValue(static_cast<int32_t>(m_items.size()));
        });
        Define("get", [this](const std::vector<JavaValue>& a) {
            int32_t index = IntArg(a, 0, "get");
            std::lock_guard lock(m_mutex);
            // Valid indexes run from 0 to length minus 1. With three items, index 3 raises "Index
            // 3 out of bounds for length 3".
            if (index < 0 || static_cast<size_t>(index) >= m_items.size())
                throw JavaException("java.lang.IndexOutOfBoundsException",
                                    "Index " + std::to_string(index) + " out of bounds for length " +
                                        std::to_string(m_items.size()));
            return m_items[static_cast<size_t>(index)];
        });
    }

private:
    std::mutex m_mutex;
    std::vector<JavaValue> m_items;
};

}  // namespace

JavaValue BoxInt(int32_t value) {
    // The box is made directly and not through JavaClass::New, so that function writes no "<init>"
    // entry to the journal for it.
    return Ref(MakeBox("java.lang.Integer", "intValue", value));
}
JavaValue BoxLong(int64_t value) {
    return Ref(MakeBox("java.lang.Long", "longValue", value));
}
JavaValue BoxBoolean(bool value) {
    return Ref(MakeBox("java.lang.Boolean", "booleanValue", value));
}
JavaValue BoxDouble(double value) {
    return Ref(MakeBox("java.lang.Double", "doubleValue", value));
}
std::shared_ptr<JavaObject> NewHashMap() {
    return std::make_shared<HashMapObject>();
}
std::shared_ptr<JavaObject> NewArrayList() {
    return std::make_shared<ArrayListObject>();
}

// Position decides the ordinal: for constants "A" and "B", A answers 0 and B answers 1. Names and
// objects are stored at matching indexes, which Constant relies on.
JavaEnumClass::JavaEnumClass(std::string name, const std::vector<std::string>& constants)
    : JavaClass(std::move(name)), m_names(constants) {
    for (size_t i = 0; i < constants.size(); ++i) {
        auto constant = std::make_shared<JavaObject>(Name());
        JavaValue ordinal = static_cast<int32_t>(i);
        JavaValue text = constants[i];
        constant->Define("ordinal", [ordinal](const std::vector<JavaValue>&) { return ordinal; });
        constant->Define("name", [text](const std::vector<JavaValue>&) { return text; });
        constant->Define("toString", [text](const std::vector<JavaValue>&) { return text; });
        // The static field and the list refer to the same object, so a constant read as a field
        // and one found by "valueOf" are identical. The field is set first because the next line
        // moves the pointer away.
        DefineStaticField(constants[i], Ref(constant));
        m_constants.push_back(std::move(constant));
    }
    // Capturing this is sound because the class stores the lambda itself and cannot be copied.
    DefineStatic("valueOf", [this](const std::vector<JavaValue>& a) {
        const std::string& wanted = StringArg(a, 0, "valueOf");
        auto constant = Constant(wanted);
        if (!constant)
            throw JavaException("java.lang.IllegalArgumentException",
                                "No enum constant " + Name() + "." + wanted);
        return Ref(constant);
    });
}

// No lock is needed: both vectors are filled in the constructor and only read afterwards.
std::shared_ptr<JavaObject> JavaEnumClass::Constant(const std::string& name) const {
    for (size_t i = 0; i < m_names.size(); ++i)
        if (m_names[i] == name) return m_constants[i];
    return nullptr;
}

// JavaBridge calls this with its registry locked, so the lambdas are only stored here and none of
// them is run.
std::vector<std::shared_ptr<JavaClass>> MakeBuiltinClasses() {
    std::vector<std::shared_ptr<JavaClass>> classes;
    classes.push_back(BoxClass<int32_t>("java.lang.Integer", "intValue"));
    classes.push_back(BoxClass<int64_t>("java.lang.Long", "longValue"));
    classes.push_back(BoxClass<bool>("java.lang.Boolean", "booleanValue"));
    classes.push_back(BoxClass<double>("java.lang.Double", "doubleValue"));
    auto map = std::make_shared<JavaClass>("java.util.HashMap");
    // Constructor arguments are ignored, so an initial capacity has no effect.
    map->DefineConstructor([](const std::vector<JavaValue>&) { return NewHashMap(); });
    classes.push_back(map);
    auto list = std::make_shared<JavaClass>("java.util.ArrayList");
    list->DefineConstructor([](const std::vector<JavaValue>&) { return NewArrayList(); });
    classes.push_back(list);
    auto player = std::make_shared<JavaClass>(PlayerClassName);
    // Evaluated at each read, so an activity installed later is seen. Reading it while the classes
    // are being built would lock the registry mutex a second time.
    player->DefineStaticGetter("currentActivity", [] { return Ref(JavaBridge::CurrentActivity()); });
    classes.push_back(player);
    return classes;
}

}  // namespace android
