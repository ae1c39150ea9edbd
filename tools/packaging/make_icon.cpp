// make-icon: the application icon, cut from a balls-sim picture around its largest ball (the heavy
// one) and scaled to each requested size. Used by the build only; not installed.
//   make-icon PICTURE.png DUMP.csv OUTPUT-FOLDER SIZE...
// writes OUTPUT-FOLDER/SIZExSIZE/apps/balls.png for every SIZE, the layout of an icon theme.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tools/balls_sim/png_picture.hpp"
#include "tools/balls_sim/world_dump.hpp"

namespace {

// The square cut around the heavy ball, in diameters: the ball and a few of the small ones beside it.
constexpr float cutDiameters = 2.5f;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Square {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t side = 0;
};

// The square centred on the largest ball, moved inside the picture where it would cross an edge.
Square cutAround(const olc::Sprite& picture, const Ball& ball) {
  const std::int32_t largest = std::min(picture.width, picture.height);
  const std::int32_t side = std::clamp(static_cast<std::int32_t>(ball.radius * 2.0f * cutDiameters), 1, largest);
  const auto place = [side](float centre, std::int32_t extent) {
    return std::clamp(static_cast<std::int32_t>(centre) - side / 2, 0, extent - side);
  };
  return Square{place(ball.x, picture.width), place(ball.y, picture.height), side};
}

// Area-weighted resampling: every output pixel is the mean of the picture's square it covers,
// fractions of pixels at its edges counted by their share, so small icons keep the balls' shapes.
olc::Sprite scaled(const olc::Sprite& picture, const Square& cut, std::int32_t size) {
  olc::Sprite icon(size, size);
  const double step = static_cast<double>(cut.side) / size;
  for (std::int32_t oy = 0; oy < size; ++oy) {
    for (std::int32_t ox = 0; ox < size; ++ox) {
      double sum[4] = {0, 0, 0, 0};
      double total = 0;
      const double x0 = ox * step, x1 = (ox + 1) * step, y0 = oy * step, y1 = (oy + 1) * step;
      for (auto sy = static_cast<std::int32_t>(y0); sy < y1 && sy < cut.side; ++sy) {
        const double wy = std::min<double>(y1, sy + 1) - std::max<double>(y0, sy);
        for (auto sx = static_cast<std::int32_t>(x0); sx < x1 && sx < cut.side; ++sx) {
          const double weight = wy * (std::min<double>(x1, sx + 1) - std::max<double>(x0, sx));
          const olc::Pixel p = picture.GetPixel(cut.x + sx, cut.y + sy);
          sum[0] += weight * p.r;
          sum[1] += weight * p.g;
          sum[2] += weight * p.b;
          sum[3] += weight * p.a;
          total += weight;
        }
      }
      const auto channel = [&](int c) {
        return static_cast<std::uint8_t>(std::clamp(sum[c] / total + 0.5, 0.0, 255.0));
      };
      icon.SetPixel(ox, oy, olc::Pixel(channel(0), channel(1), channel(2), channel(3)));
    }
  }
  return icon;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "make-icon: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return fail("usage: make-icon PICTURE.png DUMP.csv OUTPUT-FOLDER SIZE...");
  const std::string pictureBytes = readAll(argv[1]);
  const std::optional<olc::Sprite> picture =
      decodePng(std::span(reinterpret_cast<const unsigned char*>(pictureBytes.data()), pictureBytes.size()));
  if (!picture) return fail(std::string(argv[1]) + ": not a PNG picture");
  const std::optional<WorldDump> dump = parseDump(readAll(argv[2]));
  if (!dump || dump->balls.empty()) return fail(std::string(argv[2]) + ": not a dump with balls");
  const Ball& heavy = *std::max_element(dump->balls.begin(), dump->balls.end(),
                                        [](const Ball& a, const Ball& b) { return a.radius < b.radius; });
  const Square cut = cutAround(*picture, heavy);

  for (int at = 4; at < argc; ++at) {
    const std::string_view text(argv[at]);
    std::int32_t size = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (error != std::errc() || end != text.data() + text.size() || size < 1 || size > 1024) {
      std::string message(text);
      message += " is not an icon size (1 to 1024)";
      return fail(message);
    }
    const std::vector<unsigned char> png = encodePng(scaled(*picture, cut, size));
    const std::filesystem::path folder =
        std::filesystem::path(argv[3]) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    std::error_code folderError;
    std::filesystem::create_directories(folder, folderError);
    if (folderError) return fail(folder.string() + ": " + folderError.message());
    const std::filesystem::path icon = folder / "balls.png";
    std::ofstream out(icon, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    out.close();
    if (!out) {
      // A part-written icon would be newer than its sources, and the next build would keep it.
      std::filesystem::remove(icon, folderError);
      return fail(icon.string() + ": cannot be written");
    }
  }
  return 0;
}
