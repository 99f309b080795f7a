// The cancellation dialog of a load's invoices shipped by barcode reader, on the demo orders: the
// motive rules, the destination order's checks, the shipped-box transfer through the transfer
// window and its undo when the user leaves, and the rows for several notes.
#include "customer_returns/U_ExportacaoProdutosExpedidos.h"
#include "edoc/U_eDoc.h"
#include "edoc/dialogs/U_eDocCancelamento.h"
#include "framework/U_PesquisaGlobal5.h"
#include "globals/U_NORIX.h"
#include "tests/customer_returns/customer_returns_fixture.h"

#include <QDir>

namespace {

using vendas::DevolucaoVendaTest;
using vendas::Rows;

class EDocCancelamentoDialogo : public DevolucaoVendaTest {
protected:
    void SetUp() override
    {
        DevolucaoVendaTest::SetUp();
        // Invoice 7101 (order 5001, shipped by reader) is NF-e 9301 of load 40; order 5002, open
        // in load 41, is where its boxes can go.
        exec("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, FORMA_EMISSAO, CODIGO_EMPRESA, TIPO_DOCUMENTO, "
             "NUMERO_DOCUMENTO, SERIE, ESPECIE, SEQUENCIAL_NOTA, ORIGEM) VALUES (9301, 'A', 1, 1, 1, 7101, '1', 'NFE', 7101, 'F')");
        exec("UPDATE NORIX_MAT.NOTA_SAIDA SET ID_NOTA_FISCAL = 9301 WHERE SEQUENCIAL_NOTA_SAIDA = 7101");
        exec("UPDATE NORIX_VEN.ITEM_PEDIDO SET MODO_EMBARQUE = 'L' WHERE SEQUENCIAL_PEDIDO = 5001");
        exec("INSERT INTO NORIX_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, EXPEDIDO) VALUES (40, 1, 1)");
        exec("INSERT INTO NORIX_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, EXPEDIDO) VALUES (41, 1, 0)");
        exec("UPDATE NORIX_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = 40 WHERE SEQUENCIAL_PEDIDO = 5001");
        exec("UPDATE NORIX_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = 41 WHERE SEQUENCIAL_PEDIDO = 5002");
        exec("INSERT INTO NORIX_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, "
             "VALOR_UNITARIO, TIPO_UNIDADE_MEDIDA, EXPEDIDO) VALUES (50023, 5002, 1, 200, 0.85, 'U', 0)");
        exec("INSERT INTO NORIX_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, "
             "VALOR_UNITARIO, TIPO_UNIDADE_MEDIDA, EXPEDIDO) VALUES (50024, 5002, 3, 24, 32.5, 'U', 0)");
        exec("UPDATE NORIX_VEN.PARAMETROS SET EXIGE_RECEPCAO_CANCELAMENTO = 1, REALIZA_RECEPCAO_AUTO = 0 "
             "WHERE CODIGO_EMPRESA = 1");
        ui::Application->CreateForm(F_eDoc);
        ui::Application->CreateForm(F_PesquisaGlobal5);
    }
    void TearDown() override
    {
        core::FreeAndNil(F_PesquisaGlobal5);
        core::FreeAndNil(F_eDoc);
        DevolucaoVendaTest::TearDown();
    }

    // Shows the dialog on the selected notes of a load's invoicing; `usuario` acts in it.
    void mostra(const QList<int>& notas, const std::function<void(TF_eDocCancelamento&)>& usuario)
    {
        U_NORIX::LimpaClausulaIn(1);
        for (int id : notas)
            U_NORIX::InsereClausulaIn(1, id);
        F_eDoc->Q_NFeSelecionada->Close();
        F_eDoc->Q_NFeSelecionada->Open();
        core::Owned<TF_eDocCancelamento> d(new TF_eDocCancelamento(F_eDoc, F_eDoc, F_eDoc->Q_NFeSelecionada, true));
        user.onModal("TF_eDocCancelamento", [&](ui::TForm& f) {
            usuario(static_cast<TF_eDocCancelamento&>(f));
            return f.ModalResult() == ui::mrOk ? ui::mrOk : ui::mrCancel;
        });
        d->ShowModal();
    }

