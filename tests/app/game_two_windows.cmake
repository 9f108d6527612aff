# Two games on one data directory at once (two windows of the same player): PROGRAM clears the prologue in
# one run while a second run, started at the same moment and so holding the same empty progress, clears
# chapter 1. Both clears must be in the settings keys and in the archive afterwards, whichever run wrote
# last, and a third start must read both back. DATA_DIR is emptied first; SCRIPTS is the scripts' folder.
file(REMOVE_RECURSE "${DATA_DIR}")
file(MAKE_DIRECTORY "${DATA_DIR}")
set(common --headless --fixed-dt 0.0166666667 --verbose --data-dir "${DATA_DIR}")

# Commands of one execute_process run at the same time (as a pipeline; the game never reads its input).
execute_process(
  COMMAND "${PROGRAM}" --chapter 0 --script "${SCRIPTS}/prologue.script" --frames 420 ${common}
  COMMAND "${PROGRAM}" --chapter 1 --script "${SCRIPTS}/chapter1.script" --frames 1800 ${common}
  RESULTS_VARIABLE codes OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT codes STREQUAL "0;0")
  message(FATAL_ERROR "the two runs exited with '${codes}': ${out}${err}")
endif()
foreach(cleared "cleared: L0_TutorialPenglai in 4 moves" "cleared: L1_VermilionEaves in 27 moves")
  if(NOT "${out}${err}" MATCHES "${cleared}")
    message(FATAL_ERROR "no '${cleared}' in: ${out}${err}")
  endif()
endforeach()
if("${out}${err}" MATCHES "Failed writing|cannot replace|cannot create")
  message(FATAL_ERROR "a write failed while the two ran: ${out}${err}")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/expect_first_two_cleared.cmake")
expect_first_two_cleared("${DATA_DIR}")

execute_process(COMMAND "${PROGRAM}" --chapter 2 --frames 3 ${common} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT "${out}${err}" MATCHES
   "progress: L0_TutorialPenglai cleared, best 4.*progress: L1_VermilionEaves cleared, best 27")
  message(FATAL_ERROR "a third start does not find both clears (exit '${rc}'): ${out}${err}")
endif()
file(GLOB leftovers "${DATA_DIR}/*.tmp*")
if(leftovers)
  message(FATAL_ERROR "temporary files left behind: ${leftovers}")
endif()
