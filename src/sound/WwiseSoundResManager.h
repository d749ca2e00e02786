#pragma once
#include <set>
#include <string>

#include "sound/ISoundResManager.h"

namespace FrameWork {

// The bank manager over the sound engine's banks. The engine stand-in is not
// built yet: each call is recorded on the host as ("sound",
// "WwiseSoundResManager.<call>").
class WwiseSoundResManager : public ISoundResManager {
public:
    void Init() override;
    void UnLoadAllSoudBank() override;
    void ReLoadAllBank() override;

    // Bank search paths added so far; empty at construction.
    const std::set<std::string>& SearchPaths() const { return m_searchPaths; }

private:
    std::set<std::string> m_searchPaths;
};

}  // namespace FrameWork
