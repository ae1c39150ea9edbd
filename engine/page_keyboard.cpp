#include "engine/page_keyboard.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace olc {
namespace {

constexpr Key offset(Key first, int by) { return static_cast<Key>(static_cast<int>(first) + by); }

struct Named {
  std::string_view name;
  Key key;
};

// Keys that type no character, by the value the browser gives them (their place has the same
// name, but for Shift and Control, which have a left and a right one).
constexpr std::array<Named, 31> namedKeys{{
    {"F1", Key::F1},
    {"F2", Key::F2},
    {"F3", Key::F3},
    {"F4", Key::F4},
    {"F5", Key::F5},
    {"F6", Key::F6},
    {"F7", Key::F7},
    {"F8", Key::F8},
    {"F9", Key::F9},
    {"F10", Key::F10},
    {"F11", Key::F11},
    {"F12", Key::F12},
    {"ArrowUp", Key::UP},
    {"ArrowDown", Key::DOWN},
    {"ArrowLeft", Key::LEFT},
    {"ArrowRight", Key::RIGHT},
    {"Tab", Key::TAB},
    {"Shift", Key::SHIFT},
    {"Control", Key::CTRL},
    {"Insert", Key::INS},
    {"Delete", Key::DEL},
    {"Home", Key::HOME},
    {"End", Key::END},
    {"PageUp", Key::PGUP},
    {"PageDown", Key::PGDN},
    {"Backspace", Key::BACK},
    {"Escape", Key::ESCAPE},
    {"Enter", Key::RETURN},
    {"Pause", Key::PAUSE},
    {"ScrollLock", Key::SCROLL},
    {"CapsLock", Key::CAPS_LOCK},
}};

// Characters of the main block that are keys of their own, as a US keyboard types them unshifted.
std::optional<Key> keyOfCharacter(char c) {
  if (c >= 'a' && c <= 'z') return offset(Key::A, c - 'a');
  if (c >= 'A' && c <= 'Z') return offset(Key::A, c - 'A');
  if (c >= '0' && c <= '9') return offset(Key::K0, c - '0');
  switch (c) {
    case ' ': return Key::SPACE;
    case '.': return Key::PERIOD;
    case '=': return Key::EQUALS;
    case ',': return Key::COMMA;
    case '-': return Key::MINUS;
    case ';': return Key::OEM_1;
    case '/': return Key::OEM_2;
    case '`': return Key::OEM_3;
    case '[': return Key::OEM_4;
    case '\\': return Key::OEM_5;
    case ']': return Key::OEM_6;
    case '\'': return Key::OEM_7;
    default: return std::nullopt;
  }
}

std::optional<Key> keyOfValue(std::string_view value) {
  if (value.size() == 1) return keyOfCharacter(value[0]);
  for (const Named& named : namedKeys) {
    if (named.name == value) return named.key;
  }
  return std::nullopt;
}

// Keys by their place where it is their only name: the number pad's operators and Enter, and
// the main block's punctuation when its value names no engine key.
constexpr std::array<Named, 23> placedKeys{{
    {"NumpadMultiply", Key::NP_MUL},
    {"NumpadDivide", Key::NP_DIV},
    {"NumpadAdd", Key::NP_ADD},
    {"NumpadSubtract", Key::NP_SUB},
    {"NumpadDecimal", Key::NP_DECIMAL},
    {"NumpadEnter", Key::ENTER},
    {"Space", Key::SPACE},
    {"Minus", Key::MINUS},
    {"Equal", Key::EQUALS},
    {"Comma", Key::COMMA},
    {"Period", Key::PERIOD},
    {"Semicolon", Key::OEM_1},
    {"Slash", Key::OEM_2},
    {"Backquote", Key::OEM_3},
    {"BracketLeft", Key::OEM_4},
    {"Backslash", Key::OEM_5},
    {"BracketRight", Key::OEM_6},
    {"Quote", Key::OEM_7},
    {"IntlBackslash", Key::OEM_8},
    {"ShiftLeft", Key::SHIFT},
    {"ShiftRight", Key::SHIFT},
    {"ControlLeft", Key::CTRL},
    {"ControlRight", Key::CTRL},
}};

std::optional<Key> keyOfCode(std::string_view code) {
  const auto tail = [&](std::string_view prefix) -> std::optional<char> {
    if (code.size() == prefix.size() + 1 && code.starts_with(prefix)) return code.back();
    return std::nullopt;
  };
  if (const auto letter = tail("Key"); letter && *letter >= 'A' && *letter <= 'Z') return offset(Key::A, *letter - 'A');
  if (const auto digit = tail("Digit"); digit && *digit >= '0' && *digit <= '9') return offset(Key::K0, *digit - '0');
  if (const auto digit = tail("Numpad"); digit && *digit >= '0' && *digit <= '9') return offset(Key::NP0, *digit - '0');
  for (const Named& placed : placedKeys) {
    if (placed.name == code) return placed.key;
  }
  return keyOfValue(code);
}

// A JSON string of `text`: the table's names are printable ASCII.
void appendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

void appendEntry(std::string& out, std::string_view name, std::optional<Key> key) {
  if (!key) return;
  if (out.back() != '{') out += ',';
  appendQuoted(out, name);
  out += ':';
  out += std::to_string(static_cast<int>(*key));
}

}  // namespace

