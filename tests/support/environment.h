// Sets environment variables of this process for the life of one object and
// puts the old values back afterwards.
#ifndef QOR_TESTS_SUPPORT_ENVIRONMENT_H_
#define QOR_TESTS_SUPPORT_ENVIRONMENT_H_

#include <stdlib.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qor::testing {

class ScopedEnvironment {
 public:
  using Entry = std::pair<std::string, std::optional<std::string>>;

  // Each entry sets its variable, or unsets it when the value is nothing.
  explicit ScopedEnvironment(std::initializer_list<Entry> entries) {
    for (const auto& [name, value] : entries) {
      const char* old = ::getenv(name.c_str());
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      assign(name, value);
    }
  }
  ~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) assign(it->first, it->second);
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  static void assign(const std::string& name, const std::optional<std::string>& value) {
    if (value) ::setenv(name.c_str(), value->c_str(), 1);
    else ::unsetenv(name.c_str());
  }

  std::vector<Entry> saved_;
};

}  // namespace qor::testing

#endif  // QOR_TESTS_SUPPORT_ENVIRONMENT_H_
