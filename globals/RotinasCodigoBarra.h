#pragma once
// The codes a payment is typed from, in one place: the boleto's 44-digit barcode and its 47-digit
// typed line, the collection document's 44-digit barcode (first digit 8) and its 48-digit typed
// line of four blocks, their check digits and conversions; and the cut of a code into the payment
// modality record's columns by a bank's field layout. Codes are digits only, without separators.
// The check digits are those of RotinasDigitos (the boleto's general digit, the field digits and
// DigitoVerificador); nothing here raises on a non-digit: such a code is simply not valid.
#include <QList>
#include <QString>

namespace Rotinas {

// Every character a digit 0-9 (an empty text included).
bool SoDigitos(QStringView texto);

// Boleto: typed line (47 digits) to barcode (44): positions 1-3, 4, 33, 34-47, 5-9, 11-20 and 22-31
// of the line. Empty for a text that is not 47 digits.
QString LinhaDigitavelParaCodigoBarra(const QString& linha);
// Boleto: barcode (44 digits) to typed line (47), each of the first three fields with its modulo-10
// digit. Empty for a text that is not 44 digits.
QString CodigoBarraParaLinhaDigitavel(const QString& codigo);
// The same typed line as a boleto prints it: "AAAAA.AAAAa BBBBB.BBBBBb CCCCC.CCCCCc K FFFFVVVVVVVVVV".
QString LinhaDigitavelImpressa(const QString& codigo);
// The same written at `linha`, its 54 characters; false, with nothing written, for a text that is
// not 44 digits (where thousands of lines are written, no text made for each).
bool EscreveLinhaDigitavelImpressa(QStringView codigo, char16_t* linha);
// Boleto typed line: the three field digits (positions 10, 21, 32) and the general digit (33), the
// latter checked on the barcode the line stands for.
bool LinhaDigitavelConfere(const QString& linha);
// Boleto barcode: 44 digits with a right general digit.
bool CodigoBarraBoletoConfere(const QString& codigo);

// Collection document: modulus of its check digits by the value identifier (third character):
// 10 for "6" and "7", 11 otherwise.
int ModuloArrecadacao(const QString& codigo);
// Collection barcode: 44 digits whose general digit (position 4) is that of the other 43.
bool CodigoBarraArrecadacaoConfere(const QString& codigo);
// Collection barcode to its typed line: each 11-digit block followed by its check digit. Empty for
// a text that is not 44 digits.
QString CodigoBarraArrecadacaoParaLinhaDigitavel(const QString& codigo);
// Collection typed line (48 digits) to its barcode: the first 11 digits of each block. Empty for a
// text that is not 48 digits.
QString LinhaDigitavelArrecadacaoParaCodigoBarra(const QString& linha);
// One 12-digit block of a collection typed line: its last digit is the check digit of the other 11.
bool BlocoArrecadacaoConfere(const QString& bloco, int modulo);
// Collection typed line: four right blocks (the modulus from the first) and a right general digit.
bool LinhaDigitavelArrecadacaoConfere(const QString& linha);
// The collection document's amount: positions 5-15 in cents; 0 when they are not digits.
double ValorArrecadacao(const QString& codigo);
// The collection document's date as YYYYMMDD: positions 20-27, or 24-31 when the segment (position
// 2) is "6". Whether it is a date is the caller's to decide.
QString VencimentoArrecadacao(const QString& codigo);

// One row of a bank's field layout: TAMANHO characters from POSICAO (the code's first is 1) into the
// record's column NOME_CAMPO.
struct TSegmentoLayout {
    QString NomeCampo;
    int Posicao = 1;
    int Tamanho = 0;
};
// A column of the record as the cut fills it.
struct TCampoCodigo {
    QString NomeCampo;
    QString Valor;
};
struct TDivisaoCodigo {
    bool Cabe = true;          // false: the code ends before the layout's last position
    int PosicaoMaxima = 0;     // the last character the layout reaches
    QList<TCampoCodigo> Campos;   // each column once, in the order the layout first names it
};
// Cuts `codigo` by `layout` (rows in their order). A column named by several rows gets their
// segments joined in that order. VALOR_DOCUMENTO's first segment is an amount in cents, given as
// the amount in the workstation's form ("123,45"); a segment there that is not digits leaves the whole cut empty and Cabe
// false, so that nothing is written from a code the layout does not read.
TDivisaoCodigo DivideCodigoPorLayout(const QString& codigo, const QList<TSegmentoLayout>& layout);

} // namespace Rotinas
