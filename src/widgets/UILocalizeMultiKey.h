#pragma once
#include <string>
#include <vector>

#include "platform/host/Component.h"
#include "platform/uikit/ILocalize.h"

namespace Lumara {

// A label showing several dictionary texts joined by a separator; with no
// keys it takes its own text as the one key. Re-localises on every language
// announcement.
class UILocalizeMultiKey : public host::Component, public uikit::ILocalize {
public:
    // Empties the keys without touching the label, so a caller can refill
    // them before the next localisation.
    void ClearKeys();
    void AddKey(std::string keyVal);
    void SetSeparator(std::string separator);
    void OnLocalize() override;

    const std::vector<std::string>& Keys() const { return m_keys; }
    const std::string& Separator() const { return m_separator; }

private:
    std::vector<std::string> m_keys;
    std::string m_separator;
};

}  // namespace Lumara
