/*
 * Edits one row of a payable title's financial distribution: its value, its empenho or accounting
 * account, its cost object, an accounting history and a note. The rows live in the detail window's
 * query, reached through detalhe_, and the controls are bound to that window's data source. Typed
 * and searched codes end in the same exit handlers, which check the code, fill in its description
 * and abort on a bad one. The setting plano_contas_unificado, read when the window is shown,
 * decides which queries and messages apply; when it is 1, verifica_conta_contabil must load the
 * account before its flags are read. Saving repeats the exit checks first, and returns are posted
 * and applied here instead of by the base class.
 */
#include "payables/U_Titulo_Pagar_Detalhe_Custo.h"

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "globals/U_NORIX.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "core/Exceptions.h"

TF_Titulo_Pagar_Detalhe_Custo* F_Titulo_Pagar_Detalhe_Custo = nullptr;

using namespace U_NORIX;

namespace {

// Zero and an empty string count as chosen here, which is why MostraConta adds its own test for
// empty text.
bool EscolhidoCusto(const QVariant& v)
{
    return v.isValid() && !v.isNull();
}

} // namespace

// Cost objects granted to the employee whose USERNAME is the Oracle session user. The text is
// placed inside IN (...) in the queries below, so it has to stay a select of one column, with no
// parameters and no closing semicolon.
const char* const ObjetosCustoDoUsuario = R"(SELECT OCF.CODIGO_OBJETO_CUSTO FROM NORIX_GER.OBJETO_CUSTO_FUNCIONARIO OCF
  JOIN NORIX_RH.FUNCIONARIO FU ON FU.ID_FUNCIONARIO = OCF.ID_FUNCIONARIO
 WHERE FU.USERNAME = USER)";

