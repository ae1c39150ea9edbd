#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace olc {

// The keys the engine tracks.
enum class Key : std::uint8_t { X, SPACE, ESCAPE };
inline constexpr std::size_t keyCount = 3;

// Mouse buttons, as GetMouse numbers them.
inline constexpr std::uint32_t leftMouseButton = 0;
inline constexpr std::uint32_t rightMouseButton = 1;
inline constexpr std::uint32_t middleMouseButton = 2;
inline constexpr std::size_t mouseButtonCount = 3;

// The state of one key or button for the current frame.
struct HWButton {
  bool bPressed = false;   // went down since the previous frame
  bool bReleased = false;  // went up since the previous frame
  bool bHeld = false;      // is down (true in the frame of the press, false in that of the release)
  constexpr bool operator==(const HWButton&) const = default;
};

// What a platform reports at the start of a frame: which controls are down now and where the
// pointer is, in pixels of the screen image (not yet clamped).
struct RawInput {
  std::array<bool, keyCount> keysDown{};
  std::array<bool, mouseButtonCount> buttonsDown{};
  std::int32_t mouseX = 0;
  std::int32_t mouseY = 0;
};

// Turns successive raw samples into per-frame button states. A control that goes down and up
// again between two samples is never seen, which is what the program expects of a short click.
struct InputState {
  std::array<HWButton, keyCount> keys{};
  std::array<HWButton, mouseButtonCount> buttons{};
  std::int32_t mouseX = 0;
  std::int32_t mouseY = 0;

  void sample(const RawInput& raw, std::int32_t screenWidth, std::int32_t screenHeight);
};

}  // namespace olc
