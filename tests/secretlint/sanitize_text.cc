// Prints standard input after sanitizing it, so that scripts can judge the
// sanitizer's output with outside tools. No limit applies.
//
//   sanitize_text [strict] < input > output

#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <limits>
#include <string>

#include "qor-sanitize/sanitize.h"

int main(int argc, char** argv) {
  bool strict = argc > 1 && std::strcmp(argv[1], "strict") == 0;
  std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  std::cout << qor::sanitize(
      text, std::numeric_limits<std::size_t>::max(),
      strict ? qor::RedactionProfile::STRICT : qor::RedactionProfile::DEFAULT);
  return std::cout.good() ? 0 : 1;
}
