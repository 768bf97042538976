// The band under the tool bar that an operator reads from two metres: the
// machine's state on the left and the alarm that matters most on the
// right, in large words (capitals 36 px high on the 15-inch panel), each
// on its own colour (never colour alone); under them, in a small line, the
// program in work with a resumed lot, and what the alarm is about.
#pragma once

#include <QLabel>
#include <QWidget>
#include <string>

#include "RunState.h"

struct StateBandView {
  enum class Level { Normal, Working, Warning, Alarm };
  std::string state;    // large: "Lavorazione", "Centralina spenta"
  std::string alarm;    // large: "Blocco Alimentazione"; empty when all is well
  std::string program;  // "Programma 7 - MELE GOLDEN" or "Nessun programma"
  std::string lot;      // "Bolla 12 ripresa" while an archived lot is worked again
  std::string detail;   // what the alarm means, in full
  Level level = Level::Normal;
};

// What the band says for this run state. programName: the name of the
// program in work; feedBlocked: the unit reports its feed blocked (it does
// all through start-up, states 0 to 3, where that is no fault).
StateBandView StateBandFor(const RunState& run, const std::string& programName, bool feedBlocked);

class TStateBand : public QWidget {
  Q_OBJECT
 public:
  // The large line and the small one under it, on the 1024 x 768 panel.
  static constexpr int kLargeFontPx = 50;
  static constexpr int kSmallFontPx = 18;
  explicit TStateBand(QWidget* parent = nullptr);
  void Show(const StateBandView& view);
  // The whole texts; on a narrow panel the labels may show them cut with
  // "…" (the status bar keeps every detail).
  QString StateText() const { return stateText_; }
  QString AlarmText() const { return alarmText_; }
  QString ProgramText() const { return programText_; }
  QString DetailText() const { return detailText_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Shares the width of each line between its two texts: each gets all it
  // needs when both fit, else the shorter is kept whole if it takes at
  // most half and the other is cut with "…" (two long ones get half each).
  void Place();
  void PlaceLine(QLabel* left, const QString& leftText, QLabel* right, const QString& rightText, int top,
                 int height);

  QLabel* state_;
  QLabel* alarm_;
  QLabel* program_;
  QLabel* detail_;
  QString stateText_;
  QString alarmText_;
  QString programText_;
  QString detailText_;
  StateBandView last_;
  bool shown_ = false;
};
