# The Linux build: brisvol-pipe, the unit tests, benchmarks.
add_executable(brisvol-pipe src/pipe/main.cpp)
target_link_libraries(brisvol-pipe PRIVATE brisvol_table)
target_compile_definitions(brisvol-pipe PRIVATE BRISVOL_VERSION="${PROJECT_VERSION}")

option(BRISVOL_TESTS "Build the tests" ON)
if(BRISVOL_TESTS)
  enable_testing()
  add_subdirectory(tests)
endif()

add_subdirectory(bench)
