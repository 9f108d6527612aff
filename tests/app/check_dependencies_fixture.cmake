# Builds a small tree in WORKDIR with one wrong include or link of each kind beside sound ones, runs
# SCRIPT (scripts/check-dependencies) on it and passes only when it fails naming exactly the wrong ones.
file(REMOVE_RECURSE "${WORKDIR}")
set(wrong
  "engine/A.h|#include \"core/Int3.h\""
  "core/B.h|#include \"engine/App.h\""
  "ui/C.cpp|#include \"gameplay/D.h\""
  "gameplay/E.cpp|#include \"ui/F.h\""
  "visuals/G.cpp|#include \"audio/H.h\""
  "tests/engine/x_test.cpp|#include \"app/sandbox/Thing.h\""
  "tests/core/y_test.cpp|#include \"visuals/Q.h\""
  "audio/I.cpp|#include \"../engine/App.h\""
  "engine/sub/CMakeLists.txt|target_link_libraries(qiluan_engine_sub PUBLIC qiluan_core)"
  "game/J.cpp|#include \"samples/S.h\""
  "gameplay/K.cpp|#include \"game/HudBridge.h\"")
set(sound
  "gameplay/Ok.cpp|#include \"core/Int3.h\"\n#include \"engine/App.h\"\n#include \"visuals/V.h\"\n#include \"audio/A.h\"\n#include <SDL.h>"
  "tests/ui/ok_test.cpp|#include \"samples/UiGalleryScreen.h\"\n#include \"ui/U.h\"\n#include \"TestSupport.h\""
  "app/game/main.cpp|#include \"gameplay/G.h\"\n#include \"app/game/Own.h\"\n#include \"samples/S.h\"\n#include \"game/G.h\""
  "tests/gameplay/ok_test.cpp|#include \"game/ComposeTangGame.h\"\n#include \"gameplay/G.h\""
  "visuals/CMakeLists.txt|target_link_libraries(qiluan_visuals PUBLIC qiluan_core qiluan_engine)")
foreach(entry IN LISTS wrong sound)
  string(FIND "${entry}" "|" bar)
  string(SUBSTRING "${entry}" 0 ${bar} path)
  math(EXPR start "${bar} + 1")
  string(SUBSTRING "${entry}" ${start} -1 text)
  string(REPLACE "\\n" "\n" text "${text}")
  file(WRITE "${WORKDIR}/${path}" "${text}\n")
endforeach()
execute_process(COMMAND bash "${SCRIPT}" "${WORKDIR}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with wrong includes: ${out}${err}")
endif()
foreach(entry IN LISTS wrong)
  string(FIND "${entry}" "|" bar)
  string(SUBSTRING "${entry}" 0 ${bar} path)
  string(FIND "${out}" "${path}:1:" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check did not name ${path}: ${out}")
  endif()
endforeach()
foreach(path gameplay/Ok.cpp tests/ui/ok_test.cpp app/game/main.cpp tests/gameplay/ok_test.cpp visuals/CMakeLists.txt)
  string(FIND "${out}" "${path}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the check refused a sound file ${path}: ${out}")
  endif()
endforeach()
if(NOT out MATCHES "check-dependencies: 11 include")
  message(FATAL_ERROR "expected exactly 11 findings: ${out}")
endif()
file(REMOVE_RECURSE "${WORKDIR}")
