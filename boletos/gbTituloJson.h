#pragma once
// A title as one JSON object with the model's own property names (nested as the model nests
// them): what the command-line tool reads, one title per line, and prints for a return file.
//
//   {"Cedente": {"Nome": "...", "CodigoCedente": "123456", "ContaBancaria": {"Banco": "341",
//    "CodigoAgencia": "0057", "NumeroConta": "12345", "DigitoConta": "7"}},
//    "Carteira": "109", "NossoNumero": "12345678", "DataVencimento": "2026-04-10",
//    "ValorDocumento": "1520.37", "Sacado": {"Nome": "...", "TipoInscricao": "tiPessoaFisica"}}
//
// Lines are read with simdjson; keys the model does not have are passed over, a key given twice
// counts once, its last value. A line is refused, with the title left half read, for broken JSON
// ("JSON inválido na posição N: ...", as Qt's reader words it) or for a field at fault, named with
// its path ("Sacado.Endereco.CEP: esperado um texto"): of several at fault, the first in the
// order CamposJson lists the model's fields.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <memory>

#include "boletos/gbCobranca.h"
#include "core/JsonTexto.h"

namespace boletos {

// Makes `titulo` the title of one JSON line: the fields the line gives, the others as a new title
// has them. False with `erro` naming the field at fault.
bool TituloDeJson(const QByteArray& linha, TgbTitulo& titulo, QString& erro);

// Title after title of JSON lines into one title kept from line to line: what TituloDeJson reads,
// without a new title and new texts for each line (a text the line repeats is left as it is).
// The bytes past the end of a line that the reader may read (never use) when it reads the line in place.
inline constexpr std::size_t FolgaJson = 64;

class LeitorTitulos {
public:
    LeitorTitulos();
    ~LeitorTitulos();
    LeitorTitulos(const LeitorTitulos&) = delete;
    LeitorTitulos& operator=(const LeitorTitulos&) = delete;
    // The title of `linha`, valid until the next call; nullptr with `erro` as TituloDeJson says.
    // A field the caller changed and the next line does not give is put back only where an
    // earlier line gave it.
    TgbTitulo* Ler(const QByteArray& linha, QString& erro);
    // The same for a line followed by `legiveis` bytes that may be read though they are not part of
    // it: at least FolgaJson of them and the line is read where it is, without a copy.
    TgbTitulo* Ler(QByteArrayView linha, std::size_t legiveis, QString& erro);

    struct Leitura;

private:
    std::unique_ptr<Leitura> l_;
};

// The compact JSON of a returned title: its kind of occurrence, texts, dates and amounts, the
// assignor's and the payer's names and documents and the assignor's account, with the keys
// ordered and the texts escaped as QJsonDocument writes them.
QByteArray TituloParaJson(const TgbTitulo& titulo);
using core::EscreveTextoJson;
// The help text of the fields, for the tool's --help.
QString CamposJson();

QString NomeTipoOcorrencia(TTipoOcorrencia tipo);

} // namespace boletos
