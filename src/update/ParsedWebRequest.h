#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "update/SimpleWebRequest.h"

namespace FrameWork {

// A loader-centre request whose body is decoded before it is handed over
// (to TaskDone, then to the script done function). No body, or one that
// does not decode, takes the failure path: TaskFailed, then the script
// failure function, without a result.
template <class T>
class ParsedWebRequest : public SimpleWebRequest {
public:
    using DoneFn = std::function<void(const T&)>;
    using FailedFn = std::function<void()>;

    void Run(const std::string& downloadUrl) override { RunOnLoader(downloadUrl); }

    void InternalTaskDone(const DownFileInfoPtr& info) override {
        std::optional<T> value = info && info->Data ? Decode(*info->Data) : std::nullopt;
        if (!value) {
            InternalTaskFailed(info);
            return;
        }
        if (m_taskDone) m_taskDone(*value);
        CallScript(OnLuaTaskDone, {ToScript(*value)});
    }

    void InternalTaskFailed(const DownFileInfoPtr& /*info*/) override {
        if (m_taskFailed) m_taskFailed();
        CallScript(OnLuaTaskFailed);
    }

    const DoneFn& TaskDone() const { return m_taskDone; }
    const FailedFn& TaskFailed() const { return m_taskFailed; }

    static luab::Value ToScript(const T& value) {
        if constexpr (std::is_same_v<T, std::string>)
            return luab::Value(value);
        else
            return luab::Value::Object(value);
    }

protected:
    virtual std::optional<T> Decode(const std::string& data) const = 0;

    DoneFn m_taskDone;
    FailedFn m_taskFailed;
};

}  // namespace FrameWork
