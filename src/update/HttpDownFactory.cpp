/*
 * Picks the loader class from the record's download type; a null record is not rejected but gets a
 * FileHttpDown.
 */
#include "update/HttpDownFactory.h"

#include "update/DataHttpDown.h"

namespace FrameWork::HttpDownLoad {

std::shared_ptr<FileHttpDown> HttpDownFactory::GetFileLoader(const DownFileInfoPtr& info) {
    if (info && info->downLoadType == DownFileInfo::DownLoadType::DownData)
        return std::make_shared<DataHttpDown>(info);
    return std::make_shared<FileHttpDown>(info);
}

}  // namespace FrameWork::HttpDownLoad
