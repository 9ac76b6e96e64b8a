/*
 * Encodes text as UTF-8 with libqrencode and copies the dark modules into a one-bit image.
 */
#include "gui/widgets/qrcodepicture.h"

#include <memory>
#include <qrencode.h>

namespace tafelton {

QImage qrCodePicture(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // Version 0 lets the library pick the smallest size that fits.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code)
        return {};
    constexpr int kQuiet = 4;
    const int width = code->width;
    QImage image(width + 2 * kQuiet, width + 2 * kQuiet, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    // New QImage pixels are uninitialised, and the loop writes only dark ones.
    image.fill(0);
    // Bit 0 alone marks a dark module.
    for (int y = 0; y < width; ++y)
        for (int x = 0; x < width; ++x)
            if (code->data[y * width + x] & 1)
                image.setPixel(x + kQuiet, y + kQuiet, 1);
    return image;
}

}  // namespace tafelton
