#pragma once
// Everything the program asks of the operating system, by concern: the Win32
// implementation lives in win32/, the tests use a recording fake. Keeping the
// handlers' logic on this side of it lets it be tested natively. Functions
// take the narrowest part they need.

#include "core/file_system.h"
#include "core/system_information.h"
#include "core/user_interface.h"

class Platform : public FileSystem, public UserInterface, public SystemInformation {};
