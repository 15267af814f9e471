#include "run/engine_config.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/game.h"
#include "run/ini_entry_writer.h"

namespace {

std::string Patch(const std::string& bytes)
{
    return WriteIniEntry(bytes, SmoothFrameRateSection, SmoothFrameRateKey, SmoothFrameRateValue);
}

std::string TempOf(const EngineConfigPaths& paths, const std::string& target)
{
    return target == paths.config ? paths.temp : target + TempSuffix;
}

std::string OldOf(const std::string& target) { return target + OldSuffix; }

// Whether current is what a write of `written` over `old` leaves when it
// stops part way: the new bytes up to some point, the old ones after it.
bool TornBetween(const std::string& current, const std::string& old, const std::string& written)
{
    std::size_t same = 0;
    while (same < current.size() && same < written.size() && current[same] == written[same]) {
        ++same;
    }
    return current.compare(same, std::string::npos, old, std::min(same, old.size())) == 0;
}

// Removes a file of ours; true when it is gone. One marked read-only (by a
// user, a copy tool) is ours all the same.
bool RemoveOurs(FileSystem& files, const std::string& path)
{
    if (!files.FileExists(path)) {
        return true;
    }
    if (files.IsReadOnly(path)) {
        files.ClearReadOnly(path);
    }
    return files.RemoveFile(path);
}

bool ReadsAs(FileSystem& files, const std::string& path, const std::string& bytes)
{
    const auto read = files.ReadWholeFile(path);
    return read && *read == bytes;
}

enum class Written {
    Done,       // the file holds the bytes
    Unchanged,  // it holds what it held before
    Torn,       // it may hold neither: the journal announces the write, and
                // the bytes wait in the temporary file for the next try
};

// Puts bytes in target: one replacing rename where it can be done; where
// another program holds the file open sharing writes, in place, announced in
// the journal first with the bytes already flushed to the temporary file,
// then read back. A write that stops part way (a full drive) is undone with
// the bytes from before.
Written WriteFile(FileSystem& files, const EngineConfigPaths& paths, Journal& journal, const std::string& target,
                  const std::string& bytes, std::string& reason)
{
    const std::string temp = TempOf(paths, target);
    if (files.ReplaceFileContents(target, temp, bytes)) {
        return Written::Done;
    }
    reason = files.FailureReason();
    if (files.IsReadOnly(target) || !files.FileExists(target)) {
        return Written::Unchanged;
    }
    const auto before = files.ReadWholeFile(target);
    if (!before) {
        reason = files.FailureReason();
        return Written::Unchanged;
    }
    const std::string old = OldOf(target);
    RemoveOurs(files, temp);
    RemoveOurs(files, old);
    if (!files.CreateNewFile(temp, bytes) || !files.CreateNewFile(old, *before)) {
        reason = files.FailureReason();
        files.RemoveFile(temp);
        files.RemoveFile(old);
        return Written::Unchanged;
    }
    journal.write = AnnouncedWrite{target, DigestOf(bytes)};
    if (!SaveJournal(files, paths, journal)) {
        reason = files.FailureReason();
        journal.write.reset();
        files.RemoveFile(temp);
        files.RemoveFile(old);
        return Written::Unchanged;
    }
    bool done = files.OverwriteInPlace(target, bytes);
    if (!done) {
        reason = files.FailureReason();
    }
    done = done && ReadsAs(files, target, bytes);
    // Not written: untouched (the holder shares no writing), or put back.
    if (!done && !ReadsAs(files, target, *before) &&
        !(files.OverwriteInPlace(target, *before) && ReadsAs(files, target, *before))) {
        return Written::Torn;
    }
    // Done or undone: nothing is under way any more. Should the journal keep
    // the announcement, a later look finds the file as announced or finishes it.
    journal.write.reset();
    SaveJournal(files, paths, journal);
    files.RemoveFile(temp);
    files.RemoveFile(old);
    return done ? Written::Done : Written::Unchanged;
}

// Finishes a write in place that the journal announces: the file already
// holds the bytes announced; or somebody wrote it after the write (the game
// saving its settings): theirs stays; or the write was torn: the file gets
// the bytes from the temporary file or, where those are gone, the backup.
// False leaves the announcement.
bool FinishAnnouncedWrite(FileSystem& files, const EngineConfigPaths& paths, Journal& journal,
                          const std::optional<std::string>& backup)
{
    const AnnouncedWrite write = *journal.write;
    // Only ever the configuration (or the file its link points to): a
    // journal names no other file that Tarvelo would write.
    if (write.target != paths.config && write.target != files.FinalPath(paths.config)) {
        journal.write.reset();
        return SaveJournal(files, paths, journal);
    }
    const std::string temp = TempOf(paths, write.target);
    const std::string old = OldOf(write.target);
    const auto current = files.ReadWholeFile(write.target);
    if (!current || DigestOf(*current) != write.bytes) {
        const auto waiting = files.ReadWholeFile(temp);
        const bool whole = waiting && DigestOf(*waiting) == write.bytes;
        const auto before = files.FileExists(old) ? files.ReadWholeFile(old) : std::nullopt;
        const bool theirs = current && whole && before && !TornBetween(*current, *before, *waiting);
        if (!theirs) {
            std::string bytes;
            if (whole) {
                bytes = *waiting;
            } else if (backup) {
                bytes = *backup;
            } else {
                return false;
            }
            // Renamed into place where nothing holds the file; else in place
            // again, the announcement still standing.
            if (!(whole && files.MoveFileReplacing(temp, write.target)) &&
                !(files.OverwriteInPlace(write.target, bytes) && ReadsAs(files, write.target, bytes))) {
                return false;
            }
        }
    }
    journal.write.reset();
    if (!SaveJournal(files, paths, journal)) {
        return false;
    }
    RemoveOurs(files, temp);
    RemoveOurs(files, old);
    return true;
}

// What the journal of a folder says once what it announces is finished.
struct Settled {
    enum class State {
        Nothing,    // nothing of ours (a stale journal is gone)
        Ours,       // our backup, its bytes as the journal names them
        Undecided,  // something of ours cannot be read or finished now
        JournalIsFolder,
    } state = State::Nothing;
    Journal journal;
    std::string backup;
    std::string reason;
};

Settled Settle(FileSystem& files, const EngineConfigPaths& paths)
{
    Settled settled;
    if (!files.FileExists(paths.record)) {
        settled.state = files.FolderExists(paths.record) ? Settled::State::JournalIsFolder : Settled::State::Nothing;
        return settled;
    }
    const auto text = files.ReadWholeFile(paths.record);
    if (!text) {
        settled.state = Settled::State::Undecided;
        settled.reason = files.FailureReason();
        return settled;
    }
    const auto journal = ParseJournal(*text);
    if (!journal) {
        // Not one we wrote whole: it names nothing.
        RemoveOurs(files, paths.record);
        return settled;
    }
    settled.journal = *journal;
    if (settled.journal.config.empty()) {
        settled.journal.config = files.FinalPath(paths.config);
    }
    std::optional<std::string> backup;
    if (files.FileExists(paths.backup)) {
        backup = files.ReadWholeFile(paths.backup);
        if (!backup) {
            settled.state = Settled::State::Undecided;
            settled.reason = files.FailureReason();
            return settled;
        }
        if (!journal->backup) {
            settled.journal.backup = DigestOf(*backup);  // an earlier Tarvelo's journal named no bytes
        } else if (DigestOf(*backup) != *journal->backup) {
            backup.reset();  // a copy of somebody else's
        }
    }
    if (settled.journal.write && !FinishAnnouncedWrite(files, paths, settled.journal, backup)) {
        settled.state = Settled::State::Undecided;
        settled.reason = files.FailureReason();
        return settled;
    }
    if (!backup) {
        // Stale: its backup went (moved into place, removed) or was never made.
        RemoveOurs(files, paths.record);
        return settled;
    }
    settled.state = Settled::State::Ours;
    settled.backup = *backup;
    return settled;
}

// Our backup goes first, then its journal: a backup is never left unnamed. A
// journal left alone is stale, and goes at the next look.
bool RemoveBackup(FileSystem& files, const EngineConfigPaths& paths)
{
    if (!RemoveOurs(files, paths.backup)) {
        return false;
    }
    RemoveOurs(files, paths.record);
    return true;
}

// Ours alone: left by a kill, or by a write that another program stood in
// the way of cleaning up.
RestoreOutcome RemoveTemporaryFiles(FileSystem& files, const EngineConfigPaths& paths)
{
    const bool gone = RemoveOurs(files, paths.temp) && RemoveOurs(files, paths.recordTemp) &&
                      RemoveOurs(files, OldOf(paths.config));
    return gone ? RestoreOutcome::Restored : RestoreOutcome::TempLeft;
}

}  // namespace

