#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/lua/Ref.h"
#include "platform/lua/Value.h"
#include "update/BaseLoaderCenter.h"
#include "update/DownFileInfo.h"
#include "update/DownloadInfo.h"

namespace FrameWork {

// One server file fetched into memory and handed over decoded. The script
// functions are called with LuaTarget first when it is set.
class SimpleWebRequest : public std::enable_shared_from_this<SimpleWebRequest> {
public:
    virtual ~SimpleWebRequest() = default;

    // Starts nothing, in every kind.
    virtual void Run(const std::string& downloadUrl, const std::string& fileName);
    virtual void Run(const std::string& url);
    virtual void InternalTaskDone(const DownFileInfoPtr& info);
    virtual void InternalTaskFailed(const DownFileInfoPtr& info);
    // Disposes the loader centre when one is held, and forgets it.
    virtual void Dispose();

    std::shared_ptr<BaseLoaderCenter> Loader;
    std::string url;
    luab::Ref LuaTarget;
    luab::Ref OnLuaTaskDone;
    luab::Ref OnLuaTaskFailed;

protected:
    void CallScript(const luab::Ref& fn, std::vector<luab::Value> args = {}) const;
    // The loader-centre start shared by four kinds: one record into memory,
    // done and failure both about this request's own record.
    void RunOnLoader(const std::string& downloadUrl);
    // The download-list start shared by two kinds: `entry` fetched alone as a
    // body on a new task object; done comes with no record (the body is in
    // the entry), failure with the list's record.
    void RunOnList(const std::shared_ptr<HttpDownLoad::DownloadInfo>& entry);
};

using SimpleWebRequestPtr = std::shared_ptr<SimpleWebRequest>;

}  // namespace FrameWork
