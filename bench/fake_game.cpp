// The game as the Run measurement sees it (UT3Demo.exe in the programs'
// working folder): it hands its command line to the measuring program and
// signals that it runs, then ends.

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "bench_names.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    if (HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, BENCH_GAME_COMMAND_LINE_MAPPING)) {
        if (void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, BENCH_GAME_COMMAND_LINE_SIZE)) {
            const char* commandLine = GetCommandLineA();
            const std::size_t length = std::min<std::size_t>(std::strlen(commandLine),
                                                             BENCH_GAME_COMMAND_LINE_SIZE - 1);
            std::memcpy(view, commandLine, length);
            static_cast<char*>(view)[length] = '\0';
            UnmapViewOfFile(view);
        }
        CloseHandle(mapping);
    }
    if (HANDLE started = OpenEventA(EVENT_MODIFY_STATE, FALSE, BENCH_GAME_STARTED_EVENT)) {
        SetEvent(started);
        CloseHandle(started);
    }
    return 0;
}
