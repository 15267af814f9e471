# The start-up benchmark's two programs, in <build>/bench/: the baseline (a
# minimal window program with common controls 6) and the measuring program
# that scripts/bench.sh runs under Wine. Built with the same flags as
# Tarvelo.exe, so that the two exes compare like for like.
add_executable(bench_minimal WIN32 ${CMAKE_CURRENT_LIST_DIR}/minimal.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/minimal.rc)
target_link_libraries(bench_minimal PRIVATE comctl32 gdi32 user32 kernel32)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/minimal.rc PROPERTIES OBJECT_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/minimal.manifest)

add_executable(bench_measure ${CMAKE_CURRENT_LIST_DIR}/measure.cpp)
target_link_libraries(bench_measure PRIVATE psapi advapi32 kernel32)

set_target_properties(bench_minimal bench_measure PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
set_target_properties(bench_minimal PROPERTIES OUTPUT_NAME minimal)
set_target_properties(bench_measure PROPERTIES OUTPUT_NAME measure)
