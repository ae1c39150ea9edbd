#include "sim/world.hpp"

#include "sim/usable_cores.hpp"
#include "sim/world_workspace.hpp"

namespace {

WorldSettings withCoresCounted(WorldSettings settings) {
  if (settings.cores <= 0) settings.cores = usableCores();
  return settings;
}

}  // namespace

World::World(const BuildConfiguration& buildConfiguration, const WorldSettings& workerSettings)
    : configuration(buildConfiguration),
      settings(withCoresCounted(workerSettings)),
      work(std::make_unique<WorldWorkspace>()) {}

World::World(const World& other)
    : configuration(other.configuration),
      settings(other.settings),
      timeScale(other.timeScale),
      ballList(other.ballList),
      selectedBall(other.selectedBall),
      contactMethod(other.contactMethod),
      contactLists(other.contactLists),
      work(std::make_unique<WorldWorkspace>(*other.work)) {}

World::World(World&& other) = default;

World::~World() = default;
