# Every folder of engine/ and game/ is a module: one static library of its own
# ("engine_renderer", "game_world"), and its tests/ folder becomes one test
# program labelled with the module's name. The modules stand in layers, the
# engine's below the game's: a module includes and links only modules of the
# layers below its own (the layer check, a test, reads every include).
# "engine" and "game" are the whole engine and the whole game.

# Collects the sources of the given module folders (tests excluded).
function(qv_collect_sources out_var base_dir)
  set(sources)
  foreach(module IN LISTS ARGN)
    file(GLOB module_sources CONFIGURE_DEPENDS
      "${base_dir}/${module}/*.cpp" "${base_dir}/${module}/*.h")
    list(APPEND sources ${module_sources})
  endforeach()
  set(${out_var} ${sources} PARENT_SCOPE)
endfunction()

# Writes down the layers of one side, bottom first; a layer of several modules
# is one quoted list ("audio;renderer"). The layer check reads them from
# layers.txt in the build folder, one layer a line, the engine's first.
function(qv_set_layers side)
  set(modules)
  foreach(layer IN LISTS ARGN)
    string(REPLACE " " ";" layer_modules "${layer}")
    list(APPEND modules ${layer_modules})
    set_property(GLOBAL APPEND_STRING PROPERTY QV_LAYER_LINES "${side} ${layer}\n")
  endforeach()
  set_property(GLOBAL PROPERTY QV_${side}_MODULES ${modules})
  get_property(lines GLOBAL PROPERTY QV_LAYER_LINES)
  file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/layers.txt" CONTENT "${lines}")
endfunction()

# Adds the library of one module. USES names the modules below it that it
# includes (as "side_module" targets, or outside libraries).
function(qv_add_module side module)
  cmake_parse_arguments(arg "" "" "USES;PRIVATE" ${ARGN})
  set(target "${side}_${module}")
  qv_collect_sources(sources "${CMAKE_CURRENT_SOURCE_DIR}" ${module})
  add_library(${target} STATIC ${sources})
  qv_optimize_for_tests(${target})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} PUBLIC ${arg_USES})
  if(arg_PRIVATE)
    target_link_libraries(${target} PRIVATE ${arg_PRIVATE})
  endif()
  set_property(GLOBAL APPEND PROPERTY QV_MODULE_LIBRARIES ${target})
endfunction()

# The environment of every test, whoever starts ctest. Audio goes to SDL's
# dummy driver. Mesa's shader cache lies in the build folder, shared by every
# test: llvmpipe compiles each of the game's shaders once per build, not once
# per test, which takes over 40 % off a GL test's time and page faults (its
# compiler allocates through the sanitizer's allocator). The leak check
# crashes now and then on a bogus dynamic-TLS range of a thread once Mesa's
# driver is loaded; that range is only recorded by the sanitizer's
# __tls_get_addr hook, which tests leave off. The thread sanitizer passes over
# races inside system libraries (tools/tsan.supp). Message boxes go to the log
# and standard error.
# llvmpipe rasterises in the drawing thread (no rasteriser threads): test
# pictures are small and tests run side by side, and this Mesa's rasteriser
# thread can still touch a fence the drawing thread has freed (a possible,
# unproven cause of a heap found broken once in some hundreds of long
# end-to-end runs, a crash inside calloc under a draw).
set(QV_TEST_ENVIRONMENT
  "SDL_AUDIODRIVER=dummy"
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tools/lsan.supp:print_suppressions=0"
  "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tools/tsan.supp"
  "QV_HEADLESS=1"
  "MESA_SHADER_CACHE_DIR=${PROJECT_BINARY_DIR}/mesa-shader-cache"
  "LP_NUM_THREADS=0")

# In the sanitizer builds the engine's and the game's libraries are optimised
# a little: the tests spend most of their time in them (end-to-end runs,
# thousands of generated worlds), and unoptimised instrumented code runs
# several times slower. The sanitizers stay on.
function(qv_optimize_for_tests library)
  if(QV_SANITIZE OR QV_TSAN)
    target_compile_options(${library} PRIVATE $<$<CONFIG:Debug>:-O1>)
  endif()
endfunction()

# The main of every test program, with a per-user folder of the test's own.
# It also carries the precompiled GoogleTest and standard library headers
# that every test program reuses, unless a compiler launcher is set: a
# compiler cache takes precompiled headers only with settings of its own, and
# without them caches no test source at all.
function(qv_add_test_main)
  add_library(qv_test_main STATIC "${PROJECT_SOURCE_DIR}/tools/testmain/TestMain.cpp")
  target_link_libraries(qv_test_main PUBLIC GTest::gtest)
  if(NOT CMAKE_CXX_COMPILER_LAUNCHER)
    target_precompile_headers(qv_test_main PRIVATE
      <gtest/gtest.h> <algorithm> <array> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
      <filesystem> <fstream> <functional> <map> <memory> <set> <sstream> <string> <thread> <utility>
      <vector>)
  endif()
