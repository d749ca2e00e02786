#include "render/TextureDownloader.h"

#include <filesystem>
#include <fstream>

#include "framework/LMDebuger.h"
#include "platform/host/Host.h"
#include "platform/lua/Value.h"

namespace FrameWork {

namespace {

std::string LastPathComponent(const std::string& url) {
    std::string path = url.substr(0, url.find_first_of("?#"));
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

TextureDownloader::TextureDownloader(std::string url, std::string savePath, luab::Ref func, luab::Ref target)
    : m_url(std::move(url)),
      m_fileName(LastPathComponent(m_url)),
      m_savePath(std::move(savePath)),
      m_func(std::move(func)),
      m_target(std::move(target)) {}

host::Routine TextureDownloader::DownloadAndSaveToLocal() {
    host::Host::Current().Records().Add("texture", "DownloadAndSaveToLocal", m_url);
    co_await host::WaitNextFrame{};  // the request is in flight
    std::optional<std::string> body = Responder ? Responder(m_url) : std::nullopt;
    std::string failure;
    if (!body) {
        failure = "the request failed";
    } else {
        std::ofstream out(m_savePath, std::ios::binary | std::ios::trunc);
        if (out) out.write(body->data(), static_cast<std::streamsize>(body->size()));
        if (!out) {
            failure = "the file cannot be written";
            out.close();
            std::error_code ec;
            std::filesystem::remove(m_savePath, ec);  // a half-written picture must not look like one
        }
    }
    if (!failure.empty())
        LMDebuger::LogWarning("Failed to download '" + m_url + "' to '" + m_savePath + "': " + failure + ".");
    Report();
}

void TextureDownloader::Report() {
    if (!m_func.IsFunction()) return;
    if (m_target.IsPresent())
        m_func.Call({luab::Value(m_target), luab::Value(m_savePath)});
    else
        m_func.Call({luab::Value(m_savePath)});
}

}  // namespace FrameWork
