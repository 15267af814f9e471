# comdlg32, shell32 and version serve Run, Result and the About page only.
# Imported through delay-load libraries, they are loaded on first use, so
# that start-up does not pay for them and for what they pull in (winspool,
# shcore, shlwapi ...): about a fifth of the working set under Wine.
#
# The .def files list what the program calls, with the 32-bit stdcall
# decorations; the 64-bit build drops them.
set(TARVELO_DELAYLOAD_LIBS "")
foreach(dll comdlg32 shell32 version)
  set(def ${CMAKE_SOURCE_DIR}/cmake/delayload/${dll}.def)
  set(lib ${CMAKE_BINARY_DIR}/delayload/lib${dll}_delay.a)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(source_def ${def})
    set(kill_at --kill-at)
  else()
    file(READ ${def} text)
    string(REGEX REPLACE "@[0-9]+" "" text "${text}")
    set(source_def ${CMAKE_BINARY_DIR}/delayload/${dll}.def)
    file(WRITE ${source_def} "${text}")
    set(kill_at "")
  endif()
  add_custom_command(OUTPUT ${lib}
    COMMAND ${CMAKE_DLLTOOL} ${kill_at} --input-def ${source_def} --dllname ${dll}.dll
            --output-delaylib ${lib}
    DEPENDS ${def}
    COMMENT "Delay-load library for ${dll}.dll")
  list(APPEND TARVELO_DELAYLOAD_LIBS ${lib})
endforeach()
add_custom_target(tarvelo_delayload DEPENDS ${TARVELO_DELAYLOAD_LIBS})
