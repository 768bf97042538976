#include "PanelScale.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QString>
#include <algorithm>
#include <optional>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <xcb/randr.h>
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

// Replies of xcb are malloc'ed; this frees one when it goes.
template <typename T>
struct Reply {
  T* p;
  ~Reply() { std::free(p); }
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

// The size of a monitor by its CRTC; empty when it shows nothing.
QSize CrtcSize(xcb_connection_t* x, xcb_randr_crtc_t crtc) {
  if (crtc == XCB_NONE) return {};
  Reply<xcb_randr_get_crtc_info_reply_t> info{
      xcb_randr_get_crtc_info_reply(x, xcb_randr_get_crtc_info(x, crtc, XCB_CURRENT_TIME), nullptr)};
  if (!info || info->width == 0 || info->height == 0) return {};
  return QSize(info->width, info->height);
}

QSize XPrimaryMonitorSize(xcb_connection_t* x, const xcb_screen_t& screen) {
  const QSize whole(screen.width_in_pixels, screen.height_in_pixels);
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(x, &xcb_randr_id);
  if (!randr || !randr->present) return whole;  // one screen, one monitor
  Reply<xcb_randr_get_output_primary_reply_t> primary{
      xcb_randr_get_output_primary_reply(x, xcb_randr_get_output_primary(x, screen.root), nullptr)};
  if (primary && primary->output != XCB_NONE) {
    Reply<xcb_randr_get_output_info_reply_t> output{
        xcb_randr_get_output_info_reply(x, xcb_randr_get_output_info(x, primary->output, XCB_CURRENT_TIME), nullptr)};
    if (output) {
      const QSize size = CrtcSize(x, output->crtc);
      if (!size.isEmpty()) return size;
    }
  }
  // No primary monitor: with a single one lit, that is the one.
  Reply<xcb_randr_get_screen_resources_current_reply_t> resources{xcb_randr_get_screen_resources_current_reply(
      x, xcb_randr_get_screen_resources_current(x, screen.root), nullptr)};
  if (!resources) return whole;
  const xcb_randr_crtc_t* crtcs = xcb_randr_get_screen_resources_current_crtcs(resources.p);
  const int count = xcb_randr_get_screen_resources_current_crtcs_length(resources.p);
  QSize lit;
  int monitors = 0;
  for (int i = 0; i < count; ++i) {
    const QSize size = CrtcSize(x, crtcs[i]);
    if (size.isEmpty()) continue;
    ++monitors;
    lit = size;
  }
  if (monitors == 0) return whole;  // a server without monitors of its own (Xvfb, VNC)
  return monitors == 1 ? lit : QSize();
}

// The size of the primary monitor of the X server's default screen:
// nothing when there is no server to ask (Qt then says why itself), an
// empty size when it cannot tell which monitor Qt will take (several, none
// primary). The root window alone would not do: it spans every monitor.
std::optional<QSize> XScreenSize(const QByteArray& display) {
  int number = 0;
  xcb_connection_t* x = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &number);
  std::optional<QSize> pixels;
  if (x && !xcb_connection_has_error(x)) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(x));
    for (int i = 0; it.rem && i < number; ++i) xcb_screen_next(&it);
    pixels = it.rem ? XPrimaryMonitorSize(x, *it.data) : QSize();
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
    if (!ok || set <= 0) return 1.0;
    // Below 1 Qt draws nothing sound: the factor is taken as our own.
    if (set < 1.0) {
      qunsetenv("QT_SCALE_FACTOR");
      formlook::SetPanelFactor(set);
    }
    return set;
  }
  QByteArray platform = QtOption(argc, argv, "-platform");
  if (platform.isEmpty()) platform = qgetenv("QT_QPA_PLATFORM");
  QByteArray display = QtOption(argc, argv, "-display");
  if (display.isEmpty()) display = qgetenv("DISPLAY");

  const PlatformScreen screen = ScreenOfPlatform(QString::fromLocal8Bit(platform), QString::fromLocal8Bit(display));
  QSize pixels = screen.pixels;
  bool askQt = !screen.known;
  if (screen.askX) {
    const std::optional<QSize> x = XScreenSize(display);
    if (x) pixels = *x;
    askQt = x && x->isEmpty();
  }
  // Several monitors and none primary, or a platform that keeps its size
  // to itself: Qt is asked which screen it takes.
  if (askQt) pixels = ProbedScreenSize(argc, argv);

  const double scale = PanelScale(pixels);
  // Qt scales up cleanly but draws nothing sound below 1: a smaller screen
  // gets our own factor, which every size of our windows goes through.
  if (scale > 1.0)
    qputenv("QT_SCALE_FACTOR", QByteArray::number(scale, 'g', 6));
  else
    formlook::SetPanelFactor(scale);
  return scale;
}
