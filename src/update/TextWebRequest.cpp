/*
 * Passes the response body through UtilUnicode::Sanitize and returns the result as the decoded
 * text.
 */
#include "update/TextWebRequest.h"

#include "framework/UtilUnicode.h"

namespace FrameWork {

std::optional<std::string> TextWebRequest::Decode(const std::string& data) const {
    return UtilUnicode::Sanitize(data);
}

}  // namespace FrameWork
