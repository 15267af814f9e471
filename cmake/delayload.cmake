# comdlg32, shell32 and version serve Run, Result and the About page only,
# oleaut32 screen readers only (the texts handed to them). Imported through
# delay-load libraries, they are loaded on first use, so that start-up does
# not pay for them and for what they pull in (winspool, shcore, shlwapi;
# ole32 and rpcrt4 ...): about a fifth of the working set under Wine.
#
# uxtheme is delay-loaded for another reason: like version, it is not one
# of the DLLs that Windows always takes from the system folder, so imported
# at load time it would be looked for beside the exe first, before WinMain
# hardens the DLL search. Loaded at the first themed paint, it comes from
# the system folder. import_slot_check fails on any load-time import of
# that kind.
#
# The .def files list what the program calls, with the 32-bit stdcall
# decorations; the 64-bit build drops them.
#
# Each function of a dlltool delay library is two pieces in one archive
# member: its import slot, which starts out holding the address of a load
# thunk, and that thunk in the member's .text. The i386 PE linker drops the
# .text of an import member whose function symbol nobody references, as it
# would drop an unused jmp stub, even though the slot still points into it:
# a function that the headers declare dllimport (ShellExecuteA,
# GetOpenFileNameA, the theme functions) is only ever called through its
# slot, so the slot was written as 0 and the first call jumped to address
# 0. Naming every thunk as undefined keeps them all. The x86_64 linker keeps
# them anyway.
#
# tarvelo_delayload_libraries(TARGET DEF_FOLDER LIBS_VAR OPTIONS_VAR DLL...)
# makes the delay library of each DLL from DEF_FOLDER/DLL.def, with TARGET
# building them all; LIBS_VAR gets the libraries, OPTIONS_VAR what an
# executable that links them needs besides.
function(tarvelo_delayload_libraries target def_folder libs_var options_var)
  set(libs "")
  set(options "")
  set(out ${CMAKE_CURRENT_BINARY_DIR}/delayload)
  foreach(dll ${ARGN})
    set(def ${def_folder}/${dll}.def)
    set(lib ${out}/lib${dll}_delay.a)
    file(READ ${def} text)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      set(source_def ${def})
      set(kill_at --kill-at)
      string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*@[0-9]+" exports "${text}")
      foreach(export ${exports})
        list(APPEND options "LINKER:--undefined=_${export}")
      endforeach()
    else()
      string(REGEX REPLACE "@[0-9]+" "" text "${text}")
      set(source_def ${out}/${dll}.def)
      file(WRITE ${source_def} "${text}")
      set(kill_at "")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def})
    add_custom_command(OUTPUT ${lib}
      COMMAND ${CMAKE_DLLTOOL} ${kill_at} --input-def ${source_def} --dllname ${dll}.dll
              --output-delaylib ${lib}
      DEPENDS ${def}
      COMMENT "Delay-load library for ${dll}.dll")
    list(APPEND libs ${lib})
  endforeach()
  add_custom_target(${target} DEPENDS ${libs})
  set(${libs_var} ${libs} PARENT_SCOPE)
  set(${options_var} ${options} PARENT_SCOPE)
endfunction()

tarvelo_delayload_libraries(tarvelo_delayload ${CMAKE_SOURCE_DIR}/cmake/delayload
  TARVELO_DELAYLOAD_LIBS TARVELO_DELAYLOAD_LINK_OPTIONS comdlg32 oleaut32 shell32 uxtheme version)
