# A module folder is one library made of every source below it, except its
# tests/ folder. New files are picked up without editing a list.
function(orvane_module name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  list(FILTER srcs EXCLUDE REGEX "/${dir}/tests/")
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# Each tests/tst_*.cpp of a module folder is one test program, linked with
# every library and the shared test support.
function(orvane_add_tests dir)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/tests/tst_*.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/tests/*_support.cpp
                                      ${CMAKE_SOURCE_DIR}/${dir}/tests/*_support.h)
  # The folder's test helpers are compiled once, into a library of their own.
  set(helperlib)
  if(helpers)
    set(helperlib ${dir}_testhelpers)
    add_library(${helperlib} STATIC ${helpers})
    target_link_libraries(${helperlib} PUBLIC orvane_testsupport
        orvane_launcher orvane_subprint orvane_masters orvane_prints orvane_daily orvane_core Qt6::Test)
  endif()
  foreach(t ${tests})
    get_filename_component(tname ${t} NAME_WE)
    set(target ${dir}_${tname})
    add_executable(${target} ${t})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${target} PRIVATE ${helperlib} orvane_testsupport
        orvane_launcher orvane_subprint orvane_masters orvane_prints orvane_daily orvane_core Qt6::Test)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVANE_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR};ORVANE_BIN_DIR=${ORVANE_BIN_DIR};ASAN_OPTIONS=detect_leaks=0"
        TIMEOUT 300)
  endforeach()
endfunction()
