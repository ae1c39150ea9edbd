#include "tools/balls_sim/atomic_file.hpp"

namespace {

constexpr std::string_view temporarySuffix = ".tmp-XXXXXX";

}  // namespace

std::string temporaryPattern(const std::string& target, std::size_t nameMax, std::string_view separators) {
  const std::size_t slash = target.find_last_of(separators);
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::string name = target.substr(nameStart);
  if (nameMax > temporarySuffix.size() && name.size() + temporarySuffix.size() > nameMax) {
    name.resize(nameMax - temporarySuffix.size());
  }
  return target.substr(0, nameStart) + name + std::string(temporarySuffix);
}
