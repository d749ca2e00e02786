#pragma once
#include <string>
#include <unordered_set>

#include "update/ExecuteBase.h"

namespace FrameWork {

// Deletes every file of the download folder that the version registry does
// not know as a downloaded bundle, keeping the files the catalogue needs to
// start: any ".data" file, every configured package's version data in its
// old and "new_" names, and the split-package configuration. Works from a
// snapshot of the registry taken when the run starts.
class ClearUntrackedFilesWrapper : public ExecuteBase {
public:
    using ExecuteBase::ExecuteBase;
    const char* ClassName() const override { return "ClearUntrackedFilesWrapper"; }

    struct Snapshot {
        // Bundle names routed Update.
        std::unordered_set<std::string> tracked;
        // Names relative to the download folder that always stay.
        std::unordered_set<std::string> kept;
    };
    static Snapshot TakeSnapshot();

protected:
    void OnExecute() override;
};

}  // namespace FrameWork
