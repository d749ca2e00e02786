#pragma once

namespace FrameWork {

// The sound player the sound manager plays through.
class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;
    virtual void Init() = 0;
};

}  // namespace FrameWork
