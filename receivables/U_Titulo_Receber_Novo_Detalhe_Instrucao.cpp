/*
 * Two windows over one row of a title's collection instructions: one to enter or consult it, the
 * other to show its observation with more room. Controls are bound to the data source given to the
 * constructor, while the first window's checks and writes go through MainTable, so both must stand
 * for the same dataset. On showing, the states of that row and of the title decide what can be
 * changed. A code typed or picked in the search goes through the same exit handler, which checks
 * it and fills in the complement and the description.
 */
#include "receivables/U_Titulo_Receber_Novo_Detalhe_Instrucao.h"

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "core/TDateTime.h"
#include "platform/ui/Dialogs.h"
#include "receivables/EntradaCampos.h"
#include "receivables/U_Titulo_Receber_Novo.h"

using namespace U_NORIX;

namespace {
using JanelaInstrucao = TF_Titulo_Receber_Novo_Detalhe_Instrucao;
}

TF_Titulo_Receber_Novo_Detalhe_Instrucao::TF_Titulo_Receber_Novo_Detalhe_Instrucao(core::TComponent* owner,
                                                                                   db::TDataSource* instrucao)
    : TF_DetailGrid2(owner)
{
    SetName(QStringLiteral("F_Titulo_Receber_Novo_Detalhe_Instrucao"));
    SetCaption(QStringLiteral("Detalhes Instrução"));
    SetClientWidth(520);
    SetClientHeight(300);
    ui::TPanel* p = CriaPainel(this, this, QStringLiteral("Panel1"), ui::alClient, 0);
    DBDate_Data = CriaCampoRotulado<ui::TDBDateEdit>(this, p, QStringLiteral("DBDate_Data"), QStringLiteral("Data"), instrucao,
                                                     QStringLiteral("DATA"), 12, 26, 110);
    DBEdit_Instrucao = CriaCampoRotulado<ui::TDBEdit>(this, p, QStringLiteral("DBEdit_Instrucao"), QStringLiteral("Instrução"),
                                                      instrucao, QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"), 12, 66, 70);
    DBEdit_Instrucao->OnExit = ui::Method(this, &JanelaInstrucao::DBEdit_InstrucaoExit);
    b_instrucao = CriaBotaoPesquisa(this, p, QStringLiteral("b_instrucao"), 84, 66);
    b_instrucao->OnClick = ui::Method(this, &JanelaInstrucao::b_instrucaoClick);
    // The description is shown from the row itself; DBEdit_InstrucaoExit writes it there after a
    // valid code.
    DBText_Descricao = CriaComponente<ui::TDBText>(this, p, QStringLiteral("DBText_Descricao"));
    DBText_Descricao->SetBounds(110, 69, 390, 18);
    DBText_Descricao->SetDataSource(instrucao);
    DBText_Descricao->SetDataField(QStringLiteral("DESCRICAO"));
    DBEdit_Complemento = CriaCampoRotulado<ui::TDBEdit>(this, p, QStringLiteral("DBEdit_Complemento"),
                                                        QStringLiteral("Complemento"), instrucao, QStringLiteral("COMPLEMENTO"),
                                                        12, 106, 200);
    CriaLabel(this, p, QStringLiteral("Lb_Observacao"), QStringLiteral("Observação"), 12, 134);
    DBMemo_Observacao = CriaComponente<ui::TDBMemo>(this, p, QStringLiteral("DBMemo_Observacao"));
    DBMemo_Observacao->SetBounds(12, 150, 490, 120);
    DBMemo_Observacao->SetDataSource(instrucao);
    DBMemo_Observacao->SetDataField(QStringLiteral("OBSERVACAO"));
    DBMemo_Observacao->SetMaxLength(1024);
    // F3 in the instruction opens its search.
    OnKeyDown = [this](core::TObject*, int& key, ui::TShiftState) {
        // The button's state is checked too, since FormShow disables it on an existing row and F3
        // must not get around that. Setting key to 0 marks the key as used.
        if (key == ui::VK_F3 && DBEdit_Instrucao->Focused() && b_instrucao->Enabled()) {
            key = 0;
            b_instrucao->Click();
        }
    };
    FirstTabField = DBDate_Data;
}

db::TField* TF_Titulo_Receber_Novo_Detalhe_Instrucao::Campo(const char* nome) const
{
    return MainTable->FieldByName(QLatin1String(nome));
}

// Sets what can be edited each time the window opens, as the same window serves new and existing
// rows. On an existing row the controls listed below are locked, and the observation is left
// alone.
void TF_Titulo_Receber_Novo_Detalhe_Instrucao::FormShow(core::TObject* Sender)
{
    FirstTabField = DBDate_Data;
    TF_DetailGrid2::FormShow(Sender);
    const bool nova = MainTable->State() == db::dsInsert;
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{DBDate_Data, DBEdit_Instrucao, DBEdit_Complemento,
                                                                DBText_Descricao, b_instrucao})
        c->SetEnabled(nova);
    // The title's state narrows the date further: it stays open only for a new row on a title that
    // is neither being inserted nor edited.
    const db::TDataSetState titulo = F_Titulo_Receber_Novo->Q_Titulo_Receber->State();
    if (titulo == db::dsInsert) {
        // A new title gives its instruction the server's day without the time, so 14:37 becomes
        // 00:00 of the same day and the clock of the workstation does not matter.
        if (nova)
            Campo("DATA")->SetAsDateTime(core::TDateTime(DataHoraServidor().dateOnly()));
        DBDate_Data->SetEnabled(false);
    } else if (titulo == db::dsEdit) {
        DBDate_Data->SetEnabled(false);
    }
    if (DBEdit_Instrucao->CanFocus())
        DBEdit_Instrucao->SetFocus();
}

