// What ends the program when a C++ exception escapes everything (none
// should: every handler and callback catches them). The standard library's
// default writes the exception's type to the console, which a GUI program
// does not have, with a name demangler that is a seventh of the exe; this
// one ends the program as that one does once it has written: abort().

#include <cstdlib>

namespace __gnu_cxx {

[[noreturn]] void __verbose_terminate_handler()
{
    std::abort();
}

}  // namespace __gnu_cxx
