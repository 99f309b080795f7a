#pragma once
// Rotinas: pure text, number and date utilities for fixed-width fields, bank layouts and file
// names. No state, no database.
#include "core/TDateTime.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

namespace Rotinas {

// Blanks here are " " only: tabs and line breaks are kept.
QString TiraEspacosDireita(const QString& texto);
QString TiraEspacosEsquerda(const QString& texto);
QString TiraEspacos(const QString& texto);

QString ReplicaCaractere(QChar caractere, int quantidade);
QString ReplicaTexto(const QString& texto, int quantidade);

// Right-aligns the trimmed text; the fill is counted from the untrimmed length, so a text with
// surrounding blanks comes out shorter than the width.
QString EspacosEsquerda(const QString& texto, int largura);
QString ZerosEsquerda(const QString& texto, int largura);

// "Janeiro" .. "Dezembro"; a month outside 1..12 raises.
QString MesExtenso(int mes);
QString NomeMes(int mes);

struct TDataHoraDecomposta {
    quint16 Ano = 0;
    quint16 Mes = 0;
    quint16 Dia = 0;
    quint16 Hora = 0;
    quint16 Minuto = 0;
    quint16 Segundo = 0;
    quint16 Milissegundo = 0;
    friend bool operator==(const TDataHoraDecomposta&, const TDataHoraDecomposta&) = default;
};
TDataHoraDecomposta DecompoeDataHora(core::TDateTime dataHora);

// Accented letters to plain ones and quotes and symbols to blanks, for layouts that take plain
// letters only. Ü and ü are kept on purpose.
QString TiraAcentos(const QString& texto);

// The digits of the text, in order; everything else left out.
QString SoNumeros(const QString& texto);
// The digits of the text as a number of at least fifteen digits, zero-filled.
QString SoNumeros15(const QString& texto);

// A number written with the decimal comma and optional thousands dots; the default when the
// text is no number or the workstation's decimal separator is not the comma.
double TextoParaNumero(const QString& texto, double padrao);

// "HH:MM" as a fraction of a day; 0 when either part is not a number.
double TextoParaHora(const QString& texto);

// Rounds half to even at the given number of decimals.
double ArredondaDecimais(quint8 decimais, double valor);

// An invalid (or null) QVariant is the Null of the database layer.
QVariant SeNulo(const QVariant& valor, const QVariant& padrao);
QVariant ValorCondicional(const QVariant& condicao, const QVariant& valorVerdadeiro,
                          const QVariant& valorFalso);

// Removes from a position counted from 1; positions outside the text remove nothing.
QString ApagaTexto(const QString& texto, int posicao, int quantidade);
QString RemoveCaracteres(const QString& texto);
QString NomeArquivoValido(const QString& texto);

// Drops the line breaks, then splits at each delimiter character, keeping empty items.
QStringList QuebraTexto(const QString& texto, const QString& delimitadores);

// Percent-encoding of the UTF-8 bytes.
QString CodificaURL(const QString& texto);

} // namespace Rotinas
