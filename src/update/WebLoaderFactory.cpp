/*
 * Picks the loader class from the record's download type; the record must not be null, as it is
 * dereferenced unchecked.
 */
#include "update/WebLoaderFactory.h"

#include "update/WebFileDownLoader.h"

namespace FrameWork {

WebDownLoaderPtr WebLoaderFactory::GetFileLoader(const DownFileInfoPtr& record) {
    if (record->downLoadType == DownFileInfo::DownLoadType::DownData)
        return std::make_shared<WebDataDownLoader>(record);
    return std::make_shared<WebFileDownLoader>(record);
}

}  // namespace FrameWork
