// Moves, copies and listings of FileHelper.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include <fmt/format.h>

#include "framework/FileHelper.h"
#include "framework/LMDebuger.h"
#include "framework/PathTool.h"
#include "platform/host/Host.h"

namespace fs = std::filesystem;

namespace FrameWork {

namespace {

// lstat looks at the entry itself, so a symbolic link whose target is gone still counts as
// existing and blocks a move or copy without force.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// rename(2) that never replaces: the target must not exist. File systems
// without the flag fall back to a check and a rename.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    // The kernel does the existence check and the rename as one step, so a target that appears in
    // between is not overwritten.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // EINVAL and ENOSYS mean the flag or the call is not supported here. Other errors, EEXIST and
    // EXDEV among them, stay in errno for MoveOne to read.
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (Exists(to)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// Across file systems: copy beside the target, then put it in place the same
// way a rename would, then drop the source.
bool CopyThenRename(const std::string& from, const std::string& to, bool replace) {
    static std::atomic<unsigned> counter{0};
    // The temporary file lies in the target's own folder, so the final rename stays within one
    // file system. Process id and counter keep parallel moves to the same target apart: for target
    // "a.txt", process 120 and counter 3 the name is "a.txt.mv120.3".
    std::string temp = fmt::format("{}.mv{}.{}", to, ::getpid(), counter.fetch_add(1));
    std::error_code ec;
    if (!fs::copy_file(from, temp, fs::copy_options::none, ec)) {
        fs::remove(temp, ec);
        return false;
    }
    // The target gets the complete copy in one step; a reader does not see it half written.
    bool placed = replace ? ::rename(temp.c_str(), to.c_str()) == 0 : RenameNoReplace(temp, to);
    if (!placed) {
        fs::remove(temp, ec);
        return false;
    }
    // The source goes last, so a failure before this point leaves it untouched. If the unlink
    // itself fails, the result is false although the target is already in place.
    return ::unlink(from.c_str()) == 0;
}

// Tries the cheap rename first. Both branches leave their failure in errno, which must be read
// before another call can change it; EXDEV, a rename across file systems, is the one failure
// answered with a copy.
bool MoveOne(const std::string& from, const std::string& to, bool replace) {
    bool moved = replace ? ::rename(from.c_str(), to.c_str()) == 0 : RenameNoReplace(from, to);
    if (moved) return true;
    if (errno == EXDEV) return CopyThenRename(from, to, replace);
    return false;
}

// A bare file name has an empty parent and needs no folder. Missing folders are created at all
// levels, and the result is false when that fails.
bool EnsureParent(const std::string& path) {
    fs::path parent = fs::path(path).parent_path();
    if (parent.empty()) return true;
    std::error_code ec;
    if (fs::is_directory(parent, ec)) return true;
    fs::create_directories(parent, ec);
    return !ec;
}

// Files below `root` at any depth, as listed, with their paths relative to it.
std::vector<std::pair<fs::path, std::string>> FilesBelow(const std::string& root) {
    std::vector<std::pair<fs::path, std::string>> files;
    fs::path base(root);
    // This iterator throws on an unreadable folder; TransferFolder catches that and returns false.
    for (const auto& entry : fs::recursive_directory_iterator(base)) {
        if (!entry.is_regular_file()) continue;
        // The relative part is what gets appended to the destination: for root "/a", the file
        // "/a/b/c.txt" yields "b/c.txt".
        files.emplace_back(entry.path(), entry.path().lexically_relative(base).generic_string());
    }
    return files;
}

// Shared body of MoveFolderFiles and CopyFolderFiles. It stops at the first failure without
// undoing the files already transferred. After an interrupted move a second call continues with
// what is left, because moved files are no longer below the source.
bool TransferFolder(const std::string& sourcePath, const std::string& destPath, bool force, bool move) {
    try {
        std::error_code ec;
        if (!fs::is_directory(sourcePath, ec)) return false;
        if (!fs::is_directory(destPath, ec)) {
            fs::create_directories(destPath, ec);
            if (ec) return false;
        }
        // Listed before anything moves, so a destination inside the source
        // is not walked again.
        for (const auto& [file, relative] : FilesBelow(sourcePath)) {
            std::string target = PathTool::CombineChecked(destPath, relative);
            // A skipped file does not count as a failure: the result can be true while some files
            // of a move remain in the source.
            if (Exists(target) && !force) continue;
            if (!EnsureParent(target)) return false;
            if (move) {
                // Replacing is allowed here because the check above has already skipped existing
                // targets when force is off.
                if (!MoveOne(file.string(), target, true)) return false;
                if (FileHelper::AfterFolderFileMoved) FileHelper::AfterFolderFileMoved(target);
            } else {
                // The overload without an error code throws, so a failed copy is logged and
                // reported by the catch below.
                fs::copy_file(file, target, fs::copy_options::overwrite_existing);
            }
        }
        return true;
    } catch (const std::exception& e) {
        LMDebuger::LogError(fmt::format("Failed to {} '{}' to '{}': {}.", move ? "move" : "copy", sourcePath,
                                        destPath, e.what()),
                            LoggeTag::FRAMEWORK);
        return false;
    }
}

// Reads the whole folder before sorting, since directory_iterator gives no defined order. Callers
// that keep the first of several equal names depend on this order.
std::vector<fs::directory_entry> SortedEntries(const fs::path& folder) {
    std::vector<fs::directory_entry> entries{fs::directory_iterator(folder), fs::directory_iterator()};
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    return entries;
}

// Tests the end of the name, so "a.meta.txt" is listed here, whereas GetDirAllFiles drops names
// with ".meta" anywhere in them.
bool Listed(const std::string& name) {
    auto endsWith = [&](std::string_view suffix) {
        return name.size() >= suffix.size() &&
               name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    return !endsWith(".meta") && !endsWith(".DS_Store");
}

// Depth first, with folders and files mixed in name order: the content of folder "a" is visited
// before the file "b.txt" beside it.
template <class Visit>
void WalkTree(const fs::path& folder, const Visit& visit) {
    for (const auto& entry : SortedEntries(folder)) {
        if (entry.is_directory()) {
            WalkTree(entry.path(), visit);
        } else {
            std::string name = entry.path().filename().string();
            if (Listed(name)) visit(name, entry.path().string());
        }
    }
}

// Prefers the running host's log and falls back to the framework's logger when there is no current
// host.
void ReportToHost(const std::string& text) {
    if (auto* current = host::Host::CurrentOrNull())
        current->Log(host::LogType::Error, text);
    else
        LMDebuger::LogError(text, LoggeTag::FRAMEWORK);
}

// Cuts at the first dot, not the last: "x.lua.bytes" becomes "x". A name without a dot is returned
// whole, because substr accepts npos as a length.
std::string Stem(const std::string& name) {
    return name.substr(0, name.find('.'));
}

}  // namespace

bool FileHelper::MoveFile(const std::string& sourcePath, const std::string& destPath, bool force) {
    try {
        if (!FileExists(sourcePath)) return false;
        if (!force && Exists(destPath)) return false;
        if (!EnsureParent(destPath)) return false;
        // Passing force on keeps the no-replace rule during the rename too, should the target
        // appear after the check above.
        return MoveOne(sourcePath, destPath, force);
    } catch (const std::exception& e) {
        LMDebuger::LogError(fmt::format("Failed to move '{}' to '{}': {}.", sourcePath, destPath, e.what()),
                            LoggeTag::FRAMEWORK);
        return false;
    }
}

bool FileHelper::MoveFolderFiles(const std::string& sourcePath, const std::string& destPath, bool force) {
    return TransferFolder(sourcePath, destPath, force, true);
}

bool FileHelper::CopyFolderFiles(const std::string& sourcePath, const std::string& destPath, bool force) {
    return TransferFolder(sourcePath, destPath, force, false);
}

bool FileHelper::GetDirAllFiles(const std::string& path, Dictionary& outDic, std::string_view flag,
                                bool cancelSuffix) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return false;
    for (const auto& entry : SortedEntries(path)) {
        if (entry.is_directory()) continue;
        std::string name = entry.path().filename().string();
        if (name.find(".meta") != std::string::npos) continue;
        // The flag may match anywhere in the name, not just at its end; an empty flag accepts all
        // names.
        if (!flag.empty() && name.find(flag) == std::string::npos) continue;
        std::string key = cancelSuffix ? Stem(name) : name;
        // Keys must be new to outDic, including those it held before the call. With cancelSuffix,
        // "a.csv" and "a.lua" both become "a" and the second one throws; entries added up to then
        // stay in outDic.
        if (!outDic.emplace(key, entry.path().string()).second)
            throw std::invalid_argument("An item with the same key has already been added. Key: " + key);
    }
    return true;
}

void FileHelper::GetDeepDirAllFilesWithSuffix(const std::string& path, Dictionary& outDic,
                                              std::string_view /*flag*/, bool /*cancleSuffix*/) {
    WalkTree(path, [&](const std::string& name, const std::string& full) {
        // The first path found keeps the name, and later ones are reported and dropped. With
        // "a/x.lua" and "b/x.lua" the dictionary holds the one in "a".
        if (!outDic.emplace(name, full).second) ReportToHost("all same name asset in folder name:" + name);
    });
}

void FileHelper::GetDeepDirAllFilesWithSuffix(const std::string& path, Dictionary& outDic,
                                              Dictionary& tempDic) {
    WalkTree(path, [&](const std::string& name, const std::string& full) {
        // tempDic collects the first path of each name, while outDic receives the repeats, keyed
        // by path since their names are equal. Handing the same tempDic to several calls finds
        // repeats across folders.
        if (!tempDic.emplace(name, full).second) outDic[full] = name;
    });
}

// Collects files whose names differ but share a stem. Identical names are collapsed to their first
// path, and reported, by the call below.
void FileHelper::GetDeepDirAllFilesWithOutSuffix(const std::string& path, Dictionary& sameDic) {
    Dictionary all;
    GetDeepDirAllFilesWithSuffix(path, all, {}, false);
    std::map<std::string, std::string> firstOfStem;  // stem -> first name
    for (const auto& [name, full] : all) {
        auto [it, first] = firstOfStem.emplace(Stem(name), name);
        if (first) continue;
        sameDic[name] = full;
        // The first name of a stem is added once a second one turns up. From "x.csv", "x.lua" and
        // "y.csv", reaching "x.lua" stores it and then "x.csv", while "y.csv" stays out. An entry
        // already in sameDic is kept.
        if (!sameDic.count(it->second)) sameDic[it->second] = all.at(it->second);
    }
}

}  // namespace FrameWork
