// Sets environment variables of this process for the life of one object and
// puts the old values back afterwards: the code under test reads its
// settings from the environment at the moment of use.
//
// Names and values are bytes, as POSIX keeps them. On Windows they are
// UTF-8, converted as for a child's environment (see child_process.h), and
// a change reaches both the process environment that the system's calls
// read and the C runtime's copy that getenv reads.
#ifndef QOR_TESTS_SUPPORT_ENVIRONMENT_H_
#define QOR_TESTS_SUPPORT_ENVIRONMENT_H_

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qor::testing {

// The variable's value, or nothing when it is not set.
std::optional<std::string> environment_variable(const std::string& name);

// Sets the variable to `value`, or removes it when `value` is nothing.
void set_environment_variable(const std::string& name,
                              const std::optional<std::string>& value);

class ScopedEnvironment {
 public:
  using Entry = std::pair<std::string, std::optional<std::string>>;

  // Each entry sets its variable, or unsets it when the value is nothing.
  explicit ScopedEnvironment(std::initializer_list<Entry> entries);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::vector<Entry> saved_;
};

}  // namespace qor::testing

#endif  // QOR_TESTS_SUPPORT_ENVIRONMENT_H_
