# Run by cpack after it has staged a package's files and before it packs
# them (CPACK_PRE_BUILD_SCRIPTS): with SOURCE_DATE_EPOCH set (make dist sets
# it to the last commit's time), every staged file and folder gets that
# time, so that a commit's packages are the same byte for byte wherever and
# whenever they are made.
if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  execute_process(COMMAND find ${CPACK_TEMPORARY_DIRECTORY} -exec
      touch -h -d @$ENV{SOURCE_DATE_EPOCH} {} +
    COMMAND_ERROR_IS_FATAL ANY)
endif()
