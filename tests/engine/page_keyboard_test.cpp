// The browser's key events as engine keys: named by what the key types at its press, paired with
// their release by the key's place.
#include "engine/page_keyboard.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using olc::Key;

struct Press {
  const char* value;  // KeyboardEvent.key
  const char* code;   // KeyboardEvent.code
  std::optional<Key> expected;
};

const Press presses[] = {
    // By the letter typed, wherever it sits: x on Dvorak's KeyB, q on AZERTY's KeyA.
    {"x", "KeyX", Key::X},
    {"x", "KeyB", Key::X},
    {"q", "KeyA", Key::Q},
    {"X", "KeyX", Key::X},  // Shift or Caps Lock
    {"a", "KeyQ", Key::A},
    {"7", "Digit7", Key::K7},
    {" ", "Space", Key::SPACE},
    {"Escape", "Escape", Key::ESCAPE},
    {"Enter", "Enter", Key::RETURN},
    {"Tab", "Tab", Key::TAB},
    {"F5", "F5", Key::F5},
    {"F12", "F12", Key::F12},
    {"ArrowLeft", "ArrowLeft", Key::LEFT},
    {"PageDown", "PageDown", Key::PGDN},
    {"Backspace", "Backspace", Key::BACK},
    {"Shift", "ShiftRight", Key::SHIFT},
    {"Control", "ControlLeft", Key::CTRL},
    {"CapsLock", "CapsLock", Key::CAPS_LOCK},
    {"-", "Minus", Key::MINUS},
    {";", "Semicolon", Key::OEM_1},
    {"'", "Quote", Key::OEM_7},
    // A value that names no engine key: the key's place.
    {"!", "Digit1", Key::K1},        // a shifted digit
    {":", "Semicolon", Key::OEM_1},  // a shifted punctuation key
    {"ч", "KeyX", Key::X},           // a letter of another alphabet
    {"Dead", "BracketLeft", Key::OEM_4},
    // The number pad by its place, whatever Num Lock makes it type.
    {"1", "Numpad1", Key::NP1},
    {"End", "Numpad1", Key::NP1},
    {"*", "NumpadMultiply", Key::NP_MUL},
    {"Enter", "NumpadEnter", Key::ENTER},
    // Keys the engine has no name for.
    {"Alt", "AltLeft", std::nullopt},
    {"Meta", "MetaLeft", std::nullopt},
    {"Unidentified", "", std::nullopt},
    {"é", "", std::nullopt},
};

TEST(PageKeyboard, NamesAKeyByWhatItTypesOrElseByItsPlace) {
  for (const Press& press : presses) {
    EXPECT_EQ(olc::keyOfPress(press.value, press.code), press.expected) << press.value << " on " << press.code;
  }
}

// keyNamingTable's two tables, read back: name -> key number, for "values" or "codes". The table
// is flat JSON whose names are printable ASCII with '"' and '\\' escaped.
std::map<std::string, int> namingSection(const std::string& table, const std::string& section) {
  std::map<std::string, int> named;
  std::size_t at = table.find("\"" + section + "\":{");
  if (at == std::string::npos) return named;
  at += section.size() + 4;
  while (at < table.size() && table[at] == '"') {
    std::string name;
    for (++at; table[at] != '"'; ++at) {
      if (table[at] == '\\') ++at;
      name += table[at];
    }
    at += 2;  // the closing quote and the colon
    std::size_t digits = 0;
    named[name] = std::stoi(table.substr(at), &digits);
    at += digits;
    if (table[at] == ',') ++at;
  }
  return named;
}

TEST(PageKeyboard, TheNamingTableNamesEveryPressAsKeyOfPressDoes) {
  const std::string table = olc::keyNamingTable();
  const auto values = namingSection(table, "values");
  const auto codes = namingSection(table, "codes");
  ASSERT_GT(values.size(), 90u);
  ASSERT_GT(codes.size(), 60u);
  // The rule the page applies, which keyNamingTable documents.
  const auto lookUp = [](const std::map<std::string, int>& in, const std::string& name) -> std::optional<Key> {
    const auto found = in.find(name);
    if (found == in.end()) return std::nullopt;
    return static_cast<Key>(found->second);
  };
  const auto byTable = [&](const std::string& value, const std::string& code) {
    if (code.starts_with("Numpad")) return lookUp(codes, code);
    if (values.contains(value)) return lookUp(values, value);
    return lookUp(codes, code);
  };
  // Every value and code of the presses above, each with each: the layouts a machine may have.
  std::vector<std::string> valuesSeen{"\"", "\\", "Dead", "x", "ч"};
  std::vector<std::string> codesSeen{"", "KeyZ", "Digit0", "Numpad0", "F1", "Escape", "Tab", "IntlBackslash"};
  for (const Press& press : presses) {
    valuesSeen.emplace_back(press.value);
    codesSeen.emplace_back(press.code);
  }
  for (const std::string& value : valuesSeen) {
    for (const std::string& code : codesSeen) {
      EXPECT_EQ(byTable(value, code), olc::keyOfPress(value, code)) << value << " on " << code;
    }
  }
}

