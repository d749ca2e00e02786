#pragma once

namespace FrameWork {

// The window framework's access to the UI toolkit's localisation
// dictionary. The toolkit is not built yet: Reload records the request on
// the host as ("localization", "Reload").
class Localization {
public:
    // Reads the UI texts of the current language again.
    static void Reload();
};

}  // namespace FrameWork
