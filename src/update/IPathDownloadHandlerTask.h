#pragma once

namespace FrameWork {

// What the scripts' handle can do to a running web-request download list.
class IPathDownloadHandlerTask {
public:
    virtual ~IPathDownloadHandlerTask() = default;
    virtual void Stop() = 0;
    virtual void Resume() = 0;
    virtual void Cancel() = 0;
    // Ends the list without a report (its task was disposed).
    virtual void DestoryList() = 0;
    // The list has ended and its object is gone.
    virtual bool IsOver() const = 0;
};

}  // namespace FrameWork
