# Builds a WebAssembly module for WASI preview 1 with Debian's clang, wasi-libc
# and LLVM's C++ library built for wasm32 (libc++-14-dev-wasm32). The module
# runs under Node's node:wasi through packaging/npm/wasm32-wasi/runner.mjs.
#
# The include search path is set whole: clang would otherwise search the
# build machine's own libc++ headers before wasi-libc's. RE2 comes from the
# prefix that scripts/build-third-party.sh fills, beside copies of the
# header-only nlohmann_json and fast_float, so that /usr/include, whose
# headers are the build machine's, is never searched.
#
# CMake 3.25 knows no WASI system; Platform/WASI.cmake beside this file
# describes it.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)

execute_process(COMMAND clang-14 -print-resource-dir
  OUTPUT_VARIABLE qor_clang_resource_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
set(qor_wasi_c_includes
  "-nostdinc -isystem ${qor_clang_resource_dir}/include -isystem /usr/include/wasm32-wasi")
# WebAssembly's 128-bit vectors, which Node.js has had since 16.4, carry the
# byte scans that use SSE2 on x86-64 (qor-base/byte_vectors.h) and widen
# loops where the compiler can.
set(CMAKE_C_FLAGS_INIT "-msimd128 ${qor_wasi_c_includes}")
set(CMAKE_CXX_FLAGS_INIT
  "-msimd128 -nostdinc++ -isystem /usr/lib/llvm-14/include/wasm32-wasi/c++/v1 ${qor_wasi_c_includes}")
# libc++ for wasm32 is built without exceptions, threads and <filesystem>,
# whose header nlohmann_json would otherwise include because it is there.
string(APPEND CMAKE_CXX_FLAGS_INIT
  " -fno-exceptions -DJSON_HAS_FILESYSTEM=0 -DJSON_HAS_EXPERIMENTAL_FILESYSTEM=0")
# The compiler flags reach the link too, where the include paths mean
# nothing.
set(CMAKE_EXE_LINKER_FLAGS_INIT
  "-Wno-unused-command-line-argument -L/usr/lib/wasm32-wasi -nostdlib++ -lc++ -lc++abi")

set(qor_third_party_target wasm32-wasi)
include(${CMAKE_CURRENT_LIST_DIR}/third_party_prefix.cmake)

qor_find_only_in_target_roots()
