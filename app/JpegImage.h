// Customer logos in JPEG form, decoded with libjpeg. A file that is not a
// JPEG, or is cut short, gives a null image: it is treated as missing.
#pragma once

#include <QImage>
#include <QString>

QImage LoadJpeg(const QString& path);
// "name.jpg" when it exists and decodes, else "name.bmp", else null.
QImage LoadLogo(const QString& baseName);
