// Changes to this process's environment that a unit test makes and undoes:
// the server reads its settings from the environment at the moment of use.
//
// Names and values are bytes, as POSIX keeps them. On Windows they are
// UTF-8, converted as for a child's environment (see child_process.h), and
// a change reaches both the process environment that the system's calls
// read and the C runtime's copy that getenv reads.
#ifndef QOR_TESTS_SUPPORT_ENVIRONMENT_H_
#define QOR_TESTS_SUPPORT_ENVIRONMENT_H_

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

// Sets and removes variables, and puts back the value each had before its
// first change when it goes.
class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  void set(const std::string& name, const std::string& value);
  void unset(const std::string& name);

 private:
  void save(const std::string& name);

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace qor::testing

#endif  // QOR_TESTS_SUPPORT_ENVIRONMENT_H_
