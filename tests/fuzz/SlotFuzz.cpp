// The slot decoder on any image, and encode then decode on what it decoded.
#include <algorithm>
#include <array>

#include "FuzzSupport.h"
#include "storage/SlotFile.h"

namespace {

EntrySlot ReadBack(const EntrySlot& slot) {
  std::array<char, SlotSize> image;
  EncodeSlot(slot, image.data());
  return DecodeSlot(image.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::array<char, SlotSize> image{};
  std::copy_n(data, std::min(size, SlotSize), image.begin());
  EntrySlot decoded = DecodeSlot(image.data());

  // Stronger than the same title and stored body: a decoded slot is encoded and decoded
  // without any change, its length text included, wherever its parts' lengths fell.
  Require(ReadBack(decoded) == decoded, "a decoded slot encodes and decodes unchanged");
  // What moving an entry writes: its title and the body as it reads back.
  EntrySlot moved = MakeSlot(decoded.title, StoredBody(decoded));
  Require(ReadBack(moved) == moved, "a moved entry reads back unchanged");
  Require(StoredBody(moved) == StoredBody(decoded), "a moved entry keeps its body");
  return 0;
}
