// The manager window's grid tabs through their entry points: a cattle purchase order, loads, an
// imported incoming document; the selection buttons and the key list they leave in the database;
// the refresh after an operation; the lookups the document operations use.
#include "tests/edoc/EDocWindow.h"

#include "edoc/dialogs/U_eDocObservacao.h"
#include "platform/ui/Application.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

using edoctest::EDocWindow;

// Drives the electronic document window TF_eDoc over rows written for each test and checks what
// its grids, buttons and key lists show and leave behind. A test inserts its rows, then opens the
// window through abreCom or abre and inspects it in the last callback, or creates F_eDoc itself
// and frees it at the end. The selection travels as data: the SEL column of the grid in view goes
// through selecionarNFe into NORIX.CLAUSULA_IN under key 1, where selecionadas reads it back.
// Expected messages and modal handlers are registered on user before the click or call that raises
// them.
class EDocAbas : public EDocWindow {
protected:
    // tipoDocumento is 0 for an entry note and 1 for an outgoing one, which the purchase order
    // grid shows as E and S. sequencialNota ties the row to its NOTA_ENTRADA or NOTA_SAIDA number,
    // so it has to match the value the caller uses in the linking tables. Recipient 500 and the
    // total 35210.4 are fixed, and later expectations such as "35.210,40" depend on them.
    void notaFiscal(int id, const QString& situacao, int tipoDocumento, int numero, int sequencialNota,
                    const QString& origem = "S")
    {
        exec("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, FORMA_EMISSAO, CODIGO_EMPRESA, TIPO_DOCUMENTO, "
             "NUMERO_DOCUMENTO, SERIE, ESPECIE, ID_DESTINATARIO, NOME_DESTINATARIO, DATA_EMISSAO, VALOR_TOTAL, "
             "SEQUENCIAL_NOTA, ORIGEM) VALUES (:1, :2, 1, 1, :3, :4, '1', 'NFE', 500, 'Fazenda Santa Luzia', "
             "TRUNC(SYSDATE), 35210.4, :5, :6)",
             {id, situacao, tipoDocumento, numero, sequencialNota, origem});
    }

    // An outgoing invoice of an order in a load.
    void notaDoRomaneio(int id, int romaneio, int numero, const QString& situacao)
    {
        // The one id serves as ID_NOTA_FISCAL, order number and outgoing note number alike. That
        // is why tests can use 9501 as SEQUENCIAL_NOTA_SAIDA, or expect 9305 in a parameter for
        // the outgoing note, without looking anything up.
        notaFiscal(id, situacao, 1, numero, id);
        exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO) VALUES (:1, 1, :2)",
             {id, romaneio});
        // Placeholders are bound by number, not by position: :1 appears three times in the
        // statement while the list holds two values.
        exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, NOTA_SAIDA, "
             "SEQUENCIAL_PEDIDO) VALUES (:1, 1, :1, :2, :1)",
             {id, numero});
    }

    // The documents of key list 1, as the operations will read them.
    QList<QVariantList> selecionadas()
    {
        // Sorting by number keeps the comparison independent of the order in which the rows were
        // ticked or inserted, so expected ids are written in ascending order.
        return rows("SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1 ORDER BY NUMERO");
    }

    // Builds one single-column row per id, the shape rows() returns for a one-column query, so the
    // two lists compare directly. An empty list stands for an empty selection.
    static QList<QVariantList> ids(std::initializer_list<int> lista)
    {
        QList<QVariantList> r;
        for (int id : lista)
            r.append(QVariantList{id});
        return r;
    }

    // Reads one column from the data controller in record order, as text, so a tick is compared as
    // "1" and a null as an empty string. campo must name a column of the view; the column may be
    // hidden.
    static QStringList coluna(ui::TcxGridDBTableView* visao, const char* campo)
    {
        QStringList valores;
        const int c = visao->GetColumnByFieldName(QLatin1String(campo))->Index();
        for (int r = 0; r < visao->DataController()->RecordCount(); ++r)
            valores << visao->DataController()->Values(r, c).toString();
        return valores;
    }
};

