# A module folder makes two libraries:
#   NAME     every source below the folder except tests/ and ui/: records,
#            SQL, arithmetic, page models; no widgets (checked, see below)
#   NAME_ui  the sources of its ui/ folder: windows, dialogs, report windows
# New files are picked up without editing a list.
#
#   orvane_module(orvane_daily daily LIBS orvane_core UI_LIBS orvane_core_ui)
function(orvane_module name dir)
  cmake_parse_arguments(PARSE_ARGV 2 M "" "" "LIBS;UI_LIBS")
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  list(FILTER srcs EXCLUDE REGEX "/${dir}/(tests|ui)/")
  file(GLOB_RECURSE uisrcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/ui/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/ui/*.h)
  list(FILTER uisrcs EXCLUDE REGEX "/${dir}/ui/tests/")

  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${M_LIBS})
  orvane_check_no_widgets(${name} ${srcs})

  if(NOT uisrcs)
    set(uisrcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name}_ui STATIC ${uisrcs})
  target_link_libraries(${name}_ui PUBLIC ${name} ${M_UI_LIBS} Qt6::Widgets Qt6::PrintSupport)
endfunction()

# Qt's PrintSupport brings Widgets along, so link targets alone do not keep
# widgets out of a library: a step before it compiles reads its sources and
# stops the build on an include of a QtWidgets or QtPrintSupport header or
# of any ui/ header of ours.
function(orvane_check_no_widgets name)
  set(forbidden)
  foreach(mod Widgets PrintSupport)
    get_target_property(dirs Qt6::${mod} INTERFACE_INCLUDE_DIRECTORIES)
    foreach(d ${dirs})
      if(d MATCHES "/Qt${mod}$" AND IS_DIRECTORY "${d}")
        file(GLOB headers RELATIVE "${d}" "${d}/Q*" "${d}/q*.h")
        list(APPEND forbidden Qt${mod} ${headers})
      endif()
    endforeach()
  endforeach()
  set(listfile ${CMAKE_CURRENT_BINARY_DIR}/${name}_nowidgets.txt)
  string(REPLACE ";" "\n" content "FORBIDDEN;${forbidden};SOURCES;${ARGN}")
  file(WRITE ${listfile}.in "${content}\n")
  configure_file(${listfile}.in ${listfile} COPYONLY)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}_nowidgets.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLIST=${listfile} -DLIBRARY=${name} -DSTAMP=${stamp}
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckNoWidgets.cmake
    DEPENDS ${ARGN} ${listfile} ${CMAKE_SOURCE_DIR}/cmake/CheckNoWidgets.cmake
    COMMENT "Checking that ${name} includes no widgets")
  add_custom_target(${name}_nowidgets DEPENDS ${stamp})
  add_dependencies(${name} ${name}_nowidgets)
endfunction()

# Each tests/tst_*.cpp of a module folder is one test program, linked with
# the folder's libraries and the shared test support. A test that includes
# a ui/ header (or a *_ui_support.h helper) links the window libraries; any
# other links only the libraries without widgets (QTEST_GUILESS_MAIN, or
# QTEST_MAIN for a QGuiApplication when it paints).
function(orvane_add_tests dir)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/tests/tst_*.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/tests/*_support.cpp
                                      ${CMAKE_SOURCE_DIR}/${dir}/tests/*_support.h)
  set(uihelpers ${helpers})
  list(FILTER helpers EXCLUDE REGEX "_ui_support\\.(cpp|h)$")
  list(FILTER uihelpers INCLUDE REGEX "_ui_support\\.(cpp|h)$")
  # The folder's test helpers are compiled once, into libraries of their own.
  set(helperlib)
  set(uihelperlib)
  if(helpers)
    set(helperlib ${dir}_testhelpers)
    add_library(${helperlib} STATIC ${helpers})
    target_link_libraries(${helperlib} PUBLIC orvane_testsupport orvane_${dir} Qt6::Test)
  endif()
  if(uihelpers)
    set(uihelperlib ${dir}_testhelpers_ui)
    add_library(${uihelperlib} STATIC ${uihelpers})
    target_link_libraries(${uihelperlib} PUBLIC ${helperlib} orvane_testsupport_ui orvane_${dir}_ui Qt6::Test)
  endif()
  foreach(t ${tests})
    get_filename_component(tname ${t} NAME_WE)
    set(target ${dir}_${tname})
    add_executable(${target} ${t})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    file(READ ${t} body)
    if(NOT body MATCHES "#include \"[a-z/]+/ui/|#include \"[a-z_]+_ui_support\\.h\"")
      target_link_libraries(${target} PRIVATE ${helperlib} orvane_testsupport orvane_${dir} Qt6::Test)
    else()
      target_link_libraries(${target} PRIVATE ${uihelperlib} ${helperlib} orvane_testsupport_ui
                            orvane_${dir}_ui orvane_${dir} Qt6::Test)
    endif()
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVANE_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR};ORVANE_BIN_DIR=${ORVANE_BIN_DIR};ASAN_OPTIONS=detect_leaks=0"
        TIMEOUT 300)
  endforeach()
endfunction()
