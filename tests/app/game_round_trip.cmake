# The game's progress survives a restart: clears the prologue, then chapter 1, each by its committed input
# script in its own run of PROGRAM with the data directory DATA_DIR (emptied first), then starts the game a
# third time with the same directory and checks that both chapters are cleared with their best counts in
# what it reads back, in the settings keys and in the archive file. SCRIPTS is the folder of the scripts.
file(REMOVE_RECURSE "${DATA_DIR}")
file(MAKE_DIRECTORY "${DATA_DIR}")
set(common --headless --fixed-dt 0.0166666667 --verbose --data-dir "${DATA_DIR}")

function(run_game expect)
  execute_process(COMMAND "${PROGRAM}" ${ARGN} ${common} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "run '${ARGN}' exited with '${rc}': ${out}${err}")
  endif()
  if(NOT "${out}${err}" MATCHES "${expect}")
    message(FATAL_ERROR "run '${ARGN}' does not match '${expect}': ${out}${err}")
  endif()
  set(last_output "${out}${err}" PARENT_SCOPE)
endfunction()

# The prologue, with its guidance prompts in the order of its four steps.
run_game("cleared: L0_TutorialPenglai in 4 moves"
         --chapter 0 --script "${SCRIPTS}/prologue.script" --frames 420)
if(NOT last_output MATCHES
   "toast: 轻触金色玉玺 · 启步生莲.*toast: 轻触或滑动青玉转轮 · 借视错觉成桥.*toast: 踏过星桥 · 点亮蓬莱玉玺.*toast: 莲台已开 · 轻触金莲入阙破局")
  message(FATAL_ERROR "the prologue's prompts are missing or out of order: ${last_output}")
endif()
run_game("cleared: L1_VermilionEaves in 27 moves"
         --chapter 1 --script "${SCRIPTS}/chapter1.script" --frames 1800)
# A fresh start reads both back.
run_game("progress: L0_TutorialPenglai cleared, best 4.*progress: L1_VermilionEaves cleared, best 27"
         --chapter 2 --frames 3)
if(last_output MATCHES "progress: L2_")
  message(FATAL_ERROR "chapter 2 was never played but reads as cleared: ${last_output}")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/expect_first_two_cleared.cmake")
expect_first_two_cleared("${DATA_DIR}")
