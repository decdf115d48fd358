# The Windows build: brisvol.exe, self-contained, and the programs the
# end-to-end tests drive it with.
enable_language(RC)

add_executable(brisvol WIN32
  src/win/main.cpp
  src/win/win_system.cpp
  src/win/brisvol.rc)
target_link_libraries(brisvol PRIVATE brisvol_run)
target_link_options(brisvol PRIVATE -static -static-libgcc -static-libstdc++
  -Wl,--large-address-aware)
