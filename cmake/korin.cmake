# Build conventions shared by every library of the tree.

include(${CMAKE_CURRENT_LIST_DIR}/test_suites.cmake)

add_compile_options(-ffp-contract=off)
# LLVM's linker: the sanitized test programs are hundreds of megabytes, which it links in about a
# third of the GNU linker's time.
add_link_options(-fuse-ld=lld)

if(KORIN_SANITIZE OR KORIN_FUZZ)
  set(_korin_san address,undefined,float-cast-overflow)
  if(KORIN_FUZZ)
    set(_korin_san fuzzer-no-link,${_korin_san})
  endif()
  add_compile_options(
    "$<$<COMPILE_LANGUAGE:C,CXX>:-fsanitize=${_korin_san};-fno-sanitize-recover=all;-fno-omit-frame-pointer>")
  add_link_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all)
endif()
if(KORIN_SANITIZE)
  # Position-dependent executables: a sanitized test program holds millions of pointers in its
  # instrumentation records, which a position-independent one relocates on every start (over half
  # a second for the largest, started once per batch of suites).
  add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>")
endif()

# The thread-sanitized tree (preset tsan) builds only what its tests need.
if(KORIN_TSAN)
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-fsanitize=thread;-fno-omit-frame-pointer>")
  add_link_options(-fsanitize=thread)
endif()

# Unity builds: a target's sources are compiled a few at a time in one translation unit, so the
# headers they share are parsed once per batch rather than once per file. Names private to a source
# file must therefore differ within a library. Test executables take larger batches: their cost is
# mostly the GoogleTest and library templates each batch instantiates and compiles again, and their
# code is not optimised, so nothing depends on how much of it one unit holds.
function(korin_unity target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "BATCH" "")
  if(NOT arg_BATCH)
    set(arg_BATCH 8)
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${arg_BATCH})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Included into a batch, a source file counts as a header to g++, which then flags the
    # file-local types it holds inside other types.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# Warnings for our own code; third-party sources do not get them.
