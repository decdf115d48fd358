# cmake -DSOURCE=DIR -DSCRATCH=DIR -P readme_test.cmake: the Windows README's
# table of message boxes holds every text the program shows, and a text
# without its English fails the README's build, naming the text.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})

function(make_readme texts output result)
  execute_process(COMMAND ${CMAKE_COMMAND} -DTEXTS=${texts}
      -DMESSAGES=${SOURCE}/packaging/messages.cmake
      -DTEMPLATE=${SOURCE}/packaging/README-windows.txt -DOUTPUT=${output}
      -DVERSION=0.0.0 -DCOPYRIGHT=Copyright -P ${SOURCE}/cmake/readme-windows.cmake
    RESULT_VARIABLE code ERROR_VARIABLE error)
  set(${result} "${code}" PARENT_SCOPE)
  set(${result}_error "${error}" PARENT_SCOPE)
endfunction()

# Every text of texts.h, each piece around its "%s" and "%p", is in the
# README (the one the program never shows aside), as is the start-up box.
make_readme(${SOURCE}/src/texts.h ${SCRATCH}/README.txt made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "the README was not made: ${made_error}")
endif()
file(READ ${SCRATCH}/README.txt readme)
file(READ ${SOURCE}/src/texts.h texts)
string(REGEX MATCHALL "X\\([0-9]+, *k[A-Za-z0-9]+, *\"[^\"]*\", *\"[^\"]*\"\\)" entries "${texts}")
set(checked 0)
foreach(entry IN LISTS entries)
  string(REGEX MATCH "(k[A-Za-z0-9]+), *\"([^\"]*)\", *\"([^\"]*)\"" found "${entry}")
  set(name ${CMAKE_MATCH_1})
  set(class "${CMAKE_MATCH_2}")
  set(text_${name} "${CMAKE_MATCH_3}")
  if(name STREQUAL "kWindowClass")
    continue()
  endif()
  string(REGEX REPLACE "%[sp]" ";" pieces "${CMAKE_MATCH_3}")
  foreach(piece IN LISTS pieces)
    string(STRIP "${piece}" piece)
    string(FIND "${readme}" "${piece}" at)
    if(at LESS 0)
      message(FATAL_ERROR "the README lacks \"${piece}\" of ${name}")
    endif()
  endforeach()
  # A message's box names its class on the line above the message.
  if(NOT class STREQUAL "")
    list(GET pieces 0 first)
    string(REGEX MATCH "Box:   ${class} [^\n]*\n       ${first}" box "${readme}")
    if(box STREQUAL "")
      message(FATAL_ERROR "the README's box of ${name} does not name ${class}")
    endif()
  endif()
  math(EXPR checked "${checked} + 1")
endforeach()
foreach(shown "Runtime error 217 at XXXXXXXX" "${text_kClipboardOpen}.\nWords: ")
  string(FIND "${readme}" "${shown}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the README lacks \"${shown}\"")
  endif()
endforeach()

# A new text without English: no README, and the text is named.
string(REPLACE "X(1, kReportTitle," "X(99, kBrandNewText, \"Exception\", \"新しい文\")  X(1, kReportTitle,"
  texts "${texts}")
file(WRITE ${SCRATCH}/texts.h "${texts}")
make_readme(${SCRATCH}/texts.h ${SCRATCH}/README-new.txt made)
if(made EQUAL 0 OR EXISTS ${SCRATCH}/README-new.txt OR NOT made_error MATCHES "kBrandNewText: no English")
  message(FATAL_ERROR "a text without English was let through: ${made_error}")
endif()
message("readme: ${checked} texts in the table; a text without English fails, named")
file(REMOVE_RECURSE ${SCRATCH})
