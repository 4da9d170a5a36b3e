// The sidecar reader on any file, and write then read on what it read.
#include <string_view>

#include "FuzzSupport.h"
#include "storage/EntrySidecar.h"

namespace {

// Well-formed UTF-8, told by decoding: each sequence of its shortest form, no surrogate, none
// past U+10FFFF.
bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    std::size_t length = lead < 0x80       ? 1
                         : lead >> 5 == 6  ? 2
                         : lead >> 4 == 14 ? 3
                         : lead >> 3 == 30 ? 4
                                           : 0;
    if (length == 0 || i + length > text.size()) return false;
    char32_t code = length == 1 ? lead : lead & (0x7f >> length);
    for (std::size_t k = 1; k < length; ++k) {
      if (byte(i + k) >> 6 != 2) return false;
      code = code << 6 | (byte(i + k) & 0x3f);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
    i += length;
  }
  return true;
}

void RequireSound(const std::vector<SidecarRecord>& records) {
  for (const SidecarRecord& record : records) {
    Require(record.id != 0, "no record of id 0 is read");
    Require(record.has_text || (record.title.empty() && record.body.empty()),
            "a record without text reads with none");
    Require(IsUtf8(record.title) && IsUtf8(record.body), "every text read is UTF-8");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const DataFolder& folder = FuzzFolder();
  PutFuzzFile(SidecarFileName, data, size);
  const Sidecar read = ReadSidecar(folder);
  RequireSound(read.current);
  RequireSound(read.previous);
  for (const auto* records : {&read.current, &read.previous})
    for (const SidecarRecord& record : *records) {
      const SidecarRecord* found = FindRecord(read, record.number, record.hash);
      Require(found && found->number == record.number && found->hash == record.hash,
              "a record's own number and hash find one of that number and hash");
    }

  WriteSidecar(folder, read);
  const Sidecar again = ReadSidecar(folder);
  Require(again.current == read.current && again.previous == read.previous,
          "what was read comes back whole once written");
  return 0;
}
