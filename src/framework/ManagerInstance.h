#pragma once

namespace FrameWork {

// The published static instance of a manager class (T derives from
// ManagerInstance<T>). The application object publishes each manager it
// creates; the instance is forgotten when that manager goes away, so no
// caller ever reaches a destroyed one.
template <class T>
class ManagerInstance {
public:
    static T* Instance() { return s_instance; }
    static void SetInstance(T* instance) {
        s_instance = instance;
        s_base = instance ? static_cast<const ManagerInstance*>(instance) : nullptr;
    }

protected:
    ManagerInstance() = default;
    ~ManagerInstance() {
        if (s_base == this) {
            s_instance = nullptr;
            s_base = nullptr;
        }
    }

private:
    static inline T* s_instance = nullptr;
    static inline const ManagerInstance* s_base = nullptr;
};

}  // namespace FrameWork
