# cmake -DINPUT=CHANGELOG.md -DOUTPUT=changelog -DPACKAGE=name
#       -DMAINTAINER="Name <address>" -P cmake/debian-changelog.cmake
#
# CHANGELOG.md in the layout of a Debian changelog: each "## VERSION (DATE)"
# an entry, its text and "- " items as the entry's lines and "  * " items.
# DATE is YYYY-MM-DD, with HH:MM (UTC) after it for a later release of the
# same day: each entry must be newer than the one below it.
cmake_minimum_required(VERSION 3.25)
file(STRINGS ${INPUT} lines ENCODING UTF-8)
set(out "")
set(open_entry "")
macro(close_entry)
  if(open_entry)
    string(APPEND out "\n -- ${MAINTAINER}  ${date}\n\n")
  endif()
endmacro()
foreach(line IN LISTS lines)
  if(line MATCHES "^## ([0-9.]+) \\(([0-9]+-[0-9]+-[0-9]+( [0-9]+:[0-9]+)?)\\)$")
    close_entry()
    set(version ${CMAKE_MATCH_1})
    execute_process(COMMAND date -u -R -d "${CMAKE_MATCH_2} UTC" OUTPUT_VARIABLE date
      OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    string(APPEND out "${PACKAGE} (${version}) unstable; urgency=medium\n\n")
    set(open_entry 1)
  elseif(line MATCHES "^#")
    if(open_entry)
      message(FATAL_ERROR "debian-changelog: ${INPUT}: \"${line}\" is not \"## VERSION (YYYY-MM-DD)\" or \"## VERSION (YYYY-MM-DD HH:MM)\"")
    endif()
  elseif(open_entry AND line MATCHES "^- (.*)")
    string(APPEND out "  * ${CMAKE_MATCH_1}\n")
  elseif(open_entry AND line MATCHES "^ +(.*)")
    string(APPEND out "    ${CMAKE_MATCH_1}\n")
  elseif(open_entry AND NOT line STREQUAL "")
    string(APPEND out "  * ${line}\n")
  endif()
endforeach()
close_entry()
if(NOT out)
  message(FATAL_ERROR "debian-changelog: ${INPUT} has no \"## VERSION (YYYY-MM-DD)\" entry")
endif()
string(REGEX REPLACE "\n\n$" "\n" out "${out}")
string(REPLACE "`" "" out "${out}")
file(WRITE ${OUTPUT} "${out}")
