#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/input.hpp"

namespace olc {

// A key of the browser's keyboard events as an engine key: named by what it types at its press
// (KeyboardEvent.key), as the desktop names its keys, so that X is the key that types x whatever
// the layout. The number pad goes by its place (KeyboardEvent.code), as the desktop keeps its
// keys apart from the main ones; so does a key whose value names no engine key (a shifted digit,
// a letter of another alphabet, a dead key).
std::optional<Key> keyOfPress(std::string_view value, std::string_view code);

// keyOfPress as two tables, for a side that cannot call it (the page's main thread, which must
// decide while a key event is dispatched whether the program takes it), as a JSON object:
// {"values": {value: key, ...}, "codes": {code: key, ...}}, keys by their number in Key. The
// press of `value` at `code` names codes[code] when the code starts with "Numpad", else
// values[value] where the value is in the table, else codes[code] (none where that is missing).
std::string keyNamingTable();

// The keys held down on a page, paired by their place: a key's value changes with Shift and
// Caps Lock, so a key-up may carry another value than its key-down, and is matched to the
// press by `code` so that no key sticks. Platform-free, so that it can be tested anywhere.
class PageKeyboard {
 public:
  // A key-down: the engine key it names, recorded as down in `raw` (none: not an engine key).
  // The keyboard's auto-repeat of a held key names the key of its first press.
  std::optional<Key> press(std::string_view value, std::string_view code, RawInput& raw);
  // A key-up: the engine key its press named, recorded as up in `raw` unless another held key
  // names it too (none: its press was not seen, or named no engine key).
  std::optional<Key> release(std::string_view value, std::string_view code, RawInput& raw);
  // Every held key up: the page lost the focus, and what goes up meanwhile is never reported.
  void releaseAll(RawInput& raw);

 private:
  std::vector<std::pair<std::string, Key>> held;  // place of the key, engine key of its press
};

}  // namespace olc
