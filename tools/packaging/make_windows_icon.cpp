// make-windows-icon: packs PNG pictures of an icon's sizes into one Windows icon file (.ico), each
// size stored as the PNG it is (as Windows Vista and later read them). Used by the Windows build
// only, run on the build machine; not installed.
//   make-windows-icon OUTPUT.ico PICTURE.png...   (square pictures of 1 to 256 pixels)

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "make-windows-icon: %s\n", message.c_str());
  return 1;
}

void put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xff);
  out += static_cast<char>((value >> 8) & 0xff);
}

void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xffff);
  put16(out, value >> 16);
}

// The width and height from a PNG's header chunk, which comes first.
bool pngSize(const std::string& png, std::uint32_t& width, std::uint32_t& height) {
  static const std::string signature = "\x89PNG\r\n\x1a\n";
  if (png.size() < 24 || png.compare(0, signature.size(), signature) != 0 || png.compare(12, 4, "IHDR") != 0) {
    return false;
  }
  const auto big32 = [&png](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(png[at + i]);
    return value;
  };
  width = big32(16);
  height = big32(20);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return fail("usage: make-windows-icon OUTPUT.ico PICTURE.png...");
  std::vector<std::string> pictures;
  for (int at = 2; at < argc; ++at) {
    std::ifstream in(argv[at], std::ios::binary);
    pictures.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.eof() && !in) return fail(std::string(argv[at]) + ": cannot be read");
  }
  // The header, one entry per picture, then the pictures in the same order.
  std::string icon;
  put16(icon, 0);  // reserved
  put16(icon, 1);  // an icon, not a cursor
  put16(icon, static_cast<std::uint32_t>(pictures.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * pictures.size());
  for (std::size_t at = 0; at < pictures.size(); ++at) {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!pngSize(pictures[at], width, height)) return fail(std::string(argv[at + 2]) + ": not a PNG picture");
    if (width != height || width < 1 || width > 256) {
      return fail(std::string(argv[at + 2]) + ": an icon is square, 1 to 256 pixels");
    }
    icon += static_cast<char>(width == 256 ? 0 : width);  // 0 stands for 256
    icon += static_cast<char>(height == 256 ? 0 : height);
    icon += '\0';     // no palette
    icon += '\0';     // reserved
    put16(icon, 1);   // colour planes
    put16(icon, 32);  // bits per pixel
    put32(icon, static_cast<std::uint32_t>(pictures[at].size()));
    put32(icon, offset);
    offset += static_cast<std::uint32_t>(pictures[at].size());
  }
  for (const std::string& picture : pictures) icon += picture;
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(icon.data(), static_cast<std::streamsize>(icon.size()));
  out.close();
  if (!out) {
    std::remove(argv[1]);
    return fail(std::string(argv[1]) + ": cannot be written");
  }
  return 0;
}
