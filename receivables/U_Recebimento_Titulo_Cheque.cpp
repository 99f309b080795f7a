/*
 * Settles the selected titles with cheques: one grid holds the titles, the other the cheques, and
 * each has a detail window that edits its rows. Both grids work on queries owned by the settlement
 * window, so changes made here are seen there too. operacao_cheque must be set before the window
 * is shown, because "N" decides whether rows may be added or removed and whether confirming writes
 * anything. Confirming requires equal sums, then stores one settlement per title and links it to
 * each cheque in one transaction. Cancelling discards the title changes and deletes the cheques.
 */
#include "receivables/U_Recebimento_Titulo_Cheque.h"

#include <cmath>

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "core/FormatFloat.h"
#include "platform/ui/Dialogs.h"
#include "receivables/U_Recebimento_Titulo.h"
#include "receivables/U_Recebimento_Titulo_Banco.h"
#include "receivables/U_Recebimento_Titulo_Banco_Detalhe.h"
#include "receivables/U_Recebimento_Titulo_Cheque_Detalhe.h"

TF_Recebimento_Titulo_Cheque* F_Recebimento_Titulo_Cheque = nullptr;

TF_Recebimento_Titulo_Cheque::TF_Recebimento_Titulo_Cheque(core::TComponent* owner, TF_Recebimento_Titulo& recebimento)
    : TFilter(owner), recebimento_(recebimento)
{
    SetName(QStringLiteral("F_Recebimento_Titulo_Cheque"));
    SetCaption(QStringLiteral("Detalhes Recebimento"));
    // Leaves the title bar without a close button; the work of undoing the cheques sits in
    // B_CancelaClick.
    SetBorderIcons({});
    SetClientWidth(640);
    SetClientHeight(470);
    F_Recebimento_Titulo_Cheque = this;
    // Both detail windows are owned by this one and reused for every row, so state they keep
    // between showings carries over from one row to the next.
    titulo_ = core::Create<TF_Recebimento_Titulo_Banco_Detalhe>(this, recebimento);
    cheque_ = core::Create<TF_Recebimento_Titulo_Cheque_Detalhe>(this, recebimento, *this);
    OnShow = ui::Method(this, &TF_Recebimento_Titulo_Cheque::FormShow);

    DBGrid1 = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("DBGrid1"));
    DBGrid1->SetBounds(8, 36, 624, 130);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(recebimento.DS_Recebimento_Titulo);
    CriaColuna(DBGrid1, QStringLiteral("CODIGO_ESPECIE"), QStringLiteral("Espécie"), 60);
    CriaColuna(DBGrid1, QStringLiteral("NUMERO_TITULO"), QStringLiteral("Título"), 120);
    CriaColuna(DBGrid1, QStringLiteral("VALOR"), QStringLiteral("Valor"), 95);
    CriaColuna(DBGrid1, QStringLiteral("ACRESCIMOS"), QStringLiteral("Acréscimos"), 95);
    CriaColuna(DBGrid1, QStringLiteral("DESCONTOS"), QStringLiteral("Descontos"), 95);
    CriaColuna(DBGrid1, QStringLiteral("VALOR_LIQUIDO"), QStringLiteral("Líquido"), 95);
    // Shared by double click, Enter and the button, each of which holds its own copy. The totals
    // are refreshed afterwards because the detail window can change the net value.
    const auto modificaTitulo = [this] {
        if (recebimento_.Q_Recebimento_Titulo->IsEmpty())
            return;
        titulo_->AlteraRegistro(recebimento_.Q_Recebimento_Titulo);
        AtualizaTotais();
    };
    DBGrid1->OnDblClick = [modificaTitulo](core::TObject*) { modificaTitulo(); };
    DBGrid1->OnKeyDown = [this, modificaTitulo](core::TObject*, int& key, ui::TShiftState shift) {
        if (key == ui::VK_RETURN)
            modificaTitulo();
        else if (key == ui::VK_DELETE && (shift & ui::ssCtrl))
            b_exclui_titulo->Click();
    };
    b_modifica_titulo = CriaSpeedButton(this, this, QStringLiteral("b_modifica_titulo"), QStringLiteral("Modifica"), 8, 170, 80);
    b_modifica_titulo->OnClick = [modificaTitulo](core::TObject*) { modificaTitulo(); };
    b_exclui_titulo = CriaSpeedButton(this, this, QStringLiteral("b_exclui_titulo"), QStringLiteral("Exclui"), 92, 170, 80);
    b_exclui_titulo->OnClick = [this](core::TObject*) {
        if (recebimento_.Q_Recebimento_Titulo->IsEmpty())
            return;
        titulo_->ExcluiRegistro(recebimento_.Q_Recebimento_Titulo);
        // Removing a title can allow more cheques again: with two titles and one cheque adding is
        // blocked, and once one title is gone it is open.
        AtualizaTotais();
        AtualizaAdiciona();
    };
    CriaLabel(this, this, QStringLiteral("Lb_TotalTitulosCaption"), QStringLiteral("Total Títulos"), 440, 174);
    Lb_TotalTitulos = CriaLabel(this, this, QStringLiteral("Lb_TotalTitulos"), QStringLiteral("0,00"), 560, 174);

    CriaLabel(this, this, QStringLiteral("Lb_Conta"), QStringLiteral("Conta"), 8, 206);
    Edit3 = CriaComponente<ui::TEdit>(this, this, QStringLiteral("Edit3"));
    Edit3->SetBounds(60, 202, 100, 21);
    b_conta = CriaBotaoPesquisa(this, this, QStringLiteral("b_conta"), 162, 202);
    Edit3->OnKeyDown = ui::ClickOnF3(b_conta, true);
    Lb_Banco = CriaLabel(this, this, QStringLiteral("Lb_Banco"), QString(), 190, 206);
    Lb_Agencia = CriaLabel(this, this, QStringLiteral("Lb_Agencia"), QString(), 360, 206);
    Lb_NomeConta = CriaLabel(this, this, QStringLiteral("Lb_NomeConta"), QString(), 190, 224);
    // Fills the three labels from the account in Edit3, or clears them when no account is found.
    // With avisa true it also reports the invalid number and returns the focus to the edit, so
    // leaving the field with a bad number brings the user back.
    const auto verificaConta = [this](bool avisa) {
        const std::optional<TContaBaixa> conta = LeContaBaixa(recebimento_, Edit3->Text().trimmed());
        Lb_Banco->SetCaption(conta ? conta->Banco : QString());
        Lb_Agencia->SetCaption(conta ? conta->Agencia : QString());
        Lb_NomeConta->SetCaption(conta ? conta->Nome : QString());
        if (!conta && avisa) {
            ui::MessageDlg(QStringLiteral("Número de Conta Corrente Inválido !"), ui::mtError, {ui::mbOK});
            Edit3->SetFocus();
        }
    };
    Edit3->OnExit = [verificaConta](core::TObject*) { verificaConta(true); };
    b_conta->OnClick = [this, verificaConta](core::TObject*) {
        const QVariant conta = PesquisaContaBaixa(recebimento_);
        // Cancelling the search leaves the account as it was.
        if (!conta.isValid() || conta.isNull())
            return;
        Edit3->SetText(conta.toString());
        verificaConta(true);
    };
    // Kept as a member so that FormShow can run the same check silently.
    verificaConta_ = verificaConta;

    DBGrid2 = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("DBGrid2"));
    DBGrid2->SetBounds(8, 250, 624, 150);
    DBGrid2->SetReadOnly(true);
    DBGrid2->SetDataSource(recebimento.DS_Cheque_Pre);
    CriaColuna(DBGrid2, QStringLiteral("CODIGO_BANCO"), QStringLiteral("Banco"), 55);
    CriaColuna(DBGrid2, QStringLiteral("CODIGO_AGENCIA"), QStringLiteral("Agência"), 60);
    CriaColuna(DBGrid2, QStringLiteral("NUMERO_CONTA"), QStringLiteral("Conta"), 90);
    CriaColuna(DBGrid2, QStringLiteral("NUMERO_CHEQUE"), QStringLiteral("Cheque"), 80);
    CriaColuna(DBGrid2, QStringLiteral("CLIENTE"), QStringLiteral("Sacado"), 200);
    CriaColuna(DBGrid2, QStringLiteral("VALOR"), QStringLiteral("Valor"), 95);
    DBGrid2->OnDblClick = [this](core::TObject*) { ModificaCheque(); };
    // Insert calls AdicionaCheque directly and not through the button, so it has to test the
    // button's state itself; otherwise the key would get round the limit set by AtualizaAdiciona.
    DBGrid2->OnKeyDown = [this](core::TObject*, int& key, ui::TShiftState shift) {
        if (key == ui::VK_RETURN)
            ModificaCheque();
        else if (key == ui::VK_INSERT && b_adiciona->Enabled())
            AdicionaCheque();
        else if (key == ui::VK_DELETE && (shift & ui::ssCtrl))
            b_exclui_cheque->Click();
    };
    b_adiciona = CriaSpeedButton(this, this, QStringLiteral("b_adiciona"), QStringLiteral("Adiciona"), 8, 404, 80);
    b_adiciona->OnClick = [this](core::TObject*) { AdicionaCheque(); };
    b_modifica_cheque = CriaSpeedButton(this, this, QStringLiteral("b_modifica_cheque"), QStringLiteral("Modifica"), 92, 404, 80);
    b_modifica_cheque->OnClick = [this](core::TObject*) { ModificaCheque(); };
    b_exclui_cheque = CriaSpeedButton(this, this, QStringLiteral("b_exclui_cheque"), QStringLiteral("Exclui"), 176, 404, 80);
    b_exclui_cheque->OnClick = [this](core::TObject*) {
        if (recebimento_.Q_Cheque_Pre->IsEmpty())
            return;
        cheque_->ExcluiRegistro(recebimento_.Q_Cheque_Pre);
        AtualizaAdiciona();
        AtualizaTotais();
    };
    CriaLabel(this, this, QStringLiteral("Lb_TotalChequeCaption"), QStringLiteral("Total Cheques"), 440, 408);
    lbTotalCheque = CriaLabel(this, this, QStringLiteral("lbTotalCheque"), QStringLiteral("0,00"), 560, 408);
}

