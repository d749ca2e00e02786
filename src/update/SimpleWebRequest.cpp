#include "update/SimpleWebRequest.h"

#include <stdexcept>

#include "update/DownloadTask.h"
#include "update/PathWebRequestCenter.h"
#include "update/WebRequestDownList.h"
#include "platform/lua/Callback.h"

namespace FrameWork {

void SimpleWebRequest::Run(const std::string& /*downloadUrl*/, const std::string& /*fileName*/) {}

void SimpleWebRequest::Run(const std::string& /*url*/) {}

void SimpleWebRequest::InternalTaskDone(const DownFileInfoPtr& /*info*/) {}

void SimpleWebRequest::InternalTaskFailed(const DownFileInfoPtr& /*info*/) {}

void SimpleWebRequest::Dispose() {
    if (!Loader) return;
    Loader->Dispose();
    Loader.reset();
}

void SimpleWebRequest::CallScript(const luab::Ref& fn, std::vector<luab::Value> args) const {
    luab::Callback(fn, LuaTarget).Call(std::move(args));
}

void SimpleWebRequest::RunOnLoader(const std::string& downloadUrl) {
    url = downloadUrl;
    Loader = BaseLoaderCenter::GetLoader();
    auto file = Loader->StartLoad(downloadUrl);
    // The centre keeps the request alive until it reports, as a script may
    // drop its own reference after Run; the centre lets go of its callbacks
    // when its object is destroyed.
    auto self = shared_from_this();
    Loader->OnTaskDone = [self, file] { self->InternalTaskDone(file); };
    Loader->OnTaskFailed = [self, file](const DownFileInfoPtr&) { self->InternalTaskFailed(file); };
}

void SimpleWebRequest::RunOnList(const std::shared_ptr<HttpDownLoad::DownloadInfo>& entry) {
    auto* centre = PathWebRequestCenter::Instance();
    if (!centre) throw std::logic_error("no PathWebRequestCenter for a web request list");
    auto task = std::make_shared<DownloadTask>();
    auto self = shared_from_this();
    task->SetOnTaskDone([self] { self->InternalTaskDone(nullptr); });
    task->SetOnTaskFailed([self](const DownFileInfoPtr& record) { self->InternalTaskFailed(record); });
    auto object = centre->GenDownListTaskObject();
    auto list = object->AddComponent<WebRequestDownList>();
    list->RunTask(entry, task);
}

}  // namespace FrameWork