// detalhe must not be null and must already have its data sources, since fonte_ is taken from it
// before the body runs. The pointer is kept and used by nearly every handler, so the detail window
// has to outlive this one.
TF_Titulo_Pagar_Detalhe_Custo::TF_Titulo_Pagar_Detalhe_Custo(core::TComponent* owner, TF_Titulo_Pagar_Detalhe* detalhe)
    : TF_DetailGrid2(owner), detalhe_(detalhe), fonte_(detalhe->DS_Custo_Titulo_Pagar)
{
    SetName(QStringLiteral("F_Titulo_Pagar_Detalhe_Custo"));
    SetCaption(QStringLiteral("Distribuição Financeira"));
    SetClientWidth(600);
    SetClientHeight(390);

    Panel1 = CriaPainel(this, this, QStringLiteral("Panel1"), ui::alTop, 60);
    CriaLabel(this, Panel1, QStringLiteral("Lb_Distribuido"), QStringLiteral("Distribuído"), 8, 6);
    DBText_Distribuido = CriaComponente<ui::TDBText>(this, Panel1, QStringLiteral("DBText_Distribuido"));
    DBText_Distribuido->SetBounds(8, 24, 120, 17);
    DBText_Distribuido->SetDataSource(detalhe->DS_Total_Custo);
    DBText_Distribuido->SetDataField(QStringLiteral("VALOR_DISTRIBUIDO"));
    CriaLabel(this, Panel1, QStringLiteral("Lb_ADistribuir"), QStringLiteral("A Distribuir"), 140, 6);
    DBText_ADistribuir = CriaComponente<ui::TDBText>(this, Panel1, QStringLiteral("DBText_ADistribuir"));
    DBText_ADistribuir->SetBounds(140, 24, 120, 17);
    DBEdit1 = CriaCampoRotulado<ui::TDBEdit>(this, Panel1, QStringLiteral("DBEdit1"), QStringLiteral("Valor"), fonte_,
                                             QStringLiteral("VALOR"), 280, 24, 110);

    GroupBox1 = CriaComponente<ui::TGroupBox>(this, this, QStringLiteral("GroupBox1"));
    GroupBox1->SetCaption(QStringLiteral("Destino"));
    GroupBox1->SetAlign(ui::alClient);
    Label_Empenho = CriaLabel(this, GroupBox1, QStringLiteral("Label_Empenho"), QStringLiteral("Empenho"), 8, 18);
    DBEdit3 = CriaDBEdit(this, GroupBox1, QStringLiteral("DBEdit3"), fonte_, QStringLiteral("CODIGO_EMPENHO"), 8, 34, 100);
    b_empenho = CriaBotaoPesquisa(this, GroupBox1, QStringLiteral("b_empenho"), 109, 34);
    DBText_Empenho = CriaComponente<ui::TDBText>(this, GroupBox1, QStringLiteral("DBText_Empenho"));
    DBText_Empenho->SetBounds(136, 37, 440, 17);
    DBText_Empenho->SetDataSource(fonte_);
    DBText_Empenho->SetDataField(QStringLiteral("DESCRICAO_EMPENHO"));
    CriaLabel(this, GroupBox1, QStringLiteral("Label_Objeto"), QStringLiteral("Objeto Custo"), 8, 60);
    DBEdit2 = CriaDBEdit(this, GroupBox1, QStringLiteral("DBEdit2"), fonte_, QStringLiteral("CODIGO_OBJETO_CUSTO"), 8, 76, 100);
    b_objeto = CriaBotaoPesquisa(this, GroupBox1, QStringLiteral("b_objeto"), 109, 76);
    DBText_Objeto = CriaComponente<ui::TDBText>(this, GroupBox1, QStringLiteral("DBText_Objeto"));
    DBText_Objeto->SetBounds(136, 79, 440, 17);
    DBText_Objeto->SetDataSource(fonte_);
    DBText_Objeto->SetDataField(QStringLiteral("DESCRICAO_OBJETO_CUSTO"));
    L_Conta_Contabil = CriaLabel(this, GroupBox1, QStringLiteral("L_Conta_Contabil"), QString(), 8, 104);
    DBMemo1 = CriaCampoRotulado<ui::TDBMemo>(this, GroupBox1, QStringLiteral("DBMemo1"), QStringLiteral("Observaçâo"),
                                             fonte_, QStringLiteral("OBSERVACAO"), 8, 142, 570);
    DBMemo1->SetHeight(70);
    DBMemo1->SetMaxLength(500);
    Panelhistorico = CriaComponente<ui::TPanel>(this, GroupBox1, QStringLiteral("Panelhistorico"));
    Panelhistorico->SetCaption(QString());
    Panelhistorico->SetBounds(4, 218, 580, 48);
    DBEdit4 = CriaCampoRotulado<ui::TDBEdit>(this, Panelhistorico, QStringLiteral("DBEdit4"),
                                             QStringLiteral("Histórico Contábil"), fonte_,
                                             QStringLiteral("CODIGO_HISTORICO"), 4, 20, 80);
    btn_historico = CriaBotaoPesquisa(this, Panelhistorico, QStringLiteral("btn_historico"), 85, 20);
    DBText_Historico = CriaComponente<ui::TDBText>(this, Panelhistorico, QStringLiteral("DBText_Historico"));
    DBText_Historico->SetBounds(112, 23, 460, 17);
    DBText_Historico->SetDataSource(fonte_);
    DBText_Historico->SetDataField(QStringLiteral("DESCRICAO_HISTORICO"));

    // Finds the accounting account whose CONTA equals the empenho code, in the title's company or
    // in a company that has it as a branch. POSSUI_OBJETO_CUSTO is a count, not a flag.
    // DECODE(COUNT(*), 1, MIN(...)) gives the object's code and description only when exactly one
    // is linked: with one object 12 it gives 12, with none or three it gives null.
    Q_ContaContabil = CriaQuery(this, QStringLiteral("Q_ContaContabil"), QStringLiteral(R"(SELECT /*PRG #4046*/ NVL(C.POSSUI_CENTRO_CUSTO, 0) POSSUI_CENTRO_CUSTO,
       (SELECT COUNT(*) FROM NORIX_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO
         WHERE CO.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL) POSSUI_OBJETO_CUSTO,
       (SELECT DECODE(COUNT(*), 1, MIN(CO.CODIGO_OBJETO_CUSTO)) FROM NORIX_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO
         WHERE CO.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL) CODIGO_OBJETO_CUSTO,
       (SELECT DECODE(COUNT(*), 1, MIN(O.DESCRICAO)) FROM NORIX_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO
          JOIN NORIX_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = CO.CODIGO_OBJETO_CUSTO
         WHERE CO.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL) DESCRICAO,
       C.CODIGO_CONTA_CONTABIL, C.CONTA
  FROM NORIX_GER.EMPENHO E, NORIX_FIS.CONTA_CONTABIL C
 WHERE E.CODIGO_EMPENHO = C.CONTA AND E.CODIGO_EMPENHO = :CODIGO_EMPENHO
   AND (C.CODIGO_EMPRESA = :CODIGO_EMPRESA
        OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM NORIX_FIS.FILIAL F
                                 WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA)))"));

    // Each code field gets the same wiring: the button opens the search, F3 in the field clicks
    // the button, and leaving the field runs the check. B_GravaClick counts on the checks being
    // attached to OnExit.
    b_empenho->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe_Custo::b_empenhoClick);
    DBEdit3->OnExit = ui::Method(this, &TF_Titulo_Pagar_Detalhe_Custo::DBEdit3Exit);
    DBEdit3->OnKeyDown = ui::ClickOnF3(b_empenho);
    b_objeto->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe_Custo::b_objetoClick);
    DBEdit2->OnExit = ui::Method(this, &TF_Titulo_Pagar_Detalhe_Custo::DBEdit2Exit);
    DBEdit2->OnKeyDown = ui::ClickOnF3(b_objeto, true);
    btn_historico->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe_Custo::btn_historicoClick);
    DBEdit4->OnExit = ui::Method(this, &TF_Titulo_Pagar_Detalhe_Custo::DBEdit4Exit);
    DBEdit4->OnKeyDown = ui::ClickOnF3(btn_historico, true);
    FirstTabField = DBEdit1;
}

