#pragma once
#include <memory>

#include "platform/host/WebRequest.h"
#include "update/WebDownLoader.h"

namespace FrameWork {

// An attempt whose body is collected in memory, 10 seconds at most.
class WebDataDownLoader : public WebDownLoader {
public:
    static constexpr int kTimeoutSeconds = 10;

    // Builds the request at once: an unusable URL raises here.
    explicit WebDataDownLoader(DownFileInfoPtr record);
    ~WebDataDownLoader() override;

    host::Routine StartLoader() override;
    void Dispose() override;

    const std::shared_ptr<host::WebRequest>& Request() const { return _WebRequest; }

protected:
    static bool Failed(const host::WebRequest& request);

    std::shared_ptr<host::WebRequest> _WebRequest;

private:
    static host::Routine DataRoutine(std::shared_ptr<WebDataDownLoader> self);
};

}  // namespace FrameWork
