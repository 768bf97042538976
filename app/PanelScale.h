// Every window is laid out for the 15-inch 1024 x 768 panel the machine is
// sold with. On another panel the whole interface is scaled, fonts, rows
// and touch targets alike, so that the 1024 x 768 layout fills the
// screen's height: a larger screen (1280 x 1024, 1920 x 1080) by Qt, which
// then gives the windows more width for their layouts to share out; a
// smaller one (800 x 600) by our own factor, formlook::Px, through which
// every size of our windows goes.
#pragma once

#include <QSize>
#include <QString>

// The factor that fits 1024 x 768 into a screen of `pixels`: the smaller of
// the two ratios, kept within 0.5..3; exactly 1 for a 1024 x 768 panel and
// for a screen of unknown size.
double PanelScale(QSize pixels);

// Where the size of the screen comes from, by the Qt platform in use
// ("xcb", "vnc:size=800x600", ...) and the X display: given in the
// platform's own options (known, pixels set), asked of the X server
// (askX), a virtual screen with nothing to fit (known, no pixels), or
// none of these (not known: the platform itself is asked).
struct PlatformScreen {
  bool known = false;
  bool askX = false;
  QSize pixels;
};
PlatformScreen ScreenOfPlatform(const QString& platform, const QString& display);

// Before the application object exists: finds the primary screen's size
// (ScreenOfPlatform; the X server is asked directly, which costs far less
// than starting Qt's platform twice). A screen larger than 1024 x 768 sets
// Qt's scale factor to PanelScale of it, a smaller one our own
// (formlook::Px), since Qt draws nothing sound below 1. A factor set from
// outside (QT_SCALE_FACTOR in the environment) is left as it is. argv is
// not changed: the application reads its own options afterwards. Returns
// the factor in use.
double ScaleToPanel(int argc, char** argv);
