# Every folder of engine/ and game/ is a module: its sources go into the one
# library of its side, and its tests/ folder becomes one test program labelled
# with the module's name.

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
  add_executable(${target} ${test_sources})
  target_link_libraries(${target} PRIVATE ${library} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE
    QV_TEST_FIXTURES="${dir}/fixtures"
    QV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QV_BINARY_DIR="${PROJECT_BINARY_DIR}")
  include(GoogleTest)
  # Discovery at test time: test programs may touch SDL, and the build runs
  # outside the virtual display. Mesa's shader cache writes from a thread of
  # its own that can still be running when LeakSanitizer stops the process at
  # exit, which crashes the leak check; tests keep no cache. The leak check
  # also crashes now and then on a bogus dynamic-TLS range of the main thread
  # once Mesa's driver is loaded; that range is only recorded by the
  # sanitizer's __tls_get_addr hook, which tests leave off.
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${module}"
      ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tools/lsan.supp:print_suppressions=0;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0;QV_HEADLESS=1;MESA_SHADER_CACHE_DISABLE=true"
    DISCOVERY_TIMEOUT 60)
endfunction()
