#include "EntryBook.h"

#include "BookFields.h"
#include "BookState.h"
#include "platform/TextHelpers.h"
#include "platform/qt/Controls.h"
#include "platform/qt/Dialogs.h"
#include "storage/EntryTextFile.h"
#include "storage/SlotFile.h"

namespace {
BookFields fields;
}

BookFields& Fields() {
  return fields;
}
void SetBookFields(const BookFields& new_fields) {
  fields = new_fields;
}

void OpenEntries() {
  bool imported = ImportText();
  if (imported && EntryCount < 1) {
    // The program never writes a file without an entry: this one was written by something
    // else (another line-end convention, say), so it is kept before a new book is begun.
    std::string kept = SetAsideTextFile();
    ShowMessage(NoEntryReadText + kept + ".");
  }
  if (!imported || EntryCount < 1) {
    EntryCount = 1;
    CurrentEntry = 1;
    fields.Edit1->SetText("a");
    fields.Memo1->SetText("b");
    WriteTitle(1, fields.Edit1->Text());
    WriteBody(1, fields.Memo1->Text());
    ExportText();
  }
  // Entry 1 is shown, yet what the user copied before starting stays on the clipboard.
  ShowEntry(CurrentEntry, false);
  FillEntryList();
}

void ShowEntry(int n, bool copy) {
  fields.Edit1->SetText(Trim(ReadTitle(n)));
  fields.Memo1->SetText(Trim(ReadBody(n)));
  fields.Memo1->SelectAll();
  if (copy) fields.Memo1->CopyToClipboard();
  fields.Panel2->SetCaption(DecimalText(CurrentEntry));
  if (!StartupPending) fields.Edit1->SetFocus();
}

void FillEntryList() {
  fields.ComboBox1->Clear();
  for (int i = 1; i <= EntryCount; ++i) {
    fields.ComboBox1->AddItem(Trim(ReadTitle(i)));
    fields.ComboBox1->SetItemIndex(CurrentEntry - 1);
  }
}
