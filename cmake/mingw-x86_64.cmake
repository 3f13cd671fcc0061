# Cross build for 64-bit Windows with mingw-w64; tests run under wine64.
#   cmake -S . -B build/win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake \
#         -DSPRBANK_GTEST_SOURCE_DIR=/usr/src/googletest
set(SPRBANK_MINGW_TRIPLE x86_64-w64-mingw32)
set(SPRBANK_WINE_NAMES wine64 wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