std::string keyNamingTable() {
  // Every value keyOfValue names: the printable characters and the named keys.
  std::string out = "{\"values\":{";
  for (char c = ' '; c <= '~'; ++c) appendEntry(out, std::string_view(&c, 1), keyOfValue(std::string_view(&c, 1)));
  for (const Named& named : namedKeys) appendEntry(out, named.name, named.key);
  // Every code keyOfCode names: letters, digits and the number pad's digits by their place, the
  // placed keys, and the named keys, whose place has their value's name.
  out += "},\"codes\":{";
  std::string code;
  for (char c = 'A'; c <= 'Z'; ++c) {
    code = std::string("Key") + c;
    appendEntry(out, code, keyOfCode(code));
  }
  for (char c = '0'; c <= '9'; ++c) {
    code = std::string("Digit") + c;
    appendEntry(out, code, keyOfCode(code));
    code = std::string("Numpad") + c;
    appendEntry(out, code, keyOfCode(code));
  }
  for (const Named& placed : placedKeys) appendEntry(out, placed.name, placed.key);
  for (const Named& named : namedKeys) appendEntry(out, named.name, keyOfCode(named.name));
  out += "}}";
  return out;
}

std::optional<Key> keyOfPress(std::string_view value, std::string_view code) {
  if (code.starts_with("Numpad")) return keyOfCode(code);
  if (const std::optional<Key> key = keyOfValue(value)) return key;
  return keyOfCode(code);
}

std::optional<Key> PageKeyboard::press(std::string_view value, std::string_view code, RawInput& raw) {
  // A key without a place (some on-screen keyboards) is paired by its value.
  const std::string_view place = code.empty() ? value : code;
  const auto found = std::find_if(held.begin(), held.end(), [&](const auto& entry) { return entry.first == place; });
  if (found != held.end()) return found->second;
  const std::optional<Key> key = keyOfPress(value, code);
  if (!key) return std::nullopt;
  held.emplace_back(std::string(place), *key);
  raw.recordKey(*key, true);
  return key;
}

std::optional<Key> PageKeyboard::release(std::string_view value, std::string_view code, RawInput& raw) {
  // On macOS the browser sends no key-up for a key let go while Cmd was down: the release of Cmd
  // is the last word on them, so every key held is let go with it.
  if (value == "Meta") {
    releaseAll(raw);
    return std::nullopt;
  }
  const std::string_view place = code.empty() ? value : code;
  const auto found = std::find_if(held.begin(), held.end(), [&](const auto& entry) { return entry.first == place; });
  if (found == held.end()) return std::nullopt;
  const Key key = found->second;
  held.erase(found);
  const bool stillHeld = std::any_of(held.begin(), held.end(), [&](const auto& entry) { return entry.second == key; });
  if (!stillHeld) raw.recordKey(key, false);
  return key;
}

void PageKeyboard::releaseAll(RawInput& raw) {
  for (const auto& entry : held) raw.recordKey(entry.second, false);
  held.clear();
}

}  // namespace olc
