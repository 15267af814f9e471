#pragma once
// What the benchmark's programs share: the names of the objects through which
// the fake game reports its start, and the parameters a Run with the
// window's defaults passes to the game. The Run button and the About label
// are found by Tarvelo's ids (app/control_ids.h), which the bare program's
// window has too.

// Set by the fake game as the first thing it does.
#define BENCH_GAME_STARTED_EVENT "Local\\TarveloBenchGameStarted"
// The fake game's command line, NUL-terminated, for the measuring program.
#define BENCH_GAME_COMMAND_LINE_MAPPING "Local\\TarveloBenchGameCommandLine"
#define BENCH_GAME_COMMAND_LINE_SIZE 4096

// The defaults on a 1024 x 768 screen: DM-HeatRay_bot, 12 bots, 60 s, no sound.
#define BENCH_GAME_PARAMETERS                                                                  \
    "DM-HeatRay?numplay=12?timelimit=5?automatedperftesting=1 -seconds=60 -ResX=1024 -ResY=768" \
    " -unattended -novsync -nosound -fixedseed -CaptureFPSChartInfo=1 -nomoviestartup"
