# The C libraries the browser and Android builds compile themselves, from Debian's own source packages
# with Debian's patches (web/fetch-libs unpacks them; scripts/setup-web runs it): libogg + libvorbis
# (music), libwebp (pictures) and FreeType (text). Only their decoders are compiled.
set(QILUAN_WEB_LIBS_DIR "${CMAKE_SOURCE_DIR}/build/web-libs" CACHE PATH "Sources unpacked by web/fetch-libs")
set(libs "${QILUAN_WEB_LIBS_DIR}")
foreach(probe libogg/src/framing.c libvorbis/lib/vorbisfile.c libwebp/src/dec/webp_dec.c freetype/src/base/ftinit.c)
  if(NOT EXISTS "${libs}/${probe}")
    message(FATAL_ERROR "the C library sources are missing from ${libs} (no ${probe}): run web/fetch-libs (or scripts/setup-web)")
  endif()
endforeach()

set(ogg_generated "${CMAKE_BINARY_DIR}/ogg-include")
file(WRITE "${ogg_generated}/ogg/config_types.h" "#ifndef __CONFIG_TYPES_H__
#define __CONFIG_TYPES_H__
#include <stdint.h>
typedef int16_t ogg_int16_t;
typedef uint16_t ogg_uint16_t;
typedef int32_t ogg_int32_t;
typedef uint32_t ogg_uint32_t;
typedef int64_t ogg_int64_t;
typedef uint64_t ogg_uint64_t;
#endif
")
add_library(qiluan_src_ogg STATIC "${libs}/libogg/src/framing.c" "${libs}/libogg/src/bitwise.c")
target_include_directories(qiluan_src_ogg SYSTEM PUBLIC "${ogg_generated}" "${libs}/libogg/include")
set(vorbis_sources mdct smallft block envelope window lsp lpc analysis synthesis psy info floor1 floor0 res0
    mapping0 registry codebook sharedbook lookup bitrate vorbisfile)
list(TRANSFORM vorbis_sources PREPEND "${libs}/libvorbis/lib/")
list(TRANSFORM vorbis_sources APPEND ".c")
add_library(qiluan_src_vorbis STATIC ${vorbis_sources})
target_include_directories(qiluan_src_vorbis SYSTEM PUBLIC "${libs}/libvorbis/include" PRIVATE "${libs}/libvorbis/lib")
target_link_libraries(qiluan_src_vorbis PUBLIC qiluan_src_ogg)
target_compile_options(qiluan_src_vorbis PRIVATE -w)
file(GLOB webp_sources "${libs}/libwebp/src/dec/*.c" "${libs}/libwebp/src/dsp/*.c" "${libs}/libwebp/src/utils/*.c")
add_library(qiluan_src_webp STATIC ${webp_sources})
target_include_directories(qiluan_src_webp SYSTEM PUBLIC "${libs}/libwebp/src" PRIVATE "${libs}/libwebp")
target_compile_options(qiluan_src_webp PRIVATE -w)

# FreeType with its own build files, without the optional compression, PNG and shaping libraries (the
# game's fonts are plain outlines).
foreach(optional ZLIB BZIP2 PNG HARFBUZZ BROTLI)
  set(FT_DISABLE_${optional} ON CACHE BOOL "" FORCE)
endforeach()
set(SKIP_INSTALL_ALL ON CACHE BOOL "" FORCE)
add_subdirectory("${libs}/freetype" freetype EXCLUDE_FROM_ALL)
target_compile_options(freetype PRIVATE -w)
if(QILUAN_PLATFORM STREQUAL "web")
  # The page carries one CFF font: only the modules cmake/freetype/qiluan-ftmodule.h lists. A phone's
  # fallback fonts may be TrueType, so Android keeps FreeType's default set.
  target_include_directories(freetype PRIVATE "${CMAKE_CURRENT_LIST_DIR}/freetype")
  target_compile_definitions(freetype PRIVATE "FT_CONFIG_MODULES_H=<qiluan-ftmodule.h>")
endif()
