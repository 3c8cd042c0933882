// The process environment is what GetEnvironmentVariableW and
// GetEnvironmentStringsW read; the C runtime keeps a copy of its own for
// getenv, which _wputenv_s updates. The runtime cannot hold an empty value
// (an empty one removes the variable), so the system call comes last.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <stdlib.h>

#include "environment.h"
#include "wide_string_windows.h"

namespace qor::testing {

std::optional<std::string> environment_variable(const std::string& name) {
  const std::wstring wide_name = wide_string(name);
  std::wstring value(1, L'\0');
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(),
                                             static_cast<DWORD>(value.size()));
    if (length == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    if (length < value.size()) {
      value.resize(length);
      return narrow_string(value);
    }
    value.resize(length);
  }
}

void set_environment_variable(const std::string& name,
                              const std::optional<std::string>& value) {
  const std::wstring wide_name = wide_string(name);
  const std::wstring wide_value = value ? wide_string(*value) : std::wstring();
  ::_wputenv_s(wide_name.c_str(), wide_value.c_str());
  ::SetEnvironmentVariableW(wide_name.c_str(), value ? wide_value.c_str() : nullptr);
}

}  // namespace qor::testing
