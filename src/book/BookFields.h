#pragma once

class EditField;
class MemoField;
class CaptionPanel;
class DropDownList;

// The main window's fields that the book works on. The window that owns them hands them
// over once it has made them.
struct BookFields {
  EditField* Edit1 = nullptr;         // title field
  MemoField* Memo1 = nullptr;         // contents field
  CaptionPanel* Panel2 = nullptr;     // item-number box
  DropDownList* ComboBox1 = nullptr;  // entry list
};

BookFields& Fields();
void SetBookFields(const BookFields& fields);
