#pragma once
#include <optional>
#include <string>

namespace FrameWork {

// Where the Lua source loader gets the bytes of one asset file name
// ("game/gameapp.lua.bytes").
class ILuaBytesReader {
public:
    virtual ~ILuaBytesReader() = default;
    virtual bool Init() = 0;
    virtual void Dispose() = 0;
    virtual std::optional<std::string> GetFile(const std::string& luafilename) = 0;
    virtual bool HasFile(const std::string& luafilename) = 0;
};

}  // namespace FrameWork
