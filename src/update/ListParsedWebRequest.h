#pragma once
#include <memory>
#include <optional>
#include <string>

#include "update/DownloadInfoFile.h"
#include "update/ParsedWebRequest.h"

namespace FrameWork {

// A request fetched as one body on a web-request download list and decoded
// for the script done function. A failed download reports failure twice
// (the list's failure, then its done without a body); a body that does not
// decode reports failure.
template <class T>
class ListParsedWebRequest : public SimpleWebRequest {
public:
    void Run(const std::string& downloadUrl) override {
        mInfo = std::make_shared<HttpDownLoad::DownloadInfoFile>();
        mInfo->Url = downloadUrl;
        RunOnList(mInfo);
    }

    void InternalTaskDone(const DownFileInfoPtr& info) override {
        std::optional<T> value = mInfo && !mInfo->Data.empty() ? Decode(mInfo->Data) : std::nullopt;
        if (!value) {
            InternalTaskFailed(info);
            return;
        }
        CallScript(OnLuaTaskDone, {ParsedWebRequest<T>::ToScript(*value)});
    }

    void InternalTaskFailed(const DownFileInfoPtr& /*info*/) override { CallScript(OnLuaTaskFailed); }

    std::shared_ptr<HttpDownLoad::DownloadInfoFile> mInfo;

protected:
    virtual std::optional<T> Decode(const std::string& data) const = 0;
};

}  // namespace FrameWork
