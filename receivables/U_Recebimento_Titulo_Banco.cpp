/*
 * Settles several receivable titles into one bank movement. The window shows the main window's
 * work rows, lets them be changed through a detail window, and collects the movement's account,
 * history, species, document and date. Confirming a new settlement checks these fields, has the
 * titles locked and rechecked inside the transaction, writes the movement, then inserts one
 * settlement row per title and commits. The movement's dataset also belongs to the main window,
 * which rereads its pending list afterwards. The account resolved last stays in seq_conta, which
 * both the document check and the movement rely on.
 */
#include "receivables/U_Recebimento_Titulo_Banco.h"

#include <cmath>
#include <optional>

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "core/FormatFloat.h"
#include "platform/data/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "receivables/U_Recebimento_Titulo.h"
#include "receivables/U_Recebimento_Titulo_Banco_Detalhe.h"

namespace {

// Text made only of blanks counts as not filled in, so a field holding two spaces still fails the
// required-data test in B_OKClick.
bool Preenchido(const ui::TEdit* e)
{
    return !e->Text().trimmed().isEmpty();
}

} // namespace

// Builds the controls in code and wires their events. The reference to the main window is kept,
// not copied, so that window must outlive this one; its datasets are used directly.
TF_Recebimento_Titulo_Banco::TF_Recebimento_Titulo_Banco(core::TComponent* owner, TF_Recebimento_Titulo& recebimento)
    : TFilter(owner), recebimento_(recebimento)
{
    SetName(QStringLiteral("F_Recebimento_Titulo_Banco"));
    SetCaption(QStringLiteral("Recebimento Título"));
    SetBorderIcons({});
    SetClientWidth(640);
    SetClientHeight(430);
    // This window owns the detail window, so both go away together; the destructor clears the
    // global pointer to it for that reason.
    detalhe_ = core::Create<TF_Recebimento_Titulo_Banco_Detalhe>(this, recebimento);
    OnShow = ui::Method(this, &TF_Recebimento_Titulo_Banco::FormShow);
    OnClose = ui::Method(this, &TF_Recebimento_Titulo_Banco::FormClose);

    CriaLabel(this, this, QStringLiteral("Lb_Titulos"), QStringLiteral("Títulos Selecionados"), 8, 36);
    DBGrid1 = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("DBGrid1"));
    DBGrid1->SetBounds(8, 52, 624, 170);
    // Rows are not edited in the grid itself: double click, Enter and the button go through
    // ModificaTitulo, so the total is recomputed after a change made there.
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(recebimento.DS_Recebimento_Titulo);
    CriaColuna(DBGrid1, QStringLiteral("CODIGO_ESPECIE"), QStringLiteral("Espécie"), 60);
    CriaColuna(DBGrid1, QStringLiteral("NUMERO_TITULO"), QStringLiteral("Título"), 120);
    CriaColuna(DBGrid1, QStringLiteral("VALOR_BRUTO"), QStringLiteral("Bruto"), 95);
    CriaColuna(DBGrid1, QStringLiteral("ACRESCIMOS"), QStringLiteral("Acréscimos"), 95);
    CriaColuna(DBGrid1, QStringLiteral("DESCONTOS"), QStringLiteral("Descontos"), 95);
    CriaColuna(DBGrid1, QStringLiteral("VALOR_LIQUIDO"), QStringLiteral("Líquido"), 95);
    DBGrid1->OnDblClick = [this](core::TObject*) { ModificaTitulo(); };
    DBGrid1->OnKeyDown = [this](core::TObject*, int& key, ui::TShiftState shift) {
        if (key == ui::VK_RETURN)
            ModificaTitulo();
        else if (key == ui::VK_DELETE && (shift & ui::ssCtrl))
            b_exclui->Click();
    };
    b_modifica = CriaSpeedButton(this, this, QStringLiteral("b_modifica"), QStringLiteral("Modifica"), 8, 226, 80);
    b_modifica->OnClick = [this](core::TObject*) { ModificaTitulo(); };
    b_exclui = CriaSpeedButton(this, this, QStringLiteral("b_exclui"), QStringLiteral("Exclui"), 92, 226, 80);
    b_exclui->OnClick = [this](core::TObject*) {
        db::TQuery* w = recebimento_.Q_Recebimento_Titulo;
        if (w->IsEmpty())
            return;
        detalhe_->ExcluiRegistro(w);
        // The removed row's net value must leave the displayed total, which is not bound to the
        // dataset and changes only through AtualizaTotal.
        AtualizaTotal();
    };
    CriaLabel(this, this, QStringLiteral("Lb_Total"), QStringLiteral("Total"), 440, 230);
    Label14 = CriaLabel(this, this, QStringLiteral("Label14"), QString(), 480, 230);
    Label9 = CriaLabel(this, this, QStringLiteral("Label9"), QStringLiteral("0,00"), 560, 230);

    CriaLabel(this, this, QStringLiteral("Lb_Conta"), QStringLiteral("Conta"), 8, 262);
    Edit3 = CriaComponente<ui::TEdit>(this, this, QStringLiteral("Edit3"));
    Edit3->SetBounds(90, 258, 100, 21);
    Edit3->OnExit = [this](core::TObject*) { VerificaConta(); };
    b_conta = CriaBotaoPesquisa(this, this, QStringLiteral("b_conta"), 192, 258);
    Edit3->OnKeyDown = ui::ClickOnF3(b_conta, true);
    b_conta->OnClick = [this](core::TObject*) {
        const QVariant conta = PesquisaContaBaixa(recebimento_);
        // An invalid or null result means nothing was chosen; the account already typed then stays
        // as it is.
        if (!conta.isValid() || conta.isNull())
            return;
        Edit3->SetText(conta.toString());
        // The text was set by code, not by leaving the field, so the exit check has to be run here
        // to refresh seq_conta and the bank, agency and name labels.
        VerificaConta();
    };
    Lb_Banco = CriaLabel(this, this, QStringLiteral("Lb_Banco"), QString(), 220, 262);
    Lb_Agencia = CriaLabel(this, this, QStringLiteral("Lb_Agencia"), QString(), 360, 262);
    Lb_NomeConta = CriaLabel(this, this, QStringLiteral("Lb_NomeConta"), QString(), 220, 280);

    CriaLabel(this, this, QStringLiteral("Lb_Historico"), QStringLiteral("Histórico"), 8, 306);
    Edit5 = CriaComponente<ui::TEdit>(this, this, QStringLiteral("Edit5"));
    Edit5->SetBounds(90, 302, 100, 21);
    Edit5->OnExit = [this](core::TObject*) { VerificaHistorico(); };
    b_historico = CriaBotaoPesquisa(this, this, QStringLiteral("b_historico"), 192, 302);
    Edit5->OnKeyDown = ui::ClickOnF3(b_historico, true);
    b_historico->OnClick = [this](core::TObject*) {
        db::TQuery* busca = F_PesquisaGlobal->Query;
        busca->Close();
        busca->SQL.SetText(QStringLiteral("SELECT DESCRICAO \"Descrição\", CODIGO_HISTORICO_BANCARIO \"Código\" FROM "
                                          "NORIX_FIN.HISTORICO_BANCARIO WHERE UPPER(DESCRICAO) LIKE :WordSearch ORDER BY DESCRICAO"));
        // Result columns count from 1: the description comes first in the select, so 2 returns the
        // code. Reordering the columns means changing this number too.
        F_PesquisaGlobal->ResultField = 2;
        F_PesquisaGlobal->WordSearch = true;
        const QVariant historico = F_PesquisaGlobal->Open();
        if (!historico.isValid() || historico.isNull())
            return;
        Edit5->SetText(historico.toString());
        // Run explicitly for the same reason as the account check: the history also brings its
        // species and decides whether that species may be changed.
        VerificaHistorico();
    };
    Lb_Historico = CriaLabel(this, this, QStringLiteral("Label_Historico"), QStringLiteral("-"), 220, 306);

    CriaLabel(this, this, QStringLiteral("Lb_Especie"), QStringLiteral("Espécie"), 8, 336);
    Edit6 = CriaComponente<ui::TEdit>(this, this, QStringLiteral("Edit6"));
    Edit6->SetBounds(90, 332, 100, 21);
    b_especie = CriaBotaoPesquisa(this, this, QStringLiteral("b_especie"), 192, 332);
    Edit6->OnKeyDown = ui::ClickOnF3(b_especie, true);
    b_especie->OnClick = [this](core::TObject*) {
        db::TQuery* busca = F_PesquisaGlobal->Query;
        busca->Close();
        busca->SQL.SetText(QStringLiteral("SELECT CODIGO_ESPECIE_MOVIMENTO \"Espécie\", TIPO \"Tipo\" FROM "
                                          "NORIX_FIN.ESPECIE_MOVIMENTO WHERE TIPO = 'C' ORDER BY 1"));
        F_PesquisaGlobal->ResultField = 1;
        // This query has no :WordSearch parameter, unlike the account and history searches, so the
        // word search is switched off.
        F_PesquisaGlobal->WordSearch = false;
        const QVariant especie = F_PesquisaGlobal->Open();
        if (especie.isValid() && !especie.isNull())
            Edit6->SetText(especie.toString());
    };

    CriaLabel(this, this, QStringLiteral("Lb_Documento"), QStringLiteral("Documento"), 8, 366);
    Edit7 = CriaComponente<ui::TEdit>(this, this, QStringLiteral("Edit7"));
    Edit7->SetBounds(90, 362, 130, 21);
    Edit7->OnExit = [this](core::TObject*) { VerificaDocumento(); };
    CriaLabel(this, this, QStringLiteral("Lb_Data"), QStringLiteral("Data"), 8, 396);
    DateEdit1 = CriaDateEdit<ui::TDateEdit>(this, this, QStringLiteral("DateEdit1"), 90, 392, 100);
}

