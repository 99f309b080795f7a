#pragma once
// The expedition layout file of an invoice: the data query built from the layout's fields, and the
// writers of its kinds ("F" fixed width, "P" ";", "I" "|", "T" ",", "E" CSV, "J" JSON). The
// database formats numbers, dates and blank-filled texts (each distinct value once per file).
//
// The customer's reader takes the layout as written, so nothing is quoted: a value that holds its
// kind's separator or a line break stops the file with an error naming the field.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace core { class TComponent; }
namespace db { class TDataSet; class TField; class TQuery; }

namespace edoc::expedicao {

// One field of a layout, in the layout's order: the view's column, its title, its mask.
struct Campo {
    QString campo, titulo, formato;
};

// The layout's fields (CAMPO, DESCRICAO the title of the available-fields view, FORMATO), in order.
std::unique_ptr<db::TQuery> abreCamposLayout(double idLayout);
QList<Campo> camposLayout(double idLayout);
// The layout's masks by position (FORMATO of the fields by ORDEM).
QStringList mascarasLayout(double idLayout);
// The kind of the layout (its FORMATO).
QString formatoLayout(double idLayout);

// The data query of the invoice's expedition: only columns of the expedition view are taken, and
// each alias is a quoted title; anything else raises core::Exception, with `campoAtual` naming
// the field.
QString sqlDados(const QList<Campo>& campos, QString& campoAtual);

// The database's formatting, through prepared queries on "Data_Base".
class Formatador {
public:
    Formatador();
    ~Formatador();
    // `mascara` as stored: "," is the decimal comma of the result. `manterLargura`: the value
    // keeps the mask's width (kind "F"), else it is trimmed.
    QString numero(const QString& mascara, const QVariant& valor, bool manterLargura = false);
    QString data(const QString& valor, const QString& mascara);
    // The text padded with blanks, or cut, to the mask's length.
    QString texto(const QString& mascara, const QVariant& valor);

private:
    std::unique_ptr<db::TQuery> qNumero_, qNumeroLargo_, qData_, qTexto_;
    QHash<QString, QString> cache_;
};

// `valor` fitted into an edit mask (placeholders 0 9 # L l A a C c take the value's characters
// in turn, blank where it runs out; other characters are the mask's own).
QString ajustaMascara(const QString& mascara, const QString& valor);
// When `valor` reads as a date (dd/mm/yyyy, with a time or not): that date in `mascara`.
bool formataSeData(const QString& valor, const QString& mascara, QString& saida);

// Writers; `campoAtual` receives the position and title of the field being written.
void gravarTexto(db::TDataSet& dados, const QString& tipo, const QStringList& mascaras, const QString& arquivo,
                 QString& campoAtual, Formatador& f);
void gravarCsv(db::TDataSet& dados, const QStringList& mascaras, const QString& arquivo, QString& campoAtual,
               Formatador& f);
void gravarJson(db::TDataSet& dados, const QStringList& mascaras, const QString& arquivo, QString& campoAtual);

} // namespace edoc::expedicao
