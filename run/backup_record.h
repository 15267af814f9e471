#pragma once
// The record beside our backup (UTEngine.ini.tarvelo): that the backup is
// Tarvelo's, and which game the last Run started, so that a Tarvelo that
// comes after one that was ended (killed, crashed, logged off) knows whether
// that game still runs and treats it as its own.

#include <functional>
#include <optional>
#include <string>

#include "core/platform.h"

// The record's text: a heading that tells a reader whose backup it is, then
// the game's line once a game has started.
std::string BackupRecordText(const std::optional<GameProcess>& game);
// The game a record names; nothing when it names none or the line is not one.
std::optional<GameProcess> RecordedGame(const std::string& record);

// Notes the game that was just started in the record of our backup. Nothing
// without a backup of ours: then no change of ours is in force. A record
// that cannot be written leaves the older one; this Tarvelo's own wait for
// its game does not need it.
void RecordStartedGame(Platform& platform);

// The game of the Run that made our backup, when it still runs, becomes this
// Tarvelo's game: Run then refuses, and the close waits for it. False when
// there is no backup of ours, no game in its record, or that game has ended.
bool AdoptLeftoverGame(Platform& platform);

// The session ends (log-off, shutdown): the process may be ended as soon as
// this returns. Where the game still runs, our entry goes back now and the
// backup with its record stays, so that what the game saves at its end is
// undone by the next Tarvelo; otherwise it is the close's restore. Nothing
// is shown: the session is ending; what fails stays for the next close.
void RestoreEngineConfigAtSessionEnd(Platform& platform, const std::function<void(int milliseconds)>& sleep);
