/*
 * Builds a download record from a list entry and formats a record as text.
 */
#include "update/DownFileInfo.h"

#include <fmt/format.h>

#include "update/DownloadInfoFile.h"

namespace FrameWork {

DownFileInfoPtr DownFileInfo::FromEntry(const HttpDownLoad::DownloadInfoFile& entry) {
    auto record = std::make_shared<DownFileInfo>();
    record->urlPath = entry.Url;
    record->fileName = entry.TrimmedPath;
    // An absent target or digest becomes an empty string.
    record->SavePath = entry.FilePath.value_or("");
    record->CheckMD5Key = entry.MD5.value_or("");
    record->CheckbyteLenght = static_cast<int32_t>(static_cast<uint32_t>(entry.ContentLength.load()));
    return record;
}

std::string DownFileInfo::ToString() const {
    // Size shows the bytes counted in byteLenth, not the expected length, so a record fresh from
    // FromEntry prints 0.
    return fmt::format("url:{}|Size:{}|MD5:{}", urlPath, byteLenth, CheckMD5Key);
}

}  // namespace FrameWork
