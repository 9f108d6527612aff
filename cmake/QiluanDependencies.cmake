# Where the third-party libraries come from on each platform. The libraries link the same names
# everywhere:
#   SDL2::SDL2, glm::glm, nlohmann_json::nlohmann_json, CLI11::CLI11   as their own packages name them
#   qiluan_dep_stb            stb's headers (Image.cpp holds the writer's implementation)
#   qiluan_dep_pictures       the picture decoder behind engine/ImageDecode.cpp or engine/web/WebImageDecode.cpp
#   qiluan_dep_vorbisfile     Ogg Vorbis decoding
#   qiluan_dep_freetype       FreeType
#   qiluan_dep_fontconfig     fontconfig (desktop only; empty elsewhere)
#   qiluan_dep_threads        the thread library (empty in the browser, which runs the game on one thread,
#                             and on Android, where the C library has the threads)
foreach(dep stb pictures vorbisfile freetype fontconfig threads)
  add_library(qiluan_dep_${dep} INTERFACE)
endforeach()

if(QILUAN_PLATFORM STREQUAL "desktop")
  find_package(SDL2 REQUIRED)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
  pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
  # WebP pictures are decoded by libwebp directly, straight into the GPU's row order; SDL2_image the rest.
  pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)
  pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
  find_package(nlohmann_json REQUIRED)
  find_package(glm REQUIRED)
  find_package(CLI11 CONFIG REQUIRED)
  find_package(Freetype REQUIRED)
  find_package(Fontconfig REQUIRED)
  find_package(Threads REQUIRED)
  # stb is header-only for us: its include path, not libstb.
  target_include_directories(qiluan_dep_stb SYSTEM INTERFACE ${STB_INCLUDE_DIRS})
  target_link_libraries(qiluan_dep_pictures INTERFACE PkgConfig::SDL2_IMAGE PkgConfig::WEBP)
  target_link_libraries(qiluan_dep_vorbisfile INTERFACE PkgConfig::VORBISFILE)
  target_link_libraries(qiluan_dep_freetype INTERFACE Freetype::Freetype)
  target_link_libraries(qiluan_dep_fontconfig INTERFACE Fontconfig::Fontconfig)
  target_link_libraries(qiluan_dep_threads INTERFACE Threads::Threads)
  return()
endif()

# ---------------------------------------------------------------- the browser and Android
# The header-only libraries come from the host's Debian packages through a private include folder (the
# whole of /usr/include would shadow the target's own C library).
set(host_includes "${CMAKE_BINARY_DIR}/host-include")
file(MAKE_DIRECTORY "${host_includes}")
foreach(lib CLI nlohmann glm stb)
  if(NOT EXISTS "/usr/include/${lib}")
    message(FATAL_ERROR "/usr/include/${lib} is missing: install the desktop build's packages first (scripts/setup)")
  endif()
  if(NOT EXISTS "${host_includes}/${lib}")
    file(CREATE_LINK "/usr/include/${lib}" "${host_includes}/${lib}" SYMBOLIC)
  endif()
endforeach()
add_library(qiluan_host_headers INTERFACE)
target_include_directories(qiluan_host_headers SYSTEM INTERFACE "${host_includes}")
foreach(name glm::glm nlohmann_json::nlohmann_json CLI11::CLI11)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_link_libraries(${name} INTERFACE qiluan_host_headers)
endforeach()
target_include_directories(qiluan_dep_stb SYSTEM INTERFACE "${host_includes}/stb")

if(QILUAN_PLATFORM STREQUAL "web")
  # Exceptions must be caught, not abort the page (CLI11 and nlohmann report errors by throwing).
  add_compile_options(-fexceptions "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_SOURCE_DIR}/web/compat/WebCompat.h>")
  add_link_options(-fexceptions)
  # Not a system folder: it must come before the toolchain's own old SDL headers (the page has its own
  # RWops, engine/web/WebRwops.cpp, and no SDL library).
  include_directories(BEFORE "${CMAKE_SOURCE_DIR}/web/compat/include")
  add_library(SDL2::SDL2 INTERFACE IMPORTED GLOBAL)
  target_compile_definitions(qiluan_host_headers INTERFACE GLM_FORCE_SILENT_WARNINGS)
endif()

# FreeType, libogg + libvorbis and libwebp from Debian's source packages.
include("${CMAKE_CURRENT_LIST_DIR}/QiluanSourceLibraries.cmake")
target_link_libraries(qiluan_dep_pictures INTERFACE qiluan_src_webp)
target_link_libraries(qiluan_dep_vorbisfile INTERFACE qiluan_src_vorbis)
target_link_libraries(qiluan_dep_freetype INTERFACE freetype)

if(QILUAN_PLATFORM STREQUAL "android")
  include("${CMAKE_CURRENT_LIST_DIR}/QiluanAndroid.cmake")
endif()
