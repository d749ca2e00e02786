#pragma once
#include <functional>
#include <optional>
#include <string>

#include "platform/host/Routine.h"
#include "platform/lua/Ref.h"

namespace FrameWork {

// A picture download for the scripts: one GET of the URL written into the
// save path, then the Lua callback with the save path, whatever happened.
// The host's web requests are not built yet: the request is recorded on the
// host as ("texture", "DownloadAndSaveToLocal", url) and answered by
// `Responder` (tests set it); without one every request fails.
class TextureDownloader {
public:
    // The body for `url`, or nothing for a failed request.
    using ResponderFn = std::function<std::optional<std::string>(const std::string& url)>;
    static inline ResponderFn Responder;

    TextureDownloader(std::string url, std::string savePath, luab::Ref func, luab::Ref target);

    // One request; on failure it is logged and any partial file removed. The
    // callback is func(target, savePath), or func(savePath) without a target.
    host::Routine DownloadAndSaveToLocal();

    const std::string& Url() const { return m_url; }
    const std::string& FileName() const { return m_fileName; }
    const std::string& SavePath() const { return m_savePath; }

private:
    void Report();

    std::string m_url;
    std::string m_fileName;
    std::string m_savePath;
    luab::Ref m_func;
    luab::Ref m_target;
};

}  // namespace FrameWork
