#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace FrameWork {

class AssetBundleVersionInfo;

// Version data adopted from a server but not yet installed, and the journal
// that installs it. Remote version data is written beside the installed
// file as a pending copy; only once every bundle it names is verified on the
// device does an update commit: the journal (the save folder, the files to
// move in and the files to delete) is written, the pending copy is renamed
// over the installed file (the commit point), the files move and go, and
// the journal is removed. A start that finds a journal finishes it; a start
// that finds a pending copy alone keeps the installed data unless the copy's
// bundles are all in place. So a cut at any moment leaves either the old
// data with the old bundles or the new data with the new ones.
//
// Both files end in ".data", which the repair clean-up keeps. Main thread.
class PendingVersionData {
public:
    struct Journal {
        std::string savePath;
        std::vector<std::string> moves;
        std::vector<std::string> deletes;
    };

    // Full paths in the download folder beside the installed file of the
    // given relative (new-layout) name.
    static std::string InstalledPath(std::string_view installedName);
    static std::string PendingPath(std::string_view installedName);
    static std::string JournalPath(std::string_view installedName);

    // Written atomically; raises on failure.
    static void WriteJournal(std::string_view installedName, const Journal& journal);
    // None when there is no journal; raises when it does not read.
    static std::optional<Journal> ReadJournal(std::string_view installedName);
    // Renames the pending copy over the installed file; false when there is
    // none. Raises when the rename fails.
    static bool Promote(std::string_view installedName);
    // Moves what is still in the save folder into the download folder, then
    // deletes the listed files there; raises at a file that does not move.
    static void Apply(const Journal& journal);
    // Removes the journal and the pending copy, when there.
    static void Discard(std::string_view installedName);
    static void RemoveJournal(std::string_view installedName);

    // The start-up step for one package, before its version data loads:
    // finishes a journal, promotes or discards a pending copy alone, or
    // (`discard`: an override or first install) drops both. Failures are
    // reported and leave the installed data in use.
    static void Recover(std::string_view installedName, bool discard);

    // Test seam: runs after each step of a commit and of the start-up
    // ("journal", "promote", "move", "delete"); a test process may end
    // itself there to simulate a cut.
    static inline std::function<void(std::string_view step)> AfterStep;
    static void Step(std::string_view step) {
        if (AfterStep) AfterStep(step);
    }

private:
    static bool PendingBundlesInPlace(std::string_view installedName);
};

}  // namespace FrameWork
