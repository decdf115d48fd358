# The Linux build's flags: brisvol-pipe, the tests, the benchmarks and the
# fuzzers.
option(BRISVOL_FUZZ "Build the libFuzzer targets (clang)" OFF)
set(BRISVOL_SANITIZE "" CACHE STRING "Sanitizers for every target, e.g. address,undefined")

if(BRISVOL_SANITIZE)
  add_compile_options(-fsanitize=${BRISVOL_SANITIZE} -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${BRISVOL_SANITIZE})
else()
  # Hardened as Debian builds its packages (dpkg-buildflags): fortified
  # calls, a protected stack and read-only relocations bound at start. No
  # compiler identification in the binaries.
  add_compile_options(-fstack-protector-strong -D_FORTIFY_SOURCE=2 -Wformat
    -Werror=format-security -fno-ident)
  add_link_options(-Wl,-z,relro,-z,now)
endif()
