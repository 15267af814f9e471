#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest.h>

#include <windows.h>

#include "tests/support/test_case_names.h"

int main(int argc, char** argv)
{
    // Tarvelo is DPI aware: the harness must see the same physical pixels,
    // not coordinates scaled for a program that is not.
    SetProcessDPIAware();
    return doctest::Context(argc, argv).run();
}
