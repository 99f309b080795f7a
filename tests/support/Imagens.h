#pragma once
// Pictures in tests: a PNG of one colour, as a company's logo is stored in the database.
#include <QBuffer>
#include <QColor>
#include <QImage>

namespace support {

inline QByteArray pngDeCor(const QSize& tamanho, const QColor& cor)
{
    QImage imagem(tamanho, QImage::Format_RGB32);
    imagem.fill(cor);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "PNG");
    return png;
}

} // namespace support
