# GoogleTest for the test suites, and texmap_add_gtest() to register a suite
# with ctest.
#
# A native build uses the installed GoogleTest. A cross build compiles it from
# source with the cross compiler (TEXMAP_GOOGLETEST_SOURCE_DIR, by default
# where Debian's googletest package puts it), since the installed libraries
# are for the build machine.
include_guard(GLOBAL)

if(CMAKE_CROSSCOMPILING)
  set(TEXMAP_GOOGLETEST_SOURCE_DIR "/usr/src/googletest/googletest" CACHE PATH
      "GoogleTest sources (the folder with gtest's own CMakeLists.txt), built for the target in a cross build")
  if(NOT EXISTS "${TEXMAP_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "No GoogleTest sources in ${TEXMAP_GOOGLETEST_SOURCE_DIR} (Debian: apt-get install googletest).")
  endif()
  # Static libraries linked against the same C runtime as the tests; nothing
  # of GoogleTest installed with the project.
  set(BUILD_SHARED_LIBS OFF)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  if(EMSCRIPTEN)
    # Without -pthread WebAssembly has no threads to lock against.
    set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  endif()
  add_subdirectory(${TEXMAP_GOOGLETEST_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # Not our code to mend: gcc 12 warns falsely about GoogleTest's own
  # sources (-Wrestrict in an inlined string copy) where the presets fail on warnings.
  set_target_properties(gtest gtest_main PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# How many ctest tests one suite is split into when it runs under an emulator.
set(TEXMAP_TEST_SHARDS 8 CACHE STRING "ctest tests each GoogleTest suite is split into in a cross build")

# A command the toolchain file gives to prepare its emulator (wine's prefix)
# runs once as the ctest fixture emulator_setup, before every emulated test.
if(CMAKE_CROSSCOMPILING AND TEXMAP_EMULATOR_SETUP)
  add_test(NAME emulator_setup COMMAND ${TEXMAP_EMULATOR_SETUP})
  set_tests_properties(emulator_setup PROPERTIES FIXTURES_SETUP emulator TIMEOUT 600)
endif()

# texmap_add_gtest(<target> [SHARDS <count>] [TIMEOUT <seconds>])
#
# Natively every test of the suite becomes a ctest test of its own. In a cross
# build the binary runs under CMAKE_CROSSCOMPILING_EMULATOR, whose start-up
# would be paid for every test; there the suite runs as ctest tests
# <target>/<index> (SHARDS of them, TEXMAP_TEST_SHARDS unless given), each one
# GoogleTest shard of the whole suite, so that ctest -j runs them side by side.
function(texmap_add_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SHARDS;TIMEOUT" "")
  if(NOT arg_SHARDS)
    set(arg_SHARDS ${TEXMAP_TEST_SHARDS})
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 1500)
  endif()
  if(CMAKE_CROSSCOMPILING)
    math(EXPR last "${arg_SHARDS} - 1")
    foreach(index RANGE ${last})
      add_test(NAME ${target}/${index} COMMAND ${target})
      set_tests_properties(${target}/${index} PROPERTIES
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${arg_SHARDS};GTEST_SHARD_INDEX=${index};GTEST_COLOR=no"
        TIMEOUT ${arg_TIMEOUT}
        LABELS ${target})
      if(TEXMAP_EMULATOR_SETUP)
        set_tests_properties(${target}/${index} PROPERTIES FIXTURES_REQUIRED emulator)
      endif()
    endforeach()
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