    // What the user does in the transfer window: every box to the destination's item of its product.
    void moveCaixas()
    {
        exec("UPDATE NORIX_VEN.ITEM_PEDIDO_LOTE SET SEQUENCIAL_ITEM_PEDIDO = DECODE(SEQUENCIAL_ITEM_PEDIDO, 50011, 50023, "
             "50012, 50024, SEQUENCIAL_ITEM_PEDIDO)");
    }

    // The user presses a transfer control and moves every box in the transfer window.
    void transfere(const std::function<void()>& pressiona)
    {
        user.onModal("TF_ExportacaoProdutosExpedidos", [&](ui::TForm&) {
            moveCaixas();
            return ui::mrOk;
        });
        user.expectMessage("Transferência Concluída");
        pressiona();
    }

    // The returns demo's boxes (the reclassification demo's load has boxes of its own, from 96501).
    Rows caixas()
    {
        return rows("SELECT ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO FROM NORIX_VEN.ITEM_PEDIDO_LOTE "
                    "WHERE ID_ITEM_PEDIDO_LOTE < 96501 ORDER BY 1");
    }

    // Invoice 7102 of order 5003 (load 40), also shipped by reader, is NF-e 9302; NF-e 9303 has no
    // outgoing invoice, so nothing of it was shipped by reader.
    void segundaNotaComLeitor()
    {
        exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SITUACAO, SEQUENCIAL_ROMANEIO, "
             "CODIGO_CLIENTE) VALUES (5003, 1, 'F', 40, 100)");
        exec("INSERT INTO NORIX_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, "
             "MODO_EMBARQUE) VALUES (50031, 5003, 1, 10, 'L')");
        exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SEQUENCIAL_PEDIDO, "
             "ID_NOTA_FISCAL) VALUES (7102, 1, 7102, 5003, 9302)");
        for (int id : {9302, 9303})
            exec("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, FORMA_EMISSAO, CODIGO_EMPRESA, "
                 "TIPO_DOCUMENTO, NUMERO_DOCUMENTO, SERIE, ESPECIE, SEQUENCIAL_NOTA, ORIGEM) "
                 "VALUES (:1, 'A', 1, 1, 1, :2, '1', 'NFE', :3, 'F')",
                 {id, id - 2200, id - 2200});
    }

    // The numbers the dialog's grid lists.
    static QStringList documentos(TF_eDocCancelamento& d)
    {
        QStringList r;
        ui::TcxGridDataController* grade = d.cxGridDocumentosDBTableView->DataController();
        for (int i = 0; i < grade->RecordCount(); ++i)
            r << grade->Values(i, 0).toString();
        return r;
    }

    // The reception each selected note carries into its cancellation.
    Rows respostas()
    {
        Rows r;
        db::TQuery* s = F_eDoc->Q_NFeSelecionada;
        for (s->First(); !s->Eof(); s->Next())
            r << QVariantList{s->FieldByName("ID_NOTA_FISCAL")->Value(), s->FieldByName("ID_RECEPCAO_PRODUTO")->Value()};
        return r;
    }
};

