#include "environment.h"

namespace qor::testing {

ScopedEnvironment::ScopedEnvironment(std::initializer_list<Entry> entries) {
  for (const auto& [name, value] : entries) {
    saved_.emplace_back(name, environment_variable(name));
    set_environment_variable(name, value);
  }
}

// Backwards, so that a name given twice ends with the value it had first.
ScopedEnvironment::~ScopedEnvironment() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    set_environment_variable(it->first, it->second);
  }
}

}  // namespace qor::testing
