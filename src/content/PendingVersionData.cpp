/*
 * Carries version data from a pending copy to the installed file by way of a journal on disk, so
 * that an interrupted commit can be run again. Recover is the start-up path: with a journal it
 * runs Promote, Apply and RemoveJournal in that order, and with a pending copy alone it lets
 * PendingBundlesInPlace decide. The steps accept work already done: Promote returns false without
 * a pending copy, Apply skips sources that are gone, and RemoveIfThere takes a missing file as
 * success.
 */
#include "content/PendingVersionData.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include <fmt/format.h>

#include "content/AssetBundleInfo.h"
#include "content/AssetBundleRouting.h"
#include "content/AssetBundleVersionInfo.h"
#include "content/ByteWriter.h"
#include "content/ContentFile.h"
#include "content/ContentNames.h"
#include "framework/ExceptionText.h"
#include "framework/BinaryReader.h"
#include "framework/FileHelper.h"
#include "framework/PathTool.h"
#include "framework/Util.h"
#include "platform/host/Host.h"
#include "platform/host/Preferences.h"

namespace fs = std::filesystem;

namespace FrameWork {

namespace {

constexpr int32_t kJournalCode = 1;

// The count goes first so that ReadNames knows where the moves end and the deletes begin.
void WriteNames(ByteWriter& writer, const std::vector<std::string>& names) {
    writer.WriteInt32(static_cast<int32_t>(names.size()));
    for (const auto& name : names) writer.WriteString(name);
}

std::vector<std::string> ReadNames(BinaryReader& reader) {
    int32_t count = reader.ReadInt32();
    if (count < 0) throw std::out_of_range(fmt::format("the name count {} is negative", count));
    std::vector<std::string> names;
    for (int32_t i = 0; i < count; ++i) {
        std::string name = reader.ReadString();
        // Apply joins these names to folder paths and moves or deletes what it finds there, so
        // each name is checked before it enters the list.
        ContentNames::CheckRelativeName(name, "the journal's bundle name");
        names.push_back(std::move(name));
    }
    return names;
}

// A missing file gives nullopt rather than empty bytes: ReadJournal takes only the former as "no
// journal", while ReadVersionData treats both as no data.
std::optional<std::string> ReadBytes(const std::string& path) {
    if (!FileHelper::FileExists(path)) return std::nullopt;
    return FileHelper::ReadPersistentFileBytes(path);
}

// Reads version data from a full path; none when it is missing or does not read.
std::shared_ptr<AssetBundleVersionInfo> ReadVersionData(const std::string& path) {
    auto bytes = ReadBytes(path);
    if (!bytes || bytes->empty()) return nullptr;
    auto info = std::make_shared<AssetBundleVersionInfo>();
    return info->DeserializeNew(*bytes) ? info : nullptr;
}

// The hot-update move of the start-up has not finished: its files may yet
// arrive, so a pending copy waits for them.
bool HotMoveUnfinished() {
    auto* host = host::Host::CurrentOrNull();
    if (!host) return false;
    auto& prefs = host->Prefs();
    // The stored tag completes the name of the second key: with tag 3 it is HOTLOCALMOVEKEY
    // followed by "3". Both values must be above 0, so an absent key, read as 0, counts as
    // finished.
    int tag = prefs.GetInt(AssetBundleRouting::HOTLOCALSAVEKEY, 0);
    return tag > 0 && prefs.GetInt(AssetBundleRouting::HOTLOCALMOVEKEY + std::to_string(tag), 0) > 0;
}

void RemoveIfThere(const std::string& path) {
    std::error_code ec;
    // With an error_code, remove does not report a missing file as an error, so deleting again
    // after a cut passes and only a real failure throws.
    fs::remove(path, ec);
    if (ec) throw std::runtime_error(fmt::format("Failed to delete '{}': {}.", path, ec.message()));
}

}  // namespace

std::string PendingVersionData::InstalledPath(std::string_view installedName) {
    return PathTool::CombineChecked(PathTool::DownLoadPath(), installedName);
}

std::string PendingVersionData::PendingPath(std::string_view installedName) {
    return InstalledPath(installedName) + ".pending.data";
}

std::string PendingVersionData::JournalPath(std::string_view installedName) {
    return InstalledPath(installedName) + ".journal.data";
}

void PendingVersionData::WriteJournal(std::string_view installedName, const Journal& journal) {
    ByteWriter writer;
    // The layout code leads, and the fields after it must keep the order in which ReadJournal
    // takes them: save folder, moves, deletes.
    writer.WriteInt32(kJournalCode);
    writer.WriteString(journal.savePath);
    WriteNames(writer, journal.moves);
    WriteNames(writer, journal.deletes);
    const std::string path = JournalPath(installedName);
    ContentFile::CreateParentFolder(path);
    ContentFile::WriteAtomic(path, writer.Data());
}

std::optional<PendingVersionData::Journal> PendingVersionData::ReadJournal(std::string_view installedName) {
    auto bytes = ReadBytes(JournalPath(installedName));
    if (!bytes) return std::nullopt;
    BinaryReader reader(*bytes);
    if (reader.ReadInt32() != kJournalCode) throw std::runtime_error("the journal has an unknown layout");
    Journal journal;
    journal.savePath = reader.ReadString();
    journal.moves = ReadNames(reader);
    journal.deletes = ReadNames(reader);
    return journal;
}

bool PendingVersionData::Promote(std::string_view installedName) {
    const std::string pending = PendingPath(installedName);
    if (!FileHelper::FileExists(pending)) return false;
    const std::string installed = InstalledPath(installedName);
    // On POSIX systems rename replaces an existing target in one step, so the installed name
    // refers to either the whole old file or the whole new one.
    if (std::rename(pending.c_str(), installed.c_str()) != 0)
        throw std::runtime_error(fmt::format("Failed to install '{}' as '{}'.", pending, installed));
    Step("promote");
    return true;
}

void PendingVersionData::Apply(const Journal& journal) {
    for (const auto& name : journal.moves) {
        const std::string source = PathTool::CombineChecked(journal.savePath, name);
        // Moved before a cut: the journal is finished again from where it was.
        if (!FileHelper::FileExists(source)) continue;
        const std::string target = InstalledPath(name);
        if (!FileHelper::MoveFile(source, target, true))
            throw std::runtime_error(fmt::format("Failed to move '{}' to '{}'.", source, target));
        Step("move");
    }
    // Deletes start only after the whole move list has passed. A move that throws therefore leaves
    // the listed files undeleted.
    for (const auto& name : journal.deletes) {
        RemoveIfThere(InstalledPath(name));
        Step("delete");
    }
}

void PendingVersionData::RemoveJournal(std::string_view installedName) {
    RemoveIfThere(JournalPath(installedName));
}

// The journal must go first. If a cut left the journal without its pending copy, the next start
// would find nothing to promote but would still move and delete files under the old version data.
void PendingVersionData::Discard(std::string_view installedName) {
    RemoveIfThere(JournalPath(installedName));
    RemoveIfThere(PendingPath(installedName));
}

bool PendingVersionData::PendingBundlesInPlace(std::string_view installedName) {
    auto pending = ReadVersionData(PendingPath(installedName));
    if (!pending) return false;
    auto installed = ReadVersionData(InstalledPath(installedName));
    for (const auto& record : pending->InfoList()) {
        // Records routed as Local are not looked for in the download folder, so they cannot hold
        // the copy back.
        if (!record || record->Rounting == RountingType::Local) continue;
        auto old = installed ? installed->GetAssetInfo(record->assetBundleName) : nullptr;
        // A record whose md5key and size match the installed data is taken as present without
        // hashing its file. When no installed data reads, `old` is null and each record that is
        // not Local has its file hashed.
        if (old && old->md5key == record->md5key && old->size == record->size) continue;
        const std::string file = InstalledPath(record->assetBundleName);
        if (!FileHelper::FileExists(file) || FileHelper::md5file(file) != record->md5key) return false;
    }
    return true;
}

void PendingVersionData::Recover(std::string_view installedName, bool discard) {
    try {
        if (discard) {
            Discard(installedName);
            return;
        }
        std::optional<Journal> journal;
        try {
            journal = ReadJournal(installedName);
        } catch (...) {
            // An unreadable journal is reported and removed, and `journal` stays empty, so control
            // falls through to the check of a pending copy on its own.
            Util::LogFirebaseException(fmt::format("Failed to read the update journal of '{}': {}",
                                                   installedName, CurrentExceptionTypeAndText()));
            RemoveJournal(installedName);
        }
        if (journal) {
            // The result is ignored on purpose: false means that the pending copy was already
            // renamed before the cut, and the moves and deletes still have to be finished.
            Promote(installedName);
            Apply(*journal);
            // The journal goes last, since it is the only record of what remains to be done;
            // removed earlier, a cut during Apply could not be resumed.
            RemoveJournal(installedName);
            return;
        }
        // While the hot-update move is unfinished the pending copy is left untouched, because its
        // bundles may still arrive and a later start can judge it again.
        if (!FileHelper::FileExists(PendingPath(installedName)) || HotMoveUnfinished()) return;
        if (PendingBundlesInPlace(installedName)) {
            Promote(installedName);
            return;
        }
        // A pending copy that does not read also ends here, as PendingBundlesInPlace returns false
        // for it.
        RemoveIfThere(PendingPath(installedName));
        Util::LogFirebaseException(fmt::format(
            "Discarded the pending version data of '{}': the bundles it names are not all on the device.",
            installedName));
    } catch (...) {
        // No failure caught here reaches the caller. When Apply throws, the journal is still on
        // disk, so the next start runs the same steps again.
        Util::LogFirebaseException(fmt::format("Failed to recover the pending version data of '{}': {}",
                                               installedName, CurrentExceptionTypeAndText()));
    }
}

}  // namespace FrameWork
