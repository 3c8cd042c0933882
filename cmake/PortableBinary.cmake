# How the server executable is built so that one file runs on any machine of
# its kind without an installer or libraries beside it, with the hardening a
# Debian package gets, and so that two checkouts at different paths build the
# same bytes:
# - Linux (x86-64, aarch64): a static PIE with full RELRO, needing no loader
#   or shared library.
# - Windows (x86-64, MinGW-w64): fully static, importing only DLLs that
#   Windows ships, with address randomisation at high entropy, no-execute
#   data and no link time stamp.
# - WebAssembly (wasm32-wasi): one module with a stack as large as a native
#   thread's main stack, placed below the data so that an overflow traps
#   instead of overwriting memory, stripped of the names that nothing but a
#   debugger reads.
# Every build that can link statically uses this recipe: the packages,
# scripts/serve.sh and the tests all run the same kind of binary. Only
# sanitizer and fuzzing builds turn it off, because their runtimes need the
# dynamic loader.

option(QOR_PORTABLE_BINARY
  "Link the server statically and hardened, stripped unless built for debugging" ON)

# Build paths stay out of the objects, whatever the checkout's location.
add_compile_options(
  -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
  -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)

set(QOR_WASM OFF)
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "wasm32")
  set(QOR_WASM ON)
endif()

# WebAssembly keeps return addresses out of reach of memory writes, and
# wasi-libc has neither a stack protector nor fortified functions.
if(QOR_PORTABLE_BINARY AND NOT QOR_WASM)
  # Fortification needs the optimiser; a debug build would only warn.
  add_compile_options(
    -fstack-protector-strong
    $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
endif()

if(MINGW)
  # Every program, tests too, links its runtimes in: no DLL of the compiler's
  # is found beside a program that wine or Windows starts. The stack
  # protector and fortified functions live in libssp there, not in the C
  # library, and the libraries built for this target use them.
  add_link_options(-static -fstack-protector-strong)
endif()

# Finds RE2 as the imported target PkgConfig::RE2; the static link takes it
# from its archive.
macro(qor_find_re2)
  if(QOR_PORTABLE_BINARY)
    set(qor_saved_library_suffixes ${CMAKE_FIND_LIBRARY_SUFFIXES})
    set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
  endif()
  pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
  if(QOR_PORTABLE_BINARY)
    set(CMAKE_FIND_LIBRARY_SUFFIXES ${qor_saved_library_suffixes})
  endif()
endmacro()

# Applies the link recipe to the executable `target`. The linker's map of
# it, <binary>.map, names every library file the link took code from, which
# the release's bill of materials lists.
function(qor_portable_executable target)
  if(NOT QOR_PORTABLE_BINARY)
    return()
  endif()
  target_link_options(${target} PRIVATE "-Wl,-Map=$<TARGET_FILE:${target}>.map")
  if(QOR_WASM)
    target_link_options(${target} PRIVATE
      -Wl,-z,stack-size=8388608 -Wl,--stack-first
      $<$<NOT:$<CONFIG:Debug>>:-Wl,--strip-all>)
    return()
  endif()
  if(MINGW)
    target_link_options(${target} PRIVATE
      -static-libgcc -static-libstdc++
      -Wl,--dynamicbase,--high-entropy-va,--nxcompat
      -Wl,--no-insert-timestamp
      $<$<NOT:$<CONFIG:Debug>>:-s>)
    return()
  endif()
  # A static PIE keeps address randomisation without a dynamic loader.
  target_link_options(${target} PRIVATE
    -static-pie
    -Wl,-z,relro,-z,now
    $<$<NOT:$<CONFIG:Debug>>:-s>)
  # Stripping keeps the compiler's version notes, which nothing reads.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()
