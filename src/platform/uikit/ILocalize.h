#pragma once

namespace uikit {

// Implemented by components that show dictionary texts. The dictionary calls
// OnLocalize on every enabled one under the UI roots when the language
// changes or the dictionary reloads.
class ILocalize {
public:
    virtual ~ILocalize() = default;
    virtual void OnLocalize() = 0;
};

}  // namespace uikit
