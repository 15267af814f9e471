// core/ is plain C++ and spells out the few Windows values it passes through
// the Platform: here, where <windows.h> is seen too, each is checked against
// the header it copies, so that a slip fails the build instead of a call.

#include <windows.h>
#include <shlobj.h>

#include "core/file_system.h"
#include "core/system_information.h"
#include "core/user_interface.h"

static_assert(SwShowNormal == SW_SHOWNORMAL && SwShow == SW_SHOW, "ShowWindow commands");
static_assert(MbOk == MB_OK && MbYesNo == MB_YESNO && MbIconError == MB_ICONERROR &&
                  MbIconExclamation == MB_ICONEXCLAMATION && IdYes == IDYES,
              "message box styles and answers");
static_assert(RegSz == REG_SZ && RegExpandSz == REG_EXPAND_SZ, "registry value types");
static_assert(PlatformWin32s == VER_PLATFORM_WIN32s && PlatformWin32Windows == VER_PLATFORM_WIN32_WINDOWS &&
                  PlatformWin32Nt == VER_PLATFORM_WIN32_NT,
              "GetVersionEx's platform ids");
static_assert(CsidlPersonal == CSIDL_PERSONAL, "the Documents folder's id");
