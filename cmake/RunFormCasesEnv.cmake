# Run by the test formcases_env: the form cases of the folders named in
# ORVANE_FORM_CASES (':'-separated) as it is when the tests run; nothing
# to do when it is unset or empty.
string(REPLACE ":" ";" folders "$ENV{ORVANE_FORM_CASES}")
list(FILTER folders EXCLUDE REGEX "^$")
if(NOT folders)
  message(STATUS "ORVANE_FORM_CASES names no folder")
  return()
endif()
execute_process(COMMAND ${RUNNER} ${folders} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "form cases failed (${rc})")
endif()
