# Run by ctest as the test "TestEnvironment": every GoogleTest test must carry each
# entry of the expected environment (one entry a line in EXPECTED_FILE).
#   cmake -DCTEST=<ctest> -DBUILD_DIR=<build folder> -DEXPECTED_FILE=<file> -P CheckTestEnvironment.cmake
cmake_minimum_required(VERSION 3.25)
file(STRINGS "${EXPECTED_FILE}" expected)
execute_process(
  COMMAND "${CTEST}" --show-only=json-v1
  WORKING_DIRECTORY "${BUILD_DIR}"
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE status
  ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest --show-only failed (${status}): ${errors}")
endif()

# How often text occurs in the listing. Reading the listing's tests one by
# one with string(JSON) parses the whole listing again for every read, which
# takes minutes for a suite of this size.
function(count_occurrences out_var text)
  string(LENGTH "${listing}" whole)
  string(REPLACE "${text}" "" without "${listing}")
  string(LENGTH "${without}" rest)
  string(LENGTH "${text}" part)
  math(EXPR count "(${whole} - ${rest}) / ${part}")
  set(${out_var} ${count} PARENT_SCOPE)
endfunction()

# Every discovered GoogleTest test (a suite, or one case) runs its program
# with a filter.
count_occurrences(others "\"--gtest_filter=")
if(others LESS 1)
  message(FATAL_ERROR "No tests to check")
endif()
set(faults "")
foreach(wanted IN LISTS expected)
  count_occurrences(carried "\"${wanted}\"")
  if(NOT carried EQUAL others)
    string(APPEND faults "${carried} of ${others} tests carry ${wanted}\n")
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "${faults}")
endif()
list(LENGTH expected entry_count)
message(STATUS "${others} tests carry all ${entry_count} entries of the test environment")
