#pragma once

namespace FrameWork {

// The window framework's access to the UI toolkit's localisation
// dictionary. Reload records the request on the host as ("localization",
// "Reload") and has the toolkit read its current language again, which
// announces it to the localised texts.
class Localization {
public:
    // Reads the UI texts of the current language again.
    static void Reload();
};

}  // namespace FrameWork
