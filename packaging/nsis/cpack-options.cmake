# Read by cpack for each generator of the Windows build: the installer's
# own file name.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "brisvol-${CPACK_PACKAGE_VERSION}-setup")
endif()
