# Cross build for 32-bit Windows with mingw-w64; tests run under Wine.
#   cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
#         -DSPRBANK_GTEST_SOURCE_DIR=/usr/src/googletest
set(SPRBANK_MINGW_TRIPLE i686-w64-mingw32)
set(SPRBANK_WINE_NAMES wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
