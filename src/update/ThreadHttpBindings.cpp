/*
 * Exposes ThreadHttpDownTask to the scripts: its construction, its methods, its three record lists
 * and its script callbacks. The lists need conversion in both directions, so ListProperty builds a
 * getter and setter pair for each, which the registration then attaches as a property.
 */
#include "update/ThreadHttpBindings.h"

#include <memory>
#include <optional>
#include <vector>

#include "platform/lua/Module.h"
#include "platform/lua/Stack.h"
#include "update/ThreadHttpDownTask.h"

namespace FrameWork {

namespace {

using HttpDownLoad::ThreadHttpDownTask;
using Task = ThreadHttpDownTask;
using Records = std::vector<DownFileInfoPtr>;

// The lists reach the scripts as Lua arrays (the records stay shared), nil
// once the task was cleared; an array set by a script becomes the new list.
auto ListProperty(Task::ListPtr Task::*member) {
    // Taking a pointer to member lets one helper serve all three lists; the closures keep that
    // pointer, not a task.
    return std::make_pair(
        [member](const Task& task) -> std::optional<Records> {
            // The getter returns a copy of the vector, so a script that adds to its array changes
            // the task only by assigning the array back.
            const auto& list = task.*member;
            return list ? std::optional<Records>(*list) : std::nullopt;
        },
        [member](Task& task, std::optional<Records> value) {
            // Assigning nil leaves a null list, the same state as after Clear, and StartLoad then
            // throws.
            task.*member = value ? std::make_shared<Records>(std::move(*value)) : nullptr;
        });
}

}  // namespace

void RegisterThreadHttpBindings(luab::State& state) {
    const auto loading = ListProperty(&Task::DownLoadingList);
    const auto errors = ListProperty(&Task::ErroList);
    const auto complete = ListProperty(&Task::CompleteList);
    // Tasks are made with make_shared because they hand out weak and shared pointers to
    // themselves. StartLoad has two signatures, so each registration must name the one it means.
    luab::Module(state, "FrameWork.HttpDownLoad")
        .Class<Task>("ThreadHttpDownTask")
        .Constructor([] { return std::make_shared<Task>(); })
        .Method("StartLoad", luab::Overload<void(const Task::RecordList&)>(&Task::StartLoad))
        .Method("StartLoad", luab::Overload<void(const DownFileInfoPtr&)>(&Task::StartLoad))
        .Method("Dispose", &Task::Dispose)
        .Method("Clear", &Task::Clear)
        .Method("OnCenterErrorEvent", &Task::OnCenterErrorEvent)
        .Method("OnCenterProcessEvent", &Task::OnCenterProcessEvent)
        .Method("OnCenterCompleteEvent", &Task::OnCenterCompleteEvent)
        .Property("_delete", &Task::_delete)
        .Property("DownLoadingList", loading.first, loading.second)
        .Property("ErroList", errors.first, errors.second)
        .Property("CompleteList", complete.first, complete.second)
        .Property("LuaTarget", &Task::LuaTarget)
        .Property("OnLuaTaskDone", &Task::OnLuaTaskDone)
        .Property("OnLuaTaskStep", &Task::OnLuaTaskStep)
        .Property("OnLuaTaskFailed", &Task::OnLuaTaskFailed)
        .Property("OnLuaTaskProcess", &Task::OnLuaTaskProcess);
}

}  // namespace FrameWork