// The global pointer is cleared only when it refers to this window's own detail; if another
// instance has since taken it, that pointer stays valid and is left alone.
TF_Recebimento_Titulo_Banco::~TF_Recebimento_Titulo_Banco()
{
    if (F_Recebimento_Titulo_Banco_Detalhe == detalhe_)
        F_Recebimento_Titulo_Banco_Detalhe = nullptr;
}

namespace {

// The restriction shared by the account lookup and the account search, so an account offered by
// the search is judged by the same rule when it is looked up. The text starts with AND and uses
// the alias C, so it must follow a WHERE clause over CONTA_CORRENTE C.
QString CondicaoContas()
{
    QString condicao = QStringLiteral("\n   AND NORIX_FIN.PKG_TIPO_BAIXA.PERMISSAO_CONTA_CORRENTE(:TIPO, C.SEQUENCIAL_CONTA_CORRENTE) = 1");
    if (U_NORIX::LeConfiguracao(QStringLiteral("UTILIZA_EMPRESA_LOCAL")).toInt() == 1)
        condicao += QStringLiteral("\n   AND (C.CODIGO_EMPRESA = :EMPRESA OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM "
                                   "NORIX_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA))");
    return condicao;
}

// Binds what CondicaoContas put in the text; call it after the SQL is set and before the query is
// opened.
void ParametrosContas(db::TQuery& q, const TF_Recebimento_Titulo& recebimento)
{
    q.ParamByName(QStringLiteral("TIPO"))->SetAsInteger(recebimento.TipoBaixa());
    // :EMPRESA is in the text only when UTILIZA_EMPRESA_LOCAL is 1, so its presence is tested
    // instead of reading the setting again.
    if (q.Params().FindParam(QStringLiteral("EMPRESA")))
        q.ParamByName(QStringLiteral("EMPRESA"))->SetValue(recebimento.EmpresaLocal());
}

} // namespace