// The settlement's state, the note's state and the note's type together decide what the order
// lists, so the rows below vary them one against another. The same order then serves for the
// selection buttons, for an order number without rows, and for the two flags computed on opening.
TEST_F(EDocAbas, PurchaseOrderShowsTheNotesOfItsSettlements)
{
    exec("INSERT INTO NORIX_PEC.PARAMETRO_ORDEM_COMPRA_GADO (ID_PARAMETRO_ORDEM_COMPRA_GADO, DESCRICAO, "
         "INFORMAR_GUIA_RECOLHIMENTO) VALUES (3, 'Abate', 1)");
    exec("INSERT INTO NORIX_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, ID_PARAMETRO_ORDEM_COMPRA_GADO) "
         "VALUES (70, 1, 3)");
    // Settlement 700 is closed (F) and 701 is open (A). An unsent note is expected from the first
    // but not from the second.
    exec("INSERT INTO NORIX_PEC.ACERTO (ID_ACERTO, ID_ORDEM_COMPRA_GADO, SITUACAO) VALUES (700, 70, 'F')");
    exec("INSERT INTO NORIX_PEC.ACERTO (ID_ACERTO, ID_ORDEM_COMPRA_GADO, SITUACAO) VALUES (701, 70, 'A')");
    // A guide informed for the order; the closed settlement's batch on a closed slaughter map.
    exec("INSERT INTO NORIX_PEC.ORDEM_COMPRA_GUIA_REC_ICMS (ID_ORDEM_COMPRA_GUIA_REC_ICMS, ID_ORDEM_COMPRA_GADO, "
         "NUMERO_GUIA) VALUES (1, 70, 'GR-123')");
    exec("INSERT INTO NORIX_PEC.LOTE_ABATE (ID_LOTE_ABATE, DATA_ABATE) VALUES (1, TRUNC(SYSDATE) - 2)");
    exec("INSERT INTO NORIX_PEC.ACERTO_LOTE (ID_ACERTO, ID_LOTE_ABATE) VALUES (700, 1)");
    exec("INSERT INTO NORIX_PCP.SIGSIF_APURACAO_ABATE (ID_SIGSIF_APURACAO_ABATE, DATA_ABATE, FECHAMENTO_DATA, SITUACAO) "
         "VALUES (1, TRUNC(SYSDATE) - 2, TRUNC(SYSDATE) - 1, 'F')");
    exec("INSERT INTO NORIX_PCP.SIGSIF_APURACAO_ABATE_LOTE (ID_SIGSIF_APURACAO_ABATE, ID_LOTE_ABATE) VALUES (1, 1)");
    struct Entrada { int id; QString situacao; int numero; int acerto; QString tipo; };
    // Expected in the grid are 9201, because its settlement is closed, and 9202, because it is
    // authorised although its settlement is open. 9203 fails on both counts, and 9204 is dropped
    // for its type X even though it shares the closed settlement with 9201.
    for (const Entrada& n : std::vector<Entrada>{{9201, "D", 601, 700, "F"},    // closed settlement
                                                 {9202, "A", 602, 701, "P"},    // open, but authorised
                                                 {9203, "D", 603, 701, "F"},    // open and not sent: left out
                                                 {9204, "D", 604, 700, "X"}}) { // not a farmer or producer note
        // The entry note number is the id plus 1000, so 9201 is linked as 10201. Keeping the two
        // apart makes a join on the wrong column come back empty instead of matching by luck.
        notaFiscal(n.id, n.situacao, 0, n.numero, n.id + 1000, "FE");
        exec("INSERT INTO NORIX_PEC.ACERTO_NOTA_FISCAL (ID_ACERTO, SEQUENCIAL_NOTA_ENTRADA, TIPO_NOTA) VALUES (:1, :2, :3)",
             {n.acerto, n.id + 1000, n.tipo});
    }
    // The return note of the closed settlement carries the same number as the first entry note.
    notaFiscal(9205, "P", 1, 601, 880);
    // The return note reaches the order by another path than the entry notes: outgoing note 880
    // carries invoice 9205, return 800 points to 880, and settlement 700 points to return 800.
    // Missing any of these rows breaks the chain.
    exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL) VALUES (880, 1, 9205)");
    exec("INSERT INTO NORIX_MAT.NOTA_DEVOLUCAO (ID_NOTA_DEVOLUCAO, SEQUENCIAL_NOTA_SAIDA) VALUES (800, 880)");
    exec("INSERT INTO NORIX_PEC.ACERTO_NOTA_DEVOLUCAO (ID_ACERTO, ID_NOTA_DEVOLUCAO) VALUES (700, 800)");
    // The rows are committed before the window opens, and the cases further down commit again
    // after each change.
    session_->commit();

    bool guia = false, sigSif = false;
    // The first callback calls the entry point on the form; the second runs only if the window is
    // shown and does the checking there. The two flags are copied to locals so they can be
    // compared after the call returns.
    abreCom([](TF_eDoc& e) { e.gerenciarOrdemCompra(70); }, [&](TF_eDoc& e) {
        EXPECT_TRUE(e.TabSheetOrdemCompra->TabVisible());
        for (ui::TTabSheet* t : {e.TabSheetNFe, e.TabSheetDFe, e.TabSheetCTe, e.TabSheetMDFe, e.TabSheetNFSe,
                                 e.TabSheetRomaneio, e.TabSheetViagem})
            EXPECT_FALSE(t->TabVisible()) << t->Name().toStdString();
        EXPECT_TRUE(e.Panel4->Visible());
        EXPECT_FALSE(e.btnComprovante->Visible());
        EXPECT_FALSE(e.btnExportaRomaneioExcel->Visible());
        EXPECT_FALSE(e.DBTVOrdemCompra->GetColumnByFieldName("ID_NOTA_FISCAL")->Visible());
        EXPECT_EQ(e.gridAtiva(), e.DBTVOrdemCompra);
        EXPECT_EQ(coluna(e.DBTVOrdemCompra, "TIPO"), QStringList({"E", "E", "S"}));
        // Number 601 appears twice, once as an entry note and once as the return note. The repeat
        // is deliberate: the filter step below needs one text that matches two rows.
        EXPECT_EQ(coluna(e.DBTVOrdemCompra, "NUMERO_DOCUMENTO"), QStringList({"601", "602", "601"}));
        // Rows in state D and P come up ticked and the authorised one does not, which gives 1, 0,
        // 1 for 9201, 9202 and 9205.
        EXPECT_EQ(coluna(e.DBTVOrdemCompra, "SEL"), QStringList({"1", "0", "1"}));   // to send or resolve
        EXPECT_EQ(e.Q_OrdemCompra->FieldByName("VALOR_TOTAL")->DisplayText(), "35.210,40");
        guia = e.V_ExistGuiaRecolhimento;
        sigSif = e.V_ValidaSigSifApuracaoFechamentoAbate;
        EXPECT_EQ(e.ServerURL(), QString("http://127.0.0.1:%1").arg(peer.port()));

        // selecionarNFe writes the ticked rows to key list 1 and replaces what was there: after
        // everything is unticked the next call leaves the list empty instead of keeping 9201 and
        // 9205.
        e.selecionarNFe();
        EXPECT_EQ(selecionadas(), ids({9201, 9205}));
        gui::click(*e.b_DesmarcarTodos);
        e.selecionarNFe();
        EXPECT_EQ(selecionadas(), ids({}));
        // Starting from no ticks, inverting ticks the three rows, the authorised 9202 included.
        // Its state keeps it out of the preselection but not out of a choice made by hand.
        gui::click(*e.b_InverterSelecao);
        e.selecionarNFe();
        EXPECT_EQ(selecionadas(), ids({9201, 9202, 9205}));

        // Filtered to the two notes numbered 601, inverting flips exactly those two.
        e.DBTVOrdemCompra->SetFilterRowVisible(true);
        e.DBTVOrdemCompra->SetFilterText(e.DBTVOrdemCompra->GetColumnByFieldName("NUMERO_DOCUMENTO"), "601");
        // Before this click the three rows are ticked. The filter leaves 9201 and 9205 in view, so
        // these two go to 0 while the hidden 9202 keeps its 1. The filter is cleared before the
        // selection is taken, and the result is 9202 alone.
        gui::click(*e.b_InverterSelecao);
        e.DBTVOrdemCompra->SetFilterText(e.DBTVOrdemCompra->GetColumnByFieldName("NUMERO_DOCUMENTO"), {});
        e.selecionarNFe();
        EXPECT_EQ(selecionadas(), ids({9202}));
        EXPECT_EQ(coluna(e.DBTVOrdemCompra, "SEL"), QStringList({"0", "1", "0"}));

        gui::click(*e.b_SelecionarTodos);
        e.selecionarNFe();
        EXPECT_EQ(selecionadas(), ids({9201, 9202, 9205}));
        gui::savePicture(e, picturePath("edoc_ordem_compra.png"));
    });
    // vistasDaJanela tells how often the last abreCom showed the window, since it reads 1 here and
    // 0 after the next call, which must not show it.
    EXPECT_EQ(vistasDaJanela, 1);
    EXPECT_TRUE(guia);
    EXPECT_TRUE(sigSif);

    // Order 71 has no rows. The entry point answers with the warning and the window stays unshown;
    // the second callback exists only to fail the test if it ever runs.
    user.expectMessage("Nenhum documento eletrônico (Próprio) a ser gerenciado").withType(ui::mtWarning);
    abreCom([](TF_eDoc& e) { e.gerenciarOrdemCompra(71); }, [](TF_eDoc&) { ADD_FAILURE() << "shown"; });
    EXPECT_EQ(vistasDaJanela, 0);

    // What each flag needs: the parameter and a guide; a map closed on the batch's day, not
    // reopened, that assessed the batch.
    struct Caso {
        const char* nome;
        const char* muda;
        bool guia, sigSif;
    };
    // For example, "map of another day" moves the map to today while batch 1 was slaughtered two
    // days ago, so the dates no longer match and sigSif turns false, while guia stays true.
    for (const Caso& c : std::initializer_list<Caso>{
             {"parameter off", "UPDATE NORIX_PEC.PARAMETRO_ORDEM_COMPRA_GADO SET INFORMAR_GUIA_RECOLHIMENTO = 0", false, true},
             {"no guide", "DELETE FROM NORIX_PEC.ORDEM_COMPRA_GUIA_REC_ICMS", false, true},
             {"map reopened", "UPDATE NORIX_PCP.SIGSIF_APURACAO_ABATE SET SITUACAO = 'A'", true, false},
             {"map open", "UPDATE NORIX_PCP.SIGSIF_APURACAO_ABATE SET FECHAMENTO_DATA = NULL", true, false},
             {"map of another day", "UPDATE NORIX_PCP.SIGSIF_APURACAO_ABATE SET DATA_ABATE = TRUNC(SYSDATE)", true, false},
             {"batch not on the map", "DELETE FROM NORIX_PCP.SIGSIF_APURACAO_ABATE_LOTE", true, false}}) {
        SCOPED_TRACE(c.nome);
        // The changes of the previous case are still in the database, so the full valid set is
        // rebuilt before each one. The guide and the batch link are deleted first because the row
        // may or may not have survived, and inserting over a survivor would duplicate it.
        exec("UPDATE NORIX_PEC.PARAMETRO_ORDEM_COMPRA_GADO SET INFORMAR_GUIA_RECOLHIMENTO = 1");
        exec("DELETE FROM NORIX_PEC.ORDEM_COMPRA_GUIA_REC_ICMS");
        exec("INSERT INTO NORIX_PEC.ORDEM_COMPRA_GUIA_REC_ICMS (ID_ORDEM_COMPRA_GUIA_REC_ICMS, ID_ORDEM_COMPRA_GADO, "
             "NUMERO_GUIA) VALUES (1, 70, 'GR-123')");
        exec("UPDATE NORIX_PCP.SIGSIF_APURACAO_ABATE SET DATA_ABATE = TRUNC(SYSDATE) - 2, "
             "FECHAMENTO_DATA = TRUNC(SYSDATE) - 1, SITUACAO = 'F'");
        exec("DELETE FROM NORIX_PCP.SIGSIF_APURACAO_ABATE_LOTE");
        exec("INSERT INTO NORIX_PCP.SIGSIF_APURACAO_ABATE_LOTE (ID_SIGSIF_APURACAO_ABATE, ID_LOTE_ABATE) VALUES (1, 1)");
        // Runs after the rebuild, never before it, or the rebuild would undo the change under
        // test.
        exec(c.muda);
        session_->commit();
        abreCom([](TF_eDoc& e) { e.gerenciarOrdemCompra(70); }, [&](TF_eDoc& e) {
            guia = e.V_ExistGuiaRecolhimento;
            sigSif = e.V_ValidaSigSifApuracaoFechamentoAbate;
        });
        EXPECT_EQ(guia, c.guia);
        EXPECT_EQ(sigSif, c.sigSif);
    }
}

