# cmake -DTEXTS=src/texts.h -DMESSAGES=packaging/messages.cmake
#       -DTEMPLATE=packaging/README-windows.txt -DOUTPUT=README.txt
#       -DVERSION=x.y.z -DCOPYRIGHT=line -P cmake/readme-windows.cmake
#
# Writes the Windows README: the template with its @...@ filled in, the table
# of every message box made from the texts themselves and their classes
# (TEXTS) and their English (MESSAGES), in UTF-8 with a byte-order mark (so
# that Notepad shows the Japanese on every Windows) and Windows line ends.
# Fails, naming it, when a text has no English, or a shown one no class.
cmake_minimum_required(VERSION 3.25)
foreach(input TEXTS MESSAGES TEMPLATE OUTPUT VERSION COPYRIGHT)
  if(NOT DEFINED ${input})
    message(FATAL_ERROR "readme-windows: -D${input}=... is missing")
  endif()
endforeach()

# The English of one text, kept as properties named after it.
function(brisvol_text name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "TITLE;FIRST_LINE;UNSHOWN" "DETAIL;MEANING;ADVICE" "")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_MEANING)
    message(FATAL_ERROR "readme-windows: ${MESSAGES}: the entry of ${name} is malformed")
  endif()
  if(arg_TITLE)
    set(kind title)
  elseif(arg_FIRST_LINE)
    set(kind first-line)
  elseif(arg_UNSHOWN)
    set(kind unshown)
  elseif(arg_ADVICE)
    set(kind message)
  else()
    message(FATAL_ERROR "readme-windows: ${MESSAGES}: ${name} needs MEANING and ADVICE")
  endif()
  set_property(GLOBAL APPEND PROPERTY brisvol_english ${name})
  set_property(GLOBAL PROPERTY brisvol_${name}_kind ${kind})
  foreach(field DETAIL MEANING ADVICE)
    set_property(GLOBAL PROPERTY brisvol_${name}_${field} "${arg_${field}}")
  endforeach()
endfunction()

function(brisvol_startup_box)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "TITLE;TEXT;MEANING;ADVICE" "")
  foreach(field TITLE TEXT MEANING ADVICE)
    set_property(GLOBAL PROPERTY brisvol_startup_${field} "${arg_${field}}")
  endforeach()
endfunction()