// The detail window's own query, not a copy: whatever is set through Campo is at once a change to
// the title's distribution.
db::TQuery* TF_Titulo_Pagar_Detalhe_Custo::Custo() const
{
    return detalhe_->Q_Custo_Titulo_Pagar;
}

db::TField* TF_Titulo_Pagar_Detalhe_Custo::Campo(const char* nome) const
{
    return Custo()->FieldByName(QLatin1String(nome));
}

// Insert counts as editing as well as edit, so the handlers also fill a row that has just been
// added.
bool TF_Titulo_Pagar_Detalhe_Custo::Editando() const
{
    return Custo()->State() == db::dsEdit || Custo()->State() == db::dsInsert;
}

bool TF_Titulo_Pagar_Detalhe_Custo::Devolucao() const
{
    return detalhe_->Devolucao();
}

// Gives 0 when the query is closed or found no account, so callers can ask without testing the
// query first.
double TF_Titulo_Pagar_Detalhe_Custo::possui_centro_custo() const
{
    return Q_ContaContabil->Active() && !Q_ContaContabil->IsEmpty()
               ? Q_ContaContabil->FieldByName(QStringLiteral("POSSUI_CENTRO_CUSTO"))->AsFloat()
               : 0;
}

// The number of cost objects linked to the account: 0, 1 or more. The searches compare it with 1
// to decide whether to restrict the list.
double TF_Titulo_Pagar_Detalhe_Custo::possui_objeto_custo() const
{
    return Q_ContaContabil->Active() && !Q_ContaContabil->IsEmpty()
               ? Q_ContaContabil->FieldByName(QStringLiteral("POSSUI_OBJETO_CUSTO"))->AsFloat()
               : 0;
}

// Without an account this is 0 rather than null. possui_objeto_custo is then 0 too, so the
// condition :OBJETOS_DA_CONTA <= 1 already holds and the account filter that would use this value
// has no effect.
QVariant TF_Titulo_Pagar_Detalhe_Custo::codigo_conta_contabil() const
{
    return Q_ContaContabil->Active() && !Q_ContaContabil->IsEmpty()
               ? Q_ContaContabil->FieldByName(QStringLiteral("CODIGO_CONTA_CONTABIL"))->Value()
               : QVariant(0);
}