TEST_F(EDocCancelamentoDialogo, OneNoteMotivesReceptionAndDestination)
{
    mostra({9301}, [&](TF_eDocCancelamento& d) {
        EXPECT_TRUE(d.pnlMotivoCancelamento->Visible());
        EXPECT_TRUE(d.pnlRecepcaoFisica->Visible());
        EXPECT_TRUE(d.edtRecepcaoFisica->Enabled());
        EXPECT_FALSE(d.edtPedidoDestino->Enabled());
        EXPECT_FALSE(d.btnTranferenciaExpedicao->Visible());
        d.MemoJustificativaCancelamento->SetText("Cliente desistiu da compra");
        // Withdrawn sale: a closed reception is required.
        user.expectMessageContaining("é obrigatório informar uma Recepção Física encerrada e a mesma se encontra");
        gui::click(*d.B_OK);
        d.edtRecepcaoFisica->SetText("77");
        user.expectMessage("Não é possível cancelar a Nota porque a Recepção Física informada não foi Encerrado! Por "
                           "favor, verifique!");
        gui::click(*d.B_OK);
        EXPECT_EQ(d.ModalResult(), ui::mrNone);

        // New invoicing: the destination order, checked.
        d.edtRecepcaoFisica->SetText(QString());
        d.rdbNovoFaturamento->SetChecked(true);
        EXPECT_TRUE(d.edtPedidoDestino->Enabled());
        EXPECT_TRUE(d.btnTranferenciaExpedicao->Visible());
        EXPECT_TRUE(d.pnlRealizouTransferencia->Visible());
        user.expectMessage("O Pedido de Destino informado não pode ser o mesmo que o Pedido Origem! ");
        EXPECT_FALSE(d.ValidaPedido(0, 5001, 5001));
        user.expectMessage("Não é possível cancelar a Nota porque o Pedido informado não é valido, não possui Romaneio ou "
                           "não está na situação de Aprovado! Por favor, verifique!");
        d.edtPedidoDestino->SetText("9999");
        EXPECT_FALSE(d.ValidaPedidoDestino());
        d.edtPedidoDestino->SetText("5002");
        EXPECT_TRUE(d.ValidaPedidoDestino());
        // Without the transfer the note cannot be cancelled.
        user.expectMessageContaining("restaram itens da expedição");
        gui::click(*d.B_OK);
        EXPECT_EQ(d.ModalResult(), ui::mrNone);

        // The transfer window moves the boxes (played here by the user moving them all).
        user.onModal("TF_ExportacaoProdutosExpedidos", [&](ui::TForm& t) {
            EXPECT_EQ(static_cast<TF_ExportacaoProdutosExpedidos&>(t).nedtPedOrigem->Value(), 5001);
            EXPECT_EQ(static_cast<TF_ExportacaoProdutosExpedidos&>(t).nedtPedDestino->Value(), 5002);
            moveCaixas();
            return ui::mrOk;
        });
        user.expectMessage("Transferência Concluída");
        gui::click(*d.btnTranferenciaExpedicao);
        EXPECT_TRUE(d.ckbRealizaTransferencia->Checked());
        gui::savePicture(d, QDir::temp().filePath("edoc_cancelamento_destino.png"));

        // Going back to a withdrawn sale gives the boxes back to the origin order.
        d.rdbDesistenciaVenda->SetChecked(true);
        EXPECT_FALSE(d.ckbRealizaTransferencia->Checked());
        EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.ITEM_PEDIDO_LOTE L, NORIX_VEN.ITEM_PEDIDO I "
                        "WHERE I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO AND I.SEQUENCIAL_PEDIDO = 5001"), 4);

        // New invoicing again, transferred, and confirmed: the answers reach the manager.
        d.rdbNovoFaturamento->SetChecked(true);
        d.edtPedidoDestino->SetText("5002");
        transfere([&] { gui::click(*d.btnTranferenciaExpedicao); });
        gui::click(*d.B_OK);
        EXPECT_EQ(d.ModalResult(), ui::mrOk);
    });
    EXPECT_TRUE(F_eDoc->vCancelamentoConfirmado);
    EXPECT_EQ(F_eDoc->vMotivoCancelamento, "N");
    EXPECT_EQ(F_eDoc->vSequencialPedidoDestino, 5002);
    EXPECT_EQ(F_eDoc->vIdRecepcaoProduto, 0);
    // Confirmed: the boxes stay in the destination order.
    EXPECT_EQ(caixas(), (Rows{{1, 50023}, {2, 50023}, {3, 50024}, {4, 50024}}));
}