// Checks the typed code and adapts the complement to it. The steps go from refusal to writing: an
// unknown or forbidden code is dealt with before the mask, the complement or the description is
// touched.
void TF_Titulo_Receber_Novo_Detalhe_Instrucao::DBEdit_InstrucaoExit(core::TObject*)
{
    if (MainTable->State() != db::dsInsert && MainTable->State() != db::dsEdit)
        return;
    if (DBEdit_Instrucao->Text().trimmed().isEmpty()) {
        Campo("COMPLEMENTO")->Clear();
        return;
    }
    // A code that exists but is not visible for receivables returns no row and counts as invalid.
    // The permission is read as a column and not used as a filter, so a forbidden code gets its
    // own message with the description.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Instrucao_Cobranca"), QStringLiteral(R"(SELECT DESCRICAO, COMPLEMENTO, TIPO_COMPLEMENTO,
       NORIX_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO(CODIGO_INSTRUCAO_COBRANCA) PERMISSAO
  FROM NORIX_FIN.INSTRUCAO_COBRANCA
 WHERE CODIGO_INSTRUCAO_COBRANCA = :CODIGO
   AND VISIVEL_TITULO_RECEBER = 1)")));
    q->ParamByName(QStringLiteral("CODIGO"))->SetAsFloat(Campo("CODIGO_INSTRUCAO_COBRANCA")->AsFloat());
    q->Open();
    if (q->IsEmpty())
        receber::Aviso(QStringLiteral("A instrução de cobrança informada não é válida."), DBEdit_Instrucao, ui::mtError);
    if (q->FieldByName(QStringLiteral("PERMISSAO"))->AsInteger() == 0) {
        ui::MessageDlg(QStringLiteral("Operação não permitida! Usuário: \"") + UsuarioBanco()
                           + QStringLiteral("\", não tem permissão na instrução de cobrança: \"")
                           + q->FieldByName(QStringLiteral("DESCRICAO"))->AsString() + QStringLiteral("\".  Por favor, verifique"),
                       ui::mtInformation, {ui::mbOK});
        // Abort leaves by an exception, so the caller's remaining steps are skipped as well.
        core::Abort();
    }
    // The mask of the instruction chosen before must go first, or a date mask would stay on a
    // complement that is free text.
    DBEdit_Complemento->SetEditMask(QString());
    if (q->FieldByName(QStringLiteral("COMPLEMENTO"))->AsInteger() == 1) {
        DBEdit_Complemento->SetEnabled(true);
        DBEdit_Complemento->SetColor(ui::clWindow);
        DBEdit_Complemento->SetReadOnly(false);
        const QString tipo = q->FieldByName(QStringLiteral("TIPO_COMPLEMENTO"))->AsString();
        // Type D takes a date: in the mask a 9 may be left blank and a 0 must be filled, so the
        // year needs all four digits. Type V gets a fixed "." that cannot be typed over, and other
        // types stay free text.
        if (tipo == QLatin1String("D"))
            DBEdit_Complemento->SetEditMask(QStringLiteral("99/99/0000"));
        else if (tipo == QLatin1String("V")) {
            Campo("COMPLEMENTO")->SetAsString(QStringLiteral("."));
            DBEdit_Complemento->SetReadOnly(true);
        }
    } else {
        // An instruction without a complement still stores ".", and the box is greyed and locked;
        // the branch above undoes this when another instruction is chosen.
        Campo("COMPLEMENTO")->SetAsString(QStringLiteral("."));
        DBEdit_Complemento->SetEnabled(false);
        DBEdit_Complemento->SetColor(ui::clMenu);
    }
    Campo("DESCRICAO")->SetValue(q->FieldByName(QStringLiteral("DESCRICAO"))->Value());
}

