# tq_use_pch(<target> <donor>)
# Compiling Qt's headers again for every file is most of a build. A few
# targets precompile them: tq_core and tq_ui for the program's layers
# (src/CMakeLists.txt), tq_testpch and tq_testpch_ui for the tests
# (tests/CMakeLists.txt). Every other target reuses the set of its kind
# instead of making its own.
function(tq_use_pch target donor)
  target_precompile_headers(${target} REUSE_FROM ${donor})
endfunction()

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
    tq_use_pch(${name} tq_core)
  elseif(layer STREQUAL "UI")
    target_link_libraries(${name} PUBLIC tq_ui ${ARG_LIBS})
    tq_use_pch(${name} tq_ui)
  else()
    message(FATAL_ERROR "tq_add_library(${name}): layer must be CORE or UI")
  endif()
endfunction()

# tq_test_build_options(<target> <sources...>)
# Test programs are most of a build's files; two things keep them cheap.
# They run moc themselves, only on a source that includes its own .moc
# (test classes live in their .cpp): automatic moc would add a step and an
# extra file compiled with the precompiled headers for each program. And
# their own code is compiled without optimisation (tq_test_code_options),
# which takes about a third off its compile time and leaves the program's
# code as it ships.
function(tq_test_build_options target)
  set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  tq_test_code_options(${target})
  set(_mocdir ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
  foreach(src IN LISTS ARGN)
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(_base ${src} NAME_WE)
    file(READ ${CMAKE_CURRENT_SOURCE_DIR}/${src} _text)
    string(FIND "${_text}" "#include \"${_base}.moc\"" _at)
    if(_at GREATER -1)
      qt_generate_moc(${CMAKE_CURRENT_SOURCE_DIR}/${src} ${_mocdir}/${_base}.moc TARGET ${target})
      target_sources(${target} PRIVATE ${_mocdir}/${_base}.moc)
      target_include_directories(${target} PRIVATE ${_mocdir})
    endif()
  endforeach()
endfunction()

# tq_test_code_options(<target>)
# The optimisation of code that only tests build (test programs, their
# support and their precompiled headers, which must match).
function(tq_test_code_options target)
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O0>)
endfunction()

# tq_add_test(<name> SOURCES <files...> [LIBS <targets...>])
# Adds a Qt Test program, registers it with CTest and runs it headless. A
# test whose libraries are all core links the core test support only, so a
# widget reached for by core code fails to link there. It compiles with the
# Qt headers of its layer precompiled (tq_testpch, tq_testpch_ui).
#
# Linking is much of a build, so the test programs of one folder and layer
# (tests/<folder>, core or widgets) share one executable,
# tq_tests_<folder>[_ui] (tests/TestMain.h), which runs the program named
# by its first argument. Each program is a library <name> whose main() (from
# QTEST_MAIN) is renamed tq_test_main_<name>; it stays a target of its own
# for target_compile_definitions() and the like, and a test of its own for
# CTest (ctest -R <name>). The build puts a link <name> beside the shared
# executable, so build/tests/<folder>/<name> runs the program as before.
# Without objcopy each program is an executable of its own.
function(tq_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set(support tq_testsupport)
  foreach(lib IN LISTS ARG_LIBS)
    if(TARGET ${lib})
      get_target_property(_libs ${lib} INTERFACE_LINK_LIBRARIES)
      if(lib STREQUAL "tq_ui" OR "tq_ui" IN_LIST _libs OR "tq_widgets" IN_LIST _libs OR "Qt6::Widgets" IN_LIST _libs)
        set(support tq_testsupport_ui)
      endif()
    endif()
  endforeach()
  set(pch tq_testpch)
  if(support STREQUAL "tq_testsupport_ui")
    set(pch tq_testpch_ui)
  endif()

  if(NOT CMAKE_OBJCOPY)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${support} Qt6::Test)
    tq_use_pch(${name} ${pch})
    add_test(NAME ${name} COMMAND ${name})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS} ${support} Qt6::Test)
    tq_use_pch(${name} ${pch})
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --redefine-sym main=tq_test_main_${name} $<TARGET_FILE:${name}>
      VERBATIM)

    get_filename_component(_folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(group tq_tests_${_folder})
    if(support STREQUAL "tq_testsupport_ui")
      string(APPEND group _ui)
    endif()
    if(NOT TARGET ${group})
      # The list of programs is complete only when the whole project is read.
      set(_main ${CMAKE_CURRENT_BINARY_DIR}/${group}_main.cpp)
      file(GENERATE OUTPUT ${_main} CONTENT
        "#define TQ_TEST_PROGRAMS(X) X($<JOIN:$<TARGET_PROPERTY:${group},TQ_TEST_PROGRAMS>,) X(>)\n#include \"TestMain.h\"\n")
      add_executable(${group} ${_main})
      target_include_directories(${group} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
      set_target_properties(${group} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    endif()
    set_property(TARGET ${group} APPEND PROPERTY TQ_TEST_PROGRAMS ${name})
    target_link_libraries(${group} PRIVATE ${name})
    add_custom_command(TARGET ${group} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE_NAME:${group}> $<TARGET_FILE_DIR:${group}>/${name}
      VERBATIM)
    add_test(NAME ${name} COMMAND ${group} ${name})
  endif()
  tq_test_build_options(${name} ${ARG_SOURCES})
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

# tq_library_soname(<var> <name> <hint-dirs...>)
# The name (SONAME) by which the shared library lib<name> is loaded, for a
# library the program loads on first use (core/OnDemandLibrary.h) instead of
# linking it: "libpq.so.5". <var>_PACKAGE is set to the Debian package that
# holds it ("libpq5"), which the .deb must then name itself: dpkg-shlibdeps
# sees only linked libraries.
function(tq_library_soname var name)
  find_library(_tq_lib_${name} NAMES ${name} HINTS ${ARGN} REQUIRED)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${_tq_lib_${name}} OUTPUT_VARIABLE _headers ERROR_QUIET)
  if(NOT _headers MATCHES "SONAME +([^ \n]+)")
    message(FATAL_ERROR "the name (SONAME) of lib${name} cannot be read from ${_tq_lib_${name}}")
  endif()
  set(_soname "${CMAKE_MATCH_1}")
  set(${var} "${_soname}" PARENT_SCOPE)
  # The package by dpkg's own record; else by Debian's naming of library
  # packages (libpq.so.5: libpq5).
  get_filename_component(_dir ${_tq_lib_${name}} DIRECTORY)
  execute_process(COMMAND dpkg-query -S ${_dir}/${_soname} OUTPUT_VARIABLE _owner ERROR_QUIET)
  if(_owner MATCHES "^([^:, ]+)")
    set(${var}_PACKAGE "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    string(REPLACE ".so." "" _package "${_soname}")
    set(${var}_PACKAGE "${_package}" PARENT_SCOPE)
  endif()
endfunction()
