#pragma once
#include <string>

#include "update/ParsedWebRequest.h"

namespace FrameWork {

// Hands over the body as UTF-8 text (invalid sequences as U+FFFD).
class TextWebRequest : public ParsedWebRequest<std::string> {
protected:
    std::optional<std::string> Decode(const std::string& data) const override;
};

}  // namespace FrameWork
