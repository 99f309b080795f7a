/*
 * Builds a small window for a collection comment and an optional date for the next follow-up. The
 * constructor binds the memo and the date field to the data source it is given, FormShow sets the
 * check box from the date already stored, and HabilitaData opens or closes the date field from
 * then on, as the box is clicked.
 */
#include "receivables/U_Acompanhamento_Titulo_Receber.h"

#include "framework/Componentes.h"

TF_Acompanhamento_Titulo_Receber::TF_Acompanhamento_Titulo_Receber(core::TComponent* owner, db::TDataSource* comentario)
    : TF_DetailGrid5(owner)
{
    SetName(QStringLiteral("F_Acompanhamento_Titulo_Receber"));
    SetCaption(QStringLiteral("Acompanhamento de Cobrança"));
    SetClientWidth(520);
    SetClientHeight(300);
    ui::TPanel* p = CriaPainel(this, this, QStringLiteral("Panel1"), ui::alClient, 0);
    CriaLabel(this, p, QStringLiteral("Lb_Comentario"), QStringLiteral("Comentários"), 12, 10);
    DBMemo_Comentario = CriaComponente<ui::TDBMemo>(this, p, QStringLiteral("DBMemo_Comentario"));
    DBMemo_Comentario->SetBounds(12, 26, 490, 180);
    DBMemo_Comentario->SetDataSource(comentario);
    DBMemo_Comentario->SetDataField(QStringLiteral("COMENTARIO"));
    CheckBox_Proximo = CriaCheckBox(this, p, QStringLiteral("CheckBox_Proximo"), QStringLiteral("Próximo Acompanhamento em"),
                                    12, 218, 190);
    CheckBox_Proximo->OnClick = ui::Method(this, &TF_Acompanhamento_Titulo_Receber::CheckBox_ProximoClick);
    DBDate_Proximo = CriaDateEdit<ui::TDBDateEdit>(this, p, QStringLiteral("DBDate_Proximo"), 210, 216, 110);
    DBDate_Proximo->SetDataSource(comentario);
    DBDate_Proximo->SetDataField(QStringLiteral("DATA_PROX_OCORRENCIA"));
    FirstTabField = DBMemo_Comentario;
}

// The colour is set along with the enabled state, so a closed field looks grey as well.
void TF_Acompanhamento_Titulo_Receber::HabilitaData(bool habilitar)
{
    DBDate_Proximo->SetEnabled(habilitar);
    DBDate_Proximo->SetColor(habilitar ? ui::clWindow : ui::clBtnFace);
}

void TF_Acompanhamento_Titulo_Receber::FormShow(core::TObject* Sender)
{
    TF_DetailGrid5::FormShow(Sender);
    // MainTable must have this field by the time the window is shown; a null date means no
    // follow-up is planned.
    const bool temData = !MainTable->FieldByName(QStringLiteral("DATA_PROX_OCORRENCIA"))->IsNull();
    CheckBox_Proximo->SetChecked(temData);
    // Called directly so that the field matches the box even if SetChecked does not raise OnClick.
    HabilitaData(temData);
}

// Unchecking keeps a date already typed: it only closes the field.
void TF_Acompanhamento_Titulo_Receber::CheckBox_ProximoClick(core::TObject*)
{
    HabilitaData(CheckBox_Proximo->Checked());
}
