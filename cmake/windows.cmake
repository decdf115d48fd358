# The Windows build: brisvol.exe, self-contained, and the programs the
# end-to-end tests drive it with.
enable_language(RC)

# Everything here links its runtime statically, so that each exe imports
# only system DLLs.
set(BRISVOL_STATIC_LINK -static -static-libgcc -static-libstdc++)

# The resource script's version information and manifest, from project(),
# and its icon, rendered from src/win/brisvol.svg at the sizes the shell asks
# for (the largest kept as PNG), all in build/windows/win.
set(BRISVOL_RC_DIR ${CMAKE_CURRENT_BINARY_DIR}/win)
configure_file(src/win/brisvol_version.h.in ${BRISVOL_RC_DIR}/brisvol_version.h @ONLY)
configure_file(src/win/brisvol.manifest.in ${BRISVOL_RC_DIR}/brisvol.manifest @ONLY)
set(BRISVOL_ICON_SVG ${CMAKE_CURRENT_SOURCE_DIR}/src/win/brisvol.svg)
set(BRISVOL_ICON_RENDER)
set(BRISVOL_ICON_IMAGES)
foreach(size 16 24 32 48 256)
  list(APPEND BRISVOL_ICON_RENDER COMMAND rsvg-convert -w ${size} -h ${size}
    -o icon-${size}.png ${BRISVOL_ICON_SVG})
  if(size EQUAL 256)
    list(APPEND BRISVOL_ICON_IMAGES -r)
  endif()
  list(APPEND BRISVOL_ICON_IMAGES icon-${size}.png)
endforeach()
add_custom_command(OUTPUT ${BRISVOL_RC_DIR}/brisvol.ico
  ${BRISVOL_ICON_RENDER}
  COMMAND icotool -c -o brisvol.ico ${BRISVOL_ICON_IMAGES}
  DEPENDS ${BRISVOL_ICON_SVG}
  WORKING_DIRECTORY ${BRISVOL_RC_DIR}
  COMMENT "Rendering the icon")

add_executable(brisvol WIN32
  src/win/main.cpp
  src/win/out_of_memory.cpp
  src/win/win_system.cpp
  src/win/win_locale.cpp
  src/win/brisvol.rc
  ${BRISVOL_RC_DIR}/brisvol.ico)
target_include_directories(brisvol PRIVATE src ${BRISVOL_RC_DIR})
target_link_libraries(brisvol PRIVATE brisvol_run)
# No link time stamp, so that the same source gives the same exe.
target_link_options(brisvol PRIVATE ${BRISVOL_STATIC_LINK} -Wl,--large-address-aware
  -Wl,--no-insert-timestamp $<$<CONFIG:Release>:-s>)
set_property(SOURCE src/win/brisvol.rc APPEND PROPERTY OBJECT_DEPENDS
  ${BRISVOL_RC_DIR}/brisvol.manifest ${BRISVOL_RC_DIR}/brisvol_version.h
  ${BRISVOL_RC_DIR}/brisvol.ico)

# brisvol-pipe.exe, the filter as a console program: without --codepage it
# takes the lead bytes of the thread locale, as brisvol.exe does, through
# the locale part of the system seam alone: it imports no USER32.dll.
add_executable(brisvol-pipe src/pipe/main.cpp src/pipe/quote.cpp src/pipe/wtf8.cpp
  src/win/win_locale.cpp)
# wmain: the command line in UTF-16.
target_compile_options(brisvol-pipe PRIVATE -municode)
target_include_directories(brisvol-pipe PRIVATE src)
target_link_libraries(brisvol-pipe PRIVATE brisvol_run)
target_compile_definitions(brisvol-pipe PRIVATE BRISVOL_VERSION="${PROJECT_VERSION}"
  BRISVOL_COPYRIGHT="${BRISVOL_COPYRIGHT}")
target_link_options(brisvol-pipe PRIVATE ${BRISVOL_STATIC_LINK} -municode -Wl,--large-address-aware
  -Wl,--no-insert-timestamp $<$<CONFIG:Release>:-s>)

# The Windows package (make dist): brisvol.exe, brisvol-pipe.exe, the example
# brisvol.ini, the license and the user's README, with Windows line ends. The
# README's table of message boxes is made from src/texts.h and their English
# in packaging/messages.cmake at each build, so that it follows the texts.
configure_file(LICENSE ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt NEWLINE_STYLE CRLF)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/README.txt
  COMMAND ${CMAKE_COMMAND} -DTEXTS=${CMAKE_CURRENT_SOURCE_DIR}/src/texts.h
    -DMESSAGES=${CMAKE_CURRENT_SOURCE_DIR}/packaging/messages.cmake
    -DTEMPLATE=${CMAKE_CURRENT_SOURCE_DIR}/packaging/README-windows.txt
    -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/README.txt
    -DVERSION=${PROJECT_VERSION} -DCOPYRIGHT=${BRISVOL_COPYRIGHT}
    -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/readme-windows.cmake
  DEPENDS src/texts.h packaging/messages.cmake packaging/README-windows.txt
    cmake/readme-windows.cmake
  COMMENT "Writing README.txt with the table of message boxes"
  VERBATIM)
add_custom_target(brisvol-readme ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/README.txt)
install(TARGETS brisvol brisvol-pipe RUNTIME DESTINATION .)
install(FILES examples/brisvol.ini ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
  ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION .)
set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_FILE_NAME brisvol-${PROJECT_VERSION}-win32)
# The installer, per user (packaging/nsis/NSIS.template.in): what the install
# rules give, into %LOCALAPPDATA%\Programs\brisvol, a Start-menu shortcut and
# an uninstaller registered under HKCU.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_SOURCE_DIR}/packaging/nsis)
set(CPACK_NSIS_PACKAGE_NAME "brisvol ${PROJECT_VERSION}")
set(CPACK_NSIS_DISPLAY_NAME brisvol)
set(CPACK_PACKAGE_INSTALL_DIRECTORY brisvol)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY brisvol)
set(CPACK_NSIS_MUI_ICON ${BRISVOL_RC_DIR}/brisvol.ico)
set(CPACK_NSIS_MUI_UNIICON ${BRISVOL_RC_DIR}/brisvol.ico)
set(CPACK_NSIS_EXECUTABLE makensis)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/packaging/nsis/cpack-options.cmake)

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

# The table benchmark as a 32-bit Windows program, run under Wine by the
# Wine benchmark (make bench).
add_executable(table_bench bench/table_bench.cpp)
target_link_libraries(table_bench PRIVATE brisvol_model brisvol_corpora)
target_link_options(table_bench PRIVATE ${BRISVOL_STATIC_LINK} -Wl,--large-address-aware)
