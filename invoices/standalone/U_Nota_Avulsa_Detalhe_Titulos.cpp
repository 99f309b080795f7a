// The "Títulos" tab of the invoice detail window: the invoice's receivable titles, added and changed
// in the receivables windows opened so that every title they create belongs to this invoice, deleted
// here with their link rows, and their sum compared with the invoice total after each change.
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "invoices/standalone/U_Nota_Avulsa.h"
#include "invoices/standalone/U_Nota_Avulsa_Comum.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe.h"
#include "core/Exceptions.h"
#include "core/FormatFloat.h"
#include "platform/data/TDatabase.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"
#include "returns/U_Devolucao_Nota_Entrada_Detalhe_Componentes.h"

using namespace U_NORIX;

namespace {

// Two decimals are forced even for round amounts, and the digit before the point as well, so 0
// shows as 0.00 and not as a blank.
const QString MascaraTitulos = QStringLiteral("##,###,##0.00");

} // namespace

// Builds only the data side, and CriaAbaTitulos binds its grid to the source made here, so this
// has to run first. Titles are picked with IN over the link table instead of a join: a title
// holding two link rows for the same invoice still gives one row.
void TF_Nota_Avulsa_Detalhe::CriaTitulos()
{
    // Outer joins on the species and commitment: a title the server generated without them is the
    // invoice's all the same, and it counts in the sum the tab compares.
    Q_Titulo_Receber = CriaQuery(this, QStringLiteral("Q_Titulo_Receber"), QStringLiteral(
        R"(SELECT /*PRG #4486*/ T.*, ET.CODIGO_ESPECIE, ET.DESCRICAO DESCRICAO_ESPECIE_TITULO,
       EP.DESCRICAO DESCRICAO_EMPENHO, I.DESCRICAO DESCRICAO_INDICE, EC.DESCRICAO DESCRICAO_ESPECIE_COBRANCA,
       SUBSTR(C.RAZAO_SOCIAL, 1, 40) DESCRICAO_TITULO,
       NORIX_FIN.DATA_LIQUIDACAO(T.SEQUENCIAL_TITULO_RECEBER) DATA_LIQUIDACAO,
       NVL(T.VALOR, 0) - NVL(T.VALOR_RECEBIDO, 0) VALOR_LIQUIDO
  FROM NORIX_FIN.TITULO_RECEBER T
  LEFT JOIN NORIX_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO
  LEFT JOIN NORIX_GER.EMPENHO EP ON EP.CODIGO_EMPENHO = T.CODIGO_EMPENHO
  LEFT JOIN NORIX_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE
  LEFT JOIN NORIX_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA
  LEFT JOIN NORIX_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE
 WHERE T.SEQUENCIAL_TITULO_RECEBER IN (SELECT R.SEQUENCIAL_TITULO_RECEBER FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R
                                        WHERE R.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA)
 ORDER BY T.DATA_VENCIMENTO, T.SEQUENCIAL_TITULO_RECEBER)"));
    // Each opening goes through this handler, so reopening the query is enough to restore the
    // field masks and bring the buttons into line with the new rows.
    Q_Titulo_Receber->AfterOpen = [this](db::TDataSet& d) { Q_Titulo_ReceberAfterOpen(d); };
    DS_Titulo_Receber = CriaFonte(this, QStringLiteral("DS_Titulo_Receber"), Q_Titulo_Receber);
    Q_Gera_Titulo = CriaQuery(this, QStringLiteral("Q_Gera_Titulo"), QStringLiteral(
        "BEGIN NORIX_MAT.PKG_NOTA_SAIDA.GERAR_TITULO_NOTA_SAIDA_AVULSA(:SEQUENCIAL_NOTA_SAIDA); END;"));
}

// Buttons, popup menu and double click all end in the same three click handlers, so a rule added
// to a handler holds for each way of reaching it. DS_Titulo_Receber must already exist when the
// grid is created.
void TF_Nota_Avulsa_Detalhe::CriaAbaTitulos()
{
    PanelTitulos = CriaPainel(this, TabTitulos, QStringLiteral("PanelTitulos"), ui::alTop, 34);
    b_add_titulo = devolucao_detalhe::CriaBotaoBarra(this, PanelTitulos, QStringLiteral("b_add_titulo"),
                                                     QStringLiteral("A&diciona"), 4);
    b_modifica_titulo = devolucao_detalhe::CriaBotaoBarra(this, PanelTitulos, QStringLiteral("b_modifica_titulo"),
                                                          QStringLiteral("M&odifica"), 88);
    b_exclui_titulo = devolucao_detalhe::CriaBotaoBarra(this, PanelTitulos, QStringLiteral("b_exclui_titulo"),
                                                        QStringLiteral("E&xclui"), 172);
    PopupMenu3 = CriaComponente<ui::TPopupMenu>(this, nullptr, QStringLiteral("PopupMenu3"));
    Adiciona2 = CriaItemMenu(this, PopupMenu3, QStringLiteral("Adiciona2"), QStringLiteral("A&diciona"), QStringLiteral("Ins"));
    Modifica2 = CriaItemMenu(this, PopupMenu3, QStringLiteral("Modifica2"), QStringLiteral("M&odifica"),
                             QStringLiteral("Return"));
    Exclui2 = CriaItemMenu(this, PopupMenu3, QStringLiteral("Exclui2"), QStringLiteral("E&xclui"),
                           QStringLiteral("Ctrl+Del"));
    DBGrid2 = devolucao_detalhe::CriaGrade(
        this, TabTitulos, QStringLiteral("DBGrid2"), DS_Titulo_Receber,
        {{"CODIGO_ESPECIE", "Esp."}, {"NUMERO_TITULO", "Título"}, {"CODIGO_CLIENTE", "Cliente"},
         {"CODIGO_EMPENHO", "Empenho"}, {"DATA_EMISSAO", "Emissão"}, {"DATA_VENCIMENTO", "Vencimento"},
         {"DATA_VENCIMENTO_ORIGINAL", "Venc. Original"}, {"VALOR", "Valor"}, {"DATA_LIQUIDACAO", "Data Liquidação"},
         {"DATA_BAIXA", "Data Baixa"}, {"VALOR_RECEBIDO", "Valor Baixa"}, {"CODIGO_TIPO_BAIXA", "Tipo Baixa"}});
    DBGrid2->SetReadOnly(true);
    // In-place editing goes off and whole rows are selected, because a title is changed only
    // through the receivables window.
    DBGrid2->SetOptions((DBGrid2->Options() & ~ui::dgEditing) | ui::dgRowSelect);
    DBGrid2->SetPopupMenu(PopupMenu3);
    DBGrid2->OnTitleClick = [this](ui::TColumn* c) { DBGrid2TitleClick(c); };
    // The double click stands in for the modify button and does nothing while that button is
    // disabled, as in a consultation or on an empty list.
    DBGrid2->OnDblClick = [this](core::TObject*) {
        if (b_modifica_titulo->Enabled())
            b_modifica_titulo->Click();
    };
    b_add_titulo->OnClick = ui::Method(this, &TF_Nota_Avulsa_Detalhe::b_add_tituloClick);
    b_modifica_titulo->OnClick = ui::Method(this, &TF_Nota_Avulsa_Detalhe::b_modifica_tituloClick);
    b_exclui_titulo->OnClick = ui::Method(this, &TF_Nota_Avulsa_Detalhe::b_exclui_tituloClick);
    // The button pointer is captured by value: the inner lambda outlives this function, so a
    // reference to the parameter would dangle.
    const auto clica = [](ui::TSpeedButton* b) {
        return [b](core::TObject*) {
            if (b->Enabled())
                b->Click();
        };
    };
    Adiciona2->OnClick = clica(b_add_titulo);
    Modifica2->OnClick = clica(b_modifica_titulo);
    Exclui2->OnClick = clica(b_exclui_titulo);
}

// The buttons follow the window's state (the add button is freed with the tab) and the rows; the
// customer is fixed while the invoice has titles.
void TF_Nota_Avulsa_Detalhe::HabilitaBotoesTitulos()
{
    // The add button is an input here and is not set by this method: whatever enables or disables
    // it must call this afterwards, or the other buttons and menu items keep their former state.
    const bool edita = !consulta_ && b_add_titulo->Enabled();
    // A closed query counts as having no titles; testing Active first keeps IsEmpty from being
    // asked of a dataset that is not open.
    const bool temTitulos = Q_Titulo_Receber->Active() && !Q_Titulo_Receber->IsEmpty();
    for (ui::TSpeedButton* b : {b_modifica_titulo, b_exclui_titulo})
        b->SetEnabled(edita && temTitulos);
    Modifica2->SetEnabled(edita && temTitulos);
    Exclui2->SetEnabled(edita && temTitulos);
    Adiciona2->SetEnabled(edita);
    // Without an open invoice row the title buttons are already settled, and the customer controls
    // stay as they were.
    db::TDataSet* n = Nota();
    if (!n || !n->Active())
        return;
    // Titles carry the customer copied by PreparaTituloNota, so changing it on the invoice would
    // leave the two apart. Once the last title is gone it is released again, but only in an
    // editable window and when SITUACAO is not "I"; in the remaining case neither branch runs and
    // the controls keep the state set elsewhere.
    if (temTitulos) {
        DBEdit1->SetEnabled(false);
        b_cliente->SetEnabled(false);
    } else if (edita && n->FieldByName(QStringLiteral("SITUACAO"))->AsString() != QLatin1String("I")) {
        DBEdit1->SetEnabled(true);
        b_cliente->SetEnabled(true);
    }
}

void TF_Nota_Avulsa_Detalhe::Q_Titulo_ReceberAfterOpen(db::TDataSet& DataSet)
{
    // Masks are put on again at each opening, before the buttons are updated; a new money column
    // in the grid needs its name added to this list.
    devolucao_detalhe::FormataCampos(DataSet, {"VALOR", "VALOR_RECEBIDO", "DESPESAS", "ABATIMENTO", "DESCONTO", "MULTA",
                                               "MORA_DIARIA"},
                                     MascaraTitulos);
    HabilitaBotoesTitulos();
}

// Reopening also fires AfterOpen, so callers need not refresh the buttons themselves.
void TF_Nota_Avulsa_Detalhe::RecarregaTitulos()
{
    ReabrePelaNota(Q_Titulo_Receber);
}

// The receivables list of one add or change, bound to the invoice's company and the key given.
namespace {

// The caller owns the returned list and must let it go before the invoice window, since the insert
// handler set below holds a reference to that window. An add passes key -1 with status "N"; a
// change passes the title's own key with status "S" in all three filters.
core::Owned<TF_Titulo_Receber_Novo> ListaTitulos(TF_Nota_Avulsa_Detalhe& nota, double chave, const QString& status)
{
    core::Owned<TF_Titulo_Receber_Novo> lista(core::Create<TF_Titulo_Receber_Novo>(&nota));
    lista->avulsa = true;
    lista->notaAvulsaAberta = true;
    lista->vSeqNotaSaida = nota.Chave().toDouble();
    lista->vNotaFaturada = lista->vSeqNotaSaida;
    db::TQuery* q = lista->Q_Titulo_Receber;
    // The query is closed first so that the new company, key and status values take effect at the
    // Open below.
    q->Close();
    q->ParamByName(QStringLiteral("EMPRESA"))->SetValue(
        nota.Lista()->Q_Empresa->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    q->ParamByName(QStringLiteral("CHAVE"))->SetAsFloat(chave);
    for (const char* p : {"ABERTO", "LIQUIDADO", "VENCIDO"})
        q->ParamByName(QLatin1String(p))->SetAsString(status);
    q->Open();
    // This assignment takes the place of any handler the list had on the event, which is why
    // PreparaTituloNota calls the list's own insert routine itself.
    q->AfterInsert = [&nota](db::TDataSet& d) { nota.PreparaTituloNota(d); };
    return lista;
}

} // namespace

void TF_Nota_Avulsa_Detalhe::b_add_tituloClick(core::TObject* Sender)
{
    if (!b_add_titulo->Enabled())
        return;
    // Pending invoice changes are stored before a title is created from them, as the new title
    // copies customer and index from the invoice row; the window then goes back to editing.
    if (EmEdicao()) {
        Grava();
        EditaNota();
    }
    // Value 2 forbids titles for the outgoing category. Leaving here skips the reload and the
    // comparison, as no title was touched.
    if (vObrigatorioTituloReceber == 2) {
        ui::MessageDlg(QStringLiteral("Atenção! Para esta Categoria de Saída está configurado que não é permitido "
                                      "lançamento de Título a Receber! Verifique!"),
                       ui::mtWarning, {ui::mbOK});
        return;
    }
    {
        // The inner block ends the list's life before the tab is reloaded.
        auto lista = ListaTitulos(*this, -1, QStringLiteral("N"));
        lista->B_Novo->Click();
    }
    RecarregaTitulos();
    Total_Titulo();
}

void TF_Nota_Avulsa_Detalhe::b_modifica_tituloClick(core::TObject* Sender)
{
    if (!b_modifica_titulo->Enabled())
        return;
    if (Q_Titulo_Receber->Active() && !Q_Titulo_Receber->IsEmpty()) {
        // The key comes from the grid's current row, so the row must be read before any reload
        // moves the cursor.
        auto lista = ListaTitulos(
            *this, Q_Titulo_Receber->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->AsFloat(), QStringLiteral("S"));
        // The receivables list shows only titles with a species and a commitment: one without
        // either is told, not silently left unopened.
        if (lista->Q_Titulo_Receber->IsEmpty()) {
            ui::MessageDlg(QStringLiteral("Título sem espécie ou empenho: não pode ser aberto na lista de títulos a "
                                          "receber! Verifique!"),
                           ui::mtWarning, {ui::mbOK});
            // Nothing was changed, so neither reload nor comparison is needed; the list is
            // released by the return.
            return;
        }
        lista->B_Altera->Click();
    }
    // Not redundant with the reload inside Total_Titulo: that method leaves at once when
    // vObrigatorioTituloReceber is 2, and this handler does not test for it, so the grid would
    // keep the old values.
    RecarregaTitulos();
    Total_Titulo();
}

// Runs for each title inserted in the receivables list. The list's own defaults come first and the
// invoice's values after, so on a field both set, the invoice wins; swapping the two would undo
// that.
void TF_Nota_Avulsa_Detalhe::PreparaTituloNota(db::TDataSet& DataSet)
{
    // A dataset owned by something other than the receivables list gives null here; it skips the
    // list's defaults but still receives the invoice's values.
    auto* lista = dynamic_cast<TF_Titulo_Receber_Novo*>(DataSet.Owner());
    if (lista)
        lista->Q_Titulo_ReceberAfterInsert(DataSet);
    db::TDataSet* n = Nota();
    const auto campo = [&](const char* c) { return DataSet.FieldByName(QLatin1String(c)); };
    const QVariant empresa = Lista()->Q_Empresa->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value();
    campo("CODIGO_EMPRESA")->SetValue(empresa);
    campo("CODIGO_CLIENTE")->SetValue(n->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->Value());
    campo("ORIGEM")->SetAsString(QStringLiteral("F"));
    campo("SEQUENCIAL_NOTA_SAIDA")->SetValue(Chave());
    campo("CODIGO_ESPECIE")->SetAsString(QStringLiteral("DUP"));
    campo("CODIGO_INDICE")->SetValue(n->FieldByName(QStringLiteral("CODIGO_INDICE"))->Value());
}

// A settled title is money received: it is not deleted from here, and only with the delete right.
void TF_Nota_Avulsa_Detalhe::b_exclui_tituloClick(core::TObject* Sender)
{
    if (!b_exclui_titulo->Enabled() || !Q_Titulo_Receber->Active() || Q_Titulo_Receber->IsEmpty())
        return;
    if (ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // Rights are read again at the moment of deletion, ahead of the NO_Delete test that depends on
    // them.
    LeDireitos();
    if (NO_Delete) {
        ui::MessageDlg(QStringLiteral("Usuário sem permissão para excluir títulos!"), ui::mtWarning, {ui::mbOK});
        return;
    }
    const QVariant titulo = Q_Titulo_Receber->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->Value();
    // Asked of the database and not of the grid row, since a payment may have been entered after
    // the tab was loaded. Any one sign is enough: a title of 100.00 with 10.00 received and no
    // DATA_BAIXA counts 1 and is refused.
    auto liquidacao = nota_avulsa::Comando(QStringLiteral(R"(SELECT /*PRG #4486*/ COUNT(*) FROM NORIX_FIN.TITULO_RECEBER T
 WHERE T.SEQUENCIAL_TITULO_RECEBER = :TITULO
   AND (T.DATA_BAIXA IS NOT NULL OR NVL(T.VALOR_RECEBIDO, 0) <> 0
        OR EXISTS (SELECT 1 FROM NORIX_FIN.V_LIQUIDACAO_TITULO_RECEBER L WHERE L.SEQUENCIAL_TITULO_RECEBER = :TITULO)))"));
    liquidacao->ParamByName(QStringLiteral("TITULO"))->SetValue(titulo);
    liquidacao->Open();
    const bool liquidado = liquidacao->Fields(0)->AsInteger() > 0;
    if (liquidado) {
        ui::MessageDlg(QStringLiteral("Título liquidado não pode ser excluído!"), ui::mtWarning, {ui::mbOK});
        return;
    }
    // Link rows go first, so that none is left pointing at a title already removed. They are
    // deleted by title alone, whatever else they refer to.
    auto q = nota_avulsa::Comando(QStringLiteral(R"(BEGIN
  DELETE /*PRG #4486*/ FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO;
  DELETE /*PRG #4486*/ FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO;
END;)"));
    q->ParamByName(QStringLiteral("TITULO"))->SetValue(titulo);
    // Both deletes share one transaction: if the second fails, the link rows come back and the
    // title stays on the invoice.
    q->Database()->RunInTransaction([&] { q->ExecSQL(); });
    // Needed here for the same reason as after a change: with value 2 Total_Titulo returns before
    // its own reload.
    RecarregaTitulos();
    Total_Titulo();
}

// Only informs: a difference blocks nothing and changes no data. With no titles the sum is 0, so
// an invoice of 500.00 is reported as 0.00 against 500.00.
void TF_Nota_Avulsa_Detalhe::Total_Titulo()
{
    if (vObrigatorioTituloReceber == 2)
        return;
    RecarregaTitulos();
    // The link condition repeats the one in CriaTitulos, so the sum covers the same titles the
    // grid lists; change both together.
    auto q = nota_avulsa::Comando(QStringLiteral(R"(SELECT /*PRG #4486*/ NVL(SUM(T.VALOR), 0) FROM NORIX_FIN.TITULO_RECEBER T
 WHERE T.SEQUENCIAL_TITULO_RECEBER IN (SELECT R.SEQUENCIAL_TITULO_RECEBER FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R
                                        WHERE R.SEQUENCIAL_NOTA_SAIDA = :NOTA))"));
    q->ParamByName(QStringLiteral("NOTA"))->SetValue(Chave());
    q->Open();
    const double soma = q->Fields(0)->AsFloat();
    const QString mascara = QStringLiteral("##,###,###,##0.00");
    const QString titulos = core::FormatFloat(mascara, soma);
    // The total comes from the invoice row held by the window, while the sum comes from the
    // database. Both pass through one mask, so 0.1 + 0.2 against 0.3 gives equal texts despite the
    // binary remainder.
    const QString nota = core::FormatFloat(mascara, Nota()->FieldByName(QStringLiteral("VALOR_TOTAL"))->AsFloat());
    // Compared as shown: what differs below a cent is the same amount to the user.
    if (titulos != nota)
        ui::MessageDlg(QStringLiteral("AVISO: O valor total das duplicatas ( ") + titulos
                           + QStringLiteral(" ) não confere com o total da nota ( ") + nota + QStringLiteral(" ) !"),
                       ui::mtInformation, {ui::mbOK});
}
