#include "engine/page_channel.hpp"

#include <emscripten.h>

#include <map>
#include <utility>

namespace olc {
namespace {

std::map<std::string, PageCommandHandler, std::less<>>& handlers() {
  static std::map<std::string, PageCommandHandler, std::less<>> byName;
  return byName;
}

EM_JS(void, postEvent, (const char* name, const char* detail),
      { Module.pageChannel.post({type : 'event', name : UTF8ToString(name), detail : UTF8ToString(detail)}); });

}  // namespace

void onPageCommand(std::string name, PageCommandHandler handler) { handlers()[std::move(name)] = std::move(handler); }

void sendPageEvent(std::string_view name, std::string_view detail) {
  postEvent(std::string(name).c_str(), std::string(detail).c_str());
}

}  // namespace olc

// The page's command, from engine/web_worker_channel.js.
extern "C" EMSCRIPTEN_KEEPALIVE void pageCommand(const char* name, const char* detail) {
  const auto& byName = olc::handlers();
  if (const auto found = byName.find(std::string_view(name)); found != byName.end()) found->second(detail);
}
