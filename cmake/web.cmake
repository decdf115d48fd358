# The WebAssembly build's flags: the web page's module, compiled by
# emscripten, with the row emitter's SSE2 intrinsics as WebAssembly SIMD and
# C++ exceptions as WebAssembly exceptions. The module runs in the browser's
# sandbox and gets none of the native programs' hardening.
add_compile_options(-msse2 -msimd128 -fwasm-exceptions)
add_link_options(-fwasm-exceptions)
