/*
 * Lets the user record an occurrence on a payable title and fits the complement's entry to the
 * type chosen. The window edits the history dataset owned by the title detail, so the row is
 * shared with it. A code, typed or picked in the search, ends in DBEdit1Exit, which reads the type
 * through LeTipoOcorrencia, checks the permission and sets the mask, text and state of the
 * complement. That entry is not bound to data: its change handler copies the text to the row. A
 * second, simple form shows a text for reading only.
 */
#include "payables/U_Titulo_Pagar_Detalhe_Ocorrencia.h"

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "globals/U_NORIX.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "core/Exceptions.h"
#include "core/TDateTime.h"

TF_Titulo_Pagar_Detalhe_Ocorrencia* F_Titulo_Pagar_Detalhe_Ocorrencia = nullptr;

using namespace U_NORIX;

// Reads one occurrence type. An empty code or one with no row returns the structure untouched, so
// callers look at existe before they trust the other members.
TTipoOcorrencia LeTipoOcorrencia(const QVariant& id)
{
    TTipoOcorrencia t;
    if (!id.isValid() || id.isNull() || id.toString().trimmed().isEmpty())
        return t;
    // The query has no owner component; the Owned holder frees it on each return and on an
    // exception. The NVLs make an unset flag read as 0.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_TipoOcorrencia"), QStringLiteral(R"(SELECT /*PRG #4044*/ O.TIPO_COMPLEMENTO, O.DESCRICAO, O.CAMPO_MODIFICACAO, NVL(O.COMPLEMENTO, 0) COMPLEMENTO,
       NVL(O.ATUALIZA_TITULO, 0) ATUALIZA_TITULO,
       NORIX_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(O.ID_OCORRENCIA_PAGAR) PERMISSAO_USUARIO
  FROM NORIX_FIN.OCORRENCIA_PAGAR O
 WHERE O.ID_OCORRENCIA_PAGAR = :ID_OCORRENCIA_PAGAR)")));
    q->ParamByName(QStringLiteral("ID_OCORRENCIA_PAGAR"))->SetValue(id);
    q->Open();
    if (q->IsEmpty())
        return t;
    t.existe = true;
    t.descricao = q->FieldByName(QStringLiteral("DESCRICAO"))->AsString();
    t.tipoComplemento = q->FieldByName(QStringLiteral("TIPO_COMPLEMENTO"))->AsString();
    t.campoModificacao = q->FieldByName(QStringLiteral("CAMPO_MODIFICACAO"))->AsString();
    t.complemento = q->FieldByName(QStringLiteral("COMPLEMENTO"))->AsInteger();
    t.atualizaTitulo = q->FieldByName(QStringLiteral("ATUALIZA_TITULO"))->AsInteger();
    t.permissao = q->FieldByName(QStringLiteral("PERMISSAO_USUARIO"))->AsInteger();
    return t;
}

// The controls are bound to the detail's Q_HistoricoOcorrencia, so that query has to exist before
// this window is created and must stay alive as long as it does.
TF_Titulo_Pagar_Detalhe_Ocorrencia::TF_Titulo_Pagar_Detalhe_Ocorrencia(core::TComponent* owner,
                                                                       TF_Titulo_Pagar_Detalhe* detalhe)
    : TF_DetailGrid2(owner), detalhe_(detalhe)
{
    SetName(QStringLiteral("F_Titulo_Pagar_Detalhe_Ocorrencia"));
    SetCaption(QStringLiteral("Detalhes Ocorrências"));
    SetClientWidth(560);
    SetClientHeight(300);
    db::TDataSource* fonte = CriaFonte(this, QStringLiteral("DS_Ocorrencia"), detalhe->Q_HistoricoOcorrencia);
    auto* painel = CriaPainel(this, this, QStringLiteral("Panel1"), ui::alClient);
    DBDateEdit1 = CriaCampoRotulado<ui::TDBDateEdit>(this, painel, QStringLiteral("DBDateEdit1"), QStringLiteral("Data"),
                                                     fonte, QStringLiteral("DATA"), 8, 24, 100);
    DBEdit1 = CriaCampoRotulado<ui::TDBEdit>(this, painel, QStringLiteral("DBEdit1"), QStringLiteral("Ocorrência"), fonte,
                                             QStringLiteral("ID_OCORRENCIA_PAGAR"), 8, 66, 70);
    b_ocorrencia = CriaBotaoPesquisa(this, painel, QStringLiteral("b_ocorrencia"), 79, 66);
    DBText_Descricao = CriaComponente<ui::TDBText>(this, painel, QStringLiteral("DBText_Descricao"));
    DBText_Descricao->SetBounds(106, 69, 440, 17);
    DBText_Descricao->SetDataSource(fonte);
    DBText_Descricao->SetDataField(QStringLiteral("DESCRICAO_OCORRENCIA"));
    CriaLabel(this, painel, QStringLiteral("Lb_AdrockMaskEdit1"), QStringLiteral("Complemento"), 8, 92);
    // A plain mask edit with no data source: the mask changes with the type, and
    // AdrockMaskEdit1Change carries the text to COMPLEMENTO.
    AdrockMaskEdit1 = CriaComponente<ui::TMaskEdit>(this, painel, QStringLiteral("AdrockMaskEdit1"));
    AdrockMaskEdit1->SetBounds(8, 108, 200, 21);
    DBMemo1 = CriaCampoRotulado<ui::TDBMemo>(this, painel, QStringLiteral("DBMemo1"), QStringLiteral("Observação"), fonte,
                                             QStringLiteral("OBSERVACAO"), 8, 150, 540);
    DBMemo1->SetHeight(100);
    DBMemo1->SetMaxLength(1024);

    b_ocorrencia->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe_Ocorrencia::b_ocorrenciaClick);
    DBEdit1->OnExit = ui::Method(this, &TF_Titulo_Pagar_Detalhe_Ocorrencia::DBEdit1Exit);
    // F3 in the code field does the same as a click on the search button.
    DBEdit1->OnKeyDown = ui::ClickOnF3(b_ocorrencia);
    AdrockMaskEdit1->OnChange = ui::Method(this, &TF_Titulo_Pagar_Detalhe_Ocorrencia::AdrockMaskEdit1Change);
}

