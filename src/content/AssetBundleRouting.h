#pragma once
#include <functional>
#include <string>

#include "framework/Singleton.h"
#include "platform/host/Routine.h"

namespace FrameWork {

// The install state of this start and the catalogue start-up. The version
// registry is not built yet: AsyInit keeps the frame and progress shape of
// the catalogue start (clear OverrideInstall; compare versions; the
// split-package configuration, +0.1; one frame and +0.02 per package) over
// a catalogue described by the two stand-in fields below instead of files.
class AssetBundleRouting : public Singleton<AssetBundleRouting> {
public:
    // This start found a newer packaged main version, or was told so.
    bool OverrideInstall = false;
    // The first start of this application version (set by the start-up).
    bool FirstInstall = false;

    // Stand-in catalogue: the number of packages in the split-package
    // configuration, and whether that configuration can be read (when not,
    // AsyInit raises "LoadSplitConfig Exception" as the real one does).
    int standInPackageCount = 0;
    bool standInSplitConfigReadable = true;

    // The start-up sequence; `onProcess` receives progress increments.
    host::Routine AsyInit(std::function<void(float)> onProcess);
    // Clears both install flags.
    void Reset();
    void MarkFirstInstall() { FirstInstall = true; }
};

}  // namespace FrameWork
