# Included by CTest after the discovered tests: gives every test that runs korin-guion a time
# limit, so a run that hangs stops. The test lists are written when CTest starts, so the names
# are read from them.
foreach(list IN ITEMS "korin_app_vistral_tests[1]_tests.cmake" "korin_app_vistral_tests_suites.cmake")
  if(EXISTS "${CMAKE_CURRENT_LIST_DIR}/${list}")
    file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/${list}" added REGEX "^add_test\\(\\[=+\\[[^]]*KorinGuion")
    foreach(line IN LISTS added)
      if(line MATCHES "^add_test\\(\\[(=+)\\[([^]]*)\\]")
        set_tests_properties("${CMAKE_MATCH_2}" PROPERTIES TIMEOUT 120)
      endif()
    endforeach()
  endif()
endforeach()
