#include "qor-companion/instructions.h"

namespace qor {

std::string build_instructions() { return std::string(INSTRUCTIONS_BASE); }

}  // namespace qor
