#include "qor-companion/line_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace qor {
namespace {

// Feeds `input` through a pipe in chunks of `chunk` bytes and collects the
// lines the reader returns.
std::vector<std::string> lines_of(const std::string& input, std::size_t chunk) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  std::thread writer([&] {
    for (std::size_t at = 0; at < input.size(); at += chunk) {
      std::size_t n = std::min(chunk, input.size() - at);
      EXPECT_EQ(::write(fds[1], input.data() + at, n), static_cast<ssize_t>(n));
    }
    ::close(fds[1]);
  });
  LineReader reader(fds[0]);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.next(line) == LineReader::Status::LINE) lines.emplace_back(line);
  writer.join();
  ::close(fds[0]);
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

}  // namespace
}  // namespace qor