TEST_F(EDocCancelamentoDialogo, LeavingAfterATransferGivesTheBoxesBack)
{
    const Rows antes = caixas();
    mostra({9301}, [&](TF_eDocCancelamento& d) {
        d.rdbNovoFaturamento->SetChecked(true);
        d.edtPedidoDestino->SetText("5002");
        transfere([&] { gui::click(*d.btnTranferenciaExpedicao); });
        gui::click(*d.B_Sair);
    });
    EXPECT_FALSE(F_eDoc->vCancelamentoConfirmado);
    EXPECT_EQ(caixas(), antes);
}

TEST_F(EDocCancelamentoDialogo, SeveralNotesAreAnsweredRowByRow)
{
    segundaNotaComLeitor();
    exec("INSERT INTO NORIX_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, TIPO_RECEPCAO, SEQUENCIAL_NOTA_SAIDA, DATA_RECEPCAO, "
         "DATA_ENCERRAMENTO) VALUES (61, 'N', 7101, TRUNC(SYSDATE), TRUNC(SYSDATE))");
    exec("INSERT INTO NORIX_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO, "
         "QUANTIDADE) VALUES (1, 61, 1, 10)");
    mostra({9301, 9302, 9303}, [&](TF_eDocCancelamento& d) {
        EXPECT_TRUE(d.vVariosDocumentosComLeitor);
        EXPECT_TRUE(d.pnlDocumentosItensLeitor->Visible());
        EXPECT_FALSE(d.pnlRecepcaoFisica->Visible());
        EXPECT_TRUE(d.colRecepcao->Visible());
        EXPECT_FALSE(d.colPedidoDestino->Visible());
        // Only the notes shipped by reader are listed: 9303 has no reader items.
        EXPECT_EQ(documentos(d), (QStringList{"7101", "7102"}));
        d.MemoJustificativaCancelamento->SetText("Cliente desistiu da compra");
        user.expectMessageContaining("é obrigatório informar uma Recepção Física encerrada para Documento Nº 7101");
        gui::click(*d.B_OK);
        ui::TcxGridDataController* grade = d.cxGridDocumentosDBTableView->DataController();
        grade->SetValues(0, d.colRecepcao->Index(), 61);
        // A reception of the other note is refused as soon as it is typed, and again on OK.
        user.expectMessageContaining("Documento Nº 7102, não será possível cancelar a Nota porque a Recepção Física");
        grade->SetValues(1, d.colRecepcao->Index(), 61);
        user.expectMessageContaining("Documento Nº 7102, não será possível cancelar a Nota porque a Recepção Física");
        gui::click(*d.B_OK);
        EXPECT_EQ(d.ModalResult(), ui::mrNone);
        // A sale withdrawn in grid mode is confirmable once every row has its closed reception.
        exec("INSERT INTO NORIX_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, TIPO_RECEPCAO, SEQUENCIAL_NOTA_SAIDA, "
             "DATA_RECEPCAO, DATA_ENCERRAMENTO) VALUES (62, 'N', 7102, TRUNC(SYSDATE), TRUNC(SYSDATE))");
        exec("INSERT INTO NORIX_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
             "SEQUENCIAL_PRODUTO, QUANTIDADE) VALUES (2, 62, 1, 10)");
        grade->SetValues(1, d.colRecepcao->Index(), 62);
        gui::savePicture(d, QDir::temp().filePath("edoc_cancelamento_grade.png"));
        gui::click(*d.B_OK);
        EXPECT_EQ(d.ModalResult(), ui::mrOk);
    });
    EXPECT_TRUE(F_eDoc->vCancelamentoConfirmado);
    EXPECT_EQ(F_eDoc->vMotivoCancelamento, "D");
    // Each row's answer is what the cancellation of that note passes on; the note without reader
    // items has none.
    EXPECT_EQ(respostas(), (Rows{{9301, 61}, {9302, 62}, {9303, QVariant()}}));
}