TEST_F(EDocAbas, LoadSelectsAtMostFiftyWhenAskedAndLeavesNoKeyListBehind)
{
    // Ids 9300 to 9349 fill load 300 with authorised notes, so nothing in it comes preselected and
    // the ticks counted later come from the buttons.
    for (int i = 0; i < 50; ++i)
        notaDoRomaneio(9300 + i, 300, 1000 + i, "A");
    // Re-deliveries in the second load: the finished one is listed, the open one is not.
    notaDoRomaneio(9360, 301, 2000, "A");
    exec("INSERT INTO NORIX_VEN.PEDIDO_REENTREGA (SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, FINALIZADA) VALUES (9360, 301, 1)");
    notaDoRomaneio(9361, 301, 2001, "D");
    exec("INSERT INTO NORIX_VEN.PEDIDO_REENTREGA (SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, FINALIZADA) VALUES (9361, 301, 0)");
    notaDoRomaneio(9362, 302, 3000, "D");   // a load nobody asked for
    // gerenciarRomaneio takes no argument: the loads to show are handed over as rows of key list
    // 14. Load 302 is left out of it on purpose, so note 9362 must not appear.
    for (int romaneio : {300, 301})
        exec("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (14, :1)", {romaneio});
    session_->commit();

    abreCom([](TF_eDoc& e) { e.gerenciarRomaneio(); }, [&](TF_eDoc& e) {
        EXPECT_TRUE(e.TabSheetRomaneio->TabVisible());
        EXPECT_EQ(e.PageControl1->ActivePage(), e.TabSheetRomaneio);
        EXPECT_FALSE(e.TabSheetNFe->TabVisible());
        EXPECT_TRUE(e.btnExportaRomaneioExcel->Visible());
        EXPECT_TRUE(e.btnComprovante->Visible());
        EXPECT_TRUE(e.Panel4->Visible());
        EXPECT_EQ(e.ClientHeight(), 600);
        // The 50 notes of load 300 plus the finished re-delivery 9360 make 51. The open
        // re-delivery 9361 and note 9362 of load 302 are not counted.
        EXPECT_EQ(e.Q_Romaneio->RecordCount(), 51);
        EXPECT_EQ(coluna(e.DBTVRomaneio, "REENTREGA").count("Sim"), 1);
        EXPECT_FALSE(coluna(e.DBTVRomaneio, "ID_NOTA_FISCAL").contains("9361"));
        EXPECT_EQ(e.Q_Romaneio->FieldByName("QTDE_REENTREGA")->AsInteger(), 0);   // the first load has none

        // With 51 rows listed, select-all asks whether to stop at the first 50. Yes ticks 9300 to
        // 9349, so the highest id in the key list is 9349 and the re-delivery, being the 51st row,
        // is outside; the re-delivery count is therefore 0.
        user.expectMessage("Deseja selecionar apenas as 50 primeiras NFe´s ?").withCaption("Atenção").answer(ui::mrYes);
        gui::click(*e.b_SelecionarTodos);
        e.selecionarNFe();
        EXPECT_EQ(selecionadas().size(), 50);
        EXPECT_EQ(rows("SELECT MAX(NUMERO) FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1"), (QList<QVariantList>{{9349}}));
        EXPECT_EQ(e.V_QtdeReentradaSelecionado, 0);

        // Answering no ticks the 51 rows, and the re-delivery now takes part: the key list grows
        // to 51 and the counter becomes 1.
        user.expectMessage("Deseja selecionar apenas as 50 primeiras NFe´s ?").answer(ui::mrNo);
        gui::click(*e.b_SelecionarTodos);
        e.selecionarNFe();
        EXPECT_EQ(selecionadas().size(), 51);
        EXPECT_EQ(e.V_QtdeReentradaSelecionado, 1);

        // The retained ICMS-ST check reads the current load row's outgoing note.
        e.Q_Romaneio->Locate("ID_NOTA_FISCAL", 9305);
        // The parameter is filled from the current load row when the query opens, so after moving
        // the cursor it has to be closed and opened again. The value is 9305 because the helper
        // gives the outgoing note the same number as the invoice.
        e.Q_VerificaControle->Close();
        e.Q_VerificaControle->Open();
        EXPECT_EQ(e.Q_VerificaControle->ParamByName("P_NOTA_SAIDA")->Value().toInt(), 9305);
        gui::savePicture(e, picturePath("edoc_romaneio.png"));
    });
    EXPECT_EQ(vistasDaJanela, 1);
    // The list of loads belongs to one opening of the window. Left behind, its rows would add
    // loads 300 and 301 to the next request that uses key 14.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX.CLAUSULA_IN WHERE CHAVE = 14"), (QList<QVariantList>{{0}}));

    // No load: the warning, no window, and the key list is cleared all the same.
    exec("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (14, 999)");
    user.expectMessage("Nenhum documento eletrônico (Próprio) a ser gerenciado");
    abreCom([](TF_eDoc& e) { e.gerenciarRomaneio(); }, [](TF_eDoc&) { ADD_FAILURE() << "shown"; });
    EXPECT_EQ(vistasDaJanela, 0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX.CLAUSULA_IN WHERE CHAVE = 14"), (QList<QVariantList>{{0}}));
}

TEST_F(EDocAbas, RefreshAfterAnOperationMarksTheProcessedRowsAgain)
{
    notaDoRomaneio(9401, 310, 11, "A");
    notaDoRomaneio(9402, 310, 12, "D");
    notaDoRomaneio(9403, 310, 13, "A");
    exec("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (14, 310)");
    session_->commit();
    abreCom([](TF_eDoc& e) { e.gerenciarRomaneio(); }, [&](TF_eDoc& e) {
        EXPECT_EQ(coluna(e.DBTVRomaneio, "SEL"), QStringList({"0", "1", "0"}));
        // The returned query holds the documents picked for the operation and is handed back to
        // atualizarDocumentos, which uses it to find the rows to tick again after the reload.
        db::TQuery* selecao = e.selecionarNFe();
        // The operation authorised the note in the database.
        exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 9402");
        e.atualizarDocumentos(selecao);
        EXPECT_EQ(coluna(e.DBTVRomaneio, "SITUACAO_NOTA"), QStringList({"Autorizada", "Autorizada", "Autorizada"}));
        // 9402 is authorised by now, and an authorised note is not preselected on loading, as its
        // neighbours show. Its tick can therefore only come from the selection passed to the
        // refresh; without that step the column would read 0, 0, 0.
        EXPECT_EQ(coluna(e.DBTVRomaneio, "SEL"), QStringList({"0", "1", "0"}));
    });
}

TEST_F(EDocAbas, ImportedIncomingDocumentOpensViewOnly)
{
    exec("INSERT INTO NORIX_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL) VALUES (10, 'Frigorífico Boa Vista Ltda')");
    // The two entry notes differ in IMPORTADA, 1 for 4001 and 0 for 4002, and no NOTA_FISCAL row
    // is written for either. The window has to build its view from NOTA_ENTRADA alone.
    exec("INSERT INTO NORIX_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, ESPECIE, SERIE, "
         "CODIGO_FORNECEDOR, DATA_EMISSAO, VALOR_TOTAL, CHAVE_ACESSO_NFE, SITUACAO, IMPORTADA) VALUES (4001, 1, 7788, "
         "'NFE', '1', 10, TRUNC(SYSDATE), 2500.75, '41261298765432000110550010000077881000077881', 'N', 1)");
    exec("INSERT INTO NORIX_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, ESPECIE, "
         "SITUACAO, IMPORTADA) VALUES (4002, 1, 7789, 'NFE', 'A', 0)");
    session_->commit();
    // The id is an entry note number here, not an ID_NOTA_FISCAL. vIdentificador is set before
    // gerenciarNFe is called. The inner callback captures id by value because it is run after this
    // lambda has returned.
    const auto peloRecebimento = [](int id) {
        return [id](TF_eDoc& e) {
            e.vIdentificador = "Ex_F_Nota_Entrada_Novo";
            e.gerenciarNFe(id);
        };
    };
    abreCom(peloRecebimento(4001), [&](TF_eDoc& e) {
        EXPECT_TRUE(e.TabSheetDFe->TabVisible());
        EXPECT_FALSE(e.TabSheetNFe->TabVisible());
        EXPECT_EQ(e.TabSheetDFe->Caption(), " NFe ");
        EXPECT_EQ(e.LblDanfeDacte->Caption(), "DANFE");
        EXPECT_FALSE(e.comboModo->Enabled());
        EXPECT_FALSE(e.GroupBoxEdoc->Visible());
        // The list type is spelled out because the controls are of different classes: a bare
        // braced list needs one common element type and would not compile with mixed pointers.
        for (ui::TControl* c : std::initializer_list<ui::TControl*>{e.btnEnvia, e.btnResolve, e.btnCancela, e.btnInutiliza,
                                                                     e.btnReenvia, e.BtnCertificados, e.btnDocumentos,
                                                                     e.pnlVerificaCertificado, e.LblOperacoes})
            EXPECT_FALSE(c->Visible()) << c->Name().toStdString();
        for (ui::TControl* c : std::initializer_list<ui::TControl*>{e.btnImprime, e.btnPreview, e.btnExporta})
            EXPECT_TRUE(c->Visible()) << c->Name().toStdString();
        // The three buttons that remain are lined up from the left edge in steps of 79: 11, 90,
        // 169. With the operation buttons hidden, their usual places would leave gaps.
        EXPECT_EQ(e.btnImprime->Left(), 11);
        EXPECT_EQ(e.btnPreview->Left(), 90);
        EXPECT_EQ(e.btnExporta->Left(), 169);
        EXPECT_EQ(e.ClientHeight(), 531);
        EXPECT_EQ(gui::find<ui::TDBText>(e, "DBTextDFe_RAZAO_SOCIAL").Caption(), "Frigorífico Boa Vista Ltda");
        EXPECT_EQ(gui::find<ui::TDBText>(e, "DBTextDFe_SITUACAO_NOTA").Caption(), "Ag. Análise");
        EXPECT_EQ(gui::find<ui::TDBText>(e, "DBTextDFe_MODO").Caption(), "Importação DFe");
        EXPECT_EQ(gui::find<ui::TDBText>(e, "DBTextDFe_VALOR_TOTAL").Caption(), "2.500,75");
        gui::savePicture(e, picturePath("edoc_dfe.png"));
    });
    EXPECT_EQ(vistasDaJanela, 1);

    // A document typed in, not imported, is nothing of the company's own to manage.
    user.expectMessage("Nenhum documento eletrônico (Próprio) a ser gerenciado");
    // 4002 exists and has the same kind of identifier, so the refusal comes from IMPORTADA being 0
    // and not from a missing row.
    abreCom(peloRecebimento(4002), [](TF_eDoc&) { ADD_FAILURE() << "shown"; });
    EXPECT_EQ(vistasDaJanela, 0);
}

TEST_F(EDocAbas, LookupsReadTheirRows)
{
    // The point-of-sale and the sales schema each have a CATEGORIA_PEDIDO table. The rows carry
    // different ids, CNPJs and profiles so that a lookup reading the wrong table returns a visibly
    // wrong value. 78 and 56 leave both columns null.
    exec("INSERT INTO NORIX_PDV.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, CNPJ_INTERMEDIADOR, "
         "IDENTIFICACAO_PERFIL) VALUES (77, 'Marketplace', '11222333000181', 'perfil-pdv')");
    exec("INSERT INTO NORIX_PDV.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO) VALUES (78, 'Balcão')");
    exec("INSERT INTO NORIX_PDV.CUPOM (ID_CUPOM, SEQUENCIAL_CATEGORIA_PEDIDO) VALUES (1, 77)");
    exec("INSERT INTO NORIX_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, CNPJ_INTERMEDIADOR, "
         "IDENTIFICACAO_PERFIL) VALUES (55, 'Venda', '99888777000166', 'perfil-venda')");
    exec("INSERT INTO NORIX_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO) VALUES (56, 'Direta')");
    // Note 9001 is updated, not inserted: it comes with the fixture, whereas 9002 has to be added
    // first.
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET CATEGORIA = 55 WHERE ID_NOTA_FISCAL = 9001");
    nota(9002, "D", 1, "41261212345678000195550010000005021000010026");
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET CATEGORIA = 56 WHERE ID_NOTA_FISCAL = 9002");
    session_->commit();
    // The lookups need the form and its queries but no visible window, so the form is created
    // directly. No entry point has prepared it, and it has to be freed at the end of the test.
    ui::Application->CreateForm(F_eDoc);
    TF_eDoc& e = *F_eDoc;
    EXPECT_EQ(e.categoriaCupom(1), 77);
    EXPECT_EQ(e.cnpjIntermediadorCategoriaPDV(77), "11222333000181");
    // A null CNPJ or profile comes back as an empty string, and callers can test for that without
    // a separate null check.
    EXPECT_EQ(e.cnpjIntermediadorCategoriaPDV(78), "");
    EXPECT_EQ(e.perfilCategoriaPDV(77), "perfil-pdv");
    EXPECT_EQ(e.cnpjIntermediadorNota(9001), "99888777000166");
    EXPECT_EQ(e.cnpjIntermediadorNota(9002), "");
    EXPECT_EQ(e.perfilCategoriaNota(9001), "perfil-venda");
    EXPECT_EQ(e.perfilCategoriaNota(9002), "");

    // Boletos of the notes of key list 9 may be printed again only while a title is open.
    exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA) VALUES (880, 1)");
    exec("INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, SEQUENCIAL_NOTA_SAIDA) "
         "VALUES (1, 1, 880)");
    exec("INSERT INTO NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA) VALUES (1, 880)");
    // titulosNotasBaixados takes no argument and works on the outgoing notes in key list 9, so the
    // list must be filled before the call.
    exec("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (9, 880)");
    EXPECT_FALSE(e.titulosNotasBaixados());
    // Filling DATA_BAIXA settles the one title of note 880, and the answer changes from false to
    // true with nothing else touched.
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET DATA_BAIXA = TRUNC(SYSDATE)");
    EXPECT_TRUE(e.titulosNotasBaixados());

    // Retained ICMS-ST: the other notes' first control row gets what the entry item still holds.
    exec("INSERT INTO NORIX_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE) "
         "VALUES (1, 5001, 10, 100)");
    // Each entry is control row, outgoing note and units used, all against entry note 5001 and
    // material 10, whose item holds 100 units.
    for (const QVariantList& c : QList<QVariantList>{{1, 880, 30}, {2, 881, 20}, {3, 882, 25}})
        exec("INSERT INTO NORIX_VEN.CONTROLE_ICMSST_RETIDO (ID_CONTROLE_ICMSST_RETIDO, SEQUENCIAL_NOTA_SAIDA, "
             "SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, UNIDADES_UTILIZADAS) VALUES (:1, :2, 5001, 10, :3)",
             c);
    // Releasing note 880 leaves its own 30 units out of the sum: 100 less the 20 and 25 used by
    // notes 881 and 882 is 55. The figure goes to row 2, the first row of another note; rows 1 and
    // 3 stay null. Counting the 30 as used would have given 25.
    e.liberarIcmsStRetido("880");
    EXPECT_EQ(rows("SELECT ID_CONTROLE_ICMSST_RETIDO, UNIDADES_DISPONIVEIS FROM NORIX_VEN.CONTROLE_ICMSST_RETIDO "
                   "ORDER BY 1"),
              (QList<QVariantList>{{1, QVariant()}, {2, 55}, {3, QVariant()}}));

    // The processed XML is cut at the end tag of the kind the shown tab manages.
    e.TabSheetCTe->SetTabVisible(false);
    // Both ends are trimmed: the digits before the opening tag and the text after the closing one
    // disappear.
    EXPECT_EQ(e.trechoXmlProcessado("123456789<nfeProc><NFe/></nfeProc>resto"), "<nfeProc><NFe/></nfeProc>");
    e.TabSheetCTe->SetTabVisible(true);
    // The stray nfeProc end tag after the CT-e is there to catch a wrong choice of tag: cutting at
    // it would keep more than the CT-e.
    EXPECT_EQ(e.trechoXmlProcessado("123456789<cteProc><CTe/></cteProc></nfeProc>"), "<cteProc><CTe/></cteProc>");
    core::FreeAndNil(F_eDoc);
}

