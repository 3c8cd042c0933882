#include "environment.h"

#include <algorithm>

namespace qor::testing {

ScopedEnvironment::~ScopedEnvironment() {
  for (const auto& [name, value] : saved_) set_environment_variable(name, value);
}

void ScopedEnvironment::set(const std::string& name, const std::string& value) {
  save(name);
  set_environment_variable(name, value);
}

void ScopedEnvironment::unset(const std::string& name) {
  save(name);
  set_environment_variable(name, std::nullopt);
}

void ScopedEnvironment::save(const std::string& name) {
  auto saved = [&name](const auto& entry) { return entry.first == name; };
  if (std::none_of(saved_.begin(), saved_.end(), saved)) {
    saved_.emplace_back(name, environment_variable(name));
  }
}

}  // namespace qor::testing
