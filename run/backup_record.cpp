/*
 * Writes and reads back the text record that ties our backup to the game a Run started.
 * BackupRecordText and RecordedGame are two halves of one format, so a change to one needs the
 * other. Recording and adopting a game both go through OurRecord first. At session end, whether a
 * game runs or can be adopted decides which restore is done.
 */
#include "run/backup_record.h"

#include <charconv>

#include "core/errors.h"
#include "core/game.h"
#include "run/engine_config.h"

namespace {

constexpr std::string_view Heading = "UTEngine.ini.bak beside this file is Tarvelo's backup of UTEngine.ini.\r\n";
constexpr std::string_view GamePrefix = "game ";

// Takes a number and the one space after it off the front, so calls chain along a line: "42 1700
// C:\g.exe" leaves "1700 C:\g.exe". On failure, also when the number ends the text, text stays
// unchanged.
template <typename Number>
bool ReadNumber(std::string_view& text, Number& number)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end == text.data() || end == text.data() + text.size() || *end != ' ') {
        return false;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()) + 1);
    return true;
}

// The record's text while our backup and its record both stand; nothing otherwise.
std::optional<std::string> OurRecord(FileSystem& files, const EngineConfigPaths& paths)
{
    if (!files.FileExists(paths.backup) || !files.FileExists(paths.record)) {
        return std::nullopt;
    }
    return files.ReadWholeFile(paths.record);
}

}  // namespace

std::string BackupRecordText(const std::optional<GameProcess>& game)
{
    std::string text(Heading);
    if (game) {
        text += std::string(GamePrefix) + std::to_string(game->id) + ' ' + std::to_string(game->created) + ' ' +
                game->path + "\r\n";
    }
    return text;
}

std::optional<GameProcess> RecordedGame(const std::string& record)
{
    // The line feed ties the match to the start of a line, so the heading, which ends in one, must
    // stay in front.
    const auto at = record.find(std::string("\n") + std::string(GamePrefix));
    if (at == std::string::npos) {
        return std::nullopt;
    }
    std::string_view line(record);
    line.remove_prefix(at + 1 + GamePrefix.size());
    line = line.substr(0, line.find_first_of("\r\n"));
    GameProcess game;
    // The path is the rest of the line, so it may contain spaces.
    if (!ReadNumber(line, game.id) || !ReadNumber(line, game.created) || line.empty()) {
        return std::nullopt;
    }
    game.path = std::string(line);
    return game;
}

void RecordStartedGame(Platform& platform)
{
    const auto game = platform.StartedGame();
    if (!game) {
        return;
    }
    const EngineConfigPaths paths = EngineConfigPathsOf(platform);
    if (OurRecord(platform, paths)) {
        platform.ReplaceFileContents(paths.record, paths.temp, BackupRecordText(game));
    }
}

bool AdoptLeftoverGame(Platform& platform)
{
    const auto record = OurRecord(platform, EngineConfigPathsOf(platform));
    if (!record) {
        return false;
    }
    const auto game = RecordedGame(*record);
    return game && platform.AdoptGame(*game);
}

void RestoreEngineConfigAtSessionEnd(Platform& platform, const std::function<void(int milliseconds)>& sleep)
{
    // Adoption is tried only when no game of this Tarvelo runs.
    if (platform.GameRunning() || AdoptLeftoverGame(platform)) {
        RestoreEngineConfig(platform, BackupAfterRestore::Keep);
        return;
    }
    try {
        RestoreEngineConfigAtClose(platform, sleep);
    } catch (const Error&) {
        // The backup and its record stay; the next close puts them back and
        // says so when it cannot.
    }
}