# `text` as lines of at most 76 columns, each but the first indented by
# `indent` spaces (the first follows a label of that width).
function(wrap out text indent)
  string(REGEX REPLACE "[ \n]+" " " text "${text}")
  string(STRIP "${text}" text)
  string(REPEAT " " ${indent} pad)
  math(EXPR width "76 - ${indent}")
  # A ";" would split the list of words: kept as a mark until the end.
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE " " ";" words "${text}")
  set(lines "")
  set(line "")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(line STREQUAL "")
      set(line "${word}")
    elseif(length GREATER width)
      string(APPEND lines "${line}\n${pad}")
      set(line "${word}")
    else()
      string(APPEND line " ${word}")
    endif()
  endforeach()
  string(REPLACE "<semicolon>" ";" lines "${lines}${line}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# The first "%s" (or "%p") of `text` replaced by `by`.
function(fill out text mark by)
  string(FIND "${text}" "${mark}" at)
  if(at GREATER_EQUAL 0)
    string(SUBSTRING "${text}" 0 ${at} before)
    math(EXPR rest "${at} + 2")
    string(SUBSTRING "${text}" ${rest} -1 after)
    set(text "${before}${by}${after}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(english out name field)
  get_property(value GLOBAL PROPERTY brisvol_${name}_${field})
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

include(${MESSAGES})

# The texts, as X(id, name, "class", "text") in texts.h.
file(READ ${TEXTS} texts)
string(REGEX MATCHALL "X\\([0-9]+, *k[A-Za-z0-9]+, *\"[^\"]*\", *\"[^\"]*\"\\)" entries "${texts}")
set(names "")
foreach(entry IN LISTS entries)
  string(REGEX MATCH "X\\(([0-9]+), *(k[A-Za-z0-9]+), *\"([^\"]*)\", *\"([^\"]*)\"\\)" found "${entry}")
  set(name ${CMAKE_MATCH_2})
  set(class_${name} "${CMAKE_MATCH_3}")
  set(text_${name} "${CMAKE_MATCH_4}")
  list(APPEND names ${name})
endforeach()
if(NOT names)
  message(FATAL_ERROR "readme-windows: no texts found in ${TEXTS}")
endif()

get_property(described GLOBAL PROPERTY brisvol_english)
set(missing ${names})
list(REMOVE_ITEM missing ${described})
set(unknown ${described})
list(REMOVE_ITEM unknown ${names})
if(missing)
  message(FATAL_ERROR "readme-windows: ${missing}: no English in ${MESSAGES}; "
    "add brisvol_text(NAME MEANING ... ADVICE ...) for each")
endif()
# English kept ready for a text that is yet to come is left out.
if(unknown)
  message(WARNING "readme-windows: ${unknown} in ${MESSAGES}: no such text in ${TEXTS}, left out")
endif()

# The frame of every report box: its title and its first line.
foreach(name IN LISTS names)
  english(kind ${name} kind)
  english(meaning ${name} MEANING)
  if(kind STREQUAL "title")
    set(BRISVOL_REPORT_TITLE "${text_${name}}")
    set(BRISVOL_REPORT_TITLE_ENGLISH "${meaning}")
  elseif(kind STREQUAL "first-line")
    set(first_line_format "${text_${name}}")
    fill(generic "${text_${name}}" "%s" "CLASS")
    fill(generic "${generic}" "%s" "brisvol.exe")
    fill(generic "${generic}" "%p" "ADDRESS")
    set(BRISVOL_REPORT_FIRST_LINE "${generic}")
    set(BRISVOL_REPORT_FIRST_LINE_ENGLISH "${meaning}")
  endif()
endforeach()
if(NOT DEFINED first_line_format OR NOT DEFINED BRISVOL_REPORT_TITLE)
  message(FATAL_ERROR "readme-windows: ${MESSAGES} names no TITLE or no FIRST_LINE text")
endif()

# Each message as its box shows it (the first line, then the message with
# the "." the report adds), what it means and what to do.
set(BRISVOL_MESSAGES "")
foreach(name IN LISTS names)
  english(kind ${name} kind)
  if(NOT kind STREQUAL "message")
    continue()
  endif()
  set(class "${class_${name}}")
  if(class STREQUAL "")
    message(FATAL_ERROR "readme-windows: ${name} is shown in a box: give it its class in ${TEXTS}")
  endif()
  english(detail ${name} DETAIL)
  english(meaning ${name} MEANING)
  english(advice ${name} ADVICE)
  set(message "${text_${name}}")
  if(message MATCHES "%s")
    if(detail STREQUAL "")
      message(FATAL_ERROR "readme-windows: ${name} shows a %s: give its DETAIL in ${MESSAGES}")
    endif()
    fill(message "${message}" "%s" "${detail}")
  endif()
  if(NOT message MATCHES "\\.$")
    string(APPEND message ".")
  endif()
  fill(first "${first_line_format}" "%s" "${class}")
  fill(first "${first}" "%s" "brisvol.exe")
  fill(first "${first}" "%p" "XXXXXXXX")
  wrap(meaning "${meaning}" 7)
  wrap(advice "${advice}" 7)
  string(APPEND BRISVOL_MESSAGES
    "Box:   ${first}\n"
    "       ${message}\n"
    "Means: ${meaning}\n"
    "To do: ${advice}\n\n")
endforeach()

get_property(startup_title GLOBAL PROPERTY brisvol_startup_TITLE)
get_property(startup_text GLOBAL PROPERTY brisvol_startup_TEXT)
get_property(startup_meaning GLOBAL PROPERTY brisvol_startup_MEANING)
get_property(startup_advice GLOBAL PROPERTY brisvol_startup_ADVICE)
if(startup_text STREQUAL "" OR startup_advice STREQUAL "")
  message(FATAL_ERROR "readme-windows: ${MESSAGES} has no brisvol_startup_box(...)")
endif()
wrap(startup_meaning "${startup_meaning}" 7)
wrap(startup_advice "${startup_advice}" 7)
string(APPEND BRISVOL_MESSAGES
  "Box:   ${startup_text}\n"
  "       (titled \"${startup_title}\", with no icon)\n"
  "Means: ${startup_meaning}\n"
  "To do: ${startup_advice}\n")

set(PROJECT_VERSION ${VERSION})
set(BRISVOL_COPYRIGHT "${COPYRIGHT}")
file(READ ${TEMPLATE} readme)
string(CONFIGURE "${readme}" readme @ONLY)
string(REPLACE "\r\n" "\n" readme "${readme}")
string(REPLACE "\n" "\r\n" readme "${readme}")
string(ASCII 239 187 191 bom)
file(WRITE ${OUTPUT}.new "${bom}${readme}")
file(RENAME ${OUTPUT}.new ${OUTPUT})