endfunction()

# Makes a test program of the sources, with the tests' main.
function(qv_add_test_program target)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE qv_test_main)
  # ctest starts a test program once per suite, some 440 times a run. Linked
  # position-dependent, a start has none of the half million relative
  # relocations (and the pages they copy) to apply: a fifth less time and a
  # third fewer page faults per start. The shipped programs stay PIE.
  target_link_options(${target} PRIVATE -no-pie)
  # Test sources build in batches of eight, each batch one translation unit:
  # a test source spends most of its compile reading headers and
  # instantiating the same templates as its neighbours, so a batch costs
  # about half of its files compiled apart. So a test file's own names must
  # not clash with another file's of its program, and fixtures stand outside
  # anonymous namespaces.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  if(NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM qv_test_main)
  endif()
endfunction()

# Links the guard that fails a test leaving the engine's process-wide state
# filled (tools/testmain/StateGuard.cpp) into a test program of the engine.
function(qv_guard_test_state target)
  target_link_libraries(${target} PRIVATE qv_test_state_guard)
endfunction()

# Registers the tests of a test program with ctest, one test per test suite
# (cmake/DiscoverSuites.cmake), labelled, each with QV_TEST_ENVIRONMENT.
# PER_CASE names suites whose cases each need a process of their own,
# RUN_ALONE suites that run with no other test beside them.
# Discovery runs at test time, again whenever the program is newer than its
# list: test programs may touch SDL, and the build runs outside the virtual
# display. A listing takes under a second on an idle machine; its time-out
# only ends one that hangs, so a starved machine's slow start is no failure.
function(qv_discover_tests target label)
  cmake_parse_arguments(arg "" "" "PER_CASE;RUN_ALONE" ${ARGN})
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_discover.cmake")
  string(CONFIGURE [=[
if(EXISTS "$<TARGET_FILE:@target@>")
  if(NOT EXISTS "@ctest_file@" OR
     NOT "@ctest_file@" IS_NEWER_THAN "$<TARGET_FILE:@target@>" OR
     NOT "@ctest_file@" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}" OR
     NOT "@ctest_file@" IS_NEWER_THAN "@PROJECT_SOURCE_DIR@/cmake/DiscoverSuites.cmake")
    include("@PROJECT_SOURCE_DIR@/cmake/DiscoverSuites.cmake")
    set(qv_test_environment [==[@QV_TEST_ENVIRONMENT@]==])
    qv_discover_suites_impl(
      EXECUTABLE [==[$<TARGET_FILE:@target@>]==]
      CTEST_FILE [==[@ctest_file@]==]
      LABEL [==[@label@]==]
      TIMEOUT 600
      PER_CASE @arg_PER_CASE@
      RUN_ALONE @arg_RUN_ALONE@)
  endif()
  include("@ctest_file@")
else()
  add_test(@target@_NOT_BUILT @target@_NOT_BUILT)
endif()
]=] content @ONLY)
  file(GENERATE OUTPUT "${script}" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()

# Reads a list of suite names, one a line, the reason in a comment; empty
# when the file is not there. Editing the file configures again.
function(qv_read_suite_list out_var file)
  set(suites "")
  if(EXISTS "${file}")
    file(STRINGS "${file}" suites REGEX "^[^#]")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
  endif()
  set(${out_var} ${suites} PARENT_SCOPE)
endfunction()

# Adds one test program for a module when it has tests.
function(qv_module_tests side module library)
  if(NOT QV_TESTS)
    return()
  endif()
  set(dir "${CMAKE_CURRENT_SOURCE_DIR}/${module}/tests")
  file(GLOB test_sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT test_sources)
    return()
  endif()
  set(target "${side}_${module}_tests")
  qv_add_test_program(${target} ${test_sources})
  target_link_libraries(${target} PRIVATE ${library})
  qv_guard_test_state(${target})
  target_compile_definitions(${target} PRIVATE
    QV_TEST_FIXTURES="${dir}/fixtures"
    QV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QV_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # Suites whose cases each need a process of their own, and suites that run
  # with no other test beside them.
  qv_read_suite_list(per_case "${dir}/OneProcessPerCase.txt")
  qv_read_suite_list(run_alone "${dir}/RunAlone.txt")
  qv_discover_tests(${target} "${module}" PER_CASE ${per_case} RUN_ALONE ${run_alone})
endfunction()
