# Form cases run by orvane-formcase (testsupport/formcase): one test per
# */tests/cases/ folder of the source tree, one per folder named in
# ORVANE_FORM_CASES (':'-separated) when configuring, and formcases_env,
# which reads ORVANE_FORM_CASES again when the tests run.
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

  if(DEFINED ENV{ORVANE_FORM_CASES})
    string(REPLACE ":" ";" extra "$ENV{ORVANE_FORM_CASES}")
    set(n 0)
    foreach(folder ${extra})
      if(folder STREQUAL "")
        continue()
      endif()
      math(EXPR n "${n} + 1")
      get_filename_component(base ${folder} NAME)
      string(MAKE_C_IDENTIFIER "${base}" base)
      list(APPEND names formcases_extra${n}_${base})
      add_test(NAME formcases_extra${n}_${base} COMMAND orvane-formcase ${folder})
    endforeach()
  endif()

  list(APPEND names formcases_env)
  add_test(NAME formcases_env
           COMMAND ${CMAKE_COMMAND} -DRUNNER=$<TARGET_FILE:orvane-formcase>
                   -P ${CMAKE_SOURCE_DIR}/cmake/RunFormCasesEnv.cmake)
  set_tests_properties(${names} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
endfunction()
