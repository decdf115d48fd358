# Run by cpack for the installer after it has staged the files of the
# Windows install rules (CPACK_PRE_BUILD_SCRIPTS, from cpack-options.cmake):
# names each staged file for NSIS.template.in, as one line
#   !insertmacro ${ACTION} "NAME"
# a file in CPACK_BRISVOL_EACH_FILE, so that the installer can check, keep
# and remove them one by one (the template's ForEachFile takes the ACTION).
file(GLOB_RECURSE staged LIST_DIRECTORIES false RELATIVE "${CPACK_TEMPORARY_DIRECTORY}"
  "${CPACK_TEMPORARY_DIRECTORY}/*")
list(SORT staged)
set(CPACK_BRISVOL_EACH_FILE "")
foreach(file IN LISTS staged)
  string(REPLACE "/" "\\" file "${file}")
  string(APPEND CPACK_BRISVOL_EACH_FILE "  !insertmacro \${ACTION} \"${file}\"\n")
endforeach()
