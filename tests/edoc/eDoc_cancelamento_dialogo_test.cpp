// The cancellation dialog of a load's invoices shipped by barcode reader, on the demo orders: the
// motive rules, the destination order's checks, the shipped-box transfer through the transfer
// window and its undo when the user leaves, and the rows for several notes.
#include "customer_returns/U_ExportacaoProdutosExpedidos.h"
#include "edoc/U_eDoc.h"
#include "edoc/dialogs/U_eDocCancelamento.h"
#include "globals/U_NORIX.h"
#include "tests/customer_returns/customer_returns_fixture.h"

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
    }
    void TearDown() override
    {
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

    Rows caixas() { return rows("SELECT ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO FROM NORIX_VEN.ITEM_PEDIDO_LOTE ORDER BY 1"); }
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
        user.onModal("TF_ExportacaoProdutosExpedidos", [&](ui::TForm&) {
            moveCaixas();
            return ui::mrOk;
        });
        user.expectMessage("Transferência Concluída");
        gui::click(*d.btnTranferenciaExpedicao);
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
        user.onModal("TF_ExportacaoProdutosExpedidos", [&](ui::TForm&) {
            moveCaixas();
            return ui::mrOk;
        });
        user.expectMessage("Transferência Concluída");
        gui::click(*d.btnTranferenciaExpedicao);
        gui::click(*d.B_Sair);
    });
    EXPECT_FALSE(F_eDoc->vCancelamentoConfirmado);
    EXPECT_EQ(caixas(), antes);
}

TEST_F(EDocCancelamentoDialogo, SeveralNotesAreAnsweredRowByRow)
{
    // A second invoice of order 5002's sibling, also shipped by reader.
    exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SITUACAO, SEQUENCIAL_ROMANEIO) VALUES (5003, 1, 'F', 40)");
    exec("INSERT INTO NORIX_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, "
         "MODO_EMBARQUE) VALUES (50031, 5003, 1, 10, 'L')");
    exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SEQUENCIAL_PEDIDO, "
         "ID_NOTA_FISCAL) VALUES (7102, 1, 7102, 5003, 9302)");
    exec("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, FORMA_EMISSAO, CODIGO_EMPRESA, TIPO_DOCUMENTO, "
         "NUMERO_DOCUMENTO, SERIE, ESPECIE, SEQUENCIAL_NOTA, ORIGEM) VALUES (9302, 'A', 1, 1, 1, 7102, '1', 'NFE', 7102, 'F')");
    exec("INSERT INTO NORIX_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, TIPO_RECEPCAO, SEQUENCIAL_NOTA_SAIDA, DATA_RECEPCAO, "
         "DATA_ENCERRAMENTO) VALUES (61, 'N', 7101, TRUNC(SYSDATE), TRUNC(SYSDATE))");
    exec("INSERT INTO NORIX_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO, "
         "QUANTIDADE) VALUES (1, 61, 1, 10)");
    mostra({9301, 9302}, [&](TF_eDocCancelamento& d) {
        EXPECT_TRUE(d.vVariosDocumentosComLeitor);
        EXPECT_TRUE(d.pnlDocumentosItensLeitor->Visible());
        EXPECT_FALSE(d.pnlRecepcaoFisica->Visible());
        EXPECT_TRUE(d.colRecepcao->Visible());
        EXPECT_FALSE(d.colPedidoDestino->Visible());
        d.MemoJustificativaCancelamento->SetText("Cliente desistiu da compra");
        user.expectMessageContaining("é obrigatório informar uma Recepção Física encerrada para Documento Nº 7101");
        gui::click(*d.B_OK);
        db::TQuery* s = F_eDoc->Q_NFeSelecionada;
        s->First();
        s->Edit();
        s->FieldByName("ID_RECEPCAO_PRODUTO")->SetValue(61);
        s->Post();
        s->Next();
        s->Edit();
        s->FieldByName("ID_RECEPCAO_PRODUTO")->SetValue(61);   // a reception of the other note
        s->Post();
        user.expectMessageContaining("Documento Nº 7102, não será possível cancelar a Nota porque a Recepção Física");
        gui::click(*d.B_OK);
        EXPECT_EQ(d.ModalResult(), ui::mrNone);
        // A sale withdrawn in grid mode is confirmable once every row has its closed reception.
        s->Last();
        s->Edit();
        s->FieldByName("ID_RECEPCAO_PRODUTO")->SetValue(62);
        s->Post();
        exec("INSERT INTO NORIX_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, TIPO_RECEPCAO, SEQUENCIAL_NOTA_SAIDA, "
             "DATA_RECEPCAO, DATA_ENCERRAMENTO) VALUES (62, 'N', 7102, TRUNC(SYSDATE), TRUNC(SYSDATE))");
        exec("INSERT INTO NORIX_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
             "SEQUENCIAL_PRODUTO, QUANTIDADE) VALUES (2, 62, 1, 10)");
        gui::savePicture(d, QDir::temp().filePath("edoc_cancelamento_grade.png"));
        gui::click(*d.B_OK);
        EXPECT_EQ(d.ModalResult(), ui::mrOk);
    });
    EXPECT_TRUE(F_eDoc->vCancelamentoConfirmado);
    EXPECT_EQ(F_eDoc->vMotivoCancelamento, "D");
}

} // namespace
