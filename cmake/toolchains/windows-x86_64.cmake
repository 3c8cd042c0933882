# Builds for 64-bit Windows with Debian's MinGW-w64 compiler, in its POSIX
# thread model (std::thread and std::mutex need it). RE2, GoogleTest,
# nlohmann_json and fast_float are found only in the prefix that
# scripts/build-third-party.sh fills, never in the build machine's /usr: a
# Linux header on the search path would shadow the MinGW C library's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(qor_third_party_target windows-x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/third_party_prefix.cmake)

qor_find_only_in_target_roots(/usr/x86_64-w64-mingw32)

# Test programs run under wine, in the project's own wine prefix.
get_filename_component(qor_wine_run "${CMAKE_CURRENT_LIST_DIR}/../../scripts/wine-run.sh" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${qor_wine_run}")
