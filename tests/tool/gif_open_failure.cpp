// Put before giflib (LD_PRELOAD) in a child balls-sim: the GIF writer cannot be made, as when its
// memory runs out, so that the test sees what the tool does with the writer's failure.
#include <gif_lib.h>

extern "C" GifFileType* EGifOpen(void*, OutputFunc, int* error) {
  if (error != nullptr) *error = E_GIF_ERR_NOT_ENOUGH_MEM;
  return nullptr;
}
