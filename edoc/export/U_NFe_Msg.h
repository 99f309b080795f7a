#pragma once
// The notes an NF-e export produced nothing for, with a hint on the usual causes.
#include "platform/ui/TForm.h"
#include "platform/ui/Ui.h"

#include <QString>
#include <array>

// One row per note not exported, rows 1..200 and columns 1..5 used (index 0 unused): sequence
// number, "Nota: " + number, "Série: " + series, "Destinatário: " + recipient and, for a note
// that was refused, "Motivo: " + the reason.
using TMnota = std::array<std::array<QString, 6>, 201>;

class TF_NFe_Msg : public ui::TForm {
    NORIX_CLASS(TF_NFe_Msg, ui::TForm)
public:
    explicit TF_NFe_Msg(core::TComponent* owner);

    // Rows 1..mtx_linha of the matrix, without the sequence number.
    void preencher_grid(const TMnota& mtx_nota, qint16 mtx_linha);

    ui::TPanel* Panel1;
    ui::TImage* Image1;
    ui::TLabel* Label1;
    ui::TStringGrid* StringGrid1;
    ui::TPanel* Panel_Dica;
    ui::TGroupBox* GroupBox1;
    ui::TMemo* Memo1;
    ui::TPanel* Panel_Botoes;
    ui::TBitBtn* BitBtn_Dica;
    ui::TBitBtn* BitBtn_Ok;

    void BitBtn_DicaClick(core::TObject* Sender);
    void BitBtn_OkClick(core::TObject* Sender);

protected:
    void FormShow(core::TObject* Sender) override;
};
