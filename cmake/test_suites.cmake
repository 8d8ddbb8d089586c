# Registers a GoogleTest executable with CTest a batch of suites per test, rather than one process
# per test case: most of a sanitized test's time is the process starting and LeakSanitizer's scan
# at exit, which a batch then pays once. Each CTest test runs `<exe> --gtest_filter=<A>.*:<B>.*…`
# over up to 8 suites and is named `<target>:<A>` for one suite, `<target>:<A>..<Z>` for several.
# Suites whose names match ALONE run by themselves and keep their own names.
#
#   korin_add_test_suites(<target> LABEL <label> [ALONE <regex>] [PROPERTIES <name> <value>...])
#
# As with gtest_discover_tests' PRE_TEST mode, the suites are listed when CTest starts and the
# executable is newer than the list. A suite whose tests are all disabled is registered disabled.
# This file is also the lister, included by the generated CTest file.

if(KORIN_SUITES_LIST)
  # Runs inside CTest: lists the executable's suites into KORIN_SUITES_OUT.
  # Listing is no test: LeakSanitizer's scan at exit would only slow every CTest start.
  set(asan_options "$ENV{ASAN_OPTIONS}")
  if(asan_options)
    set(ENV{ASAN_OPTIONS} "${asan_options}:detect_leaks=0")
  else()
    set(ENV{ASAN_OPTIONS} "detect_leaks=0")
  endif()
  execute_process(
    COMMAND "${KORIN_SUITES_EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${KORIN_SUITES_DIR}"
    TIMEOUT 60
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE listing_errors
    RESULT_VARIABLE rc)
  if(asan_options)
    set(ENV{ASAN_OPTIONS} "${asan_options}")
  else()
    unset(ENV{ASAN_OPTIONS})
  endif()
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${KORIN_SUITES_EXE} failed (${rc}):\n"
                        "${listing}\n${listing_errors}")
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites)
  set(script "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      # A suite; "  # TypeParam = ..." may follow its name.
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(enabled_${suite} OFF)
    elseif(line MATCHES "^  ([^ ]+)" AND DEFINED suite)
      set(test "${CMAKE_MATCH_1}")
      if(NOT suite MATCHES "^([^/]*/)?DISABLED_" AND NOT test MATCHES "^DISABLED_")
        set(enabled_${suite} ON)
      endif()
    endif()
  endforeach()
  # Appends to `script` one CTest test running the suites in `batch`, disabled when `disabled`.
  function(_korin_add_batch batch disabled)
    list(GET batch 0 first)
    list(GET batch -1 last)
    set(name "${KORIN_SUITES_TARGET}:${first}")
    if(NOT first STREQUAL last)
      string(APPEND name "..${last}")
    endif()
    list(TRANSFORM batch APPEND ".*")
    list(JOIN batch ":" filter)
    string(APPEND script
      "add_test([==[${name}]==] [==[${KORIN_SUITES_EXE}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${KORIN_SUITES_DIR}]==]"
      " LABELS [==[${KORIN_SUITES_LABEL}]==] ${KORIN_SUITES_PROPERTIES})\n")
    if(disabled)
      string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES DISABLED TRUE)\n")
    endif()
    set(script "${script}" PARENT_SCOPE)
  endfunction()
  set(batch)
  foreach(suite IN LISTS suites)
    if(NOT enabled_${suite})
      _korin_add_batch("${suite}" ON)
    elseif(KORIN_SUITES_ALONE AND suite MATCHES "${KORIN_SUITES_ALONE}")
      _korin_add_batch("${suite}" OFF)
    else()
      list(APPEND batch "${suite}")
      list(LENGTH batch n)
      if(n EQUAL 8)
        _korin_add_batch("${batch}" OFF)
        set(batch)
      endif()
    endif()
  endforeach()
  list(LENGTH batch n)
  if(n GREATER 0)
    _korin_add_batch("${batch}" OFF)
  endif()
  if(NOT suites)
    string(APPEND script "add_test([==[${KORIN_SUITES_TARGET}_HAS_NO_TESTS]==] "
                         "[==[${KORIN_SUITES_TARGET}_HAS_NO_TESTS]==])\n")
  endif()
  file(WRITE "${KORIN_SUITES_OUT}" "${script}")
  return()
endif()

set(_korin_suites_script ${CMAKE_CURRENT_LIST_FILE})

function(korin_add_test_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LABEL;ALONE" "PROPERTIES")
  set(properties "")
  foreach(word IN LISTS arg_PROPERTIES)
    string(APPEND properties " [==[${word}]==]")
  endforeach()
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT "\
set(exe [==[$<TARGET_FILE:${target}>]==])
if(EXISTS \"\${exe}\")
  if(NOT EXISTS [==[${list_file}]==] OR NOT [==[${list_file}]==] IS_NEWER_THAN \"\${exe}\")
    set(KORIN_SUITES_LIST ON)
    set(KORIN_SUITES_EXE \"\${exe}\")
    set(KORIN_SUITES_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
    set(KORIN_SUITES_TARGET [==[${target}]==])
    set(KORIN_SUITES_LABEL [==[${arg_LABEL}]==])
    set(KORIN_SUITES_ALONE [==[${arg_ALONE}]==])
    set(KORIN_SUITES_PROPERTIES [===[${properties}]===])
    set(KORIN_SUITES_OUT [==[${list_file}]==])
    include([==[${_korin_suites_script}]==])
  endif()
  include([==[${list_file}]==])
else()
  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
