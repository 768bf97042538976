// Every modal window is shown through this seam: production runs the
// dialog's own event loop, tests answer the form without one.
#pragma once

#include <QDialog>
#include <functional>

class ModalSeam {
 public:
  virtual ~ModalSeam() = default;
  // Shows the dialog modally; QDialog::Accepted or QDialog::Rejected.
  virtual int Exec(QDialog* dialog) = 0;
};

class ExecModal : public ModalSeam {
 public:
  int Exec(QDialog* dialog) override { return dialog->exec(); }
};

// For tests: each Exec hands the dialog to the next scripted answer, which
// fills it in through its own handlers and says how it was closed.
class ScriptedModal : public ModalSeam {
 public:
  using Answer = std::function<int(QDialog*)>;
  void Push(Answer answer) { answers_.push_back(std::move(answer)); }
  int Exec(QDialog* dialog) override {
    ++shown_;
    if (next_ >= answers_.size()) return QDialog::Rejected;
    return answers_[next_++](dialog);
  }
  int Shown() const { return shown_; }
  size_t Pending() const { return answers_.size() - next_; }

 private:
  std::vector<Answer> answers_;
  size_t next_ = 0;
  int shown_ = 0;
};