// Loads the account of the given empenho and lets it decide the cost object. With the cost centre
// flag at 1 and one linked object, that object is filled in and locked; with the flag at 1 and
// three objects, the user chooses; with the flag at 0, the object is cleared and locked whatever
// the count.
void TF_Titulo_Pagar_Detalhe_Custo::verifica_conta_contabil(const QVariant& empenho)
{
    Q_ContaContabil->Close();
    Q_ContaContabil->ParamByName(QStringLiteral("CODIGO_EMPENHO"))->SetAsString(empenho.toString().trimmed());
    Q_ContaContabil->ParamByName(QStringLiteral("CODIGO_EMPRESA"))
        ->SetValue(detalhe_->MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    Q_ContaContabil->Open();
    // The branches below write to the record, so a row that is only being viewed is put into edit
    // first. Calling this method can therefore change the state of the shared query.
    if (!Editando())
        Custo()->Edit();
    // Rows with ORIGEM 'A' keep their codes locked. Only the branch that would open the cost
    // object to the user has to ask for this; the other two lock it anyway.
    const bool travado = Campo("ORIGEM")->AsString() == QLatin1String("A");
    if (possui_centro_custo() == 1 && possui_objeto_custo() == 1) {
        Campo("CODIGO_OBJETO_CUSTO")->SetValue(Q_ContaContabil->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"))->Value());
        Campo("DESCRICAO_OBJETO_CUSTO")->SetValue(Q_ContaContabil->FieldByName(QStringLiteral("DESCRICAO"))->Value());
        b_objeto->SetEnabled(false);
        DBEdit2->SetReadOnly(true);
    } else if (possui_centro_custo() != 0) {
        if (!travado) {
            b_objeto->SetEnabled(true);
            DBEdit2->SetReadOnly(false);
        }
    } else {
        Campo("CODIGO_OBJETO_CUSTO")->Clear();
        Campo("DESCRICAO_OBJETO_CUSTO")->Clear();
        b_objeto->SetEnabled(false);
        DBEdit2->SetReadOnly(true);
    }
}

// Sets the window up for the current row. The order matters: the setting is read before it is
// used, and the controls are put back to their open state before verifica_conta_contabil, which
// may lock the cost object again.
void TF_Titulo_Pagar_Detalhe_Custo::FormShow(core::TObject* Sender)
{
    TF_DetailGrid2::FormShow(Sender);
    B_Grava->SetEnabled(true);
    Grava1->SetEnabled(true);
    B_Novo->SetEnabled(!Devolucao());
    Novo1->SetEnabled(!Devolucao());
    // The setting is read as a number; text that is not a number gives 0, which selects the
    // empenho mode.
    plano_contas_unificado = int(LeConfiguracao(QStringLiteral("plano_contas_unificado")).toDouble());
    // A disabled DBEdit3 or DBEdit2 does more than block typing: their exit handlers test Enabled
    // and skip the check, so a locked row is not refused because of its codes.
    const bool travado = Campo("ORIGEM")->AsString() == QLatin1String("A");
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{DBEdit3, DBEdit2, b_empenho, b_objeto})
        c->SetEnabled(!travado);
    // Undoes a read-only state left by verifica_conta_contabil for a row shown earlier.
    DBEdit2->SetReadOnly(false);
    // A new row has no cost object yet, so the account caption is just emptied. For an existing
    // row the exit handler is called to work out the account and show it.
    if (Custo()->State() == db::dsInsert)
        L_Conta_Contabil->SetCaption(QString());
    else
        DBEdit2Exit(DBEdit2);
    // Runs after the loop above so that its locking of the cost object is the last word. A new row
    // is left out because it has no empenho to look up yet.
    if (Custo()->State() == db::dsEdit && plano_contas_unificado == 1)
        verifica_conta_contabil(Campo("CODIGO_EMPENHO")->Value());
    Label_Empenho->SetCaption(plano_contas_unificado == 1 ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"));
    L_Conta_Contabil->SetVisible(plano_contas_unificado != 1);
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_VisualizaHistorico"), QStringLiteral(R"(SELECT /*PRG #6101*/ VALOR_N FROM NORIX_FIS.PARAMETRO_CONTABIL WHERE NOME = 'p$_visualiza_historico_titulo_pagar')")));
    q->Open();
    // The history panel appears only when the parameter exists and is 1; a missing row or another
    // value hides it.
    Panelhistorico->SetVisible(!q->IsEmpty() && q->Fields(0)->AsFloat() == 1);
    if (DBEdit1->CanFocus())
        DBEdit1->SetFocus();
}

// Both lists hold active, financial empenhos of groups 'D' and 'I'. In unified mode they must also
// match an account without child accounts in the company or its parent; otherwise they must be
// linked to the company through a cost object granted to the user. DISTINCT is needed because the
// joins repeat rows: an empenho linked to three granted objects would be listed three times.
void TF_Titulo_Pagar_Detalhe_Custo::b_empenhoClick(core::TObject* Sender)
{
    if (DBEdit3->CanFocus())
        DBEdit3->SetFocus();
    const QString empresa = QString::number(detalhe_->MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsInteger());
    QString sql;
    if (plano_contas_unificado == 1)
        sql = QStringLiteral(R"(SELECT /*PRG #4046*/ DISTINCT E.DESCRICAO "Descrição", E.CODIGO_EMPENHO "Conta Contábil"
  FROM NORIX_GER.EMPENHO E, NORIX_GER.GRUPO_EMPENHO G, NORIX_FIS.CONTA_CONTABIL C
 WHERE G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO AND G.TIPO IN ('D', 'I')
   AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1 AND C.CONTA = E.CODIGO_EMPENHO
   AND (C.CODIGO_EMPRESA = %1 OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM NORIX_FIS.FILIAL F
                                                    WHERE F.CODIGO_EMPRESA_FILIAL = %1))
   AND NORIX_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0)").arg(empresa);
    else
        sql = QStringLiteral(R"(SELECT /*PRG #4046*/ DISTINCT E.DESCRICAO "Descrição", E.CODIGO_EMPENHO "Código Empenho"
  FROM NORIX_GER.EMPENHO E, NORIX_GER.GRUPO_EMPENHO G, NORIX_GER.EMPENHO_CONTA EC
 WHERE G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO AND G.TIPO IN ('D', 'I')
   AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1
   AND EC.CODIGO_EMPENHO = E.CODIGO_EMPENHO AND EC.CODIGO_EMPRESA = %1
   AND EC.CODIGO_OBJETO_CUSTO IN (%2))").arg(empresa, QLatin1String(ObjetosCustoDoUsuario));
    const QVariant empenho = F_PesquisaGlobal2->Open(sql, 2, 1, 1, pgWordSearch);
    if (!EscolhidoCusto(empenho) || !Editando())
        return;
    Campo("CODIGO_EMPENHO")->SetValue(empenho);
    DBEdit3Exit(DBEdit3);
}

// Checks the code under the same conditions as the list in b_empenhoClick, so the two sets of
// queries have to be changed together. A disabled or empty field, or a row not in edit, passes
// without a check; B_GravaClick tests for the empty code separately.
void TF_Titulo_Pagar_Detalhe_Custo::DBEdit3Exit(core::TObject* Sender)
{
    if (!DBEdit3->Enabled() || DBEdit3->Text().trimmed().isEmpty() || !Editando())
        return;
    const QString codigo = DBEdit3->Text().trimmed();
    const QVariant empresa = detalhe_->MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value();
    // Brings the account and the state of the cost object into line with the new code. It needs
    // the code as typed here, since the account loaded before may belong to another empenho.
    if (plano_contas_unificado == 1)
        verifica_conta_contabil(codigo);
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Empenho"), plano_contas_unificado == 1
        ? QStringLiteral(R"(SELECT /*PRG #4046*/ E.DESCRICAO FROM NORIX_GER.EMPENHO E, NORIX_GER.GRUPO_EMPENHO G, NORIX_FIS.CONTA_CONTABIL C
 WHERE G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO AND G.TIPO IN ('D', 'I')
   AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1 AND C.CONTA = E.CODIGO_EMPENHO
   AND (C.CODIGO_EMPRESA = :CODIGO_EMPRESA OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM NORIX_FIS.FILIAL F
                                                              WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))
   AND NORIX_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0
   AND E.CODIGO_EMPENHO = :CODIGO_EMPENHO)")
        : QStringLiteral(R"(SELECT /*PRG #4046*/ E.DESCRICAO FROM NORIX_GER.EMPENHO E, NORIX_GER.GRUPO_EMPENHO G
 WHERE G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO AND G.TIPO IN ('D', 'I')
   AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1 AND E.CODIGO_EMPENHO = :CODIGO_EMPENHO
   AND EXISTS (SELECT 1 FROM NORIX_GER.EMPENHO_CONTA EC
                WHERE EC.CODIGO_EMPENHO = E.CODIGO_EMPENHO AND EC.CODIGO_EMPRESA = :CODIGO_EMPRESA
                  AND EC.CODIGO_OBJETO_CUSTO IN ()") + QLatin1String(ObjetosCustoDoUsuario) + QStringLiteral("))")));
    // Both versions of the SQL use the same two parameter names, so they can be filled without
    // asking for the mode again.
    q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa);
    q->ParamByName(QStringLiteral("CODIGO_EMPENHO"))->SetAsString(codigo);
    q->Open();
    if (q->IsEmpty()) {
        ui::MessageDlg(plano_contas_unificado == 1
                           ? QStringLiteral("Esta conta contábil pode não estar cadastrada, pode não estar ativa ou não "
                                            "estar marcada como visível para o módulo financeiro! Verifique o cadastro de "
                                            "Conta Contábil!")
                           : QStringLiteral("Este empenho pode não estar cadastrado ou então não permitido para o usuário, "
                                            "pode não estar ativo ou não ser um empenho financeiro! Verifique no cadastro "
                                            "de empenho!"),
                       ui::mtWarning, {ui::mbOK});
        if (DBEdit3->CanFocus())
            DBEdit3->SetFocus();
        core::Abort();
    }
    // The code is put in front of the description: code 310 with "Energia" is shown as "(310)
    // Energia".
    Campo("DESCRICAO_EMPENHO")->SetAsString(QStringLiteral("(") + codigo + QStringLiteral(") ")
                                            + q->Fields(0)->AsString().trimmed());
}

