#include "PanelScale.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>

#include "FormLook.h"

double PanelScale(QSize pixels) {
  if (pixels.width() <= 0 || pixels.height() <= 0) return 1.0;
  const double scale = std::min(pixels.width() / 1024.0, pixels.height() / 768.0);
  return std::clamp(scale, 0.5, 3.0);
}

PlatformScreen ScreenOfPlatform(const QString& platform, const QString& display) {
  PlatformScreen screen;
  const QString name = platform.section(':', 0, 0);
  // "vnc:size=800x600", "offscreen:size=...": the platform names the size.
  const QRegularExpressionMatch size = QRegularExpression("(?:^|:)size=(\\d+)x(\\d+)").match(platform);
  if (size.hasMatch()) {
    screen.known = true;
    screen.pixels = QSize(size.captured(1).toInt(), size.captured(2).toInt());
    return screen;
  }
  // A virtual screen without a size: nothing to fit.
  if (name == "offscreen" || name == "minimal" || name == "vnc") {
    screen.known = true;
    return screen;
  }
  if (name == "xcb" || (name.isEmpty() && !display.isEmpty())) {
    screen.known = true;
    screen.askX = true;
  }
  return screen;
}

namespace {

// The size of the X server's default screen; an empty size when there is
// no server to ask (Qt then says why itself).
QSize XScreenSize(const QByteArray& display) {
  int number = 0;
  xcb_connection_t* x = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &number);
  QSize pixels;
  if (x && !xcb_connection_has_error(x)) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(x));
    for (int i = 0; it.rem && i < number; ++i) xcb_screen_next(&it);
    if (it.rem) pixels = QSize(it.data->width_in_pixels, it.data->height_in_pixels);
  }
  if (x) xcb_disconnect(x);
  return pixels;
}

// Any other platform: a short-lived application asks it for the screen.
// It works on a copy of the arguments since it takes out the ones it
// understands (-platform, -display) and the real one must see them too.
QSize ProbedScreenSize(int argc, char** argv) {
  std::vector<char*> copy(argv, argv + argc);
  copy.push_back(nullptr);
  int count = argc;
  QGuiApplication probe(count, copy.data());
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->size() : QSize();
}

// The value of a Qt option given on the command line ("-platform xcb").
QByteArray QtOption(int argc, char** argv, const char* option) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], option) == 0) return argv[i + 1];
  return {};
}

}  // namespace

double ScaleToPanel(int argc, char** argv) {
  if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
    bool ok = false;
    const double set = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok && set > 0 ? set : 1.0;
  }
  QByteArray platform = QtOption(argc, argv, "-platform");
  if (platform.isEmpty()) platform = qgetenv("QT_QPA_PLATFORM");
  QByteArray display = QtOption(argc, argv, "-display");
  if (display.isEmpty()) display = qgetenv("DISPLAY");

  const PlatformScreen screen = ScreenOfPlatform(QString::fromLocal8Bit(platform), QString::fromLocal8Bit(display));
  QSize pixels = screen.pixels;
  if (screen.askX)
    pixels = XScreenSize(display);
  else if (!screen.known)
    pixels = ProbedScreenSize(argc, argv);

  const double scale = PanelScale(pixels);
  // Qt scales up cleanly but draws nothing sound below 1: a smaller screen
  // gets our own factor, which every size of our windows goes through.
  if (scale > 1.0)
    qputenv("QT_SCALE_FACTOR", QByteArray::number(scale, 'g', 6));
  else
    formlook::SetPanelFactor(scale);
  return scale;
}
