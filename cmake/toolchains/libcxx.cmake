# Builds natively with clang and LLVM's C++ library, libc++, as a build on
# macOS would: code that compiles only against GNU libstdc++ fails here.
# Debian's RE2 and GoogleTest are built against libstdc++, whose types are
# not libc++'s, so both come from the prefix that
# scripts/build-third-party.sh fills, found before the system's.
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_FLAGS_INIT "-stdlib=libc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-stdlib=libc++")

set(qor_third_party_target libcxx)
include(${CMAKE_CURRENT_LIST_DIR}/third_party_prefix.cmake)

set(CMAKE_PREFIX_PATH "${QOR_THIRD_PARTY_PREFIX}")
set(ENV{PKG_CONFIG_PATH} "${QOR_THIRD_PARTY_PREFIX}/lib/pkgconfig")