TF_Recebimento_Titulo_Cheque::~TF_Recebimento_Titulo_Cheque()
{
    // Cleared only while it still points here. If a later window has taken over the pointer,
    // destroying this one must not reset it.
    if (F_Recebimento_Titulo_Cheque == this)
        F_Recebimento_Titulo_Cheque = nullptr;
}

// Summed by the database over the work table, so the title grid keeps its current row. NVL turns
// the null that SUM gives for an empty table into 0.
double TF_Recebimento_Titulo_Cheque::TotalTitulos() const
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_TotalTitulos"),
                                        QStringLiteral("SELECT NVL(SUM(VALOR_LIQUIDO), 0) FROM WORK_RECEBIMENTO")));
    q->Open();
    return q->Fields(0)->AsFloat();
}

namespace {

// Walks the rows the query holds and then returns to the row that was current, so refreshing the
// total does not move the user's selection. An empty query gives 0.
double TotalCheques(db::TQuery& cheques)
{
    double total = 0;
    const db::TBookmark atual = cheques.GetBookmark();
    for (cheques.First(); !cheques.Eof(); cheques.Next())
        total += cheques.FieldByName(QStringLiteral("VALOR"))->AsFloat();
    // The bookmark is tested first because the row it marked may be gone, for example after a
    // deletion.
    if (cheques.BookmarkValid(atual))
        cheques.GotoBookmark(atual);
    return total;
}

} // namespace

