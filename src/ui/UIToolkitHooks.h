#pragma once
#include <string>

namespace FrameWork {

class LuaManager;

// The window framework's side of the UI toolkit's calls out: button sounds
// go to the sound manager, localisation loads its dictionary from the data
// tables, and the scripts' event filter and pass handlers are let go when
// their VM closes. Without these the toolkit keeps its own behaviour.
class UIToolkitHooks {
public:
    // Puts the sound, dictionary and language seams into the toolkit; once
    // at start-up.
    static void Install();
    // Clears the scripts' event hooks on the Lua host's "LUADISPOSE".
    static void HookLuaDispose(LuaManager& lua);

    // The dictionary loader: false (the toolkit's own load runs) when
    // languages are loaded and `merge` asks to add one; otherwise the table
    // "dictionary_<language in lower case>" becomes the whole dictionary,
    // with `language` its only and current language. A table that cannot be
    // read throws std::runtime_error naming it and changes nothing.
    static bool LoadCSVWithLanguage(const std::string& language, bool merge);
};

}  // namespace FrameWork
