// Seeds for the random names and values of the tests: each call gives
// another, and so does another process. std::random_device does not serve:
// on Windows it asks the system's RtlGenRandom, which Debian's wine lacks.
#ifndef QOR_TESTS_SUPPORT_FRESH_SEED_H_
#define QOR_TESTS_SUPPORT_FRESH_SEED_H_

#include <atomic>
#include <chrono>
#include <cstdint>

namespace qor::testing {

inline std::uint64_t fresh_seed() {
  static std::atomic<std::uint64_t> calls{0};
  const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  // A stack address differs between processes where addresses are randomised.
  const int here = 0;
  return static_cast<std::uint64_t>(now) ^ (reinterpret_cast<std::uintptr_t>(&here) << 16) ^
         (calls++ * 0x9E3779B97F4A7C15u);
}

}  // namespace qor::testing

#endif  // QOR_TESTS_SUPPORT_FRESH_SEED_H_