EngineConfigPaths EngineConfigPathsIn(const std::string& folder)
{
    return {folder,
            folder + EngineConfigName,
            folder + EngineBackupName,
            folder + EngineConfigTempName,
            folder + EngineBackupRecordName,
            folder + EngineBackupRecordTempName};
}

EngineConfigPaths EngineConfigPathsOf(FileSystem& files) { return EngineConfigPathsIn(GameConfigFolder(files)); }

std::vector<EngineConfigPaths> EngineConfigFolders(FileSystem& files, const EngineConfigSession& session)
{
    std::vector<EngineConfigPaths> folders;
    if (session.folder) {
        folders.push_back(EngineConfigPathsIn(*session.folder));
    }
    if (const std::string now = GameConfigFolder(files); !session.folder || now != *session.folder) {
        folders.push_back(EngineConfigPathsIn(now));
    }
    return folders;
}

std::optional<Journal> LoadJournal(FileSystem& files, const EngineConfigPaths& paths)
{
    if (!files.FileExists(paths.record)) {
        return std::nullopt;
    }
    const auto text = files.ReadWholeFile(paths.record);
    auto journal = text ? ParseJournal(*text) : std::nullopt;
    // An earlier Tarvelo's journal names the backup beside it as it is, and
    // the configuration: written anew, it says so.
    if (journal && !journal->backup) {
        const auto backup = files.FileExists(paths.backup) ? files.ReadWholeFile(paths.backup) : std::nullopt;
        if (!backup) {
            return std::nullopt;
        }
        journal->backup = DigestOf(*backup);
    }
    if (journal && journal->config.empty()) {
        journal->config = files.FinalPath(paths.config);
    }
    return journal;
}

