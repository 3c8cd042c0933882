/*
 * Exercises Expected, which holds either a value or an error, through a small halving function
 * that fails on odd numbers. The tests cover chaining, move-only and empty values, and the void
 * form.
 */
#include "qor-base/expected.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace qor {
namespace {

struct Failure {
  std::string why;
};

using Number = Expected<int, Failure>;

// Both returns convert implicitly: a Failure becomes the error, a plain int the value.
Number half(int n) {
  if (n % 2 != 0) return Failure{"odd " + std::to_string(n)};
  return n / 2;
}

TEST(Expected, ChainsStopAtTheFirstError) {
  int calls = 0;
  auto count_and_halve = [&calls](int n) {
    ++calls;
    return half(n);
  };
  Number twice = half(12).and_then(count_and_halve);
  ASSERT_TRUE(twice);
  EXPECT_EQ(*twice, 3);

  // 6 halves to 3 outside the lambda; the first counted step then fails on 3. With the one counted
  // call made for 12, calls ends at 2.
  Number failed = half(6).and_then(count_and_halve).and_then(count_and_halve);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().why, "odd 3");
  EXPECT_EQ(calls, 2);  // the third step never ran

  Expected<std::string, Failure> text =
      half(7).transform([](int n) { return std::to_string(n); });
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().why, "odd 7");
  EXPECT_EQ(*half(8).transform([](int n) { return std::to_string(n); }), "4");
}

TEST(Expected, HoldsValuesThatOnlyMove) {
  Expected<std::unique_ptr<int>, Failure> owned = std::make_unique<int>(5);
  ASSERT_TRUE(owned);
  // Moving the Expected first makes the dereference yield an rvalue, which a unique_ptr needs.
  std::unique_ptr<int> taken = *std::move(owned);
  EXPECT_EQ(*taken, 5);

  // A value that is itself "nothing" is still a success.
  Expected<std::optional<int>, Failure> none = std::nullopt;
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
}

TEST(Expected, VoidIsSuccessOrAnError) {
  Expected<void, Failure> done;
  EXPECT_TRUE(done);
  Expected<void, Failure> refused = Failure{"no"};
  ASSERT_FALSE(refused);
  EXPECT_EQ(std::move(refused).error().why, "no");
}

}  // namespace
}  // namespace qor
