#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace FrameWork {

// Whole-file writes of the catalogue's files (version data, split-package
// configuration). The bytes go to a temporary file beside the target, are
// flushed to disk and renamed over it, so a reader finds either the old file
// or the new one, never a cut one.
class ContentFile {
public:
    // Raises std::runtime_error on any failure; the target is then untouched
    // and the temporary file removed.
    static void WriteAtomic(const std::string& path, std::string_view bytes);
    // Creates the folder of `path` when missing; raises on failure.
    static void CreateParentFolder(const std::string& path);

    // Test seam: runs after the temporary file is flushed and before the
    // rename; throwing from it simulates a crash in between.
    static inline std::function<void(const std::string& path)> BeforeRename;
};

}  // namespace FrameWork
