# WebAssembly with Debian's emscripten; programs run under node.
#
# emcc runs node scripts that need acorn, which Debian keeps with its other
# node modules in /usr/share/nodejs: NODE_PATH points there for the compiler
# checks here and, through the launchers below, for every compile and link.
set(TEXMAP_NODE_MODULES /usr/share/nodejs CACHE PATH "Folder of the node modules emcc needs (acorn)")
set(ENV{NODE_PATH} ${TEXMAP_NODE_MODULES})

find_program(TEXMAP_EMCC emcc REQUIRED)
get_filename_component(TEXMAP_EMCC_REAL ${TEXMAP_EMCC} REALPATH)
get_filename_component(TEXMAP_EMSCRIPTEN_ROOT ${TEXMAP_EMCC_REAL} DIRECTORY)
if(NOT EXISTS ${TEXMAP_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
  set(TEXMAP_EMSCRIPTEN_ROOT /usr/share/emscripten)
endif()
include(${TEXMAP_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

set(TEXMAP_NODE_ENV ${CMAKE_COMMAND} -E env NODE_PATH=${TEXMAP_NODE_MODULES})
set(CMAKE_C_COMPILER_LAUNCHER ${TEXMAP_NODE_ENV})
set(CMAKE_CXX_COMPILER_LAUNCHER ${TEXMAP_NODE_ENV})
set(CMAKE_C_LINKER_LAUNCHER ${TEXMAP_NODE_ENV})
set(CMAKE_CXX_LINKER_LAUNCHER ${TEXMAP_NODE_ENV})

# Where the programs run: "node" for the test builds (the default), "web"
# for the page's module, which web/CMakeLists.txt links for browsers.
set(TEXMAP_WASM_HOST node CACHE STRING "Where the WebAssembly programs run: node or web")
set_property(CACHE TEXMAP_WASM_HOST PROPERTY STRINGS node web)

# The instructions every build compiles for, so that the tests run the
# loops the page ships:
# -msimd128: WebAssembly's 128-bit vectors, Highway's WASM target.
# -mnontrapping-fptoint: a float or double converted to an integer in one
#   saturating instruction instead of a range check around a trapping one:
#   the same value wherever C++ defines the conversion.
# C++ exceptions are caught only when both compile and link ask for them:
# in node with emscripten's JavaScript unwinding, in browsers with
# WebAssembly's own exception instructions (smaller and faster code).
if(TEXMAP_WASM_HOST STREQUAL "node")
  set(exceptions -fexceptions)
elseif(TEXMAP_WASM_HOST STREQUAL "web")
  set(exceptions -fwasm-exceptions)
else()
  message(FATAL_ERROR "TEXMAP_WASM_HOST is '${TEXMAP_WASM_HOST}': it must be node or web")
endif()
set(CMAKE_C_FLAGS_INIT "${exceptions} -msimd128 -mnontrapping-fptoint")
set(CMAKE_CXX_FLAGS_INIT "${exceptions} -msimd128 -mnontrapping-fptoint")
# Under node: one .js file with the module inside (node's loader takes no
# file path for the .wasm), memory that grows as the tests need, node's own
# file system, the exit status of main passed on to node, and the
# environment variables passed on to getenv (node-environment.js). The
# page's module takes its link options from web/CMakeLists.txt.
if(TEXMAP_WASM_HOST STREQUAL "node")
  string(JOIN " " CMAKE_EXE_LINKER_FLAGS_INIT
    ${exceptions}
    -sSINGLE_FILE=1
    -sALLOW_MEMORY_GROWTH=1
    -sNODERAWFS=1
    -sEXIT_RUNTIME=1
    "--pre-js ${CMAKE_CURRENT_LIST_DIR}/node-environment.js")
else()
  set(CMAKE_EXE_LINKER_FLAGS_INIT ${exceptions})
endif()
unset(exceptions)
