#pragma once
// What one start of a program is timed for: its start-up and working set,
// or the About page and the Run.

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "measure_options.h"

// One program's figures in one round, by name ("start-up", "Run" ...).
struct Figures {
    std::vector<std::pair<std::string, double>> values;
    std::optional<double> Get(const std::string& figure) const;
};

// From just before CreateProcess until the program first waits for input,
// its window shown and painted; the working set after the settle time.
std::optional<Figures> StartOnce(const Program& program, const std::string& workFolder, DWORD settleMs,
                                 std::string& error);

// The fake game's signal that it started, and the command line it got.
class GameSignal {
public:
    GameSignal();
    ~GameSignal();
    GameSignal(const GameSignal&) = delete;
    GameSignal& operator=(const GameSignal&) = delete;

    bool Ready() const { return started_ && view_; }
    void Arm();
    bool Wait(DWORD timeoutMs) const;
    std::string CommandLine() const;

private:
    HANDLE started_;
    HANDLE mapping_;
    char* view_;
};

// The event that the measured program's message loop sets when it has
// handled an input to its end (win32/input_idle_signal.h): made before the
// program starts, so that its loop finds it.
class InputIdle {
public:
    InputIdle();
    ~InputIdle();
    InputIdle(const InputIdle&) = delete;
    InputIdle& operator=(const InputIdle&) = delete;

    bool Ready() const { return event_ != nullptr; }
    void Arm() const;
    bool Wait(DWORD timeoutMs) const;

private:
    HANDLE event_;
};

// One start: About timed (the middle one of three visits), back to the first
// page, Run timed, then closed.
std::optional<Figures> ActOnce(const Program& program, const std::string& workFolder, const InputIdle& idle,
                               GameSignal& game, std::string& error);

// A game configuration the size of a real one, with the entry a Run sets.
std::string EngineConfigFixture();

std::optional<std::string> ReadAll(const std::filesystem::path& file);
