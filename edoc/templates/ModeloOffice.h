#pragma once
// Office documents filled from records. A template is an ODT or DOCX file (a zip of XML parts), or
// a flat ODT (one XML file);
// each "<<FIELD>>" in its text, in any letter case and even when the word processor split it over
// several runs, is replaced by the field's text. PDF files are made by the office suite run
// headless, with a throw-away profile, macros off and a time-out.
//
//     auto modelo = modelos::TModeloOffice::Abre(bytes, "contrato.odt");   // EModeloDocumento if neither
//     QByteArray preenchido = modelo.Preenche({{"NOME", "Transportes Silva"}});
//     QStringList pdfs = modelos::ConvertePdf({arquivo}, pasta);
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "core/Exceptions.h"

namespace modelos {

// A template that is not an ODT or DOCX, a damaged one, or an office suite that failed.
class EModeloDocumento : public core::Exception {
public:
    using core::Exception::Exception;
    const char* className() const override { return "EModeloDocumento"; }
};

// FODT: the flat form of an ODT, one XML file.
enum class TFormatoModelo { ODT, DOCX, FODT };

// Field name (any case) and its text.
using TCampos = QList<QPair<QString, QString>>;

// The placeholders of one XML part replaced, the rest of the part kept as it was. A value is put
// in once: a placeholder inside a value is not filled again. Raises EModeloDocumento for a part
// that is not well-formed XML or that declares a DTD.
QByteArray PreencheXml(const QByteArray& xml, TFormatoModelo formato, const TCampos& campos);

class TModeloOffice {
public:
    // Reads a template kept in the database; `nomeArquivo` only names it in messages.
    static TModeloOffice Abre(const QByteArray& bytes, const QString& nomeArquivo);

    TFormatoModelo Formato() const { return formato_; }
    QString Extensao() const;
    // A copy of the template with the text parts (body, headers and footers) filled.
    QByteArray Preenche(const TCampos& campos) const;
    // The text parts of a document, for reading a filled one back.
    static QStringList PartesTexto(TFormatoModelo formato, const QStringList& nomes);

private:
    struct Parte {
        QString nome;
        QByteArray dados;
        bool comprimida = true;
    };
    TFormatoModelo formato_ = TFormatoModelo::ODT;
    QList<Parte> partes_;
    QString nome_;
};

// The parts of a zip held in memory, by name (tests and readers of a filled document).
QList<QPair<QString, QByteArray>> LeZip(const QByteArray& bytes, const QString& nomeArquivo);

// "OPENOFFICE" when the office suite of setting NORIX_OFFICE_PROGRAMA (the installed one when not
// set) can be run, else "NENHUM". No word processor is driven on this system.
QString DetectaSoftware();

// Each file converted to PDF in `pasta` (its name, extension .pdf), in one run of the suite that
// may last NORIX_OFFICE_TIMEOUT_MS (120000 when not set); the PDF paths in the files' order.
QStringList ConvertePdf(const QStringList& arquivos, const QString& pasta);

// A folder of this process that only its user may read, removed when the process ends.
QString PastaPrivada();
// A new folder inside it for one run.
QString NovaPastaExecucao();
// A file name made safe from a model's NOME_ARQUIVO: no folders, letters, digits, '-', '_' and
// '.' only, never empty, never hidden; the extension is left out (the caller adds its own).
QString NomeSeguro(const QString& nomeArquivo);

} // namespace modelos
