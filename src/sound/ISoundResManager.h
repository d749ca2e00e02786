#pragma once

namespace FrameWork {

// The sound-bank manager the sound manager loads banks through.
class ISoundResManager {
public:
    virtual ~ISoundResManager() = default;
    virtual void Init() = 0;
    virtual void UnLoadAllSoudBank() = 0;
    virtual void ReLoadAllBank() = 0;
};

}  // namespace FrameWork