db::TQuery* TF_Titulo_Pagar_Detalhe_Ocorrencia::Historico() const
{
    return detalhe_->Q_HistoricoOcorrencia;
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::FormShow(core::TObject* Sender)
{
    FirstTabField = DBDateEdit1;
    TF_DetailGrid2::FormShow(Sender);
    DBDateEdit1->SetEnabled(false);
    // The window may be shown again after a type that left a mask or a disabled, greyed entry, so
    // the complement goes back to a plain, open one.
    AdrockMaskEdit1->SetEditMask(QString());
    AdrockMaskEdit1->Clear();
    AdrockMaskEdit1->SetEnabled(true);
    AdrockMaskEdit1->SetColor(ui::clWindow);
    if (DBEdit1->CanFocus())
        DBEdit1->SetFocus();
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::b_ocorrenciaClick(core::TObject*)
{
    if (DBEdit1->CanFocus())
        DBEdit1->SetFocus();
    db::TQuery* q = F_PesquisaGlobal->Query;
    q->Close();
    // The search lists only types the user may use. A code typed by hand does not pass through it,
    // which is why DBEdit1Exit tests the permission again.
    q->SQL.SetText(QStringLiteral(R"(SELECT /*PRG #4044*/ O.DESCRICAO "Descrição", O.ID_OCORRENCIA_PAGAR "Código"
  FROM NORIX_FIN.OCORRENCIA_PAGAR O
 WHERE NORIX_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(O.ID_OCORRENCIA_PAGAR) = 1
   AND UPPER(O.DESCRICAO) LIKE :WordSearch
 ORDER BY O.DESCRICAO)"));
    // The search returns the second column, the code, and not the description shown first.
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->WordSearch = true;
    const QVariant codigo = F_PesquisaGlobal->Open();
    if (!codigo.isValid() || codigo.isNull())
        return;
    db::TQuery* h = Historico();
    // A field can be written only in edit or insert, so a row merely being viewed is put in edit
    // first.
    if (h->State() != db::dsEdit && h->State() != db::dsInsert)
        h->Edit();
    h->FieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR"))->SetValue(codigo);
    // Setting the field from code does not make the control lose the focus, so the exit handler is
    // called by hand to apply the type.
    DBEdit1Exit(DBEdit1);
}

// Applies the type whose code is in the row: permission, complement, description. A refusal shows
// its message, returns the focus to the code and aborts whatever was going on.
void TF_Titulo_Pagar_Detalhe_Ocorrencia::DBEdit1Exit(core::TObject*)
{
    db::TQuery* h = Historico();
    if (h->State() != db::dsEdit && h->State() != db::dsInsert)
        return;
    const TTipoOcorrencia tipo = LeTipoOcorrencia(h->FieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR"))->Value());
    db::TField* complemento = h->FieldByName(QStringLiteral("COMPLEMENTO"));
    const auto foca = [this] {
        if (DBEdit1->CanFocus())
            DBEdit1->SetFocus();
    };
    if (tipo.existe) {
        // The mask of the former type goes first, or a text such as "." would be forced into a
        // date mask.
        AdrockMaskEdit1->SetEditMask(QString());
        if (tipo.permissao == 0) {
            ui::MessageDlg(detalhe_->MensagemSemPermissaoOcorrencia(tipo.descricao), ui::mtError, {ui::mbOK});
            foca();
            core::Abort();
        }
        // The type takes a complement: "D" asks for a date, "C" for a text that starts from the
        // title's own number or its bank number, depending on campoModificacao. Where there is
        // nothing to type, a "." fills the entry and it is disabled.
        if (tipo.complemento == 1) {
            AdrockMaskEdit1->SetEnabled(true);
            AdrockMaskEdit1->SetColor(ui::clWindow);
            if (tipo.tipoComplemento == QLatin1String("D")) {
                // The 0 in the second part leaves the slashes out of the text, so 31/12/2024
                // reaches the row as 31122024.
                AdrockMaskEdit1->SetEditMask(QStringLiteral("!99/99/0000;0;"));
            } else if (tipo.tipoComplemento == QLatin1String("C")) {
                if (tipo.campoModificacao == QLatin1String("U")) {
                    AdrockMaskEdit1->SetText(detalhe_->Titulo()->FieldByName(QStringLiteral("NUMERO_TITULO"))->AsString());
                } else if (tipo.campoModificacao == QLatin1String("R")) {
                    AdrockMaskEdit1->SetText(
                        detalhe_->Titulo()->FieldByName(QStringLiteral("NUMERO_TITULO_BANCO"))->AsString());
                } else if (tipo.campoModificacao == QLatin1String("G")) {
                    AdrockMaskEdit1->SetText(QStringLiteral("."));
                    AdrockMaskEdit1->SetEnabled(false);
                    AdrockMaskEdit1->SetColor(ui::clBtnFace);
                }
            } else if (tipo.tipoComplemento == QLatin1String("V")) {
                AdrockMaskEdit1->SetText(QStringLiteral("."));
                // Written directly as well, because the change handler need not fire when the
                // entry already shows a ".".
                complemento->SetAsString(QStringLiteral("."));
                AdrockMaskEdit1->SetEnabled(false);
            }
        } else {
            AdrockMaskEdit1->SetText(QStringLiteral("."));
            complemento->SetAsString(QStringLiteral("."));
            AdrockMaskEdit1->SetEnabled(false);
            AdrockMaskEdit1->SetColor(ui::clMenu);
        }
    }
    // The description is copied to the row so the label beside the code follows it at once. An
    // empty code only clears it and is no error.
    db::TField* descricao = h->FieldByName(QStringLiteral("DESCRICAO_OCORRENCIA"));
    if (tipo.existe)
        descricao->SetAsString(tipo.descricao);
    else
        descricao->Clear();
    // An unknown type is refused where it is typed, not only when the row is saved.
    if (!tipo.existe && !h->FieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR"))->IsNull()) {
        ui::MessageDlg(QStringLiteral("Ocorrência não cadastrada! Por favor, verifique!"), ui::mtError, {ui::mbOK});
        foca();
        core::Abort();
    }
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::AdrockMaskEdit1Change(core::TObject*)
{
    db::TQuery* h = Historico();
    // The entry's text is also changed by code while no row is being edited, as in FormShow;
    // writing to the field then would raise an error.
    if (h->State() != db::dsEdit && h->State() != db::dsInsert)
        return;
    // A date mask left blank reads as spaces: that is no complement.
    h->FieldByName(QStringLiteral("COMPLEMENTO"))->SetAsString(AdrockMaskEdit1->Text().trimmed());
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::B_NovoClick(core::TObject* Sender)
{
    // Moving the focus makes a data-bound control being typed in write its text to the row before
    // the base class starts the new record.
    if (DBEdit1->CanFocus())
        DBEdit1->SetFocus();
    TF_DetailGrid2::B_NovoClick(Sender);
}

// Shows a text in a memo that fills the window; the user can scroll and copy it but not change it.
TF_Titulo_Pagar_Ocorrencia::TF_Titulo_Pagar_Ocorrencia(core::TComponent* owner) : TF_Single_Form5(owner)
{
    SetName(QStringLiteral("F_Titulo_Pagar_Ocorrencia"));
    SetCaption(QStringLiteral("Observação"));
    SetClientWidth(520);
    SetClientHeight(300);
    mObservacao = CriaComponente<ui::TMemo>(this, this, QStringLiteral("mObservacao"));
    mObservacao->SetAlign(ui::alClient);
    mObservacao->SetReadOnly(true);
}

void TF_Titulo_Pagar_Ocorrencia::FormCreate(core::TObject* Sender)
{
    TF_Single_Form5::FormCreate(Sender);
    // The memo starts blank, so whoever shows the form has to fill it after creation.
    mObservacao->Lines()->Clear();
}
