#include "platform/android/JavaBridge.h"

#include <map>
#include <mutex>

namespace android {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<JavaObject>> objects;
};

Registry& Objects() {
    static Registry registry;
    return registry;
}

}  // namespace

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

std::shared_ptr<JavaObject> JavaBridge::FindObject(const std::string& name) {
    auto& r = Objects();
    std::lock_guard lock(r.mutex);
    auto it = r.objects.find(name);
    return it == r.objects.end() ? nullptr : it->second;
}

void JavaBridge::Clear() {
    auto& r = Objects();
    std::lock_guard lock(r.mutex);
    r.objects.clear();
}

}  // namespace android
