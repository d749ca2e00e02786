/*
 * Reads and changes the screen state kept in the current host's App and Device records; nothing is
 * stored here, so the values follow whichever host is current. Both setters check their arguments
 * before touching the host.
 */
#include "platform/graphics/Screen.h"

#include <stdexcept>
#include <string>

#include "platform/host/Host.h"

namespace host {

int Screen::Width() {
    return Host::Current().App().screenWidth;
}

int Screen::Height() {
    return Host::Current().App().screenHeight;
}

bool Screen::FullScreen() {
    return Host::Current().App().fullScreen;
}

void Screen::SetResolution(int width, int height, bool fullScreen) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (width <= 0 || height <= 0)
        throw std::out_of_range("Failed to set the resolution to " + size + ": a side is 1 pixel or more.");
    Host& host = Host::Current();
    AppState& app = host.App();
    app.screenWidth = width;
    app.screenHeight = height;
    app.fullScreen = fullScreen;
    // For 1280 by 720 with fullScreen false, the recorded text is "1280x720 windowed".
    host.Records().Add("screen", "resolution", size + (fullScreen ? " fullscreen" : " windowed"));
}

ScreenOrientation Screen::Orientation() {
    return Host::Current().App().orientation;
}

void Screen::SetOrientation(ScreenOrientation orientation) {
    // Checked as a number because a cast can put a value in the enum that none of its names has.
    const int value = static_cast<int>(orientation);
    if (value < 1 || value > 4)
        throw std::out_of_range("Failed to set the screen orientation to " + std::to_string(value) +
                                ": the orientations are 1 to 4.");
    Host::Current().App().orientation = orientation;
}

int Screen::Platform() {
    return Host::Current().Device().platform;
}

}  // namespace host