TEST_F(EDocAbas, BillingDateCheck)
{
    // One date per state: open (A), closed (F) and not opened (P). The 13th has no row at all and
    // is expected to behave like the 12th.
    for (const QVariantList& d : QList<QVariantList>{{"10/12/2026", "A"}, {"11/12/2026", "F"}, {"12/12/2026", "P"}})
        exec("INSERT INTO NORIX_FIS.CONTROLE_DATA_FATURAMENTO (CODIGO_EMPRESA, DATA_FATURAMENTO, SITUACAO) "
             "VALUES (1, TO_DATE(:1, 'DD/MM/YYYY'), :2)",
             d);
    ui::Application->CreateForm(F_eDoc);
    struct Caso { QString faturamento, nota, mensagem; };
    // The two cases with differing dates use the open 10th as billing date, so the mismatch alone
    // can cause the refusal. An earlier note date and a later one have different messages. The
    // other failing cases use equal dates, which leaves the state of the day as the only reason.
    // An empty message means the check must pass.
    for (const Caso& c : std::vector<Caso>{
             {"10/12/2026", "10/12/2026", ""},
             {"10/12/2026", "09/12/2026",
              "Operação não permitida! A nota selecionada não pertence a mesma data de faturamento escolhida na tela "
              "principal! (Data Saída Nota: 09/12/2026 Data de Faturamento: 10/12/2026)"},
             {"10/12/2026", "11/12/2026", "A Data Movimento 11/12/2026 maior que a Data do Faturamento 10/12/2026"},
             {"11/12/2026", "11/12/2026", "Operação não permitida! A Data de Faturamento escolhida está Fechada! "},
             {"12/12/2026", "12/12/2026", "Operação não permitida! A Data de Faturamento escolhida não foi aberta! "},
             {"13/12/2026", "13/12/2026", "Operação não permitida! A Data de Faturamento escolhida não foi aberta! "}}) {
        SCOPED_TRACE((c.faturamento + " " + c.nota).toStdString());
        if (c.mensagem.isEmpty()) {
            EXPECT_NO_THROW(F_eDoc->verificarDataFaturamento(c.faturamento, c.nota, 1));
        } else {
            user.expectMessage(c.mensagem).withType(ui::mtError);
            // A refusal shows its message and then throws EAbort, so the caller's operation stops
            // there. A caller that swallowed the exception would carry on with a refused date.
            EXPECT_THROW(F_eDoc->verificarDataFaturamento(c.faturamento, c.nota, 1), core::EAbort);
        }
    }
    core::FreeAndNil(F_eDoc);
}

