#include "run/game_record.h"

#include <vector>

#include "core/errors.h"
#include "core/game.h"

void RecordGameStarting(Platform& platform, const EngineConfigSession& session, const std::string& executable)
{
    if (!session.folder) {
        return;
    }
    const EngineConfigPaths paths = EngineConfigPathsIn(*session.folder);
    auto journal = LoadJournal(platform, paths);
    if (!journal) {
        return;
    }
    journal->starting = StartingGame{platform.Now(), executable};
    journal->game.reset();
    if (!SaveJournal(platform, paths, *journal)) {
        throw Error(WithReason("Unable to start " + executable + ": " + paths.record + " cannot be written",
                               platform.FailureReason()));
    }
}

void RecordStartedGame(Platform& platform, const EngineConfigSession& session)
{
    const auto game = platform.StartedGame();
    if (!game || !session.folder) {
        return;
    }
    const EngineConfigPaths paths = EngineConfigPathsIn(*session.folder);
    if (auto journal = LoadJournal(platform, paths)) {
        journal->game = game;
        journal->starting.reset();
        SaveJournal(platform, paths, *journal);
    }
}

bool AdoptLeftoverGame(Platform& platform, const EngineConfigSession& session)
{
    for (const EngineConfigPaths& paths : EngineConfigFolders(platform, session)) {
        if (!platform.FileExists(paths.backup)) {
            continue;
        }
        const auto journal = LoadJournal(platform, paths);
        if (!journal) {
            continue;
        }
        if (journal->game && platform.AdoptGame(*journal->game)) {
            return true;
        }
        if (journal->starting &&
            platform.AdoptGameStartedSince(journal->starting->path, journal->starting->notBefore)) {
            return true;
        }
    }
    return false;
}

bool GameOfOursRuns(Platform& platform, const EngineConfigSession& session)
{
    return platform.GameRunning() || AdoptLeftoverGame(platform, session);
}

void RestoreEngineConfigAtSessionEnd(Platform& platform, const EngineConfigSession& session,
                                     const std::function<void(int milliseconds)>& sleep)
{
    if (GameOfOursRuns(platform, session)) {
        for (const EngineConfigPaths& paths : EngineConfigFolders(platform, session)) {
            RestoreEngineConfig(platform, paths.folder, BackupAfterRestore::Keep);
        }
        return;
    }
    try {
        RestoreEngineConfigAtClose(platform, session, sleep);
    } catch (const Error&) {
        // The backup and its journal stay; the next close puts them back and
        // says so when it cannot.
    }
}
