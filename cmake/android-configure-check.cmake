# A toolchain file for checking the Android build's CMake on a desktop without the NDK: the host's clang,
# ANDROID set as the NDK's toolchain file sets it, and stand-ins for the NDK's libraries
# (QILUAN_ANDROID_CONFIGURE_CHECK in cmake/QiluanAndroid.cmake), with libc++ as the NDK's STL. Configure
# with it, and build only the libraries that do not call Android's own APIs (scripts/check-android):
#   cmake -S . -B build/android-check -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/android-configure-check.cmake
set(ANDROID ON)
set(ANDROID_ABI arm64-v8a)
set(ANDROID_PLATFORM android-24)
set(ANDROID_STL c++_shared)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_FLAGS_INIT "-stdlib=libc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-stdlib=libc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-stdlib=libc++")
set(QILUAN_ANDROID_CONFIGURE_CHECK ON CACHE BOOL "" FORCE)
set(QILUAN_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(QILUAN_BUILD_BENCH OFF CACHE BOOL "" FORCE)