TEST_F(EDocAbas, AccessKeyIsCopiedFromItsLabel)
{
    abre(9001, [&](TF_eDoc& e) {
        // A known text goes to the clipboard first, so a key left there earlier cannot make the
        // final comparison pass.
        QGuiApplication::clipboard()->setText("antes");
        gui::click(gui::find<ui::TDBText>(e, "DBTextNFe_CHAVE_ACESSO"));
        // ASSERT leaves only this callback when it fails, not the whole test; it is used here
        // because the next lines rely on the menu item.
        ASSERT_EQ(e.PopupMenuChave->Items()->Count(), 1);
        EXPECT_EQ(e.CopiarChaveAcesso1->Caption(), "Copiar Chave Acesso");
        e.CopiarChaveAcesso1->Click();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), edoctest::kChave);
    });
}

TEST_F(EDocAbas, OperationsStayDisabledUntilTheirWorkIsThere)
{
    abre(9001, [&](TF_eDoc& e) {
        // Both arguments are true here, and the buttons listed below are expected to be enabled
        // together. The later calls pass one argument and check the status button and the mode
        // list only.
        e.habilitarOperacoes(true, true);
        // The status query is this window's own; the buttons without an operation never enable.
        EXPECT_TRUE(e.btnAtualizaStatus->Enabled());
        EXPECT_TRUE(e.btnEnvia->Enabled());
        EXPECT_TRUE(e.btnResolve->Enabled());
        EXPECT_TRUE(e.btnCancela->Enabled());
        for (ui::TButton* b : {e.btnImprime, e.btnPreview, e.btnReenvia, e.btnExporta, e.btnDocumentos, e.btnComprovante})
            EXPECT_TRUE(b->Enabled()) << b->Name().toStdString();
        e.habilitarOperacoes(false);
        EXPECT_FALSE(e.btnAtualizaStatus->Enabled());
        EXPECT_FALSE(e.comboModo->Enabled());
        e.habilitarOperacoes(true);
        EXPECT_TRUE(e.comboModo->Enabled());
    });
    // Print-only layout: the form cancel is off.
    exec("UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_NFE = 0");
    abre(9001, [&](TF_eDoc& e) {
        EXPECT_TRUE(e.Pnl_Impressao->Visible());
        EXPECT_FALSE(e.BtnCancelaFormulario->Enabled());
        // The expected height is computed from the actual height of Panel1, so the check follows a
        // change of that panel but not one of the base height 607.
        EXPECT_EQ(e.ClientHeight(), 607 - e.Panel1->Height());
        gui::savePicture(e, picturePath("edoc_impressao.png"));
    });
}