bool SaveJournal(FileSystem& files, const EngineConfigPaths& paths, const Journal& journal)
{
    // One that names no backup would mark none as ours: never written.
    if (!journal.backup) {
        return false;
    }
    RemoveOurs(files, paths.recordTemp);
    if (!files.CreateNewFile(paths.recordTemp, JournalText(journal))) {
        return false;
    }
    if (files.FileExists(paths.record) && files.IsReadOnly(paths.record)) {
        files.ClearReadOnly(paths.record);
    }
    if (!files.MoveFileReplacing(paths.recordTemp, paths.record)) {
        files.RemoveFile(paths.recordTemp);
        return false;
    }
    return true;
}

void BackupAndPatchEngineConfig(FileSystem& files, EngineConfigSession& session)
{
    const EngineConfigPaths paths = EngineConfigPathsOf(files);
    if (!files.FileExists(paths.config)) {
        return;
    }
    const std::string backupFailure = "Unable to back up " + paths.config;
    const std::string writeFailure = "Unable to write to " + paths.config;
    const Settled settled = Settle(files, paths);
    if (settled.state == Settled::State::Undecided) {
        throw Error(WithReason(backupFailure, settled.reason));
    }
    if (settled.state == Settled::State::JournalIsFolder) {
        throw Error(backupFailure + ": a folder has the name " + paths.record + ". Move or rename it, then press Run again");
    }
    // Left by a kill, or by a write another program stood in the way of
    // cleaning up (what the journal announced is finished by now).
    RemoveOurs(files, paths.temp);
    RemoveOurs(files, paths.recordTemp);
    RemoveOurs(files, OldOf(paths.config));
    const std::string target = files.FinalPath(paths.config);
    // Wine running as root writes read-only files anyway: refuse ourselves, so
    // that Windows and Wine behave the same. Refused before the backup.
    if (files.IsReadOnly(target)) {
        throw EIniFileException(writeFailure + ": the file is read-only");
    }
    Journal journal = settled.journal;
    const bool madeBackup = settled.state != Settled::State::Ours;
    if (madeBackup) {
        // One that Tarvelo did not make (users keep such copies) is never
        // applied or removed, and there is no room for ours beside it.
        if (files.FileExists(paths.backup)) {
            throw Error(backupFailure + ": " + paths.backup +
                        " was not made by Tarvelo, which leaves it as it is. Move or rename it, then press Run again");
        }
        if (files.FolderExists(paths.backup)) {
            throw Error(backupFailure + ": a folder has the name " + paths.backup +
                        ". Move or rename it, then press Run again");
        }
        const auto bytes = files.ReadWholeFile(target);
        if (!bytes) {
            throw Error(WithReason(backupFailure, files.FailureReason()));
        }
        // The journal names the backup's bytes before the backup exists, so
        // that a crash never leaves our backup looking like a user's.
        journal = Journal{DigestOf(*bytes), target, std::nullopt, std::nullopt, std::nullopt};
        if (!SaveJournal(files, paths, journal)) {
            throw Error(WithReason(backupFailure + ": " + paths.record + " cannot be written", files.FailureReason()));
        }
        session.folder = paths.folder;
        // Made under the temporary name and moved, so that a kill in the
        // middle never leaves a partial backup under the backup's name.
        const bool tempGone = RemoveOurs(files, paths.temp);
        std::string reason = tempGone ? "" : files.FailureReason();
        if (!files.CreateNewFile(paths.temp, *bytes) || !files.MoveFileNoReplace(paths.temp, paths.backup)) {
            if (reason.empty()) {
                reason = files.FailureReason();
            }
            files.RemoveFile(paths.temp);
            RemoveOurs(files, paths.record);
            throw Error(WithReason(backupFailure, reason));
        }
    } else {
        session.folder = paths.folder;
        if (journal.config != target) {
            // The file this Run patches is the one the close acts on.
            journal.config = target;
            if (!SaveJournal(files, paths, journal)) {
                throw Error(
                    WithReason(backupFailure + ": " + paths.record + " cannot be written", files.FailureReason()));
            }
        }
    }
    const auto current = files.ReadWholeFile(target);
    std::string reason;
    Written written = Written::Unchanged;
    if (!current) {
        reason = files.FailureReason();
    } else {
        const std::string patched = Patch(*current);
        if (patched == *current) {
            return;
        }
        written = WriteFile(files, paths, journal, target, patched, reason);
    }
    if (written == Written::Done) {
        return;
    }
    if (written == Written::Unchanged && madeBackup) {
        // Nothing was patched, so the backup just made means nothing.
        RemoveBackup(files, paths);
    }
    throw EIniFileException(WithReason(writeFailure, reason));
}

