# Shared part of the mingw-w64 toolchain files: SPRBANK_MINGW_TRIPLE names the
# target, SPRBANK_WINE_NAMES the Wine loaders to try for running tests.
set(CMAKE_SYSTEM_NAME Windows)
if(SPRBANK_MINGW_TRIPLE MATCHES "^x86_64")
  set(CMAKE_SYSTEM_PROCESSOR AMD64)
else()
  set(CMAKE_SYSTEM_PROCESSOR x86)
endif()

# The posix thread model gives std::thread and std::mutex; its winpthread is
# linked statically like the rest of the runtime.
find_program(SPRBANK_MINGW_CC NAMES ${SPRBANK_MINGW_TRIPLE}-gcc-posix ${SPRBANK_MINGW_TRIPLE}-gcc REQUIRED)
find_program(SPRBANK_MINGW_CXX NAMES ${SPRBANK_MINGW_TRIPLE}-g++-posix ${SPRBANK_MINGW_TRIPLE}-g++ REQUIRED)
set(CMAKE_C_COMPILER ${SPRBANK_MINGW_CC})
set(CMAKE_CXX_COMPILER ${SPRBANK_MINGW_CXX})
set(CMAKE_RC_COMPILER ${SPRBANK_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${SPRBANK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Executables carry libgcc, libstdc++ and winpthread inside, so they run
# without any mingw DLL on the path.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(SPRBANK_WINE NAMES ${SPRBANK_WINE_NAMES} PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(SPRBANK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SPRBANK_WINE})
endif()