// The trip and MDF-e tabs are opened by the CT-e and MDF-e entry points; here the window is set up
// the way those do (only the tab shown, its list open) to check the lists and the selection.
TEST_F(EDocAbas, TripAndManifestListsAndTheirSelection)
{
    notaDoRomaneio(9501, 320, 21, "A");
    // This row is what connects load 320 with trip 40: the trip's order line points to outgoing
    // note 9501, which belongs to the load. The CT-e below hang on the same trip.
    exec("INSERT INTO NORIX_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, SEQUENCIAL_NOTA_SAIDA) "
         "VALUES (1, 40, 9501)");
    struct Cte { int id; QString situacao; int manual; int numero; };
    // 601 is typed and not manual, 602 is typed but manual, and 603 is authorised. Only the first
    // meets both conditions for being preselected, hence 1, 0, 0 further down.
    for (const Cte& c : std::vector<Cte>{{601, "D", 0, 31}, {602, "D", 1, 32}, {603, "A", 0, 33}})
        exec("INSERT INTO NORIX_FIS.CTE (ID_CTE, CODIGO_EMPRESA, MODELO, ESPECIE, SERIE, NUMERO_DOCUMENTO, SITUACAO, "
             "FORMA_EMISSAO, DOCUMENTO_MANUAL, VALOR_TOTAL_CARGA, ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM) "
             "VALUES (:1, 1, '57', 'CTE', '1', :2, :3, 1, :4, 35210.4, 1, 40)",
             {c.id, c.numero, c.situacao, c.manual});
    exec("INSERT INTO NORIX_FIS.CTE_SEGURO (ID_CTE_SEGURO, ID_CTE, RESPONSAVEL_SEGURO, NUMERO_AVERBACAO, "
         "SITUACAO_AVERBACAO) VALUES (1, 601, 4, '0601AV', 'A')");
    // The third value is the closing state, F for 701 and 702 and A for 703. The three ids are put
    // under key 16, so the absence of 703 from the grid is due to its state and not to the key
    // list.
    for (const QVariantList& m : QList<QVariantList>{{701, 11, "F"}, {702, 12, "F"}, {703, 13, "A"}}) {
        exec("INSERT INTO NORIX_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE, SERIE, SITUACAO_MDFE, SITUACAO_FECHAMENTO, "
             "FORMA_EMISSAO, TIPO_EMITENTE, TOTAL_QUANTIDADE_CTE, TOTAL_QUANTIDADE_NFE, TOTAL_VALOR_MERCADORIA_TRANSP) "
             "VALUES (:1, 1, :2, '1', 'D', :3, 1, 2, 1, 1200, 1234567.8)",
             m);
        exec("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (16, :1)", {m.at(0)});
    }
    session_->commit();
    ui::Application->CreateForm(F_eDoc);
    TF_eDoc& e = *F_eDoc;

    // The grid that the selection buttons and documentoCorrente act on depends on the tab shown,
    // so competing tabs are hidden before the list is opened.
    for (ui::TTabSheet* t : {e.TabSheetNFe, e.TabSheetOrdemCompra, e.TabSheetRomaneio, e.TabSheetCTe, e.TabSheetNFSe,
                             e.TabSheetMDFe})
        t->SetTabVisible(false);
    // The argument is the load number, not the trip. The call finds trip 40 through the load's
    // note, shows the trip tab and opens its list, which is why Q_Viagem is read without an Open
    // here.
    e.habilitaEdoc_Nfe_Cte(320);
    EXPECT_TRUE(e.TabSheetViagem->TabVisible());
    EXPECT_EQ(coluna(e.cxGridDBTViagem, "NUMERO_DOCUMENTO"), QStringList({"31", "32", "33"}));
    // A manual CT-e is never preselected.
    EXPECT_EQ(coluna(e.cxGridDBTViagem, "SEL"), QStringList({"1", "0", "0"}));
    EXPECT_EQ(coluna(e.cxGridDBTViagem, "DESCRICAO_SITUACAO"), QStringList({"Digitação", "Digitação", "Autorizado"}));
    EXPECT_EQ(coluna(e.cxGridDBTViagem, "SITUACAO_AVERBACAO"), QStringList({"Aut", "", ""}));
    EXPECT_EQ(e.Q_Viagem->FieldByName("VALOR_TOTAL_CARGA")->DisplayText(), "35.210,40");
    EXPECT_EQ(e.documentoCorrente(), e.Q_Viagem);
    gui::click(*e.b_InverterSelecao);
    // Inverting turns 1, 0, 0 into 0, 1, 1: the manual and the authorised CT-e can still be ticked
    // by hand.
    EXPECT_EQ(coluna(e.cxGridDBTViagem, "SEL"), QStringList({"0", "1", "1"}));
    e.Q_Viagem->Close();

    e.TabSheetViagem->SetTabVisible(false);
    e.TabSheetMDFe->SetTabVisible(true);
    e.Q_MDFe->Open();
    EXPECT_EQ(coluna(e.cxGridDBTVMDFe, "NUMERO_MDFE"), QStringList({"11", "12"}));   // closed manifests only
    EXPECT_EQ(coluna(e.cxGridDBTVMDFe, "SEL"), QStringList({"1", "1"}));
    // The total is the sum of the two quantities of the row, 1 CT-e and 1200 NF-e, which makes
    // 1201; its display text adds the thousands point.
    EXPECT_EQ(e.Q_MDFe->FieldByName("TOTAL_QUANTIDADE_DOC")->AsInteger(), 1201);
    EXPECT_EQ(e.Q_MDFe->FieldByName("TOTAL_QUANTIDADE_DOC")->DisplayText(), "1.201");
    EXPECT_EQ(e.Q_MDFe->FieldByName("TOTAL_VALOR_MERCADORIA_TRANSP")->DisplayText(), "1.234.567,80");
    EXPECT_EQ(e.Q_MDFe->FieldByName("DESCRICAO_TIPO_EMITENTE")->AsString(), "Transportador de carga própria");
    gui::click(*e.b_DesmarcarTodos);
    EXPECT_EQ(coluna(e.cxGridDBTVMDFe, "SEL"), QStringList({"0", "0"}));
    gui::click(*e.b_SelecionarTodos);
    EXPECT_EQ(coluna(e.cxGridDBTVMDFe, "SEL"), QStringList({"1", "1"}));
    gui::savePicture(e, picturePath("edoc_mdfe.png"));
    e.Q_MDFe->Close();

    e.TabSheetMDFe->SetTabVisible(false);
    e.TabSheetViagem->SetTabVisible(true);
    e.Q_Viagem->Open();
    gui::savePicture(e, picturePath("edoc_viagem.png"));
    e.Q_Viagem->Close();
    core::FreeAndNil(F_eDoc);
}

// The NFS-e tab lists the notes its caller put under a key; the selection hands the note and its
// receivable title to the operations.
TEST_F(EDocAbas, ServiceNotesListAndSelection)
{
    // The helper writes an ordinary invoice, and the next statement turns it into a service note
    // by changing its kind and document model. The later rows for model 99, entity 500 and title
    // 77 supply what the grid and the selection join to it.
    notaDoRomaneio(9601, 330, 41, "D");
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET ESPECIE = 'NFSE', ID_MODELO_DOCUMENTO_EFD = 99 WHERE ID_NOTA_FISCAL = 9601");
    exec("INSERT INTO NORIX_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO, DESCRICAO) VALUES (99, '99', 'NFS-e')");
    exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) VALUES (500, 1500, 'Metalúrgica Santa Rita Ltda')");
    exec("INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, SEQUENCIAL_NOTA_SAIDA) "
         "VALUES (77, 1, 9601)");
    exec("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (10, 9601)");
    session_->commit();
    ui::Application->CreateForm(F_eDoc);
    TF_eDoc& e = *F_eDoc;
    for (ui::TTabSheet* t : {e.TabSheetNFe, e.TabSheetOrdemCompra, e.TabSheetRomaneio, e.TabSheetCTe, e.TabSheetViagem,
                             e.TabSheetMDFe})
        t->SetTabVisible(false);
    // Despite its name the parameter takes a key of CLAUSULA_IN, here 10, and the query lists the
    // notes stored under that key. It must be set before the query is opened.
    e.Q_NFSe->ParamByName("ID_NOTA_FISCAL")->SetValue(10);
    e.Q_NFSe->Open();
    EXPECT_EQ(coluna(e.cxGridNFSeDBTb, "MODELO"), QStringList({"99"}));
    // The name comes from the ENTIDADE row 500 and not from NOME_DESTINATARIO, which the helper
    // filled with a different text.
    EXPECT_EQ(coluna(e.cxGridNFSeDBTb, "NOME_DEST"), QStringList({"Metalúrgica Santa Rita Ltda"}));
    EXPECT_EQ(coluna(e.cxGridNFSeDBTb, "SEL"), QStringList({"1"}));
    EXPECT_EQ(e.Q_NFSe->FieldByName("VALOR_TOTAL")->DisplayText(), "35.210,40");
    EXPECT_FALSE(e.cxGridNFSeDBTb->GetColumnByFieldName("ID_NOTA_FISCAL")->Visible());
    e.selecionarNFe();
    // Key 10 changes meaning at this point: it held note 9601 for the list and now holds that
    // note's receivable title 77, while the note itself is under key 1. The list was opened before
    // the selection for that reason; the note id is no longer under key 10.
    EXPECT_EQ(rows("SELECT CHAVE, NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE IN (1, 10) ORDER BY CHAVE"),
              (QList<QVariantList>{{1, 9601}, {10, 77}}));
    gui::savePicture(e, picturePath("edoc_nfse.png"));
    core::FreeAndNil(F_eDoc);
}