RestoreOutcome RestoreEngineConfig(FileSystem& files, const std::string& folder, BackupAfterRestore after,
                                   std::string* reason)
{
    const EngineConfigPaths paths = EngineConfigPathsIn(folder);
    const bool keep = after == BackupAfterRestore::Keep;
    std::string why;
    const auto notRestored = [&](RestoreOutcome outcome = RestoreOutcome::NotRestored) {
        if (reason) {
            *reason = why;
        }
        return outcome;
    };
    Settled settled = Settle(files, paths);
    switch (settled.state) {
    case Settled::State::Undecided:
        why = settled.reason;
        return notRestored();
    case Settled::State::JournalIsFolder:
        if (files.FileExists(paths.backup)) {
            why = "a folder has the name " + paths.record;
            return notRestored();
        }
        [[fallthrough]];
    case Settled::State::Nothing:
        return RemoveTemporaryFiles(files, paths);
    case Settled::State::Ours:
        break;
    }
    Journal& journal = settled.journal;
    const std::string& backup = settled.backup;
    if (!files.FileExists(paths.config)) {
        if (files.FolderExists(paths.config)) {
            return RestoreOutcome::FolderInPlace;
        }
        if (keep) {
            return RestoreOutcome::BackupLeft;  // no file holds our entry
        }
        // Nothing to keep: the backup is all there is. (A link whose target
        // is gone still holds the name, so the move refuses it.)
        if (!files.MoveFileNoReplace(paths.backup, paths.config)) {
            why = files.FailureReason();
            return notRestored();
        }
        RemoveOurs(files, paths.record);
        return RemoveTemporaryFiles(files, paths);
    }
    // The configuration, or the file its link points to: never another file
    // that a journal names.
    const std::string target = files.FinalPath(paths.config);
    // A save that lands while we look is looked at again, never overwritten.
    constexpr int Looks = 3;
    for (int look = 0;; ++look) {
        const auto current = files.ReadWholeFile(target);
        if (!current) {
            why = files.FailureReason();
            return notRestored();
        }
        const bool oursAlone = *current == Patch(backup) && *current != backup;
        // Nobody but us wrote since the patch: the backup itself; else
        // everything they wrote, with only our entry as the backup has it.
        const std::string restored =
            oursAlone ? backup : RestoreIniEntry(*current, backup, SmoothFrameRateSection, SmoothFrameRateKey);
        if (restored == *current) {
            // Nothing of ours in it, read-only or not: only the backup goes.
            break;
        }
        if (!ReadsAs(files, target, *current)) {
            if (look + 1 < Looks) {
                continue;
            }
            why = "another program is writing it";
            return notRestored();
        }
        // The backup itself goes back in one replacing step (a link's target
        // gets its bytes instead, so that the link stays a link).
        if (oursAlone && target == paths.config && !keep && !files.IsReadOnly(paths.config) &&
            files.MoveFileReplacing(paths.backup, paths.config)) {
            RemoveOurs(files, paths.record);
            return RemoveTemporaryFiles(files, paths);
        }
        if (files.IsReadOnly(target)) {
            why = "the file is read-only";
            return notRestored();
        }
        if (WriteFile(files, paths, journal, target, restored, why) != Written::Done) {
            return notRestored();
        }
        break;
    }
    // Left behind, the backup does no harm: a configuration it does not match
    // keeps everything but our entry at the next close.
    if (keep) {
        return RestoreOutcome::BackupLeft;
    }
    if (!RemoveBackup(files, paths)) {
        return RestoreOutcome::BackupLeft;
    }
    return RemoveTemporaryFiles(files, paths);
}