// Lists the active cost objects granted to the user, narrowed by the account in unified mode or by
// the empenho and company otherwise. The pick then goes through DBEdit2Exit like a typed code.
void TF_Titulo_Pagar_Detalhe_Custo::b_objetoClick(core::TObject* Sender)
{
    if (DBEdit2->CanFocus())
        DBEdit2->SetFocus();
    // The account is loaded again before its count and code are read in the next lines; read
    // earlier, they could describe the account of another empenho.
    if (plano_contas_unificado == 1)
        verifica_conta_contabil(Campo("CODIGO_EMPENHO")->Value());
    const double objetosDaConta = possui_objeto_custo();
    const QVariant conta = codigo_conta_contabil();
    // The account's links restrict the list only when there is more than one. With a count of 0 or
    // 1 the first half of the OR is true and the granted objects are offered; with 3, just those
    // of the three that are granted to the user.
    const QVariant objeto = PesquisaGlobal(
        plano_contas_unificado == 1
            ? QStringLiteral(R"(SELECT /*PRG #4046*/ O.DESCRICAO "Descrição", O.CODIGO_OBJETO_CUSTO "Código"
  FROM NORIX_GER.OBJETO_CUSTO O
 WHERE O.ATIVO = 1 AND O.CODIGO_OBJETO_CUSTO IN (%1)
   AND (:OBJETOS_DA_CONTA <= 1 OR O.CODIGO_OBJETO_CUSTO IN
        (SELECT CO.CODIGO_OBJETO_CUSTO FROM NORIX_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO
          WHERE CO.CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL))
   AND UPPER(O.DESCRICAO) LIKE UPPER(:WordSearch)
 ORDER BY O.DESCRICAO)").arg(QLatin1String(ObjetosCustoDoUsuario))
            : QStringLiteral(R"(SELECT /*PRG #4046*/ O.DESCRICAO "Descrição", O.CODIGO_OBJETO_CUSTO "Código"
  FROM NORIX_GER.OBJETO_CUSTO O
 WHERE O.ATIVO = 1 AND O.CODIGO_OBJETO_CUSTO IN (%1)
   AND O.CODIGO_OBJETO_CUSTO IN (SELECT EC.CODIGO_OBJETO_CUSTO FROM NORIX_GER.EMPENHO_CONTA EC
                                  WHERE EC.CODIGO_EMPENHO = :CODIGO_EMPENHO
                                    AND EC.CODIGO_EMPRESA = :CODIGO_EMPRESA)
   AND UPPER(O.DESCRICAO) LIKE UPPER(:WordSearch)
 ORDER BY O.DESCRICAO)").arg(QLatin1String(ObjetosCustoDoUsuario)),
        2, true, [&](db::TQuery& q) {
            // The two SQL texts have different parameters, so the mode chosen for the text must
            // also choose what is filled in here; ParamByName on a name that the SQL lacks would
            // fail.
            if (plano_contas_unificado == 1) {
                q.ParamByName(QStringLiteral("OBJETOS_DA_CONTA"))->SetAsFloat(objetosDaConta);
                q.ParamByName(QStringLiteral("CODIGO_CONTA_CONTABIL"))->SetValue(conta);
            } else {
                q.ParamByName(QStringLiteral("CODIGO_EMPENHO"))->SetAsString(Campo("CODIGO_EMPENHO")->AsString());
                q.ParamByName(QStringLiteral("CODIGO_EMPRESA"))
                    ->SetValue(detalhe_->MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
            }
        });
    if (!EscolhidoCusto(objeto) || !Editando())
        return;
    Campo("CODIGO_OBJETO_CUSTO")->SetValue(objeto);
    DBEdit2Exit(DBEdit2);
}

// Shows the account as code and description, for example "3101 - Energia". A null or empty account
// gives an empty caption, so the account of a previous object does not stay visible.
void TF_Titulo_Pagar_Detalhe_Custo::MostraConta(const QVariant& conta)
{
    QString texto;
    if (EscolhidoCusto(conta) && !conta.toString().isEmpty()) {
        const QVariant descricao = BuscaValorCampo(QStringLiteral("NORIX_FIS.CONTA_CONTABIL"), QStringLiteral("DESCRICAO"),
                                                   QStringLiteral("CONTA"), QString(), conta);
        texto = conta.toString() + QStringLiteral(" - ") + descricao.toString();
    }
    L_Conta_Contabil->SetCaption(texto);
}

// Has three ways through. A disabled field shows the account without a check, a row being viewed
// does the same, and a filled field in edit is checked, described and then shown with its account.
// An empty field in edit is left alone.
void TF_Titulo_Pagar_Detalhe_Custo::DBEdit2Exit(core::TObject* Sender)
{
    const QVariant empresa = detalhe_->MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value();
    // Asks the database function for the account of the record's empenho, company and cost object.
    // The fields are read when the lambda is called, not when it is defined, so a call must come
    // after the record has its final values. Selecting from DUAL gives one row, which is why there
    // is no test for an empty result.
    const auto contaDoObjeto = [&] {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_ContaEmpenho"), QStringLiteral(R"(SELECT /*PRG #4046*/ NORIX_FIN.PROCURA_CONTA_EMPENHO(:CODIGO_EMPENHO, :CODIGO_EMPRESA, :CODIGO_OBJETO_CUSTO) CONTA
  FROM DUAL)")));
        q->ParamByName(QStringLiteral("CODIGO_EMPENHO"))->SetAsString(Campo("CODIGO_EMPENHO")->AsString());
        q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa);
        q->ParamByName(QStringLiteral("CODIGO_OBJETO_CUSTO"))->SetValue(Campo("CODIGO_OBJETO_CUSTO")->Value());
        q->Open();
        return q->Fields(0)->Value();
    };
    if (!DBEdit2->Enabled()) {
        MostraConta(contaDoObjeto());
        return;
    }
    if (DBEdit2->Text().trimmed().isEmpty() || !Editando()) {
        if (!Editando())
            MostraConta(contaDoObjeto());
        return;
    }
    // Refreshes the count and the account code used as parameters below. It can also rewrite the
    // record's cost object, as when the account has exactly one linked object.
    if (plano_contas_unificado == 1)
        verifica_conta_contabil(Campo("CODIGO_EMPENHO")->Value());
    // Applies the same conditions as the search list in b_objetoClick, plus the code itself. If
    // one side changes alone, the list could offer objects that are refused here.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Objeto"), plano_contas_unificado == 1
        ? QStringLiteral(R"(SELECT /*PRG #4046*/ O.DESCRICAO FROM NORIX_GER.OBJETO_CUSTO O
 WHERE O.ATIVO = 1 AND O.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO AND O.CODIGO_OBJETO_CUSTO IN (%1)
   AND (:OBJETOS_DA_CONTA <= 1 OR O.CODIGO_OBJETO_CUSTO IN
        (SELECT CO.CODIGO_OBJETO_CUSTO FROM NORIX_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO
          WHERE CO.CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL)))").arg(QLatin1String(ObjetosCustoDoUsuario))
        : QStringLiteral(R"(SELECT /*PRG #4046*/ O.DESCRICAO FROM NORIX_GER.OBJETO_CUSTO O
 WHERE O.ATIVO = 1 AND O.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO AND O.CODIGO_OBJETO_CUSTO IN (%1)
   AND O.CODIGO_OBJETO_CUSTO IN (SELECT EC.CODIGO_OBJETO_CUSTO FROM NORIX_GER.EMPENHO_CONTA EC
                                  WHERE EC.CODIGO_EMPENHO = :CODIGO_EMPENHO
                                    AND EC.CODIGO_EMPRESA = :CODIGO_EMPRESA))").arg(QLatin1String(ObjetosCustoDoUsuario))));
    q->ParamByName(QStringLiteral("CODIGO_OBJETO_CUSTO"))->SetAsFloat(core::StrToFloat(DBEdit2->Text().trimmed()));
    // The parameters follow the SQL chosen above. With a count of 0 or 1 the account restriction
    // is off; from 2 upwards the object must be among those linked to the account.
    if (plano_contas_unificado == 1) {
        q->ParamByName(QStringLiteral("OBJETOS_DA_CONTA"))->SetAsFloat(possui_objeto_custo());
        q->ParamByName(QStringLiteral("CODIGO_CONTA_CONTABIL"))->SetValue(codigo_conta_contabil());
    } else {
        q->ParamByName(QStringLiteral("CODIGO_EMPENHO"))->SetAsString(Campo("CODIGO_EMPENHO")->AsString());
        q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa);
    }
    q->Open();
    if (q->IsEmpty()) {
        ui::MessageDlg(plano_contas_unificado == 1
                           ? QStringLiteral("Este objeto de custo pode não estar cadastrado ou então não permitido para o "
                                            "usuário, pode não estar ativo ou não pertencer a esta conta contábil! "
                                            "Verifique no cadastro de Conta Contábil!")
                           : QStringLiteral("Este objeto de custo pode não estar cadastrado ou então não permitido para o "
                                            "usuário, pode não estar ativo ou não pertencer a este empenho! Verifique no "
                                            "cadastro de empenho!"),
                       ui::mtWarning, {ui::mbOK});
        // The focus returns to the field before Abort, which ends the handler and whatever called
        // it, a save included. The description and the account caption are not updated.
        if (DBEdit2->CanFocus())
            DBEdit2->SetFocus();
        core::Abort();
    }
    Campo("DESCRICAO_OBJETO_CUSTO")->SetAsString(q->Fields(0)->AsString());
    // Comes last because the account depends on the cost object that has just been accepted.
    MostraConta(contaDoObjeto());
}

