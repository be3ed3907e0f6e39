# Form cases run by orvane-formcase (testsupport/formcase): one test per
# */tests/cases/ folder of the source tree, and formcases_env, which runs
# the folders named in ORVANE_FORM_CASES (':'-separated) as the tests run,
# so that cases kept outside the repository need no new configure.
function(orvane_add_form_cases)
  set(env "QT_QPA_PLATFORM=offscreen;ORVANE_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR};ORVANE_BIN_DIR=${ORVANE_BIN_DIR};ASAN_OPTIONS=detect_leaks=0")
  file(GLOB folders LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/*/tests/cases)
  set(names)
  foreach(folder ${folders})
    if(IS_DIRECTORY ${folder})
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${folder})
      string(REGEX REPLACE "/tests/cases$" "" module ${rel})
      list(APPEND names formcases_${module})
      add_test(NAME formcases_${module} COMMAND orvane-formcase ${folder})
    endif()
  endforeach()

  list(APPEND names formcases_env)
  add_test(NAME formcases_env
           COMMAND ${CMAKE_COMMAND} -DRUNNER=$<TARGET_FILE:orvane-formcase>
                   -P ${CMAKE_SOURCE_DIR}/cmake/RunFormCasesEnv.cmake)
  set_tests_properties(${names} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
endfunction()
