#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "config/build_configuration.hpp"
#include "sim/ball.hpp"
#include "sim/contact_method.hpp"
#include "sim/contact_neighbours.hpp"
#include "sim/world_settings.hpp"

struct WorldWorkspace;  // sim/world_workspace.hpp

// Everything the simulation works on, owned outright: the balls, the selection, the time scale
// and what the passes carry from one sub-step to the next. A plain value: nothing in it refers to
// a window, an engine or the program that shows it, and a copy steps on exactly as the original.
struct World {
  explicit World(const BuildConfiguration& buildConfiguration, const WorldSettings& workerSettings = {});
  World(const World& other);
  World(World&& other);
  World& operator=(const World&) = delete;
  World& operator=(World&&) = delete;
  ~World();

  const BuildConfiguration configuration;  // fixed for the life of the world
  const WorldSettings settings;            // how its workers run; its cores counted when it was made
  float timeScale = 1.0f;                  // real frame time to simulated time
  std::vector<Ball> ballList;
  // The picked ball as its index (equal to its id), so that it survives the list's growth.
  std::optional<std::int32_t> selectedBall;

  // How the contact pass finds its pairs; both give the same pairs and the same bits.
  ContactMethod contactMethod = ContactMethod::fast;
  // The fast contact pass's neighbour lists and the outcomes of their last tests, which carry
  // over from one sub-step to the next.
  ContactNeighbours contactLists;

  // What stepping the world uses besides the world itself: working storage, the profile, the
  // response timeline (sim/world_workspace.hpp).
  WorldWorkspace& workspace() { return *work; }
  const WorldWorkspace& workspace() const { return *work; }

 private:
  std::unique_ptr<WorldWorkspace> work;
};
