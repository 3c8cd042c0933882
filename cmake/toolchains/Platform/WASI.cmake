# The WASI system as CMake's platform, which CMake 3.25 does not know: a bare
# target whose programs are WebAssembly modules. Neither UNIX nor WIN32 is set.
include(Platform/Generic)
set(WASI 1)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
