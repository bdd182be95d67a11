# tq_add_library(<name> CORE|UI SOURCES <files...> [LIBS <targets...>])
# Adds one layer of the program as a static library. A CORE library builds on
# tq_core and cannot reach widgets (Qt Widgets is not on its include path or
# link line); a UI library builds on tq_ui.
function(tq_add_library name layer)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  if(layer STREQUAL "CORE")
    target_link_libraries(${name} PUBLIC tq_core ${ARG_LIBS})
  elseif(layer STREQUAL "UI")
    target_link_libraries(${name} PUBLIC tq_ui ${ARG_LIBS})
  else()
    message(FATAL_ERROR "tq_add_library(${name}): layer must be CORE or UI")
  endif()
endfunction()

# tq_add_test(<name> SOURCES <files...> [LIBS <targets...>])
# Adds a Qt Test program, registers it with CTest and runs it headless. A
# test whose libraries are all core links the core test support only, so a
# widget reached for by core code fails to link there.
function(tq_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set(support tq_testsupport)
  foreach(lib IN LISTS ARG_LIBS)
    if(TARGET ${lib})
      get_target_property(_libs ${lib} INTERFACE_LINK_LIBRARIES)
      if(lib STREQUAL "tq_ui" OR "tq_ui" IN_LIST _libs)
        set(support tq_testsupport_ui)
      endif()
    endif()
  endforeach()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${support} Qt6::Test)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8"
    TIMEOUT 600)
endfunction()

# tq_test_on_server(<name>)
# Runs the test program <name> (made by tq_add_test) a second time, on a
# PostgreSQL server: CTest's test <name>_pg, with TQ_TEST_BACKEND=postgres.
# test.sh starts a throwaway cluster and passes its address (TQ_TEST_PG…);
# without it the program says so and is counted as skipped.
function(tq_test_on_server name)
  add_test(NAME ${name}_pg COMMAND ${CMAKE_CURRENT_BINARY_DIR}/${name})
  set_tests_properties(${name}_pg PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8;TQ_TEST_BACKEND=postgres"
    SKIP_RETURN_CODE 77
    TIMEOUT 600)
endfunction()
