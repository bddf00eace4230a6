# Read by ctest (through a test include file, see qv_discover_tests): lists
# the cases of a test program and writes a ctest file with one test per test
# suite, each running its suite's cases in one process. Suites named in
# PER_CASE get one test per case instead; suites named in RUN_ALONE run with
# no other test beside them. The tests' environment is the
# caller's qv_test_environment: a list given as an argument would be split.
# A program whose tests could not run says so in a line (tools/testmain) that
# makes ctest count it as not run rather than passed.
#
# A test program's start costs far more than most of its cases: the
# sanitizers' start-up and leak scan, a GL context, the game's shaders. One
# process per suite starts some 440 programs a run instead of 1,600.

function(qv_discover_suites_impl)
  cmake_parse_arguments(arg "" "EXECUTABLE;CTEST_FILE;LABEL;TIMEOUT" "PER_CASE;RUN_ALONE" ${ARGN})
  execute_process(
    COMMAND "${arg_EXECUTABLE}" --gtest_list_tests
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE listing_errors
    RESULT_VARIABLE result
    TIMEOUT ${arg_TIMEOUT})
  if(NOT result EQUAL 0)
    message(FATAL_ERROR
      "Listing the tests of ${arg_EXECUTABLE} failed (${result}):\n${listing}\n${listing_errors}")
  endif()

  set(content "")
  set(suite "")
  set(names "")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # A line is "Suite." or "  Case", either perhaps followed by "  # ...".
    string(REGEX REPLACE " *#.*$" "" line "${line}")
    if(line STREQUAL "")
      continue()
    endif()
    if(line MATCHES "^ +(.+)$")
      list(FIND arg_PER_CASE "${suite}" per_case)
      if(per_case GREATER -1)
        list(APPEND names "${suite}.${CMAKE_MATCH_1}")
        string(APPEND content
          "add_test([==[${suite}.${CMAKE_MATCH_1}]==] [==[${arg_EXECUTABLE}]==] "
          "[==[--gtest_filter=${suite}.${CMAKE_MATCH_1}]==])\n")
      endif()
    elseif(line MATCHES "^(.+)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      list(FIND arg_PER_CASE "${suite}" per_case)
      if(per_case EQUAL -1)
        list(APPEND names "${suite}")
        string(APPEND content
          "add_test([==[${suite}]==] [==[${arg_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n")
      endif()
    endif()
  endforeach()

  foreach(name IN LISTS names)
    string(APPEND content
      "set_tests_properties([==[${name}]==] PROPERTIES LABELS [==[${arg_LABEL}]==] "
      "ENVIRONMENT [==[${qv_test_environment}]==] "
      "SKIP_REGULAR_EXPRESSION [==[QV_TESTS_NOT_RUN: ]==])\n")
    string(REGEX REPLACE "\\..*$" "" name_suite "${name}")
    list(FIND arg_RUN_ALONE "${name_suite}" alone)
    if(alone GREATER -1)
      string(APPEND content "set_tests_properties([==[${name}]==] PROPERTIES RUN_SERIAL TRUE)\n")
    endif()
  endforeach()
  file(WRITE "${arg_CTEST_FILE}" "${content}")
endfunction()
