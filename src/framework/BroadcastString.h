#pragma once
#include <string>

namespace FrameWork {

// Text operations on server broadcast messages.
class BroadcastString {
public:
    // Replaces every "<%t" seconds ">" tag by that moment (seconds after the
    // epoch, UTC) in the device's time zone as "yyyy-MM-dd HH:mm:ss"; a tag
    // whose number does not parse becomes the empty text, an unclosed tag
    // loses only its opening "<%t".
    static std::string ReplaceTimeString(const std::string& source);

    // Splits `description*title[title]*kind[kind]*URL-url*rest`. True when the
    // text has no title part, or when every marker after it was found; a text
    // cut short gives false with the fields found so far.
    static bool ReplaceUrlString(const std::string& source, std::string& desc, std::string& title, int& kind,
                                 std::string& url);
};

}  // namespace FrameWork
