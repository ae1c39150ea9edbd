#include "tools/balls_sim/output_target.hpp"

void commitOutputs(std::span<OutputTarget* const> targets) {
  for (OutputTarget* target : targets) target->finish();
  for (OutputTarget* target : targets) target->publish();
}
