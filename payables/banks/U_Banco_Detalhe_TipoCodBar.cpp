// The bank detail's tab "Tipos de Códigos de Barra": the bank's barcode types, one of them its
// default, each edited with its field layout in TF_TipoCodBar and copied to another bank.
#include "payables/banks/U_Banco_Detalhe.h"

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "payables/banks/U_Banco.h"
#include "payables/banks/U_Copia_Config_Boleto.h"
#include "payables/banks/U_TipoCodBar.h"
#include "core/Exceptions.h"
#include "platform/ui/Application.h"

namespace {

// Lets a handler follow its button's state whichever way it is called: a disabled or hidden button
// blocks the action.
bool Utilizavel(ui::TSpeedButton* botao)
{
    return botao->Enabled() && botao->Visible();
}

} // namespace

void TF_Banco_Detalhe::DBGrid1DrawColumnCell(core::TObject* Sender, const QRect& Rect, int DataCol,
                                             ui::TColumn* Column, ui::TGridDrawState State)
{
    ui::TCanvas* canvas = DBGrid1->Canvas();
    // Only a focused grid paints its selection; unfocused, the row keeps its own colour.
    if ((State & ui::gdSelected) && DBGrid1->Focused())
        canvas->Font()->SetColor(ui::clWhite);
    else if (Q_TipoCodBar->FieldByName(QStringLiteral("CODIGO_BARRA_PADRAO"))->AsInteger() == 1)
        canvas->Font()->SetColor(ui::clBlue);
    else
        canvas->Font()->SetColor(ui::clBlack);
    // The default drawing comes last because it uses the font colour chosen above. The selected
    // row of a focused grid is white even when it is the default type; otherwise the default type
    // is blue.
    DBGrid1->DefaultDrawColumnCell(Rect, DataCol, Column, State);
}

void TF_Banco_Detalhe::AdicionaOuModificaTipo(bool Novo)
{
    // Runs before either button is examined, so the bank is handled first even when the add or
    // change below turns out not to be possible.
    GravaBancoMantendoEdicao();
    if (Novo) {
        if (Utilizavel(bt_AdicionaTpCodBar))
            F_TipoCodBar->NovoRegistro(Q_TipoCodBar);
    } else if (Utilizavel(bt_ModificaTpCodBar) && !Q_TipoCodBar->IsEmpty()) {
        F_TipoCodBar->AlteraRegistro(Q_TipoCodBar);
    }
}

void TF_Banco_Detalhe::bt_AdicionaTpCodBarClick(core::TObject* Sender)
{
    AdicionaOuModificaTipo(true);
}

void TF_Banco_Detalhe::bt_ModificaTpCodBarClick(core::TObject* Sender)
{
    AdicionaOuModificaTipo(false);
}

// Deletes the current type, asking beforehand if layout rows depend on it. An unusable button ends
// it silently, while an empty or closed list gets a warning.
void TF_Banco_Detalhe::bt_ExcluirTpCodBarClick(core::TObject* Sender)
{
    if (!Utilizavel(bt_ExcluirTpCodBar))
        return;
    if (!Q_TipoCodBar->Active() || Q_TipoCodBar->IsEmpty()) {
        ui::Application->MessageBox(QStringLiteral("Não foi encontrado nenhum \"Tipo de CodBar\" para ser excluído!"),
                                    QStringLiteral(".:: Advertência ::."), ui::MB_OK | ui::MB_ICONWARNING);
        return;
    }
    const double tipo = Q_TipoCodBar->FieldByName(QStringLiteral("ID_TIPO_CODBAR"))->AsFloat();
    const QVariant campos = U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_FIN.CONFIG_BOLETO"), QStringLiteral("COUNT(1)"),
                                                     QStringLiteral("ID_TIPO_CODBAR"), {}, tipo);
    // A count of 3 gives true and brings up the question; a count of 0, or no value at all, gives
    // false and goes straight on to the deletion. Any answer but yes leaves the type and its rows
    // untouched.
    const bool comCampos = !campos.isNull() && campos.toDouble() >= 1;
    if (comCampos
        && ui::Application->MessageBox(QStringLiteral("Existem registros de campos para esse tipo de CodBar.\r"
                                                      "Deseja excluir eles para poder continuar?"),
                                       QStringLiteral(".:: Confirmação ::."), ui::MB_YESNO | ui::MB_ICONQUESTION)
               != ui::IDYES)
        return;
    // The layout rows go with the type, in the deletion's transaction and only once the user
    // confirmed that too: a "No" there keeps both.
    F_TipoCodBar->ExcluiComCampos(Q_TipoCodBar, comCampos);
    // Puts a bank record that is only being browsed into edit state. One already in insert or edit
    // is left alone, so changes pending there are not disturbed.
    if (lista_->Q_Banco->State() == db::dsBrowse)
        lista_->Q_Banco->Edit();
}

