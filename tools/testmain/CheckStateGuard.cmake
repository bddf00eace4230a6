# Run by ctest as the test "TestStateGuard": the state probe's program must
# fail, each test that left state behind named with what it left (a bare core
# is taken away without a failure), and its last test must pass, started as if
# alone.
#   cmake -DPROBE=<testmain_state_probe> -P CheckStateGuard.cmake
cmake_minimum_required(VERSION 3.25)
# The variable the probe changes starts unset.
unset(ENV{QV_RESOURCE_DIR})
execute_process(COMMAND "${PROBE}" OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(status EQUAL 0)
  message(FATAL_ERROR "the probe passed although its tests left state behind:\n${output}")
endif()
set(missing "")
foreach(expected
    "[       OK ] StateProbe.LeavesABareCore"
    "StateProbe.LeavesAGameObject left a game object in the core slot; its fixture must delete it"
    "StateProbe.LeavesTheQuitFlag left the quit flag set"
    "StateProbe.LeavesTheHandleTableTornDown left the handle table marked as torn down"
    "StateProbe.DestroysTheNameTable destroyed the hashed-name table"
    "StateProbe.LeavesAComponentCreator left 1 component creators registered"
    "StateProbe.LeavesAHandlerAndAQueuedAction left logic actions behind: 1 handlers, 0 safe-point words, 1 queued actions and respawns"
    "StateProbe.ChangesAVariable changed QV_RESOURCE_DIR from unset to \"/nowhere\""
    "[  FAILED  ] 7 tests, listed below:"
    "[       OK ] StateProbe.StartsAsIfAlone")
  string(FIND "${output}" "${expected}" at)
  if(at EQUAL -1)
    string(APPEND missing "\n  ${expected}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "the probe's output lacks:${missing}\n\n${output}")
endif()