// An MDF-e's technical notes: in force once their date is past 01/01/2021 and not in the future,
// for the MDF-e's model and the environment the status shows; a company's own date comes first.
TEST_F(EDocAbas, TechnicalNotesInForceForAnMDFe)
{
    // The manifests differ by company, 1 for 701 and 2 for 702, so the same technical note can be
    // in force for one and not for the other.
    exec("INSERT INTO NORIX_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE) VALUES (701, 1, 11)");
    exec("INSERT INTO NORIX_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE) VALUES (702, 2, 12)");
    // A null empresa is the general row that serves companies without one of their own. dias is
    // counted from today, so -1 is already in force and 1 begins tomorrow.
    struct Nota { const char* codigo; double versao; const char* ambiente; QVariant empresa; int dias; };
    for (const Nota& n : std::vector<Nota>{{"2021.001", 1.01, "H", QVariant(), -1},
                                           {"2021.001", 1.01, "H", 1, 1},          // company 1 waits a day more
                                           {"2020.005", 1.20, "H", QVariant(), 1},
                                           {"2019.001", 1.00, "P", QVariant(), -10}})
        exec("INSERT INTO NORIX_PDV.NOTA_TECNICA (CODIGO, VERSAO, MODELO_DOCUMENTO, AMBIENTE, CODIGO_EMPRESA, DATA_VIGENCIA) "
             "VALUES (:1, :2, '58', :3, :4, TRUNC(SYSDATE) + :5)",
             {n.codigo, n.versao, n.ambiente, n.empresa, n.dias});
    ui::Application->CreateForm(F_eDoc);
    TF_eDoc& e = *F_eDoc;
    // The lookup takes the environment from this label, so the caption has to be set before each
    // group of checks: the first caption corresponds to rows with H, the later one to rows with P.
    e.lblAmbiente->SetCaption("Homologação");
    EXPECT_TRUE(e.notaTecnica2021Vigente(702));
    // Company 1 has a row of its own dated tomorrow, and it outweighs the general one dated
    // yesterday. Falling back to the general row whenever the own date is not reached would
    // wrongly return true.
    EXPECT_FALSE(e.notaTecnica2021Vigente(701));
    EXPECT_FALSE(e.notaTecnicaVigente("2020.005", 1.20, 702));   // tomorrow
    EXPECT_FALSE(e.notaTecnicaVigente("2019.001", 1.00, 702));   // production only
    EXPECT_FALSE(e.notaTecnica2021Vigente(999));                 // no such MDF-e
    e.lblAmbiente->SetCaption("Produção");
    // The same note and manifest as in the false case above; only the caption has changed, which
    // isolates the environment as the deciding condition.
    EXPECT_TRUE(e.notaTecnicaVigente("2019.001", 1.00, 702));
    core::FreeAndNil(F_eDoc);
}

} // namespace

