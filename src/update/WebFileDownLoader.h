#pragma once
#include <string>

#include "update/WebDataDownLoader.h"

namespace FrameWork {

// An attempt whose body goes to the record's SavePath (backslashes read as
// forward slashes). The body first lands next to it with kPartSuffix and is
// moved over SavePath only when the request succeeded, so an error body
// (a 404 page, say) or a broken transfer never takes the target's place.
class WebFileDownLoader : public WebDataDownLoader {
public:
    static constexpr const char* kPartSuffix = ".part";

    explicit WebFileDownLoader(DownFileInfoPtr record);

    host::Routine StartLoader() override;

    const std::string& TargetPath() const { return m_target; }

private:
    static host::Routine FileRoutine(std::shared_ptr<WebFileDownLoader> self);
    // Moves the body into place; false (the part file removed) when it cannot.
    bool Commit();
    void Discard();

    std::string m_target;
    std::string m_part;
};

}  // namespace FrameWork
