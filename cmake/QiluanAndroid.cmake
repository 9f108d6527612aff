# Android's share of the third-party libraries (FreeType, libogg + libvorbis and libwebp come from
# cmake/QiluanSourceLibraries.cmake as in the browser): SDL2 built from its source by this same CMake run
# (libSDL2.so, which SDLActivity loads before libqiluan.so), GLES 3 and EGL from the NDK, and the NDK's
# log library for SDL.
#
# QILUAN_ANDROID_CONFIGURE_CHECK (cmake/android-configure-check.cmake sets it) configures this branch on a
# desktop without the NDK: the NDK's libraries become empty stand-ins and SDL2 the host's headers, so that
# the targets, platform files and links of the Android build are checked by a plain CMake run, and the
# libraries that do not call Android's own APIs can be compiled with them.
option(QILUAN_ANDROID_CONFIGURE_CHECK "Configure the Android build with stand-ins for the NDK's libraries" OFF)
set(QILUAN_SDL2_SOURCE_DIR "" CACHE PATH "SDL2's source tree (a release with android-project/, the same version as the Java side)")

if(QILUAN_ANDROID_CONFIGURE_CHECK)
  add_library(SDL2::SDL2 INTERFACE IMPORTED GLOBAL)
  find_path(QILUAN_HOST_SDL2_INCLUDE_DIR SDL.h PATH_SUFFIXES SDL2)
  if(QILUAN_HOST_SDL2_INCLUDE_DIR)
    target_include_directories(SDL2::SDL2 SYSTEM INTERFACE "${QILUAN_HOST_SDL2_INCLUDE_DIR}")
  endif()
  foreach(ndk GLESv3 EGL log android)
    add_library(qiluan_ndk_${ndk} INTERFACE)
  endforeach()
  return()
endif()

if(NOT EXISTS "${QILUAN_SDL2_SOURCE_DIR}/CMakeLists.txt" OR NOT EXISTS "${QILUAN_SDL2_SOURCE_DIR}/src/core/android/SDL_android.c")
  message(FATAL_ERROR "Android: QILUAN_SDL2_SOURCE_DIR must name SDL2's source tree (got '${QILUAN_SDL2_SOURCE_DIR}'); see docs/android.md")
endif()
set(SDL_SHARED ON CACHE BOOL "" FORCE)
set(SDL_STATIC OFF CACHE BOOL "" FORCE)
set(SDL_TEST OFF CACHE BOOL "" FORCE)
add_subdirectory("${QILUAN_SDL2_SOURCE_DIR}" SDL2 EXCLUDE_FROM_ALL)

foreach(ndk GLESv3 EGL log android)
  find_library(QILUAN_NDK_${ndk} ${ndk} REQUIRED)
  add_library(qiluan_ndk_${ndk} INTERFACE)
  target_link_libraries(qiluan_ndk_${ndk} INTERFACE "${QILUAN_NDK_${ndk}}")
endforeach()
