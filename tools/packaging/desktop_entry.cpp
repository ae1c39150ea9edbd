// desktop-entry: the menu entry of one configuration's program, with the configuration and its
// screen size in the name, taken from the same table the programs are built from. Used by the
// build only; not installed.
//   desktop-entry NAME OUTPUT.desktop

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "config/build_configuration.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: desktop-entry %s OUTPUT.desktop\n", joinedConfigurationNames("|", "|").c_str());
    return 1;
  }
  const std::optional<BuildConfiguration> configuration = configurationNamed(argv[1]);
  if (!configuration) {
    std::fprintf(stderr, "desktop-entry: '%s' is not a configuration (%s)\n", argv[1],
                 joinedConfigurationNames(", ", " or ").c_str());
    return 1;
  }
  const std::string letter(1, configuration->name);
  const std::string size =
      std::to_string(configuration->screenWidth) + "\u00d7" + std::to_string(configuration->screenHeight);
  std::ofstream out(argv[2], std::ios::trunc);
  out << "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Zuvoz! "
      << letter << " (" << size
      << ")\n"
         "GenericName=Physics sandbox\n"
         "Comment=Balls fall, bounce and pile up on a "
      << size
      << " screen; pull them with the mouse, drop a heavy ball with X, quit with Esc\n"
         "Exec=balls-"
      << letter
      << "\n"
         "Icon=balls\n"
         "Terminal=false\n"
         "Categories=Game;Simulation;\n"
         "Keywords=physics;balls;sandbox;simulation;\n";
  out.close();
  if (!out) {
    std::fprintf(stderr, "desktop-entry: %s: cannot be written\n", argv[2]);
    return 1;
  }
  return 0;
}
