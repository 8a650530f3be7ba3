/*
 * Derives names from paths, keeps them distinct through the caller's set, and combines statuses.
 */
#include "tool/operand_names.h"

namespace d88unpack {

std::string containerStem(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  // A leading dot starts no extension: ".d88" stays whole, "a.b.d88" gives "a.b".
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name.empty() || name == "." || name == ".." ? "_" : name;
}

std::string uniqueName(const std::string& name, std::set<std::string>* taken) {
  std::string chosen = name;
  // The insert both tests and reserves each candidate.
  for (int k = 2; !taken->insert(chosen).second; ++k) chosen = name + "~" + std::to_string(k);
  return chosen;
}

int worse(int a, int b) {
  // Not the maximum: 1 outranks 2.
  if (a == 1 || b == 1) return 1;
  return a == 2 || b == 2 ? 2 : 0;
}

}  // namespace d88unpack
