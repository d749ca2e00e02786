#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/BaseManager.h"
#include "framework/ManagerInstance.h"
#include "platform/host/SceneObject.h"

namespace FrameWork {

class WebRequestDownList;

// The parent of the web-request download lists: each list runs on a "Task
// #n" object below the manager's own (persistent) object, so lists outlive
// scene switches. A manager with the default protocol.
class PathWebRequestCenter : public BaseManager, public ManagerInstance<PathWebRequestCenter> {
public:
    static constexpr const char* kTaskNameFormat = "Task #{}";
    // Number of the next task object.
    static inline int32_t globaTaskID = 1;

    // A new "Task #n" object below this manager's object.
    host::ObjectPtr GenDownListTaskObject();

    void AddDownTask(std::shared_ptr<WebRequestDownList> list) { DownLoadTask.push_back(std::move(list)); }
    std::vector<std::shared_ptr<WebRequestDownList>> DownLoadTask;
};

}  // namespace FrameWork
