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

# C++ exceptions are caught only when both compile and link ask for them.
# -msimd128: WebAssembly's 128-bit vectors, Highway's WASM target.
set(CMAKE_C_FLAGS_INIT "-fexceptions -msimd128")
set(CMAKE_CXX_FLAGS_INIT "-fexceptions -msimd128")
# One .js file with the module inside (node's loader takes no file path for
# the .wasm), memory that grows as the tests need, node's own file system,
# the exit status of main passed on to node, and the environment variables
# passed on to getenv (node-environment.js).
string(JOIN " " CMAKE_EXE_LINKER_FLAGS_INIT
  -fexceptions
  -sSINGLE_FILE=1
  -sALLOW_MEMORY_GROWTH=1
  -sNODERAWFS=1
  -sEXIT_RUNTIME=1
  "--pre-js ${CMAKE_CURRENT_LIST_DIR}/node-environment.js")