void TF_Titulo_Receber_Novo_Detalhe_Instrucao::b_instrucaoClick(core::TObject*)
{
    if (DBEdit_Instrucao->CanFocus())
        DBEdit_Instrucao->SetFocus();
    // The search applies the same visibility and permission conditions as the exit handler, so
    // what it offers is what the handler accepts. The result goes into the code field, so the
    // second column must remain the code.
    const QVariant v = PesquisaGlobal(QStringLiteral(R"(SELECT /*PRG #4050*/ DESCRICAO "Descrição", CODIGO_INSTRUCAO_COBRANCA "Código"
  FROM NORIX_FIN.INSTRUCAO_COBRANCA
 WHERE UPPER(DESCRICAO) LIKE :WordSearch
   AND VISIVEL_TITULO_RECEBER = 1
   AND NORIX_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO(CODIGO_INSTRUCAO_COBRANCA) = 1)"),
                                      2, true);
    if (!receber::Escolhido(v) || (MainTable->State() != db::dsInsert && MainTable->State() != db::dsEdit))
        return;
    Campo("CODIGO_INSTRUCAO_COBRANCA")->SetValue(v);
    // Setting the field from code does not fire OnExit, so the handler is called here to check the
    // code and fill in the rest.
    DBEdit_InstrucaoExit(DBEdit_Instrucao);
}

void TF_Titulo_Receber_Novo_Detalhe_Instrucao::B_NovoClick(core::TObject* Sender)
{
    // A data-bound edit hands its text to the row when it loses the focus, so the focus moves
    // before the base class acts on the row.
    if (DBEdit_Instrucao->CanFocus())
        DBEdit_Instrucao->SetFocus();
    TF_DetailGrid2::B_NovoClick(Sender);
}

// --- the observation

TF_Titulo_Receber_Novo_Observacao_Instrucao::TF_Titulo_Receber_Novo_Observacao_Instrucao(core::TComponent* owner,
                                                                                         db::TDataSource* instrucao)
    : TFilter(owner)
{
    SetName(QStringLiteral("F_Titulo_Receber_Novo_Observacao_Instrucao"));
    SetCaption(QStringLiteral("Observação Instrução"));
    SetClientWidth(520);
    SetClientHeight(260);
    // There is nothing to confirm or cancel in this window, so OK becomes the exit button and
    // Cancel is hidden.
    B_OK->SetCaption(QStringLiteral("&Sair"));
    B_Cancela->SetVisible(false);
    DBMemo_Observacao = CriaComponente<ui::TDBMemo>(this, this, QStringLiteral("DBMemo_Observacao"));
    DBMemo_Observacao->SetAlign(ui::alClient);
    DBMemo_Observacao->SetDataSource(instrucao);
    DBMemo_Observacao->SetDataField(QStringLiteral("OBSERVACAO"));
    DBMemo_Observacao->SetMaxLength(1024);
    OnShow = ui::Method(this, &TF_Titulo_Receber_Novo_Observacao_Instrucao::FormShow);
}

void TF_Titulo_Receber_Novo_Observacao_Instrucao::FormShow(core::TObject*)
{
    // The scroll bar is chosen by length on showing: 500 characters get none, 501 get a vertical
    // one. Text typed afterwards does not change it until the next showing.
    const bool longa = DBMemo_Observacao->Text().size() > 500;
    DBMemo_Observacao->SetScrollBars(longa ? ui::ssVertical : ui::ssNone);
}
