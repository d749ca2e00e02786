#pragma once
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace uikit {

// One markup tag of label text. Anything that is not exactly one of these is
// plain text and prints as written.
struct MarkupTag {
    enum class Kind {
        Color,         // [RRGGBB] or [RRGGBBAA]
        PopColor,      // [-]
        Bold,          // [b]
        EndBold,       // [/b]
        Italic,        // [i]
        EndItalic,     // [/i]
        Underline,     // [u]
        EndUnderline,  // [/u]
        Sub,           // [sub]
        EndSub,        // [/sub]
        Sup,           // [sup]
        EndSup,        // [/sup]
        Url,           // [url=...]
        EndUrl         // [/url]
    };
    Kind kind = Kind::Color;
    size_t length = 0;  // code units, brackets included
    glm::vec4 color{1.0f};
    bool hasAlpha = false;
    std::u16string url;
};

// Recognises the tag that starts at `index`; false when none does.
bool ParseMarkupTag(std::u16string_view text, size_t index, MarkupTag& tag);

// The text without its tags.
std::u16string StripMarkup(std::u16string_view text);

// "[url={0}][b][u][i]{1}[/i][/u][/b][/url]" filled in: a link the way the
// window scripts show one.
std::u16string LinkMarkup(std::u16string_view url, std::u16string_view text);

}  // namespace uikit
