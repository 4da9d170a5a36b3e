// The entry text reader on any file, and export then import on what it read.
#include <optional>
#include <vector>

#include <cstdio>

#include "FuzzSupport.h"
#include "platform/Unicode.h"
#include "storage/EntrySidecar.h"
#include "storage/EntryTextFile.h"
#include "storage/SlotFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const DataFolder& folder = FuzzFolder();
  // Without the sidecar beside it the file is read in whatever form its bytes are.
  std::remove(folder.File(SidecarFileName).c_str());
  PutFuzzFile(EntryTextFileName, data, size);
  std::optional<std::vector<EntrySlot>> read = ImportText(folder);
  Require(read.has_value(), "an existing file imports");
  const std::vector<EntrySlot>& slots = *read;

  ExportText(folder, "1.2", static_cast<int>(slots.size()),
             [&](int n) { return &slots[static_cast<std::size_t>(n - 1)]; });
  // The sidecar marks the file as Snipcard's own, in the designed form.
  PutFuzzFile(SidecarFileName, nullptr, 0);
  ImportFindings found;
  std::optional<std::vector<EntrySlot>> again = ImportText(folder, &found);
  Require(again.has_value() && again->size() == slots.size(), "every exported entry imports");
  // What the export writes, the import takes whole: a start on it has nothing to report.
  Require(!found.Cut(), "an exported file holds nothing the import cuts");
  // The export writes each title as stored and each body as it reads back, in the code page's
  // form, so exactly that comes back, with the length of that body as its length text. Only a
  // body that was cut at 1020 or ended in blanks comes back with another length text (and the
  // blanks gone).
  Require(found.Designed(), "an exported file is in the designed form");
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const EntrySlot form = MakeSlot(Windows1252ToUtf8(FallbackOf(slots[i].title)),
                                    Windows1252ToUtf8(FallbackOf(slots[i].body)));
    Require((*again)[i] == MakeSlot(form.title, StoredBody(form)),
            "an entry comes back as its code page's form");
  }
  return 0;
}
