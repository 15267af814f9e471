#pragma once
// The game of a Run in the journal beside our backup, so that a Tarvelo that
// comes after one that was ended (killed, crashed, logged off) knows whether
// that game still runs and treats it as its own.

#include <functional>
#include <string>

#include "core/platform.h"
#include "run/engine_config.h"

// Notes in the journal of this Tarvelo's Run, before the game starts, the
// file about to be started and the time: no crash can then leave a game of
// ours unknown. Nothing without a journal of ours there (nothing was
// patched). Throws Error naming the journal when it cannot be written: the
// game is not started then.
void RecordGameStarting(Platform& platform, const EngineConfigSession& session, const std::string& executable);

// Notes the game that was just started. A journal that cannot be written
// keeps the note of the start, which finds the game all the same.
void RecordStartedGame(Platform& platform, const EngineConfigSession& session);

// The game of the Run that made our backup (in this Tarvelo's folder or the
// one the Documents folder names now), when it still runs, becomes this
// Tarvelo's game: Run then refuses, and the close waits for it. False when
// there is no backup of ours, no game in its journal, or that game has ended.
bool AdoptLeftoverGame(Platform& platform, const EngineConfigSession& session);

// A game of ours runs: this Tarvelo's, or one it takes over.
bool GameOfOursRuns(Platform& platform, const EngineConfigSession& session);

// The session ends (log-off, shutdown): the process may be ended as soon as
// this returns. Where the game still runs, our entry goes back now and the
// backup with its journal stays, so that what the game saves at its end is
// undone by the next Tarvelo; otherwise it is the close's restore. Nothing
// is shown: the session is ending; what fails stays for the next close.
void RestoreEngineConfigAtSessionEnd(Platform& platform, const EngineConfigSession& session,
                                     const std::function<void(int milliseconds)>& sleep);