RestoreOutcome RestoreEngineConfig(FileSystem& files, BackupAfterRestore after)
{
    return RestoreEngineConfig(files, GameConfigFolder(files), after);
}

void RestoreEngineConfigAtClose(FileSystem& files, const EngineConfigSession& session,
                                const std::function<void(int milliseconds)>& sleep)
{
    const auto worthRetrying = [](RestoreOutcome outcome) {
        return outcome == RestoreOutcome::NotRestored || outcome == RestoreOutcome::BackupLeft ||
               outcome == RestoreOutcome::TempLeft;
    };
    // The folder of this Tarvelo's Runs first; then the one the Documents
    // folder names now, where an earlier Tarvelo may have left its change.
    std::optional<std::string> unreachable;
    for (const EngineConfigPaths& paths : EngineConfigFolders(files, session)) {
        const std::string& folder = paths.folder;
        // The folder of our Run cannot be reached (a share gone, a drive
        // unplugged): what it holds of ours cannot be undone now.
        if (session.folder && folder == *session.folder && !files.FolderExists(folder.substr(0, folder.size() - 1))) {
            unreachable = paths.config;
            continue;
        }
        std::string reason;
        RestoreOutcome outcome = RestoreEngineConfig(files, folder, BackupAfterRestore::Remove, &reason);
        for (int waited = 0; waited < RestoreRetryMs && worthRetrying(outcome); waited += RestoreRetryPauseMs) {
            sleep(RestoreRetryPauseMs);
            outcome = RestoreEngineConfig(files, folder, BackupAfterRestore::Remove, &reason);
        }
        if (outcome == RestoreOutcome::NotRestored) {
            throw Error(WithReason("Unable to restore " + paths.config, reason) + ". Its backup " + EngineBackupName +
                        " is kept, and the next close of Tarvelo tries again");
        }
        if (outcome == RestoreOutcome::FolderInPlace) {
            throw Error("Unable to restore " + paths.config + ": a folder has that name. Its backup " +
                        EngineBackupName + " is kept");
        }
    }
    if (unreachable) {
        throw Error("Unable to restore " + *unreachable + ": its folder cannot be reached. Its backup " +
                    EngineBackupName + " is kept there, and the next close of Tarvelo tries again");
    }
}
