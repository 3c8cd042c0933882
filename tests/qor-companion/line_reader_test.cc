#include "qor-companion/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace qor {
namespace {

// Feeds `input` to the reader in reads of at most `chunk` bytes and
// collects the lines it returns.
std::vector<std::string> lines_of(const std::string& input, std::size_t chunk) {
  std::size_t at = 0;
  LineReader reader([&](std::span<char> buffer) -> OrError<std::size_t> {
    std::size_t n = std::min({chunk, buffer.size(), input.size() - at});
    std::memcpy(buffer.data(), input.data() + at, n);
    at += n;
    return n;
  });
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.next(line) == LineReader::Status::LINE) lines.emplace_back(line);
  return lines;
}

TEST(LineReader, SplitsAtLineFeedsWhateverTheChunking) {
  std::string input = "a\r\n\nbc\n" + std::string(200000, 'x') + "\nlast";
  std::vector<std::string> expected = {"a\r", "", "bc", std::string(200000, 'x'), "last"};
  for (std::size_t chunk : {1u, 3u, 4096u, 1000000u}) {
    EXPECT_EQ(lines_of(input, chunk), expected) << "chunk " << chunk;
  }
  EXPECT_EQ(lines_of("", 1), std::vector<std::string>{});
  EXPECT_EQ(lines_of("x\n", 1), std::vector<std::string>{"x"});
}

// A buffer grown for a huge line is given back afterwards and grown again
// for the next one; lines on either side must come through intact.
TEST(LineReader, HugeLinesBetweenSmallOnes) {
  std::vector<std::string> expected = {"a", std::string(3 << 20, 'x'), "b", "c",
                                       std::string(2 << 20, 'y') + "z", "d"};
  std::string input;
  for (const std::string& line : expected) input += line + "\n";
  for (std::size_t chunk : {4096u, 65536u, 1000000u}) {
    EXPECT_EQ(lines_of(input, chunk), expected) << "chunk " << chunk;
  }
}

TEST(LineReader, AFailedReadEndsTheStream) {
  int reads = 0;
  LineReader reader([&reads](std::span<char> buffer) -> OrError<std::size_t> {
    if (reads++ > 0) return ErrorMessage{"broken"};
    std::memcpy(buffer.data(), "a\nb", 3);
    return std::size_t{3};
  });
  std::string_view line;
  EXPECT_EQ(reader.next(line), LineReader::Status::LINE);
  EXPECT_EQ(line, "a");
  EXPECT_EQ(reader.next(line), LineReader::Status::READ_ERROR);
}

}  // namespace
}  // namespace qor
