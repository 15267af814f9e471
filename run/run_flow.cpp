#include "run/run_flow.h"

#include <optional>

#include "core/cp1252.h"
#include "core/application.h"
#include "core/errors.h"
#include "core/game.h"
#include "run/game_record.h"
#include "run/engine_config.h"
#include "run/str_to_int.h"

namespace {

// Shown through the wide functions, so that its umlauts read right under
// every ANSI code page.
const std::string ResolutionQuestion = Utf8FromCp1252(
    "Die gew\xE4hlte Aufl\xF6sung wird nicht unterst\xFCtzt. Wollen Sie trotzdem fortfahren?");

// The game in the current directory, else the file chosen in the open
// dialog, by its full path: the shell would look beside Tarvelo.exe first for
// a bare name. Nothing when no file has ever been chosen, or when the window
// closed while the dialog was open.
std::optional<std::string> LocateExecutable(Platform& platform, std::string& dialogFileName)
{
    if (platform.FileExists(GameExecutableName)) {
        return platform.CurrentFolder() + GameExecutableName;
    }
    const bool chosen = platform.ExecuteOpenDialog(dialogFileName);
    if (!platform.MainWindowExists()) {
        return std::nullopt;
    }
    if (chosen) {
        // The dialog does not move the current directory under Wine; moving it
        // ourselves lets the next Run find the game by its relative name.
        const auto slash = dialogFileName.rfind('\\');
        if (slash != std::string::npos) {
            platform.ChangeCurrentDirectory(dialogFileName.substr(0, slash + 1));
        }
        return dialogFileName;
    }
    if (dialogFileName.empty()) {
        return std::nullopt;
    }
    return dialogFileName;
}

// The width is compared first; when it already exceeds the screen, the height
// text is not converted at all.
bool ResolutionFitsScreen(Platform& platform, const GameParameters& game)
{
    const std::int32_t width = StrToInt(game.width);
    if (width > platform.GetScreenSize().width) {
        return false;
    }
    const std::int32_t height = StrToInt(game.height);
    return height <= platform.GetScreenSize().height;
}

// The Documents folder's length as Windows counts it (UTF-16 code units),
// without its closing backslash.
std::size_t WindowsLength(const std::string& utf8)
{
    std::size_t units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        units += (byte & 0xC0) != 0x80;  // one per character...
        units += (byte & 0xF8) == 0xF0;  // ...and two for one beyond the BMP
    }
    return units;
}

// A game of its age asks for the Documents folder in a buffer of MAX_PATH
// characters: past that it is handed another folder, or none, and Tarvelo
// cannot know which configuration it reads. The patch is made all the same;
// the user is told.
void TellWhenTheGameMayReadAnother(Platform& platform)
{
    constexpr std::size_t MaxPath = 260;
    const std::string documents = platform.GetSpecialFolder(CsidlPersonal);
    if (WindowsLength(documents) - 1 < MaxPath) {
        return;
    }
    // No path in it: one this long runs past the box's edge, and the words with it.
    platform.ShowMessageBox("The game may read another configuration than the one Tarvelo has set its entry in: the "
                            "path of your Documents folder is longer than " + std::to_string(MaxPath - 1) +
                                " characters, and the game may be given another folder.",
                            ApplicationTitle, MbOk | MbIconExclamation);
}

}  // namespace

void RunBenchmark(Platform& platform, EngineConfigSession& session, std::string& dialogFileName,
                  const std::function<BenchmarkSettings()>& readSettings)
{
    // One game at a time: two benchmarks would fight over the display and
    // both results would be worthless. Nothing is changed meanwhile. The game
    // of a Tarvelo that was ended before it counts as ours.
    if (GameOfOursRuns(platform, session)) {
        platform.PlayRefusalSound();
        return;
    }
    const auto executable = LocateExecutable(platform, dialogFileName);
    if (!executable) {
        // Cancelled with nothing ever chosen: there is no game to patch for or
        // start. Or the window is gone: its controls with it, and the close has
        // already put the configuration back.
        return;
    }
    const BenchmarkSettings settings = readSettings();
    // Patched before the question, so the configuration is in place even when
    // the user then declines.
    BackupAndPatchEngineConfig(platform, session);
    const GameParameters game = ComposeGameParameters(settings);
    if (!ResolutionFitsScreen(platform, game)) {
        const int answer = platform.ShowMessageBox(ResolutionQuestion, "", MbYesNo | MbIconExclamation);
        // A window closed meanwhile has restored the configuration: the game
        // would start without its patch.
        if (answer != IdYes || !platform.MainWindowExists()) {
            return;
        }
    }
    if (platform.FileExists(EngineConfigPathsOf(platform).config)) {
        TellWhenTheGameMayReadAnother(platform);
        if (!platform.MainWindowExists()) {
            return;
        }
    }
    // Should this Tarvelo end before the game, the next one knows it by this:
    // noted before the game can run, so that no crash leaves it unknown.
    RecordGameStarting(platform, session, *executable);
    if (const std::string reason = platform.StartGame(*executable, game.parameters); !reason.empty()) {
        throw Error("Unable to start " + *executable + ": " + reason);
    }
    RecordStartedGame(platform, session);
}
