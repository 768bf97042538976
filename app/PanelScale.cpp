#include "PanelScale.h"

#include "FormLook.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <vector>

double PanelScale(QSize pixels) {
  if (pixels.width() <= 0 || pixels.height() <= 0) return 1.0;
  const double scale = std::min(pixels.width() / 1024.0, pixels.height() / 768.0);
  return std::clamp(scale, 0.5, 3.0);
}

double ScaleToPanel(int argc, char** argv) {
  if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
    bool ok = false;
    const double set = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok && set > 0 ? set : 1.0;
  }
  QSize pixels;
  {
    // A short-lived application only to ask the platform for the screen;
    // it works on a copy of the arguments since it takes out the ones it
    // understands (-platform, -display) and the real one must see them too.
    std::vector<char*> copy(argv, argv + argc);
    copy.push_back(nullptr);
    int count = argc;
    QGuiApplication probe(count, copy.data());
    if (QScreen* screen = QGuiApplication::primaryScreen()) pixels = screen->size();
  }
  const double scale = PanelScale(pixels);
  // Qt scales up cleanly but draws nothing sound below 1: a smaller screen
  // gets our own factor, which every size of our windows goes through.
  if (scale > 1.0)
    qputenv("QT_SCALE_FACTOR", QByteArray::number(scale, 'g', 6));
  else
    formlook::SetPanelFactor(scale);
  return scale;
}