void TF_Titulo_Pagar_Detalhe_Custo::btn_historicoClick(core::TObject* Sender)
{
    if (DBEdit4->CanFocus())
        DBEdit4->SetFocus();
    // Column 1, CODIGO_HISTORICO, is the value returned. The last argument is false because this
    // SQL has no :WordSearch parameter.
    const QVariant historico = PesquisaGlobal(QStringLiteral(R"(SELECT /*PRG #6101*/ CODIGO_HISTORICO "Código", DESCRICAO "Descrição" FROM NORIX_FIS.HISTORICO ORDER BY DESCRICAO)"), 1, false);
    if (!EscolhidoCusto(historico) || !Editando())
        return;
    Campo("CODIGO_HISTORICO")->SetValue(historico);
    // The record holds both the history's code and its internal id, so after a pick the id is
    // looked up from the code and stored with it.
    Campo("ID_HISTORICO")->SetValue(BuscaValorCampo(QStringLiteral("NORIX_FIS.HISTORICO"), QStringLiteral("ID_HISTORICO"),
                                                    QStringLiteral("CODIGO_HISTORICO"), QString(), historico));
    DBEdit4Exit(DBEdit4);
}

// Brings the description into line with the code. A null code sets a null description instead of
// running a lookup, so the text of an earlier history is removed.
void TF_Titulo_Pagar_Detalhe_Custo::DBEdit4Exit(core::TObject* Sender)
{
    if (!Editando())
        return;
    const QVariant codigo = Campo("CODIGO_HISTORICO")->Value();
    Campo("DESCRICAO_HISTORICO")->SetValue(
        Campo("CODIGO_HISTORICO")->IsNull()
            ? QVariant()
            : BuscaValorCampo(QStringLiteral("NORIX_FIS.HISTORICO"), QStringLiteral("DESCRICAO"),
                              QStringLiteral("CODIGO_HISTORICO"), QString(), codigo));
}

