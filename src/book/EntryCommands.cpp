#include "EntryCommands.h"

#include "BookFields.h"
#include "BookState.h"
#include "EntryBook.h"
#include "platform/TextHelpers.h"
#include "platform/qt/Controls.h"
#include "platform/qt/Dialogs.h"
#include "platform/qt/ErrorGuard.h"
#include "storage/EntryTextFile.h"
#include "storage/SlotFile.h"

namespace {

constexpr char CR = '\r';

// A book that was never opened must not be written back over the stored entries.
bool RefusedBeforeOpening() {
  if (!StartupPending) return false;
  ShowMessage(BookNotOpenText);
  return true;
}

void Publish() {
  ExportText();
  FillEntryList();
  Fields().ComboBox1->SetItemIndex(CurrentEntry - 1);
}

}  // namespace

bool NewEntry() {
  if (RefusedBeforeOpening()) return false;
  if (EntryCount >= MaxNewEntries) {
    ShowMessage(TooManyEntriesText);
    return false;
  }
  EntryCount += 1;
  CurrentEntry = EntryCount;
  BookFields& f = Fields();
  f.Panel2->SetCaption(DecimalText(CurrentEntry));
  f.Edit1->SetText("");
  f.Memo1->SetText("");
  WriteTitle(CurrentEntry, f.Edit1->Text());
  WriteBody(CurrentEntry, f.Memo1->Text());
  Publish();
  return true;
}

bool SaveCurrentEntry() {
  if (RefusedBeforeOpening()) return false;
  WriteTitle(CurrentEntry, Trim(Fields().Edit1->Text()));
  WriteBody(CurrentEntry, Trim(Fields().Memo1->Text()));
  Publish();
  return true;
}

void DeleteCurrentEntry() {
  if (RefusedBeforeOpening()) return;
  if (EntryCount == 1) {
    ShowMessage(SingleEntryText);
    return;
  }
  DeleteEntry(CurrentEntry);
  FillEntryList();
  Fields().ComboBox1->SetItemIndex(CurrentEntry - 1);
  ShowEntry(CurrentEntry);
  ExportText();
}

void PasteEntry() {
  if (RefusedBeforeOpening()) return;
  EntryCount += 1;
  CurrentEntry = EntryCount;
  BookFields& f = Fields();
  f.Memo1->Clear();
  f.Memo1->PasteFromClipboard();
  f.Edit1->SetText(Characters(f.Memo1->Text(), 1, 80));
  std::string title = Trim(CleanPastedText(f.Edit1->Text(), false));
  f.Edit1->SetText(title);
  WriteTitle(CurrentEntry, title);
  std::string body = Trim(CleanPastedText(f.Memo1->Text(), true));
  if (body.size() > MaxBodyLength) ShowMessage(ShortenedText);
  WriteBody(CurrentEntry, body);
  Publish();
  f.Panel2->SetCaption(DecimalText(CurrentEntry));
}

std::string CleanPastedText(const std::string& text, bool keep_line_breaks) {
  std::string clean;
  for (char c : text) {
    unsigned char code = static_cast<unsigned char>(c);
    bool printable = code >= 32 && code <= 126;
    bool line_break = keep_line_breaks && (code == '\r' || code == '\n');
    if (printable || line_break) clean += c;
  }
  return clean;
}

void SelectEntry() {
  int index = Fields().ComboBox1->ItemIndex();
  if (index < 0) return;
  CurrentEntry = index + 1;
  ShowEntry(CurrentEntry);
}

bool SaveOnEnter(char key) {
  if (key != CR) return true;
  if (!SaveCurrentEntry()) return false;
  Fields().Memo1->SetFocus();
  return true;
}

bool EnterKeyPress(char key) {
  bool pass = false;
  return Guarded([&] { pass = SaveOnEnter(key); }) && pass;
}
