# The Windows build: brisvol.exe, self-contained, and the programs the
# end-to-end tests drive it with.
enable_language(RC)

# Everything here links its runtime statically, so that each exe imports
# only system DLLs.
set(BRISVOL_STATIC_LINK -static -static-libgcc -static-libstdc++)

add_executable(brisvol WIN32
  src/win/main.cpp
  src/win/out_of_memory.cpp
  src/win/win_system.cpp
  src/win/brisvol.rc)
target_include_directories(brisvol PRIVATE src)
target_link_libraries(brisvol PRIVATE brisvol_run)
target_link_options(brisvol PRIVATE ${BRISVOL_STATIC_LINK} -Wl,--large-address-aware
  $<$<CONFIG:Release>:-s>)
set_property(SOURCE src/win/brisvol.rc APPEND PROPERTY OBJECT_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/src/win/brisvol.manifest)

# The Windows programs of the end-to-end tests (tests/e2e).
add_executable(brisvol-e2e-helper tests/e2e/helper.cpp)
target_compile_options(brisvol-e2e-helper PRIVATE -municode)
# Large-address-aware like brisvol.exe, so that it can set and read clipboards
# of a gigabyte and more.
target_link_options(brisvol-e2e-helper PRIVATE ${BRISVOL_STATIC_LINK} -municode
  -Wl,--large-address-aware)

add_executable(brisvol-e2e-aedebug WIN32 tests/e2e/aedebug.cpp)
target_link_options(brisvol-e2e-aedebug PRIVATE ${BRISVOL_STATIC_LINK})

# The table conversion scans with SSE2, which every x86-64 CPU and every
# Windows from 8 on has.
target_compile_options(brisvol_table PRIVATE -msse2)

# The table benchmark as a 32-bit Windows program, run under Wine by make bench.
add_executable(table_bench bench/table_bench.cpp)
target_include_directories(table_bench PRIVATE tests)
target_link_libraries(table_bench PRIVATE brisvol_table)
target_link_options(table_bench PRIVATE ${BRISVOL_STATIC_LINK} -Wl,--large-address-aware)
