// The one seam through which the program talks to the operator in boxes.
// Production shows Qt message boxes with a beep; tests and --unattended
// runs use ScriptedDialogs, which answers by itself and records every text.
// Plain C++ below every layer that talks to the operator, so the engine and
// its tests reach it without a widget.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class OperatorDialogs {
 public:
  virtual ~OperatorDialogs() = default;
  virtual void Error(const std::string& text) = 0;        // OK button
  virtual void Information(const std::string& text) = 0;  // OK button
  virtual bool Confirm(const std::string& text) = 0;      // Yes -> true, No -> false
  virtual void Beep() = 0;
};

class ScriptedDialogs : public OperatorDialogs {
 public:
  enum class Kind { Error, Information, Confirmation, Beep };
  struct Entry {
    Kind kind;
    std::string text;
  };

  // confirmAnswer: what every confirmation answers. echo: where each box
  // is written as one line ("kind: text"), or null.
  explicit ScriptedDialogs(bool confirmAnswer = true, std::FILE* echo = nullptr)
      : confirmAnswer_(confirmAnswer), echo_(echo) {}

  void Error(const std::string& text) override;
  void Information(const std::string& text) override;
  bool Confirm(const std::string& text) override;
  void Beep() override;

  void SetConfirmAnswer(bool yes) { confirmAnswer_ = yes; }
  const std::vector<Entry>& Entries() const { return entries_; }
  std::vector<std::string> Texts(Kind kind) const;
  void Clear() { entries_.clear(); }

  static const char* KindName(Kind kind);

 private:
  void Record(Kind kind, const std::string& text, const char* answer = "");

  bool confirmAnswer_;
  std::FILE* echo_;
  std::vector<Entry> entries_;
};
