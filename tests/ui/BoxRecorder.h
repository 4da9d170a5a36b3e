#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/MessageBoxes.h"

// Records the boxes that would have been shown, and for which window, instead of blocking
// on them.
class BoxRecorder : public MessageBoxes {
 public:
  enum class Kind { Message, Error };
  struct Shown {
    Kind kind;
    std::string text;
    bool operator==(const Shown&) const = default;
  };

  void ShowMessage(QWidget* owner, const std::string& text) override {
    Record(Kind::Message, owner, text);
  }
  void ShowError(QWidget* owner, const std::string& text) override {
    Record(Kind::Error, owner, text);
  }
  bool ConfirmSave(QWidget*, const std::string& text) override {
    questions.push_back(text);
    if (while_asking) while_asking();
    return confirm_save;
  }
  SaveAnswer AskToSaveChanges(QWidget*, const std::string& text) override {
    questions.push_back(text);
    if (while_asking) while_asking();
    return save_answer;
  }

  std::vector<std::string> Messages() const { return Texts(Kind::Message); }
  std::vector<std::string> Errors() const { return Texts(Kind::Error); }
  // The first line of each error box: the designed text, without the line that names the
  // file.
  std::vector<std::string> ErrorHeads() const {
    std::vector<std::string> heads = Errors();
    for (std::string& head : heads) head = head.substr(0, head.find('\n'));
    return heads;
  }

  std::vector<Shown> shown;
  std::vector<QWidget*> owners;
  // The questions asked, and the answers the user gives them.
  std::vector<std::string> questions;
  bool confirm_save = true;
  SaveAnswer save_answer = SaveAnswer::Cancel;
  // What happens while a question is up: a real box takes the focus, say.
  std::function<void()> while_asking;

 private:
  void Record(Kind kind, QWidget* owner, const std::string& text) {
    shown.push_back({kind, text});
    owners.push_back(owner);
  }
  std::vector<std::string> Texts(Kind kind) const {
    std::vector<std::string> texts;
    for (const auto& s : shown)
      if (s.kind == kind) texts.push_back(s.text);
    return texts;
  }
};
