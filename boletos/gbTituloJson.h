#pragma once
// A title as one JSON object with the model's own property names (nested as the model nests
// them): what the command-line tool reads, one title per line, and prints for a return file.
//
//   {"Cedente": {"Nome": "...", "CodigoCedente": "123456", "ContaBancaria": {"Banco": "341",
//    "CodigoAgencia": "0057", "NumeroConta": "12345", "DigitoConta": "7"}},
//    "Carteira": "109", "NossoNumero": "12345678", "DataVencimento": "2026-04-10",
//    "ValorDocumento": "1520.37", "Sacado": {"Nome": "...", "TipoInscricao": "tiPessoaFisica"}}
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <memory>

#include "boletos/gbCobranca.h"

namespace boletos {

// Fills `titulo` from one JSON line; false with `erro` naming the field at fault.
bool TituloDeJson(const QByteArray& linha, TgbTitulo& titulo, QString& erro);
// The same through a whole JSON document: the reference that TituloDeJson falls back on for a
// line it does not read itself, and that the fuzz target holds it to.
bool TituloDeJsonDocumento(const QByteArray& linha, TgbTitulo& titulo, QString& erro);
// Title after title of JSON lines into one title kept from line to line: what TituloDeJson reads
// into a new title, without a new title and new texts for each line.
class LeitorTitulos {
public:
    LeitorTitulos();
    ~LeitorTitulos();
    LeitorTitulos(const LeitorTitulos&) = delete;
    LeitorTitulos& operator=(const LeitorTitulos&) = delete;
    // The title of `linha`, valid until the next call; nullptr with `erro` as TituloDeJson says.
    TgbTitulo* Ler(const QByteArray& linha, QString& erro);

private:
    struct Estado;
    std::unique_ptr<Estado> e_;
};

QJsonObject TituloParaJson(const TgbTitulo& titulo);
// The compact JSON text of TituloParaJson(titulo), written straight (through QJsonDocument only
// when a field holds a control character).
QByteArray TituloParaJsonCompacto(const TgbTitulo& titulo);
// Appends `texto` as QJsonDocument writes a JSON string; false, leaving `saida` as it was, for
// a control character or a lone surrogate, whose escapes are left to QJsonDocument.
bool EscreveTextoJson(QByteArray& saida, QStringView texto);
// The same at `saida`, which has room for 3 bytes a character and the quotes: past what was
// written, nullptr where QJsonDocument is left the text.
char* EscreveTextoJson(char* saida, QStringView texto);
// The help text of the fields, for the tool's --help.
QString CamposJson();

QString NomeTipoOcorrencia(TTipoOcorrencia tipo);

} // namespace boletos
