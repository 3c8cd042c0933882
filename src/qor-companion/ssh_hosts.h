// The host inventory behind companion_hosts: the aliases that the operator's
// SSH client configuration declares on its "Host " lines.
//
// The scan is shallow on purpose. Only lines that read "Host " (that exact
// keyword and one space) after trimming count, only their first pattern is
// looked at, and a first pattern holding the wildcard "*" is skipped. No
// other keyword, Include directive or Match block is interpreted, and
// aliases are neither resolved nor deduplicated.
#ifndef QOR_COMPANION_SSH_HOSTS_H_
#define QOR_COMPANION_SSH_HOSTS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qor-companion/settings.h"

namespace qor {

// The aliases of the configuration file, one a line with no line feed after
// the last; empty when there is no path or the file cannot be read whole as
// UTF-8 text. The file is read at every call.
std::string host_inventory(const Settings& settings);

namespace internal {

// QOR_SSH_CONFIG unchanged (even empty), else HOME + "/.ssh/config" joined
// as text, else nothing.
std::optional<std::string> ssh_config_path(const Settings& settings);

// The aliases in line order; `config` must be valid UTF-8.
std::vector<std::string> ssh_config_hosts(std::string_view config);

}  // namespace internal
}  // namespace qor

#endif  // QOR_COMPANION_SSH_HOSTS_H_
