#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "update/TaskCallBacks.h"

namespace FrameWork {

namespace HttpDownLoad {
class DownloadInfoFile;
}

// One file to fetch: where from, where to, what to expect and what arrived.
// Shared between the code that runs the download and the code that waits.
class DownFileInfo {
public:
    enum class DownLoadType : int32_t { DownFile = 0, DownData = 1 };

    DownFileInfo() = default;

    // A download-list entry reported as a file record: URL, trimmed path,
    // target, digest and length (cut to 32 bits); the rest at defaults.
    static DownFileInfoPtr FromEntry(const HttpDownLoad::DownloadInfoFile& entry);

    // "url:{0}|Size:{1}|MD5:{2}".
    std::string ToString() const;

    // Given by the thread download task from its global counter; stop
    // requests match records by it.
    uint64_t taskID = 0;
    DownLoadType downLoadType = DownLoadType::DownFile;
    std::string urlPath;
    std::string fileName;
    // Summed by the loader centre as a list's size; the thread downloaders
    // keep the bytes received so far here and resume from it.
    uint32_t byteLenth = 0;
    // 32 lower-case hex digits; empty means no check.
    std::string CheckMD5Key;
    // Expected length; negative means unknown (ask the server).
    int32_t CheckbyteLenght = 0;
    std::string SavePath;
    // The body of an in-memory download; none until one arrived.
    std::optional<std::string> Data;
    bool isDelete = false;
    bool overWriteDownLoad = true;
    FileDonwloadErrorCallBack errorFun;
    FileDonwloadProgressCallBack progressFun;
    FileDonwloadCompleteCallBack completeFun;
};

}  // namespace FrameWork
