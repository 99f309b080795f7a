#pragma once
// TF_RRelatorioNotaPromissoria: one promissory note ("NOTA PROMISSÓRIA") per receivable title of key
// list 0, on its own paper, with the due date and the amount in words and, under each note, the
// titles whose bank settlements it stands for. The caller fills the key list, reopens Q_Relatorio
// and previews.
#include "framework/U_Relatorio_Default.h"
#include "platform/data/TQuery.h"

class TF_RRelatorioNotaPromissoria : public TF_Relatorio_Default {
    NORIX_CLASS(TF_RRelatorioNotaPromissoria, TF_Relatorio_Default)
public:
    explicit TF_RRelatorioNotaPromissoria(core::TComponent* owner);

    db::TQuery* Q_Relatorio;
    db::TQuery* Q_Titulos;

    rpt::TBand* DetailBand1;          // the note
    rpt::TLabel* QRLabel_Vencimento1; // the due date in words, first and second line
    rpt::TLabel* QRLabel_Vencimento2;
    rpt::TLabel* QRLabel_Valor1;      // the amount in words, first and second line
    rpt::TLabel* QRLabel_Valor2;
    rpt::TBand* DetailBand2;          // the settled titles under the note
    rpt::TSubReport* QRSubDetail1;
    rpt::TLabel* QRLabel_Referente;   // "Nota Promissória referente ao(s) Título(s) :"

    // `texto` broken into the lines a word-wrapping box as wide as `rotulo`, in its font, shows.
    static QStringList QuebraLinhas(const rpt::TPrintable& rotulo, const QString& texto);

private:
    void DetailBand1BeforePrint(rpt::TBand& Sender, bool& PrintBand);
    // Both lines of a text in words: its wrapped lines, each filled with " *" and cut at its label.
    void PreencheExtenso(rpt::TLabel* linha1, rpt::TLabel* linha2, const QString& texto);
};
