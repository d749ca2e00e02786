#pragma once
#include <memory>
#include <string>

#include "framework/TypeNames.h"
#include "platform/host/Host.h"

namespace FrameWork {

// A host component with one instance per process (T derives from
// ComponentSingleton<T>): the first one found in the loaded scenes, or a new
// one on a persistent object named after T. Main thread only. A destroyed
// instance counts as none, as the host treats destroyed objects.
template <class T>
class ComponentSingleton : public host::Component {
public:
    static std::shared_ptr<T> Instance() {
        host::Host& hostRef = host::Host::Current();
        if (_bDestory) {
            hostRef.Log(host::LogType::Warning, "[Singleton] Instance '" + TypeNames::Full(typeid(T)) +
                                                    "' already destroyed on application quit. Won't create "
                                                    "again - returning null.");
            return nullptr;
        }
        std::shared_ptr<T> instance = _instance.lock();
        if (instance && !instance->IsDestroyed()) return instance;

        auto found = hostRef.template FindObjectsOfType<T>();
        if (!found.empty()) {
            instance = found.front();
            _instance = instance;
            if (found.size() > 1)
                hostRef.Log(host::LogType::Error, "More than 1 !!");
            else
                hostRef.Log(host::LogType::Warning, "Already Exist: " + instance->Object()->Name());
            return instance;
        }
        std::string name = TypeNames::Short(typeid(T));
        hostRef.Log(host::LogType::Log, "Instance Name : " + name);
        host::ObjectPtr object = hostRef.Find(name);
        if (!object) object = hostRef.CreateObject(name);
        instance = object->template AddComponent<T>();
        _instance = instance;
        hostRef.DontDestroyOnLoad(object.get());
        hostRef.Log(host::LogType::Log, "Add New Singleton " + object->Name() + " in Game");
        return instance;
    }

    // From now on Instance answers null for the rest of the process.
    static void ReleaseInstance() {
        _bDestory = true;
        _instance.reset();
    }

private:
    static inline std::weak_ptr<T> _instance;
    static inline bool _bDestory = false;
};

}  // namespace FrameWork
