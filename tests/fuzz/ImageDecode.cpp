// Feeds arbitrary bytes to the image decoders: they must fail or decode, never crash, read
// out of bounds or allocate beyond what the declared size allows.
#include <cstddef>
#include <cstdint>

#include "platform/ImageDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::Image image;
  std::string error;
  // A smaller side limit keeps each run fast; the checks are the same at any limit.
  if (plat::DecodeImage(data, size, &image, &error, 1024)) {
    plat::BuildMipChain(&image);
    volatile uint8_t sink = image.levels.back().rgba[0];
    (void)sink;
  }
  return 0;
}
