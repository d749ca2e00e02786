/*
 * Downloads a body into a part file beside the target and renames it into place after success.
 * Progress is estimated from the request's fraction and the expected size in the record.
 */
#include "update/WebFileDownLoader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace FrameWork {

WebFileDownLoader::WebFileDownLoader(DownFileInfoPtr record) : WebDataDownLoader(std::move(record)) {
    m_target = DownLoadHandler->SavePath;
    std::replace(m_target.begin(), m_target.end(), '\\', '/');
    // Being in the target's own folder, the part file can be renamed without crossing file
    // systems.
    m_part = m_target + kPartSuffix;
    _WebRequest->SetDownloadFile(m_part);
}

host::Routine WebFileDownLoader::StartLoader() {
    return FileRoutine(std::static_pointer_cast<WebFileDownLoader>(shared_from_this()));
}

bool WebFileDownLoader::Commit() {
    std::error_code ec;
    std::filesystem::rename(m_part, m_target, ec);
    if (!ec) return true;
    Discard();
    return false;
}

void WebFileDownLoader::Discard() {
    std::error_code ec;
    std::filesystem::remove(m_part, ec);
}

host::Routine WebFileDownLoader::FileRoutine(std::shared_ptr<WebFileDownLoader> self) {
    auto request = self->_WebRequest;
    request->SendWebRequest();
    const double expected = self->DownLoadHandler->CheckbyteLenght;
    while (!request->IsDone()) {
        // A fraction of 0.5 with 1001 expected bytes reports 500; a negative value is reported as
        // 0.
        const double scaled = std::trunc(static_cast<double>(request->DownloadProgress()) * expected);
        self->ReportProgress(scaled > 0 ? static_cast<uint64_t>(scaled) : 0);
        co_await host::WaitNextFrame{};
    }
    // Commit runs only for a successful request. Discarding again after a failed Commit is
    // harmless, as removing an absent file is no error.
    if (Failed(*request) || !self->Commit()) {
        self->Discard();
        self->ReportError();
        co_return;
    }
    const auto& record = *self->DownLoadHandler;
    // Brings the count up to the full expected size, which the last estimate may not have reached.
    if (record.downLoadType == DownFileInfo::DownLoadType::DownFile && record.CheckbyteLenght > 0)
        self->ReportProgress(static_cast<uint64_t>(record.CheckbyteLenght));
    self->ReportFinish();
}

}  // namespace FrameWork