bool down(const olc::RawInput& raw, Key key) { return raw.keysDown[static_cast<std::size_t>(key)]; }

TEST(PageKeyboard, AReleaseWithAnotherValueReleasesTheKeyOfItsPress) {
  olc::PageKeyboard keyboard;
  olc::RawInput raw;
  // x goes down; Shift goes down and up while it is held; the key-up then says "X".
  EXPECT_EQ(keyboard.press("x", "KeyB", raw), Key::X);
  EXPECT_EQ(keyboard.press("Shift", "ShiftLeft", raw), Key::SHIFT);
  EXPECT_EQ(keyboard.press("X", "KeyB", raw), Key::X);  // auto-repeat, now shifted
  EXPECT_EQ(keyboard.release("Shift", "ShiftLeft", raw), Key::SHIFT);
  EXPECT_TRUE(down(raw, Key::X));
  EXPECT_EQ(keyboard.release("X", "KeyB", raw), Key::X);
  EXPECT_FALSE(down(raw, Key::X));
  EXPECT_FALSE(down(raw, Key::SHIFT));
  // A digit pressed as "1" and released as "!" (Shift went down in between).
  EXPECT_EQ(keyboard.press("1", "Digit1", raw), Key::K1);
  EXPECT_EQ(keyboard.release("!", "Digit1", raw), Key::K1);
  EXPECT_FALSE(down(raw, Key::K1));
  // A letter of another alphabet pressed after a switch of layout: the same place, the same key.
  EXPECT_EQ(keyboard.press("x", "KeyX", raw), Key::X);
  EXPECT_EQ(keyboard.release("ч", "KeyX", raw), Key::X);
  EXPECT_FALSE(down(raw, Key::X));
}

TEST(PageKeyboard, AKeyStaysDownWhileAnotherPlaceThatNamesItIsHeld) {
  olc::PageKeyboard keyboard;
  olc::RawInput raw;
  keyboard.press("Shift", "ShiftLeft", raw);
  keyboard.press("Shift", "ShiftRight", raw);
  keyboard.release("Shift", "ShiftLeft", raw);
  EXPECT_TRUE(down(raw, Key::SHIFT));
  keyboard.release("Shift", "ShiftRight", raw);
  EXPECT_FALSE(down(raw, Key::SHIFT));
}

TEST(PageKeyboard, AReleaseWithoutItsPressAndTheLossOfFocus) {
  olc::PageKeyboard keyboard;
  olc::RawInput raw;
  // Pressed before the page had the focus: the release names nothing and changes nothing.
  EXPECT_EQ(keyboard.release("x", "KeyX", raw), std::nullopt);
  EXPECT_FALSE(raw.keysWentUp[static_cast<std::size_t>(Key::X)]);
  keyboard.press("x", "KeyX", raw);
  keyboard.press(" ", "Space", raw);
  raw.takeForFrame();
  keyboard.releaseAll(raw);
  EXPECT_FALSE(down(raw, Key::X));
  EXPECT_FALSE(down(raw, Key::SPACE));
  EXPECT_TRUE(raw.keysWentUp[static_cast<std::size_t>(Key::X)]);
  // Nothing is held any more: the late key-up of a key let go while the page had no focus.
  EXPECT_EQ(keyboard.release("x", "KeyX", raw), std::nullopt);
}

TEST(PageKeyboard, TheReleaseOfCmdLetsGoOfTheKeysItsKeyUpsNeverCameFor) {
  olc::PageKeyboard keyboard;
  olc::RawInput raw;
  keyboard.press("Meta", "MetaLeft", raw);
  keyboard.press("x", "KeyX", raw);  // Cmd+X: macOS sends no key-up for the X
  keyboard.release("Meta", "MetaLeft", raw);
  EXPECT_FALSE(down(raw, Key::X));
  raw.takeForFrame();
  // The next X is a press again, not a repeat of a key that stuck.
  EXPECT_EQ(keyboard.press("x", "KeyX", raw), Key::X);
  EXPECT_TRUE(raw.keysWentDown[static_cast<std::size_t>(Key::X)]);
}

}  // namespace
