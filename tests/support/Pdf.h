#pragma once
// PDF files in tests: a one-page PDF that reads a text (what a peer offers for download), and
// the text poppler reads back from a PDF the program wrote, and the barcode a reader finds on it.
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

// The barcode an independent reader (zbar) finds on the first page of a PDF, drawn by poppler at
// 200 dpi as the picture `png` + ".png" (kept, to be looked at); empty when none.
inline QString codigoLidoDoPdf(const QString& pdf, const QString& png)
{
    QProcess render;
    render.start(QStringLiteral("/usr/bin/pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("200"),
                                                       QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                       QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, png});
    render.waitForFinished(60000);
    QProcess leitor;
    leitor.start(QStringLiteral("/usr/bin/zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png + QStringLiteral(".png")});
    leitor.waitForFinished(60000);
    return QString::fromLatin1(leitor.readAllStandardOutput()).trimmed();
}

} // namespace support