// With automatic reception the grid still lists the notes for a withdrawn sale, but their
// reception cell is the system's: no typing, no search button.
TEST_F(EDocCancelamentoDialogo, AutomaticReceptionLeavesTheCellToTheSystem)
{
    segundaNotaComLeitor();
    exec("UPDATE NORIX_VEN.PARAMETROS SET EXIGE_RECEPCAO_CANCELAMENTO = 0, REALIZA_RECEPCAO_AUTO = 1 "
         "WHERE CODIGO_EMPRESA = 1");
    mostra({9301, 9302}, [&](TF_eDocCancelamento& d) {
        ASSERT_TRUE(d.pnlDocumentosItensLeitor->Visible());
        EXPECT_TRUE(d.colRecepcao->Visible());
        EXPECT_FALSE(d.colRecepcao->Editing);
        EXPECT_TRUE(d.colRecepcao->ButtonProperties()->Buttons.empty());
        // Nothing to fill in: a withdrawn sale is confirmed as it is.
        d.MemoJustificativaCancelamento->SetText("Cliente desistiu da compra");
        gui::click(*d.B_OK);
        EXPECT_EQ(d.ModalResult(), ui::mrOk);
    });
    EXPECT_EQ(F_eDoc->vMotivoCancelamento, "D");
}

// F3 in the reception and destination edits opens the search of the chosen motive; the choice
// fills the edit and passes its check.
TEST_F(EDocCancelamentoDialogo, F3InTheEditsSearches)
{
    exec("INSERT INTO NORIX_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, TIPO_RECEPCAO, SEQUENCIAL_NOTA_SAIDA, DATA_RECEPCAO, "
         "DATA_ENCERRAMENTO) VALUES (61, 'N', 7101, TRUNC(SYSDATE), TRUNC(SYSDATE))");
    exec("INSERT INTO NORIX_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO, "
         "QUANTIDADE) VALUES (1, 61, 1, 10)");
    struct Caso {
        bool novoFaturamento;
        const char* edit;
        const char* coluna;
        int escolhido;
    };
    for (const Caso& c : {Caso{false, "edtRecepcaoFisica", "Nº Recepção Física", 61},
                          Caso{true, "edtPedidoDestino", "Nº Pedido Destino", 5002}}) {
        SCOPED_TRACE(c.edit);
        QStringList listados;
        mostra({9301}, [&](TF_eDocCancelamento& d) {
            if (c.novoFaturamento)
                d.rdbNovoFaturamento->SetChecked(true);
            auto& edit = gui::find<ui::TEdit>(d, QString::fromLatin1(c.edit));
            ASSERT_TRUE(gui::focus(edit));
            user.onModal("TF_PesquisaGlobal5", [&](ui::TForm&) {
                db::TQuery* q = F_PesquisaGlobal5->Query;
                for (q->First(); !q->Eof(); q->Next())
                    listados << q->FieldByName(QString::fromUtf8(c.coluna))->AsString();
                EXPECT_TRUE(q->Locate(QString::fromUtf8(c.coluna), c.escolhido));
                return ui::mrOk;
            });
            gui::pressKey(edit, ui::VK_F3);
            EXPECT_EQ(edit.GetText(), QString::number(c.escolhido));
            // The other motive's edit is disabled: its F3 opens nothing.
            auto& outro = c.novoFaturamento ? *d.edtRecepcaoFisica : *d.edtPedidoDestino;
            EXPECT_FALSE(outro.Enabled());
        });
        EXPECT_TRUE(listados.contains(QString::number(c.escolhido))) << listados.join(u',').toStdString();
        // The origin order, whose boxes were shipped, is never a destination.
        EXPECT_FALSE(listados.contains("5001"));
    }
}

