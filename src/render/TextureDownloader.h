#pragma once
#include <string>

#include "platform/host/Routine.h"
#include "platform/lua/Ref.h"

namespace FrameWork {

// A picture download for the scripts: one GET of the URL over the host's web
// request (certificate checks on), streamed to a temporary file beside the
// save path and renamed over it once whole, then the Lua callback with the
// save path, whatever happened. A script tells failure from success by the
// file: a failed download leaves none at the save path. Each download is
// recorded on the host as ("texture", "DownloadAndSaveToLocal", url).
class TextureDownloader {
public:
    // The temporary file's name is the save path with this appended.
    static constexpr const char* kPartSuffix = ".part";

    TextureDownloader(std::string url, std::string savePath, luab::Ref func, luab::Ref target);

    // One request; a transfer error, an answer other than 200 or a cut-off
    // body is logged and leaves no file at the save path. The callback, on
    // the main thread in every case, is func(target, savePath), or
    // func(savePath) without a target.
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