// Finds an active account by its number, among those the settlement type permits. An unknown,
// inactive or unpermitted number gives the same empty result, so the caller cannot tell these
// cases apart.
std::optional<TContaBaixa> LeContaBaixa(const TF_Recebimento_Titulo& recebimento, const QString& numero)
{
    // The query has no component owner; the Owned holder frees it on both the empty and the found
    // return.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Conta"), QStringLiteral(
        R"(SELECT C.SEQUENCIAL_CONTA_CORRENTE, B.CODIGO_BANCO, A.CODIGO_AGENCIA, C.NOME, B.NOME NOME_BANCO, A.NOME NOME_AGENCIA
  FROM NORIX_FIN.CONTA_CORRENTE C
  JOIN NORIX_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA
  JOIN NORIX_FIN.BANCO B ON B.CODIGO_BANCO = A.CODIGO_BANCO
 WHERE C.NUMERO_CONTA = :NUMERO AND C.ATIVA = 'S')") + CondicaoContas()));
    q->ParamByName(QStringLiteral("NUMERO"))->SetAsString(numero);
    ParametrosContas(*q, recebimento);
    q->Open();
    if (q->IsEmpty())
        return std::nullopt;
    const auto c = [&](const char* nome) { return q->FieldByName(QLatin1String(nome))->AsString(); };
    // The captions join code and name: code 12 with name Central becomes "12 - Central". The
    // sequential key, not the typed number, is what the movement stores.
    return TContaBaixa{q->FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"))->AsFloat(),
                       c("CODIGO_BANCO") + QStringLiteral(" - ") + c("NOME_BANCO"),
                       c("CODIGO_AGENCIA") + QStringLiteral(" - ") + c("NOME_AGENCIA"), c("NOME")};
}

