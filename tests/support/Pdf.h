#pragma once
// PDF files in tests: a one-page PDF that reads a text (what a peer offers for download), and
// the text poppler reads back from a PDF the program wrote.
#include <QFile>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

namespace support {

inline QByteArray pdfComTexto(const QString& texto)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("p.pdf"));
    {
        QPdfWriter writer(arquivo);
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 24));
        painter.drawText(QRect(200, 200, 8000, 1000), texto);
    }
    QFile f(arquivo);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// `layout`: in the page's physical layout (columns stay on their line).
inline QString textoDoPdf(const QString& arquivo, bool layout = false)
{
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    args << arquivo << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/pdftotext"), args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace support
