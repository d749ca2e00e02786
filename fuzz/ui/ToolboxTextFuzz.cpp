// Server broadcast texts and stored format texts as the toolbox reworks
// them: link and time markup, escaped breaks and format markers. None of
// them may fail, and a text without markers or markup comes back as it was.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/UIHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string broadcast = FrameWork::UIHelper::ReplaceBroadcastString(text);
    const std::string format = FrameWork::UIHelper::converStringToFormatFrom(text);
    const bool plain = text.find('@') == std::string::npos && text.find("[%s]") == std::string::npos;
    if (plain && format != text) __builtin_trap();
    // Breaks only ever shrink the text; the link suffix and time markup are
    // the growths. Taking out a link's "*title[" can join a time tag
    // ("<%*title[t4>" reads "<%t4>"), so time markup is looked for after it.
    std::string joined = text;
    if (auto title = joined.find("*title["); title != std::string::npos) joined.erase(title, 7);
    if (broadcast.size() > text.size() && broadcast.find("[url=") == std::string::npos &&
        joined.find("<%t") == std::string::npos)
        __builtin_trap();
    return 0;
}