// Enter in the grid's destination cell checks the row's order and goes to the next row; a transfer
// into an order the row no longer names is undone first. Enter elsewhere is left to the form.
TEST_F(EDocCancelamentoDialogo, EnterInTheGridChecksTheRowsDestination)
{
    segundaNotaComLeitor();
    exec("UPDATE NORIX_VEN.PARAMETROS SET EXIGE_RECEPCAO_CANCELAMENTO = 0 WHERE CODIGO_EMPRESA = 1");
    // Order 5004, approved in load 41 with nothing shipped, is another possible destination.
    exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SITUACAO, SEQUENCIAL_ROMANEIO, CODIGO_CLIENTE) "
         "VALUES (5004, 1, 'A', 41, 100)");
    exec("INSERT INTO NORIX_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, "
         "VALOR_UNITARIO, TIPO_UNIDADE_MEDIDA, EXPEDIDO) VALUES (50041, 5004, 1, 200, 0.85, 'U', 0)");
    const Rows antes = caixas();
    mostra({9301, 9302}, [&](TF_eDocCancelamento& d) {
        d.rdbNovoFaturamento->SetChecked(true);
        ASSERT_TRUE(d.pnlDocumentosItensLeitor->Visible());
        EXPECT_TRUE(d.colPedidoDestino->Visible());
        EXPECT_FALSE(d.colRecepcao->Visible());
        db::TQuery* linhas = d.Q_DocumentosComLeitor;
        ui::TcxGridDataController* grade = d.cxGridDocumentosDBTableView->DataController();
        ASSERT_TRUE(gui::focus(*d.cxGridDocumentos));
        const auto enterEm = [&](ui::TcxGridColumn* coluna) {
            d.cxGridDocumentosDBTableView->View()->SetCurrentColumn(coluna->Index());
            gui::pressKey(*d.cxGridDocumentos, ui::VK_RETURN);
        };

        // An order that is no destination is refused and the row stays.
        grade->SetValues(0, d.colPedidoDestino->Index(), 9999);
        user.expectMessageContaining("o Pedido informado não é valido");
        enterEm(d.colPedidoDestino);
        EXPECT_EQ(linhas->RecNo(), 1);
        // A valid one passes and the next row is reached.
        grade->SetValues(0, d.colPedidoDestino->Index(), 5002);
        enterEm(d.colPedidoDestino);
        EXPECT_EQ(linhas->RecNo(), 2);
        // Enter on the number column is not the grid's: the row stays.
        linhas->First();
        enterEm(d.cxGridDocumentosDBTableView->Columns(0));
        EXPECT_EQ(linhas->RecNo(), 1);

        // The first row's boxes go to 5002 through the row's button ...
        d.cxGridDocumentosDBTableView->View()->SetCurrentColumn(d.colBotaoTransferencia->Index());
        transfere([&] { gui::pressKey(*d.cxGridDocumentos, ui::VK_RETURN, ui::ssCtrl); });
        EXPECT_EQ(linhas->FieldByName("FINALIZADA_TRANFERENCIA_PEDIDO")->AsInteger(), 1);
        // The second row's order has no shipped boxes: its transfer to 5004 finishes at once.
        grade->SetValues(1, d.colPedidoDestino->Index(), 5004);
        transfere([&] { gui::pressKey(*d.cxGridDocumentos, ui::VK_RETURN, ui::ssCtrl); });
        // A row renamed to another order after its transfer does not count as transferred.
        grade->SetValues(0, d.colPedidoDestino->Index(), 5004);
        d.MemoJustificativaCancelamento->SetText("Refaturar para outro pedido");
        user.expectMessageContaining("restaram itens da expedição");
        gui::click(*d.B_OK);
        EXPECT_EQ(d.ModalResult(), ui::mrNone);
        // Enter in its cell brings the boxes back from 5002.
        linhas->First();
        enterEm(d.colPedidoDestino);
        EXPECT_EQ(caixas(), antes);
        linhas->First();
        EXPECT_EQ(linhas->FieldByName("FINALIZADA_TRANFERENCIA_PEDIDO")->AsInteger(), 0);
        EXPECT_EQ(linhas->FieldByName("SEQUENCIAL_PEDIDO_DESTINO")->AsInteger(), 5004);
        gui::click(*d.B_Sair);
    });
    EXPECT_EQ(caixas(), antes);
}

} // namespace
