/*
 * Runs one web request as a routine that reports progress each frame, then stores the body in the
 * record and reports either finish or error.
 */
#include "update/WebDataDownLoader.h"

#include "update/CustomCertificateHandler.h"

namespace FrameWork {

WebDataDownLoader::WebDataDownLoader(DownFileInfoPtr record) : WebDownLoader(std::move(record)) {
    _WebRequest = host::WebRequest::Get(DownLoadHandler->urlPath);
    // One check per request: loaders never share one.
    _WebRequest->SetCertificateHandler(std::make_shared<CustomCertificateHandler>());
    _WebRequest->SetTimeout(kTimeoutSeconds);
}

WebDataDownLoader::~WebDataDownLoader() {
    // Named with its class because virtual dispatch no longer reaches a derived class during
    // destruction.
    WebDataDownLoader::Dispose();
}

bool WebDataDownLoader::Failed(const host::WebRequest& request) {
    return request.GetResult() != host::WebRequest::Result::Success;
}

host::Routine WebDataDownLoader::StartLoader() {
    // shared_from_this needs the loader to be held by a shared_ptr already.
    return DataRoutine(std::static_pointer_cast<WebDataDownLoader>(shared_from_this()));
}

// Taking `self` by value keeps the loader alive in the routine's frame between frames.
host::Routine WebDataDownLoader::DataRoutine(std::shared_ptr<WebDataDownLoader> self) {
    auto request = self->_WebRequest;
    request->SendWebRequest();
    while (!request->IsDone()) {
        self->ReportProgress(request->DownloadedBytes());
        co_await host::WaitNextFrame{};
    }
    if (Failed(*request)) {
        self->ReportError();
        co_return;
    }
    auto& record = *self->DownLoadHandler;
    if (record.downLoadType == DownFileInfo::DownLoadType::DownData)
        self->ReportProgress(request->DownloadedBytes());
    // Stored before the finish report so that the handler finds the body in the record.
    record.Data = request->Data();
    self->ReportFinish();
}

void WebDataDownLoader::Dispose() {
    if (_WebRequest) _WebRequest->Dispose();
}

}  // namespace FrameWork
