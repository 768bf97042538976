/*
 * Decodes a JPEG file into an RGB888 QImage with libjpeg, reading the whole file from memory. The
 * library's errors jump back here through longjmp, and its warnings are flagged. Any failure or
 * warning gives a null image. LoadLogo tries the ".jpg" file first and then the ".bmp" file.
 */
#include "JpegImage.h"

#include <QFile>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace {
struct ErrorManager {
  // The cast from info->err in both handlers relies on pub being the first member.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  bool warned;
};

// This replaces libjpeg's default error handler, which would end the program, with a jump back to
// the setjmp in LoadJpeg.
void OnError(j_common_ptr info) {
  auto* err = reinterpret_cast<ErrorManager*>(info->err);
  std::longjmp(err->jump, 1);
}

// A warning (a file cut short, a damaged block) makes the picture unusable.
void OnMessage(j_common_ptr info, int level) {
  if (level < 0) reinterpret_cast<ErrorManager*>(info->err)->warned = true;
}
}  // namespace

QImage LoadJpeg(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // The whole file in memory: libjpeg never reads past it.
  const QByteArray bytes = file.readAll();
  if (bytes.size() < 4) return {};

  jpeg_decompress_struct info{};
  ErrorManager err{};
  info.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.emit_message = OnMessage;
  QImage image;
  // A nonzero return means OnError fired during decoding, and the decoder is destroyed here.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    return {};
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
               static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return {};
  }
  // Asking for RGB makes a grayscale file decode to three components as well. Anything else is
  // refused below.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  if (info.output_width == 0 || info.output_height == 0 || info.output_width > 8000 ||
      info.output_height > 8000 || info.output_components != 3) {
    jpeg_destroy_decompress(&info);
    return {};
  }
  image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                 QImage::Format_RGB888);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = image.scanLine(static_cast<int>(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  // A picture decoded with warnings is dropped even though every row was read.
  return err.warned ? QImage() : image;
}

QImage LoadLogo(const QString& baseName) {
  // A ".jpg" that fails to decode falls through to the ".bmp".
  if (QFile::exists(baseName + ".jpg")) {
    QImage image = LoadJpeg(baseName + ".jpg");
    if (!image.isNull()) return image;
  }
  if (QFile::exists(baseName + ".bmp")) return QImage(baseName + ".bmp", "BMP");
  return {};
}
