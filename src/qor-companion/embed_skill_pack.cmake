# Writes the C++ source that holds the embedded skill pack.
#
# Run as a script: cmake -DSKILL_DIR=<skills/qor-debugging> -DOUTPUT=<file.cc>
#   -P embed_skill_pack.cmake
# Every byte becomes a \x escape, so no document text can end the literal,
# and no tool beyond CMake itself is needed. A document larger than the
# server would accept from a skills directory fails the build.

include("${CMAKE_CURRENT_LIST_DIR}/skill_pack_documents.cmake")
set(LIMIT 65536)

# Sets `out_var` to a string literal, in lines of 32 bytes, holding the bytes
# of `file`.
function(escaped_literal file out_var)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR byte_count "${hex_length} / 2")
  if(byte_count GREATER LIMIT)
    message(FATAL_ERROR "${file} has ${byte_count} bytes, more than ${LIMIT}")
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
  string(LENGTH "${escaped}" escaped_length)
  set(literal "")
  set(offset 0)
  while(offset LESS escaped_length)
    string(SUBSTRING "${escaped}" ${offset} 128 line)
    string(APPEND literal "\n    \"${line}\"")
    math(EXPR offset "${offset} + 128")
  endwhile()
  if(literal STREQUAL "")
    set(literal "\"\"")
  endif()
  set(${out_var} "${literal}" PARENT_SCOPE)
endfunction()

escaped_literal("${SKILL_DIR}/SKILL.md" skill_literal)
set(rows "")
foreach(name IN LISTS SKILL_PACK_REFERENCES)
  escaped_literal("${SKILL_DIR}/references/${name}" literal)
  string(APPEND rows "    EmbeddedReference{\"${name}\", with_size(${literal})},\n")
endforeach()

file(WRITE "${OUTPUT}" "// Generated from ${SKILL_DIR} at build time; do not edit.
#include \"qor-companion/internal/embedded_skill_pack.h\"

#include <cstddef>

namespace qor {
namespace {

// Keeps every byte, should a document ever hold a zero byte.
template <std::size_t N>
constexpr std::string_view with_size(const char (&literal)[N]) {
  return std::string_view(literal, N - 1);
}

}  // namespace

const std::string_view EMBEDDED_SKILL_DOCUMENT = with_size(${skill_literal});

const std::array<EmbeddedReference, 5> EMBEDDED_REFERENCES = {
${rows}};

}  // namespace qor
")