// Returns the account number, the first column, and not its key; the caller passes it through
// VerificaConta to obtain the key.
QVariant PesquisaContaBaixa(const TF_Recebimento_Titulo& recebimento)
{
    db::TQuery* busca = F_PesquisaGlobal->Query;
    // The search query is shared with the other searches, so it is closed before its text is
    // replaced.
    busca->Close();
    busca->SQL.SetText(QStringLiteral(R"(SELECT C.NUMERO_CONTA "Conta", C.NOME "Nome", A.CODIGO_AGENCIA "Agência"
  FROM NORIX_FIN.CONTA_CORRENTE C JOIN NORIX_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA
 WHERE C.ATIVA = 'S' AND UPPER(C.NOME) LIKE :WordSearch)") + CondicaoContas() + QStringLiteral(" ORDER BY C.NOME"));
    ParametrosContas(*busca, recebimento);
    F_PesquisaGlobal->ResultField = 1;
    F_PesquisaGlobal->WordSearch = true;
    return F_PesquisaGlobal->Open();
}

// Prepares the fields from the settlement type's defaults on showing the window. A new movement,
// operacao "N", leaves account, species, date and row removal open; otherwise they are disabled,
// because an existing movement is being edited.
void TF_Recebimento_Titulo_Banco::FormShow(core::TObject* Sender)
{
    TFilter::FormShow(Sender);
    const bool sequencial = U_NORIX::LeConfiguracao(QStringLiteral("GERA_DOC_SEQUENCIAL_BANCARIO")).toInt() == 1;
    if (sequencial) {
        // The number is drawn on showing, so it can be offered as the document, and B_OKClick
        // reuses it as the movement's key. A sequence value is not given back, so cancelling
        // leaves a gap.
        seq_movimento_bancario = U_NORIX::ProximaSequencia(QStringLiteral("NORIX_FIN.SQ_MOVIMENTO_BANCARIO"));
        // Format 'f' with no decimals keeps the digits: 1234567 is shown as "1234567", where the
        // default format would give "1.23457e+06".
        Edit7->SetText(QString::number(seq_movimento_bancario, 'f', 0));
    }
    const bool novo = operacao == QLatin1String("N");
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{Edit3, Edit6, b_especie, DateEdit1, b_exclui})
        c->SetEnabled(novo);
    // The outer join keeps the type's row when it has no default account, so its permissions and
    // history are still read. A permission that is null counts as 0, not allowed.
    core::Owned<db::TQuery> tipo(CriaQuery(nullptr, QStringLiteral("Q_TipoBaixa"), QStringLiteral(
        R"(SELECT C.NUMERO_CONTA, NVL(T.PERMITE_ALTERAR_CONTA, 0) PERMITE_ALTERAR_CONTA, T.CODIGO_HISTORICO_BANCARIO,
       NVL(T.PERMITE_ALTERAR_HISTORICO, 0) PERMITE_ALTERAR_HISTORICO
  FROM NORIX_FIN.TIPO_BAIXA T
  LEFT JOIN NORIX_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = T.SEQUENCIAL_CONTA_CORRENTE
 WHERE T.CODIGO_TIPO_BAIXA = :TIPO)")));
    tipo->ParamByName(QStringLiteral("TIPO"))->SetAsInteger(recebimento_.TipoBaixa());
    tipo->Open();
    const bool alteraConta = tipo->FieldByName(QStringLiteral("PERMITE_ALTERAR_CONTA"))->AsInteger() != 0;
    const bool alteraHistorico = tipo->FieldByName(QStringLiteral("PERMITE_ALTERAR_HISTORICO"))->AsInteger() != 0;
    Edit3->SetText(tipo->FieldByName(QStringLiteral("NUMERO_CONTA"))->AsString());
    U_NORIX::ProtegeControle(*Edit3, alteraConta);
    if (!Edit3->Text().trimmed().isEmpty())
        VerificaConta(false);
    // Without a default history on the type, the field and the species that depends on it are left
    // as they were.
    if (!tipo->FieldByName(QStringLiteral("CODIGO_HISTORICO_BANCARIO"))->IsNull()) {
        Edit5->SetText(tipo->FieldByName(QStringLiteral("CODIGO_HISTORICO_BANCARIO"))->AsString());
        VerificaHistorico(false);
    }
    U_NORIX::ProtegeControle(*Edit5, alteraHistorico);
    b_historico->SetEnabled(alteraHistorico);
    // Set last, since both conditions are needed: a new movement and a type that permits another
    // account.
    b_conta->SetEnabled(novo && alteraConta);
}

// Reads the history's description and species into the window and sets whether the species can be
// changed. With avisa false an empty code returns false silently, without touching the controls.
bool TF_Recebimento_Titulo_Banco::VerificaHistorico(bool avisa)
{
    const QString codigo = Edit5->Text().trimmed();
    if (codigo.isEmpty()) {
        if (avisa) {
            ui::MessageDlg(QStringLiteral("Histórico Inexistente !"), ui::mtError, {ui::mbOK});
            Lb_Historico->SetCaption(QStringLiteral("-"));
            Edit5->SetFocus();
        }
        return false;
    }
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Historico"), QStringLiteral(
        R"(SELECT DESCRICAO, CODIGO_ESPECIE_MOVIMENTO, NVL(PERMITE_ALTERAR_ESPECIE, 0) PERMITE_ALTERAR_ESPECIE
  FROM NORIX_FIN.HISTORICO_BANCARIO WHERE CODIGO_HISTORICO_BANCARIO = :CODIGO)")));
    q->ParamByName(QStringLiteral("CODIGO"))->SetAsString(codigo);
    q->Open();
    Lb_Historico->SetCaption(q->FieldByName(QStringLiteral("DESCRICAO"))->AsString());
    // The species always follows the history: checking the history again replaces a species chosen
    // by hand.
    Edit6->SetText(q->FieldByName(QStringLiteral("CODIGO_ESPECIE_MOVIMENTO"))->AsString());
    // The row must exist before its permission counts, so an unknown code leaves the species
    // locked.
    const bool alteraEspecie = !q->IsEmpty() && q->FieldByName(QStringLiteral("PERMITE_ALTERAR_ESPECIE"))->AsInteger() != 0;
    U_NORIX::ProtegeControle(*Edit6, alteraEspecie);
    b_especie->SetEnabled(alteraEspecie && operacao == QLatin1String("N"));
    return true;
}

// Turns the typed number into seq_conta and fills the labels; this is where seq_conta gets its
// value. avisa decides only whether a failure is shown, not the result.
bool TF_Recebimento_Titulo_Banco::VerificaConta(bool avisa)
{
    const std::optional<TContaBaixa> conta = LeContaBaixa(recebimento_, Edit3->Text().trimmed());
    if (!conta) {
        // Zeroed so that the key of a previously accepted account cannot stay behind the rejected
        // number.
        seq_conta = 0;
        if (avisa) {
            ui::MessageDlg(QStringLiteral("Número de Conta Corrente Inválido !"), ui::mtError, {ui::mbOK});
            Edit3->SetFocus();
        }
        return false;
    }
    seq_conta = conta->Sequencial;
    Lb_Banco->SetCaption(conta->Banco);
    Lb_Agencia->SetCaption(conta->Agencia);
    Lb_NomeConta->SetCaption(conta->Nome);
    return true;
}

// Refuses a document number already used for the same account and species. The check applies only
// when sequential document numbers are configured; otherwise repeated numbers are accepted. It
// needs a current seq_conta, so VerificaConta has to come first.
bool TF_Recebimento_Titulo_Banco::VerificaDocumento()
{
    if (U_NORIX::LeConfiguracao(QStringLiteral("GERA_DOC_SEQUENCIAL_BANCARIO")).toInt() != 1)
        return true;
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Documento"), QStringLiteral(
        R"(SELECT COUNT(*) FROM NORIX_FIN.MOVIMENTO_BANCARIO
 WHERE SEQUENCIAL_CONTA_CORRENTE = :CONTA AND DOCUMENTO = :DOCUMENTO AND CODIGO_ESPECIE_MOVIMENTO = :ESPECIE)")));
    q->ParamByName(QStringLiteral("CONTA"))->SetAsFloat(seq_conta);
    q->ParamByName(QStringLiteral("DOCUMENTO"))->SetAsString(Edit7->Text().trimmed());
    q->ParamByName(QStringLiteral("ESPECIE"))->SetAsString(Edit6->Text().trimmed());
    q->Open();
    if (q->Fields(0)->AsInteger() > 0) {
        ui::MessageDlg(QStringLiteral("ATENÇÃO: Já existe este nº de documento para esta espécie e conta bancária !"), ui::mtError,
                       {ui::mbOK});
        Edit7->SetFocus();
        return false;
    }
    return true;
}

