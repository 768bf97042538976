#include "OperatorDialogs.h"

const char* ScriptedDialogs::KindName(Kind kind) {
  switch (kind) {
    case Kind::Error: return "error";
    case Kind::Information: return "information";
    case Kind::Confirmation: return "confirmation";
    case Kind::Beep: return "beep";
  }
  return "?";
}

void ScriptedDialogs::Record(Kind kind, const std::string& text, const char* answer) {
  entries_.push_back({kind, text});
  if (echo_) {
    if (kind == Kind::Beep) {
      std::fprintf(echo_, "beep\n");
    } else {
      std::fprintf(echo_, "%s: %s%s\n", KindName(kind), text.c_str(), answer);
    }
    std::fflush(echo_);
  }
}

void ScriptedDialogs::Error(const std::string& text) { Record(Kind::Error, text); }
void ScriptedDialogs::Information(const std::string& text) { Record(Kind::Information, text); }
void ScriptedDialogs::Beep() { Record(Kind::Beep, {}); }

bool ScriptedDialogs::Confirm(const std::string& text) {
  // The answer appears only in the echoed line; the recorded entry keeps the bare text.
  Record(Kind::Confirmation, text, confirmAnswer_ ? " -> Yes" : " -> No");
  return confirmAnswer_;
}

std::vector<std::string> ScriptedDialogs::Texts(Kind kind) const {
  std::vector<std::string> out;
  for (const auto& e : entries_)
    if (e.kind == kind) out.push_back(e.text);
  return out;
}
