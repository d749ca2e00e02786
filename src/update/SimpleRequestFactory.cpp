/*
 * Maps a WebRequestType to a newly made request object through two separate factories. Both answer
 * null for a kind they do not handle, so a caller has to test the pointer before calling Run.
 */
#include "update/SimpleRequestFactory.h"

#include "update/DownFileWebRequest.h"
#include "update/PackageConfigRequest.h"
#include "update/TextWebRequest.h"
#include "update/VersionDataFileWebRequest.h"
#include "update/WebPackageConfigRequest.h"
#include "update/WebVersionRequest.h"

namespace FrameWork {

using Type = SimpleRequestFactory::WebRequestType;

std::shared_ptr<SimpleWebRequest> SimpleRequestFactory::GetRequest(WebRequestType type) {
    switch (type) {
        case Type::DownFile:
            return std::make_shared<DownFileWebRequest>();
        case Type::VersionData:
            return std::make_shared<VersionDataFileWebRequest>();
        case Type::TextFile:
            return std::make_shared<TextWebRequest>();
        case Type::PackageConfig:
            return std::make_shared<PackageConfigRequest>();
        default:
            return nullptr;
    }
}

// The same kind gives another class here than in SimpleRequestFactory: VersionData makes a
// WebVersionRequest instead of a VersionDataFileWebRequest. DownFile and TextFile, which the other
// factory makes, give null.
std::shared_ptr<SimpleWebRequest> SimpleThreadRequestFactory::GetRequest(
    SimpleRequestFactory::WebRequestType type) {
    switch (type) {
        case Type::PackageConfig:
            return std::make_shared<WebPackageConfigRequest>();
        case Type::VersionData:
            return std::make_shared<WebVersionRequest>();
        default:
            return nullptr;
    }
}

}  // namespace FrameWork
