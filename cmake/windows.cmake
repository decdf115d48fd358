# The 32-bit Windows build's flags: brisvol.exe, brisvol-pipe.exe and the
# programs the end-to-end tests and the Wine benchmark run under Wine.
enable_language(RC)

# A protected stack, as the Linux programs have.
add_compile_options(-fstack-protector-strong)
add_link_options(-fstack-protector-strong)

# The table conversion scans with SSE2, which every Windows from 8 on has.
set(BRISVOL_TABLE_OPTIONS -msse2)

# Every Windows program side by side in build/windows, where the Wine
# tests, the benchmark and the demo run them.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

# Links the Windows program `target` as each of them is linked: its runtime
# in statically, so that it imports only system DLLs; large-address-aware,
# so that it can hold clipboards of a gigabyte and more; with no link time
# stamp, so that the same source gives the same exe; stripped in Release.
function(brisvol_windows_program target)
  target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++
    -Wl,--large-address-aware -Wl,--no-insert-timestamp $<$<CONFIG:Release>:-s>)
endfunction()