// To be called after each change to titles or cheques, since neither label is bound to data.
void TF_Recebimento_Titulo_Cheque::AtualizaTotais()
{
    Lb_TotalTitulos->SetCaption(core::FormatFloat(QStringLiteral(",0.00"), TotalTitulos()));
    lbTotalCheque->SetCaption(core::FormatFloat(QStringLiteral(",0.00"), TotalCheques(*recebimento_.Q_Cheque_Pre)));
}

// Several titles by one cheque, or one title by several cheques.
void TF_Recebimento_Titulo_Cheque::AtualizaAdiciona()
{
    // Blocks the one combination left, several titles with several cheques. Two titles without a
    // cheque may receive one; with that cheque entered, adding is disabled. One title with three
    // cheques may still receive a fourth. Outside "N" adding is always disabled.
    b_adiciona->SetEnabled(operacao_cheque == QLatin1String("N")
                           && !(recebimento_.Q_Recebimento_Titulo->RecordCount() > 1 && recebimento_.Q_Cheque_Pre->RecordCount() > 0));
}

// Sets the window up for the operation and the settlement type. With "N", AtualizaAdiciona runs
// last and may disable the add button that the loop had just enabled.
void TF_Recebimento_Titulo_Cheque::FormShow(core::TObject* Sender)
{
    TFilter::FormShow(Sender);
    const bool novo = operacao_cheque == QLatin1String("N");
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{b_adiciona, b_exclui_cheque, b_exclui_titulo})
        c->SetEnabled(novo);
    AtualizaTotais();
    // The left join keeps the row of a settlement type that has no account, so its permission flag
    // can still be read. A null flag counts as not permitted.
    core::Owned<db::TQuery> tipo(CriaQuery(nullptr, QStringLiteral("Q_TipoBaixa"), QStringLiteral(
        R"(SELECT C.NUMERO_CONTA, NVL(T.PERMITE_ALTERAR_CONTA, 0) PERMITE_ALTERAR_CONTA
  FROM NORIX_FIN.TIPO_BAIXA T
  LEFT JOIN NORIX_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = T.SEQUENCIAL_CONTA_CORRENTE
 WHERE T.CODIGO_TIPO_BAIXA = :TIPO)")));
    tipo->ParamByName(QStringLiteral("TIPO"))->SetAsInteger(recebimento_.TipoBaixa());
    tipo->Open();
    Edit3->SetText(tipo->FieldByName(QStringLiteral("NUMERO_CONTA"))->AsString());
    // Silent, because a type without a default account would otherwise raise an error message
    // before the user has done anything.
    verificaConta_(false);
    const bool altera = tipo->FieldByName(QStringLiteral("PERMITE_ALTERAR_CONTA"))->AsInteger() != 0;
    U_NORIX::ProtegeControle(*Edit3, altera);
    Edit3->SetEnabled(altera);
    b_conta->SetEnabled(altera);
    if (novo)
        AtualizaAdiciona();
}

void TF_Recebimento_Titulo_Cheque::AdicionaCheque()
{
    // operacao and mostra_valor are set before the detail window opens. mostra_valor is true only
    // for the first cheque, while the query is still empty.
    operacao = QStringLiteral("N");
    cheque_->mostra_valor = recebimento_.Q_Cheque_Pre->IsEmpty();
    cheque_->NovoRegistro(recebimento_.Q_Cheque_Pre);
    AtualizaAdiciona();
    AtualizaTotais();
}

void TF_Recebimento_Titulo_Cheque::ModificaCheque()
{
    if (recebimento_.Q_Cheque_Pre->IsEmpty())
        return;
    // Also set before opening the detail window, whose button for a new row is allowed only in a
    // new settlement.
    operacao = QStringLiteral("A");
    cheque_->B_Novo->SetEnabled(operacao_cheque == QLatin1String("N"));
    cheque_->AlteraRegistro(recebimento_.Q_Cheque_Pre);
    AtualizaTotais();
}

// Checks the sums, opens the transaction, tests the titles for refusal, writes, commits and only
// then closes. Unequal sums return before the transaction is opened, leaving the window and its
// rows as they are.
void TF_Recebimento_Titulo_Cheque::B_OKClick(core::TObject* Sender)
{
    db::TQuery* w = recebimento_.Q_Recebimento_Titulo;
    db::TQuery* cheques = recebimento_.Q_Cheque_Pre;
    double titulos = 0;
    for (w->First(); !w->Eof(); w->Next())
        titulos += w->FieldByName(QStringLiteral("VALOR_LIQUIDO"))->AsFloat();
    // Compared as they show, at two decimals.
    const QString mascara = QStringLiteral(",##0.00");
    // Comparing the formatted text absorbs binary residue: cheques of 0.10 and 0.20 add up to
    // 0.30000000000000004 as doubles, yet still match a title of 0.30.
    if (core::FormatFloat(mascara, titulos) != core::FormatFloat(mascara, TotalCheques(*cheques))) {
        ui::MessageDlg(QStringLiteral("Valores do(s) Recebimento(s) e do(s) Cheque(s) não podem ser diferentes !\rProcessamento Cancelado."),
                       ui::mtWarning, {ui::mbOK});
        return;
    }
    // May come back empty, in which case nothing is committed here. It is opened before the
    // refusal test, so test and writing happen inside the same transaction.
    std::optional<db::Transaction> transacao = recebimento_.TransacaoDaBaixa();
    if (operacao_cheque == QLatin1String("N")) {
        // Refused, the cheques entered go again as on abandoning.
        const QString recusa = recebimento_.RecusaTitulosLiquidados(recebimento_.TitulosDoTrabalho());
        if (!recusa.isEmpty()) {
            // Ended first because B_CancelaClick asks for a transaction of its own to delete the
            // cheques. That call also closes this window, so the refusal is reported after it has
            // closed.
            transacao.reset();
            B_CancelaClick(Sender);
            recebimento_.RecusaLiquidacao(recusa);
            return;
        }
        w->CommitUpdates();
        // The insert and the procedure call travel as one block, so the title's settlement is
        // updated with the new row already in place. TRUNC drops any time of day from the date.
        core::Owned<db::TQuery> liquida(CriaQuery(nullptr, QStringLiteral("Q_LiquidaCheque"), QStringLiteral(R"(BEGIN
  INSERT INTO NORIX_FIN.RECEBIMENTO_TITULO_CHEQUE (ID_RECEBIMENTO_TITULO_CHEQUE, SEQUENCIAL_TITULO_RECEBER, CONTA_ACRESCIMO1,
    CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, DATA, CONTA_ACRESCIMO2,
    CONTA_DESCONTO1, CONTA_DESCONTO2, USUARIO)
  VALUES (:ID, :TITULO, :CONTA_ACRESCIMO1, :CODIGO_TIPO_BAIXA, :VALOR_BRUTO, :VALOR_LIQUIDO, :ACRESCIMO1, :ACRESCIMO2,
    :DESCONTO1, :DESCONTO2, TRUNC(:DATA), :CONTA_ACRESCIMO2, :CONTA_DESCONTO1, :CONTA_DESCONTO2, USER);
  NORIX_FIN.PKG_TITULO_RECEBER.ATUALIZA_LIQUIDACAO(:TITULO);
END;)")));
        // Takes its own key from the sequence inside the insert, since nothing else here needs
        // that number.
        core::Owned<db::TQuery> liga(CriaQuery(nullptr, QStringLiteral("Q_LigaCheque"), QStringLiteral(
            R"(INSERT INTO NORIX_FIN.LINK_RECEBIMENTO_CHEQUE (ID_LINK_RECEBIMENTO_CHEQUE, ID_RECEBIMENTO_TITULO_CHEQUE,
  SEQUENCIAL_CHEQUE_PRE) VALUES (NORIX_FIN.SQ_LINK_RECEBIMENTO_CHEQUE.NEXTVAL, :ID, :CHEQUE))")));
        for (w->First(); !w->Eof(); w->Next()) {
            // Drawn before the insert because the same number is needed again for the links to the
            // cheques.
            const double id = U_NORIX::ProximaSequencia(QStringLiteral("NORIX_FIN.SQ_RECEBIMENTO_TITULO_CHEQUE"));
            liquida->ParamByName(QStringLiteral("ID"))->SetAsFloat(id);
            liquida->ParamByName(QStringLiteral("TITULO"))->SetValue(w->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->Value());
            // These names serve both as parameters of the block and as fields of the work query,
            // so a name added here must exist in both.
            for (const char* c : {"CONTA_ACRESCIMO1", "CODIGO_TIPO_BAIXA", "VALOR_BRUTO", "VALOR_LIQUIDO", "ACRESCIMO1", "ACRESCIMO2",
                                  "DESCONTO1", "DESCONTO2", "DATA", "CONTA_ACRESCIMO2", "CONTA_DESCONTO1", "CONTA_DESCONTO2"})
                liquida->ParamByName(QLatin1String(c))->SetValue(w->FieldByName(QLatin1String(c))->Value());
            liquida->ExecSQL();
            // Starts again from the first cheque for each title, which links every title to every
            // cheque. One title with three cheques gives one settlement and three links; two
            // titles with one cheque give two settlements and two links.
            for (cheques->First(); !cheques->Eof(); cheques->Next()) {
                liga->ParamByName(QStringLiteral("ID"))->SetAsFloat(id);
                liga->ParamByName(QStringLiteral("CHEQUE"))->SetValue(cheques->FieldByName(QStringLiteral("SEQUENCIAL_CHEQUE_PRE"))->Value());
                liga->ExecSQL();
            }
        }
    }
    if (transacao)
        transacao->Commit();
    // Clicked after the commit, so that whatever it runs finds the settlement already stored.
    recebimento_.b_executa->Click();
    Close();
}

// The cheques saved while the window was open are removed again.
void TF_Recebimento_Titulo_Cheque::B_CancelaClick(core::TObject* Sender)
{
    db::TQuery* w = recebimento_.Q_Recebimento_Titulo;
    db::TQuery* cheques = recebimento_.Q_Cheque_Pre;
    // An open edit is cancelled before the cached changes are dropped, on the titles here and
    // likewise on the cheques below.
    if (w->State() == db::dsEdit || w->State() == db::dsInsert)
        w->Cancel();
    w->CancelUpdates();
    if (cheques->State() == db::dsEdit || cheques->State() == db::dsInsert)
        cheques->Cancel();
    std::optional<db::Transaction> transacao = recebimento_.TransacaoDaBaixa();
    try {
        cheques->First();
        // Each deletion makes the next row current, so the loop needs no Next and ends when the
        // query is empty.
        while (!cheques->IsEmpty())
            cheques->Delete();
        // ApplyUpdates sends the deletions to the database, and CommitUpdates then clears them
        // from the cache.
        cheques->ApplyUpdates();
        cheques->CommitUpdates();
    } catch (...) {
        // On failure the deleted rows return to the query and the exception goes on, so neither
        // the commit nor Close is reached and the window stays open with its cheques.
        cheques->CancelUpdates();
        throw;
    }
    if (transacao)
        transacao->Commit();
    Close();
}
