# The web page, brisvol.html: the conversion compiled to WebAssembly by
# emscripten, the row emitter's SSE2 intrinsics as WebAssembly SIMD, and the
# module put inline in one HTML file with the page's script and style.
target_compile_options(brisvol_table PUBLIC -msse2 -msimd128 -fwasm-exceptions)

add_executable(brisvol_module src/web/web_main.cpp src/web/page_table.cpp)
target_link_libraries(brisvol_module PRIVATE brisvol_table)
set_target_properties(brisvol_module PROPERTIES OUTPUT_NAME brisvol-module SUFFIX .js)
target_link_options(brisvol_module PRIVATE
  -fwasm-exceptions --no-entry
  -sSINGLE_FILE=1             # the module as base64 inside the script
  -sWASM_ASYNC_COMPILATION=0  # compiled from those bytes, never fetched from a data: URL
  -sMODULARIZE=1 -sEXPORT_NAME=BrisvolModule -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=2GB
  -sFILESYSTEM=0 -sDYNAMIC_EXECUTION=0
  -sEXPORTED_FUNCTIONS=_malloc,_realloc,_free)

set(page_sources src/web/page.html src/web/page.css src/web/page.js src/web/make_page.py)
list(TRANSFORM page_sources PREPEND ${PROJECT_SOURCE_DIR}/)
add_custom_command(OUTPUT brisvol.html
  COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/src/web/make_page.py
    ${PROJECT_SOURCE_DIR}/src/web/page.html ${PROJECT_SOURCE_DIR}/src/web/page.css ${PROJECT_VERSION}
    brisvol.html $<TARGET_FILE:brisvol_module> ${PROJECT_SOURCE_DIR}/src/web/page.js
  DEPENDS brisvol_module ${page_sources})
add_custom_target(brisvol-page ALL DEPENDS brisvol.html)

# make dist: the page under its versioned name.
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/brisvol.html DESTINATION .
  RENAME brisvol-${PROJECT_VERSION}.html)
