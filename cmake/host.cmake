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

add_executable(brisvol-pipe src/pipe/main.cpp)
target_link_libraries(brisvol-pipe PRIVATE brisvol_table)
target_compile_definitions(brisvol-pipe PRIVATE BRISVOL_VERSION="${PROJECT_VERSION}")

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
