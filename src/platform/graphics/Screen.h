#pragma once

#include "platform/host/Device.h"

namespace host {

// The screen of the current host: its size in pixels, full-screen flag and
// orientation, and the platform number the runner stands for.
class Screen {
public:
    static int Width();
    static int Height();
    static bool FullScreen();
    // Recorded ("screen", "resolution", "<w>x<h> fullscreen|windowed"); the
    // screen size follows. A size of 0 or less throws std::out_of_range and
    // changes nothing.
    static void SetResolution(int width, int height, bool fullScreen);
    static ScreenOrientation Orientation();
    static void SetOrientation(ScreenOrientation orientation);
    static int Platform();
};

}  // namespace host
