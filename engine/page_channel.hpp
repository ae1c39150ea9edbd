#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace olc {

// A program in a page's worker (engine/web_platform.hpp) and the page it runs for talk through
// named messages: the page sends commands, the program sends events. What a name means and what
// its detail holds (plain text, or JSON where there is more to say) is for the application and
// its page to agree on; the engine only carries them. A command reaches its handler on the
// program's thread between two frames, in the order the page sent it, before any frame the page
// asked for after it; an event reaches the page's listeners in the order it was sent, and before
// the picture of any later frame. engine/web_worker_channel.js has the page's side.

using PageCommandHandler = std::function<void(const std::string& detail)>;

// From now on, the page's commands of this name go to `handler` (one handler a name; a command
// without one is left unanswered).
void onPageCommand(std::string name, PageCommandHandler handler);

// An event for the page's listeners of `name`.
void sendPageEvent(std::string_view name, std::string_view detail);

}  // namespace olc