function(korin_warnings target)
  # Designated initializers leave fields to their defaults on purpose.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wdouble-promotion -Wconversion
                                           -Wno-missing-field-initializers)
  if(KORIN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # clang's -Wconversion includes -Wsign-conversion, which g++'s does not. libstdc++ 12's own
    # std::stable_sort calls a function it marks deprecated, which only clang reports; the g++
    # tree still treats real deprecations as errors.
    target_compile_options(${target} PRIVATE -Wno-sign-conversion -Wno-deprecated-declarations)
  endif()
endfunction()

# Test sources are compiled without optimization: their cost is the code GoogleTest's macros
# expand to, while the code under test keeps the tree's own level.
function(korin_test_options target)
  target_compile_options(${target} PRIVATE -O0)
endfunction()

# A precompiled header records the absolute paths of the headers it holds: one taken from ccache
# that another checkout of the tree compiled names that checkout's headers, which `#pragma once`
# then does not recognize. Precompiled headers are therefore always compiled afresh.
function(_korin_pch_uncached target)
  set_target_properties(${target} PROPERTIES C_COMPILER_LAUNCHER "" CXX_COMPILER_LAUNCHER "")
endfunction()

# Test executables share one precompiled header (GoogleTest, GMock, fmt and the standard headers
# the tests use most), compiled once by this target and reused by every test executable.
function(_korin_test_pch)
  if(TARGET korin_test_pch)
    return()
  endif()
  set(source ${PROJECT_BINARY_DIR}/korin_test_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Only carries the tests' precompiled header.\n")
  add_library(korin_test_pch STATIC ${source})
  target_link_libraries(korin_test_pch PRIVATE GTest::gmock fmt::fmt)
  korin_test_options(korin_test_pch)
  target_precompile_headers(korin_test_pch PRIVATE
    <gtest/gtest.h> <gmock/gmock.h> <fmt/format.h>
    <algorithm> <array> <cmath> <cstdint> <cstring> <expected> <filesystem> <functional>
    <map> <memory> <optional> <span> <string> <string_view> <utility> <variant> <vector>)
  korin_warnings(korin_test_pch)
  _korin_pch_uncached(korin_test_pch)
endfunction()

# The toolkit's widget, screen and application code shares another precompiled header: the
# standard headers, fmt, the view builders and the application interface (vistral_ui/app.hpp).
# One copy is compiled with the tree's flags for libraries and executables, one with the tests'
# flags (and GoogleTest) for their test executables. A consumer is given the headers' include
# folders, not vistral_ui's link: a widget library stays below the runtime.
set(KORIN_APP_PCH_HEADERS
    <fmt/format.h> <algorithm> <array> <chrono> <cmath> <cstdint> <cstring> <filesystem>
    <functional> <map> <memory> <optional> <span> <string> <string_view> <utility> <variant>
    <vector> <vistral_compositor/view.hpp> <vistral_ui/app.hpp>)

function(_korin_app_pch)
  if(TARGET korin_app_pch)
    return()
  endif()
  set(source ${PROJECT_BINARY_DIR}/korin_app_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Only carries the applications' precompiled header.\n")
  add_library(korin_app_pch STATIC ${source})
  target_link_libraries(korin_app_pch PRIVATE vistral_ui fmt::fmt)
  target_precompile_headers(korin_app_pch PRIVATE ${KORIN_APP_PCH_HEADERS})
  korin_warnings(korin_app_pch)
  _korin_pch_uncached(korin_app_pch)
endfunction()

function(_korin_app_test_pch)
  if(TARGET korin_app_test_pch)
    return()
  endif()
  set(source ${PROJECT_BINARY_DIR}/korin_app_test_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Only carries the application tests' precompiled header.\n")
  add_library(korin_app_test_pch STATIC ${source})
  target_link_libraries(korin_app_test_pch PRIVATE vistral_ui GTest::gmock fmt::fmt)
  korin_test_options(korin_app_test_pch)
  target_precompile_headers(korin_app_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>
                                                       ${KORIN_APP_PCH_HEADERS})
  korin_warnings(korin_app_test_pch)
  _korin_pch_uncached(korin_app_test_pch)
endfunction()

# korin_app_pch(<target>): <target> (a library or executable on the toolkit) uses the
# applications' precompiled header.
function(korin_app_pch target)
  _korin_app_pch()
  _korin_app_pch_includes(${target})
  target_precompile_headers(${target} REUSE_FROM korin_app_pch)
endfunction()

function(_korin_app_pch_includes target)
  target_include_directories(${target}
    PRIVATE $<TARGET_PROPERTY:vistral_ui,INTERFACE_INCLUDE_DIRECTORIES>)
  target_link_libraries(${target} PRIVATE fmt::fmt)
endfunction()

# korin_library(<target> [APP_PCH] [DEPS <public deps>...] [PRIVATE_DEPS <deps>...]
#               [TEST_DEPS <deps>...])
#
# One library per directory: sources in src/*.cpp, public headers in include/, tests in
# tests/*_test.cpp, built into one executable <target>_tests labelled <target>. APP_PCH: a
# widget, screen or application library, compiled (with its tests) over the applications'
# precompiled header.
function(korin_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "APP_PCH" "" "DEPS;PRIVATE_DEPS;TEST_DEPS")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                         PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${arg_DEPS} PRIVATE ${arg_PRIVATE_DEPS})
    korin_warnings(${target})
    korin_unity(${target})
    if(arg_APP_PCH)
      korin_app_pch(${target})
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${target} INTERFACE ${arg_DEPS})
  endif()

  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(KORIN_BUILD_TESTS AND tests)
    add_executable(${target}_tests ${tests})
    target_link_libraries(${target}_tests PRIVATE ${target} ${arg_TEST_DEPS} GTest::gmock
                                                  GTest::gtest_main fmt::fmt)
    # Pictures a test keeps for a person to look at go to its build folder, never the sources.
    target_compile_definitions(${target}_tests
      PRIVATE KORIN_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
              KORIN_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
    # Helpers shared by several test executables: #include "support/…".
    target_include_directories(${target}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    korin_warnings(${target}_tests)
    # The applications' test batches stay at 8: at 16 the heaviest needs 2.5 GB to compile and
    # gains nothing.
    if(arg_APP_PCH)
      korin_unity(${target}_tests)
    else()
      korin_unity(${target}_tests BATCH 16)
    endif()
    korin_test_options(${target}_tests)
    if(arg_APP_PCH)
      _korin_app_test_pch()
      _korin_app_pch_includes(${target}_tests)
      target_precompile_headers(${target}_tests REUSE_FROM korin_app_test_pch)
    else()
      _korin_test_pch()
      target_precompile_headers(${target}_tests REUSE_FROM korin_test_pch)
    endif()
    if(KORIN_TESTS_BY_SUITE)
      # Suites that drive the real program take seconds each and are picked by name for their
      # time limit: they run alone.
      korin_add_test_suites(${target}_tests LABEL ${target} ALONE "Guion$"
        PROPERTIES ENVIRONMENT SDL_VIDEODRIVER=dummy
                   ENVIRONMENT_MODIFICATION SDL_AUDIODRIVER=set:dummy)
    else()
      gtest_discover_tests(${target}_tests
        DISCOVERY_MODE PRE_TEST
        # One variable per property: the discovery script splits a list value at its semicolons.
        PROPERTIES LABELS ${target}
                   ENVIRONMENT SDL_VIDEODRIVER=dummy
                   ENVIRONMENT_MODIFICATION SDL_AUDIODRIVER=set:dummy)
    endif()
  endif()
endfunction()
