# WebAssembly (Emscripten, configured with emcmake): the library and the
# authoring code as one static archive, linked into the JavaScript module of
# web/ and, with the tests, into programs run by Node.

# The validator and the authoring code throw and catch C++ exceptions, which
# Emscripten supports only when asked, at compile and at link time alike.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# Debian's Emscripten links with a JavaScript optimizer run by Node, which
# finds the acorn parser only in Debian's folder of Node modules.
if(EXISTS /usr/share/nodejs/acorn)
  set(node_path /usr/share/nodejs)
  if(DEFINED ENV{NODE_PATH})
    string(APPEND node_path ":$ENV{NODE_PATH}")
  endif()
  set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${node_path})
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${node_path})
endif()

# The SIMD128 rows, built with -msimd128 alone, as the x86 rows are built
# with their own flags.
if(NOT SPRBANK_SCALAR)
  sprbank_simd_table(simd128 -msimd128)
endif()

# emcmake hands Node an option for WebAssembly threads that Node 18 and later
# no longer take (threads are always on there): the test programs run without.
list(REMOVE_ITEM CMAKE_CROSSCOMPILING_EMULATOR --experimental-wasm-threads)

# Test programs run under Node: they see the real file system (the test data)
# and Node's environment (GTEST_* for sharding, SPRBANK_FORCE_SCALAR, SPRBANK_DISABLE).
function(sprbank_wasm_test_programs)
  if(TARGET sprbank_tests)
    target_link_options(sprbank_tests PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
      -sENVIRONMENT=node --pre-js=${PROJECT_SOURCE_DIR}/cmake/wasm-node-env.js)
    set_property(TARGET sprbank_tests APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/wasm-node-env.js)
  endif()
endfunction()
cmake_language(DEFER CALL sprbank_wasm_test_programs)

# Size: the drawing code is built for speed, the rest (authoring code,
# validator, bank reading, and Emscripten's C and C++ libraries) for size.
# Binaryen's -Oz at the link takes a tenth off sprbank.wasm and, measured
# under Node, no speed from the drawing code that -O3 built (which comes out
# 4 KB smaller than at -O2 and draws at a size a tenth faster, 4-byte frames
# a few percent faster, the rest the same). The drawing code
# also leaves out the paths that are second copies of others for speed alone
# (src/core/inline.h): joined runs, some 30 KB for no speed measured under
# Node, and bit-test decoding, some 25 KB for a quarter more speed on lines
# of skip and copy runs, but for the rows that pay most for each run, left to
# right on 16-bit targets: stored 16-bit colours, which also keep their
# in-place short copies (5 KB each), and palette indices (a tenth more speed
# on W1's palette banks for 5 KB).
add_compile_definitions(SPRBANK_COMPACT_CODE)
set(SPRBANK_WASM_DRAW_OPT "-O3" CACHE STRING "Optimisation of the drawing code in WebAssembly builds")
set(SPRBANK_WASM_REST_OPT "-Os" CACHE STRING "Optimisation of the rest in WebAssembly builds")
set(SPRBANK_WASM_LINK_OPT "-Oz" CACHE STRING "Optimisation of the link (binaryen) in WebAssembly builds")
add_link_options(${SPRBANK_WASM_LINK_OPT})
# A module with the SIMD128 rows runs only where SIMD128 does, so the rest of
# the drawing code may use it as well: the writers' short copies become
# 16-byte moves. The loops stay as written (no vectorizing of the scalar
# rows and of the walkers' loops), which would add some 10 KB for nothing
# measured.
# Nothing the drawing code calls throws, so it is built without exceptions:
# its exported calls, noexcept, then need no landing pads around their
# calls, which Emscripten makes into calls out through JavaScript and back,
# one or more per drawing (some 5% of the time of a 256 x 256 sprite).
set(draw_options ${SPRBANK_WASM_DRAW_OPT} -fno-exceptions)
if(NOT SPRBANK_SCALAR)
  list(APPEND draw_options -msimd128 -fno-vectorize -fno-slp-vectorize)
endif()
foreach(src ${SPRBANK_SOURCES})
  if(src MATCHES "/src/(core|draw|effects|zoom|collision)/")
    set_property(SOURCE ${src} APPEND PROPERTY COMPILE_OPTIONS ${draw_options})
  else()
    set_property(SOURCE ${src} APPEND PROPERTY COMPILE_OPTIONS ${SPRBANK_WASM_REST_OPT})
  endif()
endforeach()
