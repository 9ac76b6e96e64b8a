#pragma once

#include <QImage>
#include <QString>

namespace tafelton {

// The text as a QR code (libqrencode, error correction M), one pixel per
// module with a quiet zone of four, black on white; a null image when the
// text does not fit in a code. Any thread.
QImage qrCodePicture(const QString& text);

}  // namespace tafelton
