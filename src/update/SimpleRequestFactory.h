#pragma once
#include <cstdint>
#include <memory>

namespace FrameWork {

class SimpleWebRequest;

// The simple web requests by kind, as the hot-update steps ask for them.
class SimpleRequestFactory {
public:
    enum class WebRequestType : int32_t {
        DownFile = 0,
        ServerConfig = 1,
        VersionData = 2,
        TextFile = 3,
        PackageConfig = 4
    };

    // A new request of that kind; none for ServerConfig and any other value.
    static std::shared_ptr<SimpleWebRequest> GetRequest(WebRequestType type);
};

// The list-parsed forms: version data and the split-package configuration.
class SimpleThreadRequestFactory {
public:
    // None for any other kind.
    static std::shared_ptr<SimpleWebRequest> GetRequest(SimpleRequestFactory::WebRequestType type);
};

}  // namespace FrameWork
