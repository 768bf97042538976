// "Calibrazione Linee": the weight factor of each weighing line. With the
// machine empty the operator gives the weight of a sample and starts the
// unit's procedure; as the sample passes each line the unit reports the
// passes, the factor it worked out and the weight it now reads. Factors
// can also be typed by hand or nudged together. The form shows and takes
// texts; the unit is reached through the callers' OnStart and OnStop.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <array>
#include <functional>
#include <string>

#include "InstallRules.h"

class TNumKeyboard;

// The small animation that runs while the unit calibrates: eight frames
// of a lens going over the lines.
class TAnimate : public QWidget {
  Q_OBJECT
 public:
  explicit TAnimate(QWidget* parent = nullptr);
  void SetActive(bool active);
  bool Active() const { return timer_.isActive(); }
  int Frame() const { return frame_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QTimer timer_;
  int frame_ = 0;
};

class TCalibrazione_Linee : public QDialog {
  Q_OBJECT
 public:
  // Starts the unit's procedure with the three digits of "P"; done says,
  // on the window's thread, whether the unit took it.
  using Start = std::function<void(const std::string& parameter, std::function<void(bool started)> done)>;

  // factor: "xmoltiply" of the settings.
  TCalibrazione_Linee(int factor, QWidget* parent = nullptr);

  // The stored factors into the edits; passes and weights emptied.
  void Load(const std::array<int, 4>& kappa);
  std::array<std::string, 4> FactorTexts() const;

  Start OnStart;
  std::function<void()> OnStop;
  // "Salva": the caller takes the factors; accepted when it agrees.
  std::function<bool()> OnSave;

  // A record of the unit, shown while the procedure runs.
  void ShowRecord(const rcCalibrazioneLinee& record, bool scaled);
  // The line is the form's (or not): "Inizia" waits for it.
  void SetLineReady(bool ready);
  void Button1Click();  // "Inizia"
  void Button2Click();  // "Fine"
  void Button3Click();  // "Salva"
  void NudgeClick(install::Nudge nudge);
  void NumKeyboard1Click();
  bool Measuring() const { return Animate1->Active(); }
  // Closing is a "Fine" first.
  void done(int result) override;
  // Why the last "Inizia" did not start, or what the form does now.
  QString StateText() const { return Stato->text(); }

  QLineEdit* PesoCamp;
  std::array<QLabel*, 4> NPass{};
  std::array<QLineEdit*, 4> Kappa{};
  std::array<QLabel*, 4> Peso{};
  TAnimate* Animate1;
  QPushButton* Button1;  // "Inizia"
  QPushButton* Button2;  // "Fine"
  QPushButton* Button3;  // "Salva"
  QPushButton* BitBtn5;  // "Chiudi"
  std::array<QPushButton*, 4> Nudges{};  // "+5gr", "+1gr", "-1gr", "-5gr"
  TNumKeyboard* NumKeyboard1;
  QLabel* Stato;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetMeasuring(bool measuring);
  int factor_;
  bool starting_ = false;
  bool lineReady_ = false;
};
