/*
 * Asks for the date and reason of a cancellation and, once confirmed, has the database cancel the
 * outgoing invoice of the row the caller's query stands on. The package call and its commit run
 * first, through a query of their own; only then is the row in the caller's list changed to match.
 * That query and its grid are shared with the caller, so the row must not move while the dialog is
 * open.
 */
#include "returns/U_Devolucao_Nota_Entrada_Cancela.h"

#include "framework/Componentes.h"
#include "core/Exceptions.h"
#include "platform/data/TQuery.h"

TF_Devolucao_Nota_Entrada_Cancela* F_Devolucao_Nota_Entrada_Cancela = nullptr;

// The query and the grid are kept as plain pointers and are not deleted here, so both must outlive
// the dialog.
TF_Devolucao_Nota_Entrada_Cancela::TF_Devolucao_Nota_Entrada_Cancela(core::TComponent* owner, db::TQuery* devolucoes,
                                                                     ui::TDBGrid* grade)
    : TFilter(owner), devolucoes_(devolucoes), grade_(grade)
{
    SetName(QStringLiteral("F_Devolucao_Nota_Entrada_Cancela"));
    SetCaption(QStringLiteral("Cancelamento de Nota Fiscal"));
    SetClientWidth(475);
    SetClientHeight(156);

    Label2 = new ui::TLabel(this);
    Label2->SetName(QStringLiteral("Label2"));
    Label2->SetParent(this);
    Label2->SetCaption(QStringLiteral("Data"));
    Label2->SetLeft(16);
    Label2->SetTop(52);
    AdrockDateTimeEdit1 = CriaDateEdit<ui::TDateEdit>(this, this, QStringLiteral("AdrockDateTimeEdit1"), 16, 70, 110);

    Label1 = new ui::TLabel(this);
    Label1->SetName(QStringLiteral("Label1"));
    Label1->SetParent(this);
    Label1->SetCaption(QStringLiteral("Motivo do Cancelamento"));
    Label1->SetLeft(16);
    Label1->SetTop(100);
    Edit1 = new ui::TEdit(this);
    Edit1->SetName(QStringLiteral("Edit1"));
    Edit1->SetParent(this);
    Edit1->SetBounds(16, 118, 440, 21);
    Edit1->SetMaxLength(40);

    OnShow = ui::Method(this, &TF_Devolucao_Nota_Entrada_Cancela::FormShow);
}

// The date goes back to today at each showing, replacing one typed before.
void TF_Devolucao_Nota_Entrada_Cancela::FormShow(core::TObject* Sender)
{
    AdrockDateTimeEdit1->SetDate(core::Date());
}

// A missing date or a blank reason moves the focus to its field and aborts, which skips both the
// server call and the base handler, so the entry can be corrected and confirmed again.
void TF_Devolucao_Nota_Entrada_Cancela::B_OKClick(core::TObject* Sender)
{
    if (ui::MessageDlg(QStringLiteral("Confirma o cancelamento da Nota de Saida!"), ui::mtInformation, ui::mbYesNo)
        == ui::mrYes) {
        const core::TDateTime data = AdrockDateTimeEdit1->Date();
        if (data.value == 0) {
            ui::MessageDlg(QStringLiteral("Data inválida !"), ui::mtError, {ui::mbOK});
            AdrockDateTimeEdit1->SetFocus();
            core::Abort();
        }
        // Trimming makes a reason of spaces alone count as empty.
        const QString motivo = Edit1->Text().trimmed();
        if (motivo.isEmpty()) {
            ui::MessageDlg(QStringLiteral("Informe um motivo válido !"), ui::mtError, {ui::mbOK});
            Edit1->SetFocus();
            core::Abort();
        }

        db::TQuery* lista = devolucoes_;
        core::Owned<db::TQuery> q(new db::TQuery(nullptr));
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        q->SQL.SetText(QStringLiteral(
            "BEGIN NORIX_MAT.PKG_NOTA_DEVOLUCAO.cancelar_nota(:sequencial_nota_saida, :data, :motivo  ); END;"));
        q->ParamByName(QStringLiteral("sequencial_nota_saida"))->SetValue(
            lista->FieldByName(QStringLiteral("sequencial_nota_saida"))->Value());
        q->ParamByName(QStringLiteral("data"))->SetAsDateTime(data);
        q->ParamByName(QStringLiteral("motivo"))->SetAsString(motivo);
        q->ExecSQL();
        q->Close();
        // The same query object carries the commit as a second statement, so it has to follow the
        // package call.
        q->SQL.SetText(QStringLiteral("commit "));
        q->ExecSQL();

        // The server has committed the cancellation: a list row that then fails its save checks is
        // put back rather than left half-edited; the list shows the new status once reopened.
        lista->Edit();
        try {
            lista->FieldByName(QStringLiteral("situacao_nota_saida"))->SetAsString(QStringLiteral("C"));
            lista->Post();
        } catch (...) {
            lista->Cancel();
            throw;
        }
        // The row shows what the server holds; kept as a pending change, the list's next apply
        // would write back every column as read when the list opened, over later work on the return.
        lista->CommitRecord();
        grade_->Canvas()->Font()->SetColor(ui::clRed);
    }
    // Reached after a cancellation and also after an answer other than Yes, which skips everything
    // above.
    TFilter::B_OKClick(Sender);
}
