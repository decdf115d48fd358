# The Linux build: brisvol-pipe, the tests, the benchmarks and the fuzzers.
option(BRISVOL_TESTS "Build the tests" ON)
option(BRISVOL_BENCH "Build the benchmarks" ON)
option(BRISVOL_FUZZ "Build the libFuzzer targets (clang)" OFF)
set(BRISVOL_SANITIZE "" CACHE STRING "Sanitizers for every target, e.g. address,undefined")

if(BRISVOL_SANITIZE)
  add_compile_options(-fsanitize=${BRISVOL_SANITIZE} -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${BRISVOL_SANITIZE})
endif()

add_executable(brisvol-pipe src/pipe/main.cpp src/pipe/quote.cpp)
target_link_libraries(brisvol-pipe PRIVATE brisvol_table)
target_compile_definitions(brisvol-pipe PRIVATE BRISVOL_VERSION="${PROJECT_VERSION}"
  BRISVOL_COPYRIGHT="${BRISVOL_COPYRIGHT}")
# Without the toolchain's notes of who built it, which the startup files bring.
add_custom_command(TARGET brisvol-pipe POST_BUILD
  COMMAND objcopy --remove-section=.comment $<TARGET_FILE:brisvol-pipe> VERBATIM)

# The man page, with the version filled in and compressed as Debian keeps
# man pages (gzip -n: no name or time stamp inside).
configure_file(docs/brisvol-pipe.1 ${CMAKE_CURRENT_BINARY_DIR}/brisvol-pipe.1 @ONLY)
add_custom_command(OUTPUT brisvol-pipe.1.gz
  COMMAND gzip -9nkf brisvol-pipe.1
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/brisvol-pipe.1)
add_custom_target(brisvol-pipe-man ALL DEPENDS brisvol-pipe.1.gz)
# The changelog in Debian's layout, compressed the same way.
add_custom_command(OUTPUT changelog.gz
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_CURRENT_SOURCE_DIR}/CHANGELOG.md
    -DOUTPUT=changelog -DPACKAGE=brisvol-pipe -DMAINTAINER=${CPACK_PACKAGE_CONTACT}
    -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian-changelog.cmake
  COMMAND gzip -9nf changelog
  DEPENDS CHANGELOG.md cmake/debian-changelog.cmake
  VERBATIM)
add_custom_target(brisvol-pipe-changelog ALL DEPENDS changelog.gz)

# cmake --install build/host --prefix DIR, and the packages (make dist): the
# filter, its man page, its bash completion, the license and the changelog,
# as a .deb and a .tar.gz.
include(GNUInstallDirs)
install(TARGETS brisvol-pipe RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/brisvol-pipe.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brisvol-pipe
  RENAME copyright)
install(FILES packaging/brisvol-pipe.bash-completion
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME brisvol-pipe)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brisvol-pipe)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_NAME brisvol-pipe)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tab-separated cells to an HTML table, a filter")
set(CPACK_PACKAGE_FILE_NAME brisvol-pipe-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION "brisvol-pipe reads spreadsheet cells (rows ending in CR LF, cells
separated by TAB) and writes the source of an HTML table, byte for byte
what the Windows utility brisvol.exe puts on the clipboard. With --lf it
takes text from the X11 and Wayland clipboards.")

if(BRISVOL_TESTS)
  enable_testing()
  add_subdirectory(tests)
endif()
if(BRISVOL_BENCH)
  add_subdirectory(bench)
endif()
if(BRISVOL_FUZZ)
  add_subdirectory(fuzz)
endif()
