// The band under the tool bar that an operator reads from two metres: the
// machine's state and the program in work on the left, the alarm that
// matters most on the right, each in words on its own colour (never colour
// alone).
#pragma once

#include <QLabel>
#include <QWidget>
#include <string>

#include "RunState.h"

struct StateBandView {
  enum class Level { Normal, Working, Warning, Alarm };
  std::string state;     // "4 - Lavorazione", "Centralina spenta"
  std::string program;   // "Programma 7 - MELE GOLDEN" or "Nessun programma"
  std::string alarm;     // empty when all is well
  Level level = Level::Normal;
};

// What the band says for this run state. programName: the name of the
// program in work; feedBlocked: the unit reports its feed blocked.
StateBandView StateBandFor(const RunState& run, const std::string& programName, bool feedBlocked);

class TStateBand : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 40;
  explicit TStateBand(QWidget* parent = nullptr);
  void Show(const StateBandView& view);
  // The whole texts; on a narrow panel the labels may show them cut with
  // "…" (the status bar keeps every detail).
  QString StateText() const { return stateText_; }
  QString AlarmText() const { return alarmText_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Shares the width between the two texts: each gets all it needs when
  // both fit, else the shorter is kept whole if it takes at most half and
  // the other is cut with "…" (two long ones get half each).
  void Place();

  QLabel* state_;
  QLabel* alarm_;
  QString stateText_;
  QString alarmText_;
  StateBandView last_;
  bool shown_ = false;
};
