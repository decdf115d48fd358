# Read by cpack for each generator of the Windows build: the installer's
# own file name, the list of its files for its script, and where the
# script's texts are.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "brisvol-${CPACK_PACKAGE_VERSION}-setup")
  list(APPEND CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/staged-files.cmake)
  set(CPACK_BRISVOL_NSIS_DIR ${CMAKE_CURRENT_LIST_DIR})
endif()
