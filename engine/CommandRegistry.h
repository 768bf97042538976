// The shell's table of operator commands by handler name ("Totali1Click",
// "Nuovo1Click", ...). The shell registers its own; each subsystem
// registers its commands here, so the shell runs them without knowing
// them. A menu item whose handler is not registered stays disabled.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <set>

class cCommandRegistry {
 public:
  void Register(const QString& handler, std::function<void()> run) { commands_[handler] = std::move(run); }
  bool Has(const QString& handler) const { return commands_.count(handler) > 0; }
  // Runs the handler; false when none is registered under that name.
  bool Run(const QString& handler) const {
    const auto it = commands_.find(handler);
    if (it == commands_.end()) return false;
    it->second();
    return true;
  }
  std::set<QString> Handlers() const {
    std::set<QString> names;
    for (const auto& [name, run] : commands_) names.insert(name);
    return names;
  }

 private:
  std::map<QString, std::function<void()>> commands_;
};