namespace {

// A load's window: the load under the cursor brings its trip's CT-e in (moving among rows of the
// same load looks nothing up again; a load without a trip leaves the tab as it was); the tab in
// view sets the buttons, the print pair and the mode list; the trip's observations button writes
// the ticked typed CT-e and refuses a selection with an authorised one. Rows read back.
TEST_F(EDocAbas, ALoadsTripTabFollowsTheLoadAndEditsTypedCTeObservations)
{
    notaDoRomaneio(9501, 320, 21, "A");
    notaDoRomaneio(9502, 320, 22, "A");
    notaDoRomaneio(9503, 321, 23, "A");
    // notaDoRomaneio puts the load on the order only, so the load number is copied from there to
    // the outgoing notes.
    exec("UPDATE NORIX_MAT.NOTA_SAIDA S SET SEQUENCIAL_ROMANEIO = (SELECT P.SEQUENCIAL_ROMANEIO FROM NORIX_VEN.PEDIDO P "
         "WHERE P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO)");
    exec("INSERT INTO NORIX_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, SEQUENCIAL_NOTA_SAIDA) "
         "VALUES (1, 40, 9501)");
    // 601 and 602 are still typed and 603 is authorised. All three start with the same
    // observation, so the final read shows which rows were written and which were left alone.
    for (const QVariantList& c : QList<QVariantList>{{601, 31, "D"}, {602, 32, "D"}, {603, 33, "A"}})
        exec("INSERT INTO NORIX_FIS.CTE (ID_CTE, CODIGO_EMPRESA, MODELO, ESPECIE, SERIE, NUMERO_DOCUMENTO, SITUACAO, "
             "FORMA_EMISSAO, DOCUMENTO_MANUAL, VALOR_TOTAL_CARGA, ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, OBSERVACOES_GERAIS) "
             "VALUES (:1, 1, '57', 'CTE', '1', :2, :3, 1, 0, 35210.4, 1, 40, 'antiga')",
             c);
    for (int romaneio : {320, 321})
        exec("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (14, :1)", {romaneio});
    session_->commit();

    // Walks the whole trip list and posts SEL for each row, so ticks from an earlier step are
    // cleared as well as set. The cursor ends after the last row.
    auto marcaSomente = [](TF_eDoc& e, std::initializer_list<int> ids) {
        for (e.Q_Viagem->First(); !e.Q_Viagem->Eof(); e.Q_Viagem->Next()) {
            const int id = e.Q_Viagem->FieldByName("ID_CTE")->AsInteger();
            e.Q_Viagem->Edit();
            e.Q_Viagem->FieldByName("SEL")->SetValue(std::find(ids.begin(), ids.end(), id) != ids.end() ? 1 : 0);
            e.Q_Viagem->Post();
        }
    };
    abreCom([](TF_eDoc& e) { e.gerenciarRomaneio(); }, [&](TF_eDoc& e) {
        // The first row's load has a trip: its tab joined the window.
        EXPECT_TRUE(e.TabSheetViagem->TabVisible());
        EXPECT_EQ(e.PageControl1->ActivePage(), e.TabSheetRomaneio);
        // Hidden again by hand, it stays so while the cursor moves within the load and onto a
        // load without a trip; back on the first load it shows again.
        e.TabSheetViagem->SetTabVisible(false);
        // Hiding the tab by hand makes a lookup visible: 9502 is in load 320 like the first row,
        // so nothing is looked up and the tab stays hidden. A lookup repeated on each row would
        // have shown it again.
        e.Q_Romaneio->Locate("ID_NOTA_FISCAL", 9502);
        EXPECT_FALSE(e.TabSheetViagem->TabVisible());
        e.Q_Romaneio->Locate("ID_NOTA_FISCAL", 9503);
        EXPECT_FALSE(e.TabSheetViagem->TabVisible());
        // Coming from load 321 the load has changed, so the trip is looked up again and the tab
        // returns.
        e.Q_Romaneio->Locate("ID_NOTA_FISCAL", 9501);
        EXPECT_TRUE(e.TabSheetViagem->TabVisible());
        e.Q_Romaneio->Locate("ID_NOTA_FISCAL", 9503);   // the trip shown stays the first load's

        e.PageControl1->ClickTab(e.TabSheetViagem);
        EXPECT_EQ(coluna(e.cxGridDBTViagem, "NUMERO_DOCUMENTO"), QStringList({"31", "32", "33"}));
        EXPECT_EQ(e.LblDanfeDacte->Caption(), "DACTE");
        EXPECT_EQ(e.LblDanfeDacte->Left(), 640);
        EXPECT_EQ(e.btnImprime->Left(), 690);
        EXPECT_FALSE(e.btnComprovante->Visible());
        EXPECT_FALSE(e.btnEncerra->Visible());
        EXPECT_TRUE(e.btnDocumentos->Visible());
        EXPECT_TRUE(e.btnInutiliza->Visible());
        // The item text is split at line breaks with empty parts skipped, so a closing line break
        // does not add an empty entry to the comparison.
        EXPECT_EQ(e.comboModo->Items()->Text().split(u'\n', Qt::SkipEmptyParts),
                  QStringList({"Normal", "FS-DA (Desabilitado)", "SVC-RS", "SVC-SP"}));
        // Select-all acts on the trip in view, not on the load's invoices beside it.
        const QStringList notas = coluna(e.DBTVRomaneio, "SEL");
        gui::click(*e.b_SelecionarTodos);
        EXPECT_EQ(coluna(e.cxGridDBTViagem, "SEL"), QStringList({"1", "1", "1"}));
        EXPECT_EQ(coluna(e.DBTVRomaneio, "SEL"), notas);
        gui::click(*e.b_DesmarcarTodos);

        user.expectMessage("Selecione um conhecimento para prosseguir!");
        gui::click(*e.btnObservacoesViagem);
        // The extras' Observações acts on the trip in view too.
        user.expectMessage("Selecione um conhecimento para prosseguir!");
        // Which of the two buttons is visible depends on the window's layout, so the click goes to
        // the one on show.
        gui::click(e.btnObservacoesRomaneio->Visible() ? *e.btnObservacoesRomaneio : *e.btnObservacoesCompraGado);
        // A single authorised CT-e among the ticked ones is enough to refuse the request, even
        // though 601 alone could be edited.
        marcaSomente(e, {601, 603});
        user.expectMessage(QString::fromUtf8(
            "Somente é permitido alterar observações de conhecimento de transporte em digitaçao!"));
        gui::click(*e.btnObservacoesViagem);
        marcaSomente(e, {601, 602});
        // The handler is registered first because the click below does not return until the dialog
        // has ended. The confirmation is expected inside it, since it is raised by the dialog's
        // save button when more than one CT-e is ticked.
        user.onModal("TF_eDocObservacao", [&](ui::TForm& f) {
            auto& d = static_cast<TF_eDocObservacao&>(f);
            EXPECT_EQ(d.MemoObservacoes->GetText(), "antiga");
            d.MemoObservacoes->SetText(QStringLiteral("Carga com lona e cintas"));
            user.expectMessage(QString::fromUtf8("Atenção! Existe mais de uma CTe selecionada. Esta observação será "
                                                 "aplicada em todas CTe´s selecionadas.\rCofirma a operação?"))
                .answer(ui::mrYes);
            gui::click(*d.B_Grava);
            // The handler hands back the result that the save button left on the dialog.
            return d.ModalResult();
        });
        gui::click(*e.btnObservacoesViagem);
        gui::savePicture(e, picturePath("edoc_viagem_romaneio.png"));

        // The manifests' tab moves the print pair to the second row; the load's tab brings it back.
        e.TabSheetMDFe->SetTabVisible(true);
        e.PageControl1->ClickTab(e.TabSheetMDFe);
        EXPECT_EQ(e.LblDanfeDacte->Caption(), "DAMDFE");
        EXPECT_EQ(e.btnPreview->Left(), 351);
        EXPECT_TRUE(e.btnEncerra->Visible());
        EXPECT_FALSE(e.btnInutiliza->Visible());
        e.PageControl1->ClickTab(e.TabSheetRomaneio);
        EXPECT_EQ(e.LblDanfeDacte->Caption(), "DANFE");
        EXPECT_EQ(e.btnPreview->Left(), 768);
        EXPECT_TRUE(e.btnInutiliza->Visible());
        EXPECT_TRUE(e.btnComprovante->Visible());
        EXPECT_TRUE(e.btnTermoCompromisso->Visible());
        EXPECT_FALSE(e.BtnCertificados->Visible());
    });
    user.verify();
    // 601 and 602 were ticked at the save and carry the new text; 603 keeps "antiga", as the
    // attempt that included it was refused before anything was written.
    EXPECT_EQ(rows("SELECT ID_CTE, OBSERVACOES_GERAIS FROM NORIX_FIS.CTE ORDER BY ID_CTE"),
              (QList<QVariantList>{{601, "Carga com lona e cintas"}, {602, "Carga com lona e cintas"}, {603, "antiga"}}));
}

// A company that prints its invoices itself has the print panel's "Documentos" on every tab: on
// the manifests' tab it opens the documents of the trip's ticked CT-e.
TEST_F(EDocAbas, TheManifestsTabPrintsTheDocumentsOfTheTickedTripCTe)
{
    // The setting is changed before the window opens, because the print panel with its documents
    // button belongs to the layout chosen then.
    exec("UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_NFE = 0 WHERE CODIGO_EMPRESA = 1");
    notaDoRomaneio(9501, 320, 21, "A");
    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET SEQUENCIAL_ROMANEIO = 320 WHERE SEQUENCIAL_NOTA_SAIDA = 9501");
    exec("INSERT INTO NORIX_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, SEQUENCIAL_NOTA_SAIDA) "
         "VALUES (1, 40, 9501)");
    // Both CT-e are authorised and so come up unticked. Ticking 602 alone later on separates "the
    // ticked ones" from "the whole trip".
    for (int id : {601, 602})
        exec("INSERT INTO NORIX_FIS.CTE (ID_CTE, CODIGO_EMPRESA, MODELO, ESPECIE, SERIE, NUMERO_DOCUMENTO, SITUACAO, "
             "FORMA_EMISSAO, DOCUMENTO_MANUAL, ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM) "
             "VALUES (:1, 1, '57', 'CTE', '1', :1, 'A', 1, 0, 1, 40)",
             {id});
    exec("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (14, 320)");
    session_->commit();
    QList<QVariantList> chave16;
    user.onModal("TF_eDocImpressaoDocumentos", [&](ui::TForm&) {
        // The key list is read while the dialog is up, which is when the dialog would use it.
        // chave16 starts empty, so the last comparison also fails if the dialog never opens.
        chave16 = rows("SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 16 ORDER BY NUMERO");
        return ui::mrCancel;
    });
    abreCom([](TF_eDoc& e) { e.gerenciarRomaneio(); }, [&](TF_eDoc& e) {
        ASSERT_TRUE(e.Pnl_Impressao->Visible());
        e.PageControl1->ClickTab(e.TabSheetViagem);
        // The tick is made while the trip tab is in view, and the manifest tab is opened
        // afterwards. The documents button then has to find the selection in a list that is no
        // longer in front.
        e.Q_Viagem->Locate("ID_CTE", 602);
        e.Q_Viagem->Edit();
        e.Q_Viagem->FieldByName("SEL")->SetValue(1);
        e.Q_Viagem->Post();
        e.TabSheetMDFe->SetTabVisible(true);
        e.PageControl1->ClickTab(e.TabSheetMDFe);
        ASSERT_TRUE(e.btnDocumentosImpressao->Visible() && e.btnDocumentosImpressao->Enabled());
        gui::click(*e.btnDocumentosImpressao);
    });
    // Key 16 carries CT-e ids here, whereas the manifest list reads MDF-e ids from the same key.
    // Code that uses both has to fill the key again before each use.
    EXPECT_EQ(chave16, (QList<QVariantList>{{602}}));
}

} // namespace