// Saves the row. The exit checks run first, so an Abort raised in one of them stops the save
// before anything is posted, even if the user never left the field.
void TF_Titulo_Pagar_Detalhe_Custo::B_GravaClick(core::TObject* Sender)
{
    ExecutaOnExit();
    // Moves what is still only in the controls into the record's fields, so that the test for an
    // empty empenho below sees the typed text.
    if (Editando())
        Custo()->UpdateRecord();
    if (Campo("CODIGO_EMPENHO")->AsString().trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("Cadastre um empenho válido!"), ui::mtInformation, {ui::mbOK});
        if (DBEdit3->CanFocus())
            DBEdit3->SetFocus();
        core::Abort();
    }
    // An ordinary title is saved by the base class. A return takes the path below, which does its
    // own posting, applying and closing.
    if (!Devolucao()) {
        TF_DetailGrid2::B_GravaClick(Sender);
        return;
    }
    // Post puts the row among the pending changes, ApplyUpdates sends them to the database and
    // CommitUpdates clears the pending list once they have been accepted, so the order is fixed.
    try {
        Custo()->Post();
        Custo()->ApplyUpdates();
        Custo()->CommitUpdates();
    } catch (...) {
        // After a failure the row goes back into edit so that the user can correct it. The
        // exception is passed on, so Close below is not reached and the window stays open.
        if (!Editando())
            Custo()->Edit();
        throw;
    }
    Close();
}

// For a return, asks whether to save when changes are pending or the row has been altered. After a
// successful B_GravaClick the pending list is already clear, so its Close normally brings no
// question. An ordinary title leaves this to the base class.
void TF_Titulo_Pagar_Detalhe_Custo::FormClose(core::TObject* Sender, ui::TCloseAction& Action)
{
    if (!Devolucao()) {
        TF_DetailGrid2::FormClose(Sender, Action);
    } else if ((Custo()->UpdatesPending() || DataSetAlterado(Custo()))
               && ui::MessageDlg(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mtConfirmation,
                                 ui::mbYesNo) == ui::mrYes) {
        // The change may already be posted and merely pending, so Post is called only for a row
        // still in edit; applying is needed in both cases.
        if (Editando())
            Custo()->Post();
        Custo()->ApplyUpdates();
        Custo()->CommitUpdates();
    }
    // Runs after the save so that the reopened total includes this row. It is skipped when the
    // close was refused, which the base class can signal through Action, as the window then stays
    // open.
    if (Action != ui::caNone)
        detalhe_->ReabreTotalCusto();
}