void TF_Recebimento_Titulo_Banco::ModificaTitulo()
{
    db::TQuery* w = recebimento_.Q_Recebimento_Titulo;
    if (w->IsEmpty())
        return;
    detalhe_->AlteraRegistro(w);
    AtualizaTotal();
}

// Adds up the net values by walking the dataset the grid shows, then returns to the row the user
// was on.
void TF_Recebimento_Titulo_Banco::AtualizaTotal()
{
    db::TQuery* w = recebimento_.Q_Recebimento_Titulo;
    const db::TBookmark atual = w->GetBookmark();
    double total = 0;
    for (w->First(); !w->Eof(); w->Next())
        total += w->FieldByName(QStringLiteral("VALOR_LIQUIDO"))->AsFloat();
    // After a removal the remembered row may no longer exist, so the bookmark is tested before
    // going back to it.
    if (w->BookmarkValid(atual))
        w->GotoBookmark(atual);
    Label9->SetCaption(core::FormatFloat(QStringLiteral("#,###,###,##0.00"), total));
}

// Confirms the movement. Three titles of net 100.00, 50.25 and 20.00 produce one movement of
// 170.25 and three settlement rows that carry its key.
void TF_Recebimento_Titulo_Banco::B_OKClick(core::TObject* Sender)
{
    // The order matters: the account check sets the seq_conta that the document check searches
    // with. Both report their own failure.
    if (!VerificaConta() || !VerificaDocumento())
        return;
    if (!Preenchido(Edit3) || !Preenchido(Edit6) || DateEdit1->Date().value == 0 || !Preenchido(Edit5)) {
        ui::MessageDlg(QStringLiteral("Falta Dados !"), ui::mtError, {ui::mbOK});
        return;
    }
    db::TQuery* w = recebimento_.Q_Recebimento_Titulo;
    db::TQuery* m = recebimento_.Q_Movimento;
    double soma = 0;
    for (w->First(); !w->Eof(); w->Next())
        soma += w->FieldByName(QStringLiteral("VALOR_LIQUIDO"))->AsFloat();
    // Rounded to cents because adding doubles leaves residues: 0.10 plus 0.20 gives
    // 0.30000000000000004, times 100 rounds to 30, and 0.30 is stored.
    soma = std::round(soma * 100) / 100;
    const bool novo = operacao == QLatin1String("N");
    // Own transaction, or in return mode a part of the goods return's that stays open for it.
    std::optional<db::Transaction> transacao = recebimento_.TransacaoDaBaixa();
    // Done before the movement is touched, so a refusal has nothing of it to undo. Editing an
    // existing movement settles no further titles, so the check does not apply there.
    if (novo) {
        const QString recusa = recebimento_.RecusaTitulosLiquidados(recebimento_.TitulosDoTrabalho());
        if (!recusa.isEmpty()) {
            // Ends the transaction before the message is shown; otherwise the title locks would be
            // held while the user reads it, keeping other stations waiting.
            transacao.reset();
            w->CancelUpdates();
            recebimento_.RecusaLiquidacao(recusa);
            Close();
            return;
        }
    }
    try {
        if (novo) {
            m->Insert();
            const bool sequencial = U_NORIX::LeConfiguracao(QStringLiteral("GERA_DOC_SEQUENCIAL_BANCARIO")).toInt() == 1;
            // With sequential documents the key is the number drawn in FormShow; otherwise it is
            // drawn only now. The user may have changed the document text, so key and document can
            // differ.
            m->FieldByName(QStringLiteral("SEQUENCIAL_MOVIMENTO_BANCARIO"))
                ->SetAsFloat(sequencial ? seq_movimento_bancario : U_NORIX::ProximaSequencia(QStringLiteral("NORIX_FIN.SQ_MOVIMENTO_BANCARIO")));
        } else {
            m->Edit();
        }
        m->FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"))->SetAsFloat(seq_conta);
        m->FieldByName(QStringLiteral("DATA"))->SetAsDateTime(DateEdit1->Date());
        m->FieldByName(QStringLiteral("CODIGO_HISTORICO"))->SetAsInteger(Edit5->Text().trimmed().toInt());
        m->FieldByName(QStringLiteral("CODIGO_ESPECIE_MOVIMENTO"))->SetAsString(Edit6->Text().trimmed());
        m->FieldByName(QStringLiteral("DOCUMENTO"))->SetAsString(Edit7->Text().trimmed());
        m->FieldByName(QStringLiteral("ORIGEM"))->SetAsString(QStringLiteral("R"));
        m->FieldByName(QStringLiteral("VALOR"))->SetAsFloat(soma);
        // Post only places the row in the dataset's cache; ApplyUpdates sends it to the database
        // and CommitUpdates then clears the cache. The database transaction is still open after
        // these three calls.
        m->Post();
        m->ApplyUpdates();
        m->CommitUpdates();
    } catch (...) {
        // Drops the cached movement so a failed one is not left in the main window's dataset.
        // Rethrowing then destroys the uncommitted transaction object, which undoes the database
        // side.
        m->CancelUpdates();
        throw;
    }
    if (novo) {
        const double movimento = m->FieldByName(QStringLiteral("SEQUENCIAL_MOVIMENTO_BANCARIO"))->AsFloat();
        // No WHERE is needed: the work table holds only this session's rows, and they all belong
        // to this settlement. TRUNC drops the time, so 14:30 on a day is stored as that day's
        // midnight.
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Liquida"), QStringLiteral(
            "UPDATE WORK_RECEBIMENTO SET SEQUENCIAL_MOVIMENTO_BANCARIO = :MOVIMENTO, DATA = TRUNC(:DATA)")));
        q->ParamByName(QStringLiteral("MOVIMENTO"))->SetAsFloat(movimento);
        q->ParamByName(QStringLiteral("DATA"))->SetAsDateTime(DateEdit1->Date());
        q->ExecSQL();
        core::Owned<db::TQuery> titulos(CriaQuery(nullptr, QStringLiteral("Q_Titulos"), QStringLiteral(
            "SELECT SEQUENCIAL_TITULO_RECEBER FROM WORK_RECEBIMENTO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :MOVIMENTO")));
        titulos->ParamByName(QStringLiteral("MOVIMENTO"))->SetAsFloat(movimento);
        titulos->Open();
        // Copies one work row into the settlements and then has the package update that title, in
        // this order so that the new row is already there. It reads the table itself, so changes
        // to the work rows must have been applied there, not just cached in the dataset.
        core::Owned<db::TQuery> liquida(CriaQuery(nullptr, QStringLiteral("Q_Liquida"), QStringLiteral(R"(BEGIN
  INSERT INTO NORIX_FIN.RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_TITULO_RECEBER,
    CONTA_ACRESCIMO1, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, DATA,
    CONTA_ACRESCIMO2, CONTA_DESCONTO1, CONTA_DESCONTO2, USUARIO)
  SELECT NORIX_FIN.SQ_RECEBIMENTO_TITULO.NEXTVAL, SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_TITULO_RECEBER,
    CONTA_ACRESCIMO1, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, DATA,
    CONTA_ACRESCIMO2, CONTA_DESCONTO1, CONTA_DESCONTO2, USER
    FROM WORK_RECEBIMENTO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :MOVIMENTO AND SEQUENCIAL_TITULO_RECEBER = :TITULO;
  NORIX_FIN.PKG_TITULO_RECEBER.ATUALIZA_LIQUIDACAO(:TITULO);
END;)")));
        // One execution per title, because the package procedure takes a single title. An error in
        // one of them leaves the loop before the commit, so the movement and the earlier titles
        // are undone with it.
        for (; !titulos->Eof(); titulos->Next()) {
            liquida->ParamByName(QStringLiteral("MOVIMENTO"))->SetAsFloat(movimento);
            liquida->ParamByName(QStringLiteral("TITULO"))->SetAsFloat(titulos->Fields(0)->AsFloat());
            liquida->ExecSQL();
        }
        // There is no transaction object in return mode when the caller has none open, and nothing
        // is committed then. Within a goods return this only closes the nested part; the outer
        // transaction stays open.
        if (transacao)
            transacao->Commit();
    }
    // Comes after the commit, so the pending list is read with the titles already settled.
    recebimento_.Reativa_Sql();
    Close();
}

// Leaves without settling. A row still being edited is abandoned first, then the posted but
// unapplied changes in the cache are dropped.
void TF_Recebimento_Titulo_Banco::B_CancelaClick(core::TObject* Sender)
{
    db::TQuery* w = recebimento_.Q_Recebimento_Titulo;
    if (w->State() == db::dsEdit || w->State() == db::dsInsert)
        w->Cancel();
    w->CancelUpdates();
    Close();
}

void TF_Recebimento_Titulo_Banco::FormClose(core::TObject* Sender, ui::TCloseAction& Action)
{
    // A movement changed and not committed is not kept; in return mode the transaction is the
    // goods return's, to end.
    db::TDatabase* base = recebimento_.Q_Movimento->Database();
    // After a committed settlement no transaction is open, so closing rolls nothing back.
    if (!recebimento_.devolucao && base->InTransaction())
        base->Rollback();
    TFilter::FormClose(Sender, Action);
}