void TF_Banco_Detalhe::b_copiaTpCodBarClick(core::TObject* Sender)
{
    if (!Q_TipoCodBar->Active() || Q_TipoCodBar->IsEmpty()) {
        ui::Application->MessageBox(QStringLiteral("Não foi encontrado nenhum \"Tipo de CodBar\" para ser copiado!"),
                                    QStringLiteral(".:: Advertência ::."), ui::MB_OK | ui::MB_ICONWARNING);
        return;
    }
    // The id is kept because closing the query below loses the current row; Locate uses it to
    // bring the user back to the type that was copied.
    const QVariant atual = Q_TipoCodBar->FieldByName(QStringLiteral("ID_TIPO_CODBAR"))->Value();
    {
        // The inner block destroys the dialog before the list is reread. Source bank and type must
        // be set before ShowModal, as the copy takes the type id from the dialog's field.
        core::Owned<TF_Copia_Config_Boleto> copia(core::Create<TF_Copia_Config_Boleto>(this));
        copia->codigoBancoOrigem = CodigoBanco();
        copia->idTipoCodBarOrigem = atual.toDouble();
        // The cast to an integer keeps large codes readable: as a double, 1234567 would be turned
        // into "1.23457e+06" by QString::number.
        copia->L_BancoOrigem->SetCaption(QString::number(qint64(CodigoBanco())) + QStringLiteral(" - ")
                                         + lista_->Q_Banco->FieldByName(QStringLiteral("NOME"))->AsString());
        copia->L_TipoCodBarOrigem->SetCaption(Q_TipoCodBar->FieldByName(QStringLiteral("ID_TIPO_CODBAR"))->AsString()
                                              + QStringLiteral(" - ")
                                              + Q_TipoCodBar->FieldByName(QStringLiteral("DESCRICAO"))->AsString());
        copia->ShowModal();
    }
    // The dialog's result is not looked at, so the list is reread after a cancel as well. The
    // destination may be this same bank, in which case the copy belongs in the list too.
    Q_TipoCodBar->Close();
    Q_TipoCodBar->Open();
    Q_TipoCodBar->Locate(QStringLiteral("ID_TIPO_CODBAR"), atual);
}

// Gives a new type its key and bank at insertion, not at saving, so both are already there when
// Q_TipoCodBarBeforePost looks for another default. It starts as non-default, so an unchanged flag
// needs no such search.
void TF_Banco_Detalhe::Q_TipoCodBarAfterInsert(db::TDataSet& DataSet)
{
    DataSet.FieldByName(QStringLiteral("ID_TIPO_CODBAR"))
        ->SetAsFloat(U_NORIX::ProximaSequencia(QStringLiteral("NORIX_FIN.SQ_TIPO_CODBAR")));
    DataSet.FieldByName(QStringLiteral("CODIGO_BANCO"))->SetAsFloat(CodigoBanco());
    DataSet.FieldByName(QStringLiteral("CODIGO_BARRA_PADRAO"))->SetAsInteger(0);
}

// Looks for another default type of the same bank. The type's own id is left out so that saving
// the default again does not collide with itself: if type 5 is the default, saving 5 finds
// nothing, while marking type 7 finds 5 and returns true.
bool TF_Banco_Detalhe::ExisteCodBarPadrao()
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_ExisteCodBarPadrao"), QStringLiteral(
        R"(SELECT /*PRG#3467*/ CODIGO_BARRA_PADRAO
  FROM NORIX_FIN.TIPO_CODBAR
 WHERE CODIGO_BARRA_PADRAO = 1
   AND CODIGO_BANCO = :CODIGO_BANCO
   AND ID_TIPO_CODBAR <> :ID_TIPO_CODBAR)")));
    q->ParamByName(QStringLiteral("CODIGO_BANCO"))->SetAsFloat(Q_TipoCodBar->FieldByName(QStringLiteral("CODIGO_BANCO"))->AsFloat());
    q->ParamByName(QStringLiteral("ID_TIPO_CODBAR"))
        ->SetAsFloat(Q_TipoCodBar->FieldByName(QStringLiteral("ID_TIPO_CODBAR"))->AsFloat());
    q->Open();
    return !q->IsEmpty();
}

// Keeps at most one default per bank among types saved here. The query runs only for a type marked
// as default, and core::Abort stops the post, so the refused record is not written.
void TF_Banco_Detalhe::Q_TipoCodBarBeforePost(db::TDataSet& DataSet)
{
    const bool padrao = DataSet.FieldByName(QStringLiteral("CODIGO_BARRA_PADRAO"))->AsInteger() == 1;
    if (padrao && ExisteCodBarPadrao()) {
        ui::Application->MessageBox(
            QStringLiteral("Operação não permitida! Já existe um Tipo de Codigo de Barras Padrão para este Banco."),
            QStringLiteral(".:: Informação ::."), ui::MB_OK | ui::MB_ICONINFORMATION);
        core::Abort();
    }
}
