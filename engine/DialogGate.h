// A gate in front of the operator's boxes. While it holds, the command
// layer's error boxes and beeps wait behind it; the caller then decides,
// knowing more than the command layer, whether they are shown (Release) or
// replaced by one message of its own (Drop). Information and questions
// always pass: they need the operator now.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "OperatorDialogs.h"

class cDialogGate : public OperatorDialogs {
 public:
  explicit cDialogGate(OperatorDialogs& target) : target_(target) {}

  void Hold() { holding_ = true; }
  // Shows what was held back, in order, and lets everything through again.
  void Release() {
    holding_ = false;
    auto held = std::move(held_);
    held_.clear();
    for (const auto& [beep, text] : held) {
      if (beep) target_.Beep();
      else target_.Error(text);
    }
  }
  // Forgets what was held back and lets everything through again.
  void Drop() {
    holding_ = false;
    held_.clear();
  }
  bool Holding() const { return holding_; }

  void Error(const std::string& text) override {
    if (holding_) held_.emplace_back(false, text);
    else target_.Error(text);
  }
  void Beep() override {
    if (holding_) held_.emplace_back(true, std::string());
    else target_.Beep();
  }
  void Information(const std::string& text) override { target_.Information(text); }
  bool Confirm(const std::string& text) override { return target_.Confirm(text); }

 private:
  OperatorDialogs& target_;
  bool holding_ = false;
  std::vector<std::pair<bool, std::string>> held_;
};
