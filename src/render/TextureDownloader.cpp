/*
 * Downloads one file for a script as a coroutine and reports back through a Lua callback. The body
 * goes to a temporary file first, and only a complete answer is renamed to the save path. Every
 * failure is gathered as text in one string, and an empty string means success.
 */
#include "render/TextureDownloader.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "framework/LMDebuger.h"
#include "platform/lua/Callback.h"
#include "platform/host/Host.h"
#include "platform/host/WebRequest.h"
#include "platform/lua/Value.h"

namespace FrameWork {

namespace {

// Cuts the query and fragment before looking for the last slash, so "a/b.png?v=1/2" gives "b.png".
// A URL ending in a slash gives an empty name.
std::string LastPathComponent(const std::string& url) {
    std::string path = url.substr(0, url.find_first_of("?#"));
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Why a finished request does not count as a whole picture; empty when it does.
std::string Failure(const host::WebRequest& request) {
    using Result = host::WebRequest::Result;
    // An empty error text is replaced, since the caller would take an empty result for success.
    if (request.GetResult() != Result::Success)
        return request.Error().empty() ? std::string("the request failed") : request.Error();
    if (request.ResponseCode() != 200) return "the server answered " + std::to_string(request.ResponseCode());
    return {};
}

}  // namespace

TextureDownloader::TextureDownloader(std::string url, std::string savePath, luab::Ref func, luab::Ref target)
    : m_url(std::move(url)),
      m_fileName(LastPathComponent(m_url)),
      m_savePath(std::move(savePath)),
      m_func(std::move(func)),
      m_target(std::move(target)) {}

// The routine uses members after each wait, so this object must outlive it.
host::Routine TextureDownloader::DownloadAndSaveToLocal() {
    host::Host::Current().Records().Add("texture", "DownloadAndSaveToLocal", m_url);
    const std::string part = m_savePath + kPartSuffix;
    std::string failure;
    std::shared_ptr<host::WebRequest> request;
    try {
        request = host::WebRequest::Get(m_url);
    } catch (const std::exception& e) {
        // A request that cannot be created takes the same clean-up and report path as a failed
        // transfer.
        failure = e.what();
    }
    if (request) {
        request->SetDownloadFile(part);
        request->SendWebRequest();
        while (!request->IsDone()) co_await host::WaitNextFrame{};
        failure = Failure(*request);
    } else {
        co_await host::WaitNextFrame{};  // the callback never comes inside the call that asked
    }
    std::error_code ec;
    if (failure.empty()) {
        // The error_code form keeps a failed move from throwing past the report.
        std::filesystem::rename(part, m_savePath, ec);
        if (ec) failure = "the file cannot be moved into place: " + ec.message();
    }
    if (!failure.empty()) {
        std::filesystem::remove(part, ec);
        // Whatever was at the save path before is gone too: the file's
        // presence is how a script tells the outcome.
        std::filesystem::remove(m_savePath, ec);
        LMDebuger::LogWarning("Failed to download '" + m_url + "' to '" + m_savePath + "': " + failure + ".");
    }
    Report();
}

void TextureDownloader::Report() {
    if (!m_func.IsFunction()) return;
    luab::Callback(m_func, m_target).Call({luab::Value(m_savePath)});
}

}  // namespace FrameWork
