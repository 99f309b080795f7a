// The purchase-returns list: what its filters list, how rows are coloured, when a return can be
// deleted, and the e-document button.
#include <QDir>

#include "edoc/U_eDoc.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe.h"
#include "tests/returns/returns_fixture.h"

using namespace returnstest;

namespace {

// Every test here starts from one return per status plus one without an outgoing invoice, so a
// wrong filter shows up as a missing or extra id. devolucao() gives return N the invoice key 1000
// + N and the invoice number 500 + N, which is where 1001 and 1002 in the tests below come from.
class Lista : public DevolucaoTest {
protected:
    void SetUp() override
    {
        // Must run first: it opens the database and adds supplier 500 and companies 1 and 2, which
        // the rows below refer to.
        DevolucaoTest::SetUp();
        // The arguments are id, company, invoice status and age in days.
        devolucao(1, 1, "D", 5);     // not issued
        devolucao(2, 1, "I", 10);    // issued
        devolucao(3, 1, "C", 90);    // cancelled, outside the default period
        devolucao(4, 2, "R", 3);     // denied, other company
        // Saved without its outgoing invoice yet.
        exec("INSERT INTO NORIX_MAT.NOTA_DEVOLUCAO (ID_NOTA_DEVOLUCAO, CODIGO_FORNECEDOR, CODIGO_OBJETO_CUSTO, "
             "TIPO_DEVOLUCAO) VALUES (9, 500, 1, 'S')");
        // devolucao() commits its own rows, but the direct insert above still needs this commit.
        session().commit();
    }
};

TEST_F(Lista, FiltersByCompanyPeriodAndStatus)
{
    // One setting of the filters and the ids it must list, in ascending order. Company 0 stands
    // for all companies, and periodo is also the expected enabled state of the two date fields.
    struct Caso {
        const char* nome;
        int empresa;
        bool periodo;
        bool naoEmitidas, emitidas, canceladas, denegadas;
        QList<int> ids;
    };
    // Return 3 is 90 days old, so it tells the period filter apart: with every status ticked, the
    // 60 days give 1, 2 and 4, and switching the period off adds 3. With no status box ticked the
    // list is empty, not unfiltered.
    const Caso casos[] = {
        {"opening: current company, last 60 days, first two boxes", 1, true, true, true, false, false, {1, 2}},
        {"all companies, every status, any date", 0, false, true, true, true, true, {1, 2, 3, 4}},
        {"all companies in the period", 0, true, true, true, true, true, {1, 2, 4}},
        {"no status box", 0, false, false, false, false, false, {}},
        {"cancelled only", 0, false, false, false, true, false, {3}},
        {"denied of company 2", 2, false, false, false, false, true, {4}},
    };
    auto& l = abreLista();
    EXPECT_EQ(l.CmbEmpresa->KeyValue().toInt(), 1);
    // The list is already filled before the search button is clicked. Return 4 is missing because
    // it belongs to company 2, return 3 because of its age and status.
    EXPECT_EQ(listados(), (QList<int>{1, 2}));
    // One window serves all the cases, so each case sets every filter and inherits nothing from
    // the one before.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        l.CmbEmpresa->SetKeyValue(c.empresa);
        l.CkBPeriodo->SetChecked(c.periodo);
        l.CkbNaoEmitidas->SetChecked(c.naoEmitidas);
        l.CkbEmitidas->SetChecked(c.emitidas);
        l.CkbCanceladas->SetChecked(c.canceladas);
        l.CkbDenegadas->SetChecked(c.denegadas);
        gui::click(*l.b_executa);
        QList<int> ids = listados();
        // Sorted so that the check depends on which rows are listed and not on the order the query
        // gives them.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.ids);   // return 9 has no outgoing invoice: never listed
        EXPECT_EQ(l.cxDtEdtIni->Enabled(), c.periodo);
        EXPECT_EQ(l.cxDtEdtFin->Enabled(), c.periodo);
    }
}

TEST_F(Lista, StatusBoxesTakeTheServersCaptionsAndRowsTheirColours)
{
    auto& l = abreLista();
    EXPECT_EQ(l.CkbNaoEmitidas->Caption(), "Não Emitidas");
    EXPECT_EQ(l.CkbEmitidas->Caption(), "Emitidas");
    EXPECT_EQ(l.CkbCanceladas->Caption(), "Canceladas");
    EXPECT_EQ(l.CkbDenegadas->Caption(), "Denegadas");
    EXPECT_EQ(l.CkbEmitidas->Font()->Color(), ui::clBlue);
    EXPECT_EQ(l.CkbCanceladas->Font()->Color(), ui::clRed);

    // Company, period and status are all opened wide so that each of the four statuses has a row
    // to paint.
    l.CmbEmpresa->SetKeyValue(0);
    l.CkBPeriodo->SetChecked(false);
    for (ui::TCheckBox* c : {l.CkbNaoEmitidas, l.CkbEmitidas, l.CkbCanceladas, l.CkbDenegadas})
        c->SetChecked(true);
    gui::click(*l.b_executa);
    // The colour each row's text is drawn in, as the window sets it while the grid paints.
    QMap<int, ui::TColor> cores;
    // The window's own handler is kept and wrapped. It has to run first, because it sets the
    // canvas font that is read right after it. The id comes from the query, so this relies on the
    // query standing on the row being painted.
    const auto desenha = l.DBGrid1->OnDrawColumnCell;
    l.DBGrid1->OnDrawColumnCell = [&](core::TObject* s, const QRect& r, int dc, ui::TColumn* c, ui::TGridDrawState st) {
        desenha(s, r, dc, c, st);
        // Selected cells are left out, so a row gets its entry from its other cells, and the last
        // one painted decides.
        if (!(st & ui::gdSelected))
            cores[l.Q_Devolucao->FieldByName("ID_NOTA_DEVOLUCAO")->AsInteger()] = l.DBGrid1->Canvas()->Font()->Color();
    };
    // Called only to make the grid paint; the picture itself is not used.
    gui::picture(l);
    // The default of -1 makes a row that was never painted fail, instead of passing with some real
    // colour.
    EXPECT_EQ(cores.value(2, -1), ui::clBlue);
    EXPECT_EQ(cores.value(3, -1), ui::clRed);
    EXPECT_EQ(cores.value(4, -1), ui::clPurple);
    EXPECT_EQ(cores.value(1, -1), ui::clWindowText);
}

TEST_F(Lista, DeleteIsOfferedAndDoneOnlyForUnissuedInvoices)
{
    auto& l = abreLista();
    l.CmbEmpresa->SetKeyValue(0);
    l.CkBPeriodo->SetChecked(false);
    for (ui::TCheckBox* c : {l.CkbNaoEmitidas, l.CkbEmitidas, l.CkbCanceladas, l.CkbDenegadas})
        c->SetChecked(true);
    gui::click(*l.b_executa);

    // Issued, cancelled and denied: the button and the menu item must both be off for each of
    // them.
    for (int id : {2, 3, 4}) {
        SCOPED_TRACE(id);
        posiciona(id);
        EXPECT_FALSE(l.B_Exclui->Enabled());
        EXPECT_FALSE(l.Exclui1->Enabled());
        // A stale button state must not get past the operation's own check.
        l.B_Exclui->SetEnabled(true);
        user.expectMessage("Devolução com nota emitida, cancelada ou denegada não pode ser excluída!")
            .withType(ui::mtWarning);
        gui::click(*l.B_Exclui);
        EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.NOTA_DEVOLUCAO WHERE ID_NOTA_DEVOLUCAO = :1", {id}).toInt(), 1);
    }

    posiciona(1);
    EXPECT_TRUE(l.B_Exclui->Enabled());
    // Ties an order to return 1, so that the deletion has a dependent row to deal with.
    exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, ID_NOTA_DEVOLUCAO) VALUES (77, 1)");
    session().commit();
    // Answering No must leave the row in place; the same click is then repeated with Yes.
    user.expectMessage("Deseja excluir registro?").withButtons(ui::mbYesNo).answer(ui::mrNo);
    gui::click(*l.B_Exclui);
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.NOTA_DEVOLUCAO WHERE ID_NOTA_DEVOLUCAO = 1").toInt(), 1);

    user.expectMessage("Deseja excluir registro?").answer(ui::mrYes);
    gui::click(*l.B_Exclui);
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.NOTA_DEVOLUCAO WHERE ID_NOTA_DEVOLUCAO = 1").toInt(), 0);
    // Deleting the return also removes its outgoing invoice, 1000 + 1. The next check holds as
    // long as no order still points to the return, whether the order was deleted or only unlinked.
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 1001").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_VEN.PEDIDO WHERE ID_NOTA_DEVOLUCAO = 1").toInt(), 0);
    EXPECT_FALSE(listados().contains(1));
    // The fixture collects in erros what reaches the application's exception handler, so an error
    // raised inside a click still fails the test.
    EXPECT_TRUE(erros.isEmpty()) << erros.join("\n").toStdString();
}

TEST_F(Lista, DeleteWithoutTheRightIsRefused)
{
    // Only NO_DELETE is set. Return 1 is not issued and could otherwise be deleted, so the missing
    // right is the only reason for the refusal.
    exec("INSERT INTO NORIX.USUARIO_PERMISSAO (USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES (USER, 0, 0, 1)");
    session().commit();
    auto& l = abreLista();
    posiciona(1);
    EXPECT_FALSE(l.B_Exclui->Enabled());
    l.B_Exclui->SetEnabled(true);
    user.expectMessage("Usuário sem permissão para excluir o registro!").withType(ui::mtWarning);
    gui::click(*l.B_Exclui);
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.NOTA_DEVOLUCAO WHERE ID_NOTA_DEVOLUCAO = 1").toInt(), 1);
}

TEST_F(Lista, TheServerRefusesToCancelAReturnWithAClosedInvoice)
{
    // Calls the package directly, without the window and its checks. Invoice 1002 belongs to
    // return 2, which is issued.
    EXPECT_THROW(exec("BEGIN NORIX_MAT.PKG_NOTA_DEVOLUCAO.CANCELAR_DEVOLUCAO(:1, :2); END;", {1002, 2}),
                 std::exception);
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.NOTA_DEVOLUCAO WHERE ID_NOTA_DEVOLUCAO = 2").toInt(), 1);
}

// Derives straight from the fixture, so these tests start with no returns and add their own, with
// an NF-e where they need one.
class EDoc : public DevolucaoTest {};

TEST_F(EDoc, WithoutNFeNothingOpens)
{
    // Without the nfe argument the invoice's ID_NOTA_FISCAL stays null, which is the case the
    // message is about.
    devolucao(1, 1, "D");
    auto& l = abreLista();
    user.expectMessage("Nenhum Documento Selecionado ou Documento Não Possui Uma NFe Correspondente!")
        .withType(ui::mtInformation);
    gui::click(*l.b_eDoc);
    EXPECT_EQ(F_eDoc, nullptr);
}

TEST_F(EDoc, AnUnfinishedExpeditionStopsIt)
{
    // The data fails two checks in turn: order 300 is not marked as shipped, and it holds 10 units
    // while the return's invoice holds 8.
    devolucao(1, 1, "D", 5, 9001);
    exec("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, CODIGO_MATERIAL, TIPO_UNIDADE_MEDIDA) "
         "VALUES (1, '1001', 1, 'P')");
    exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, DATA_EMISSAO, EXPEDIDO, SEQUENCIAL_ROMANEIO) "
         "VALUES (300, TRUNC(SYSDATE), 0, 45)");
    exec("INSERT INTO NORIX_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE) "
         "VALUES (1, 300, 1, 10)");
    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET SEQUENCIAL_PEDIDO = 300 WHERE SEQUENCIAL_NOTA_SAIDA = 1001");
    exec("INSERT INTO NORIX_MAT.ITEM_SAIDA (SEQUENCIAL_ITEM_SAIDA, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PRODUTO, QUANTIDADE) "
         "VALUES (1, 1001, 1, 8)");
    session().commit();
    auto& l = abreLista();
    // NF 501 is 500 + return id 1; the order and romaneio numbers come from the PEDIDO row above.
    user.expectMessage("É necessário encerrar a Expedição do Pedido 300/ NF 501 Romaneio 45.").withType(ui::mtWarning);
    gui::click(*l.b_eDoc);

    // With the order shipped, the next click gets past the first check and reaches the comparison
    // of quantities.
    exec("UPDATE NORIX_VEN.PEDIDO SET EXPEDIDO = 1");
    session().commit();
    user.expectMessageContaining("Existe diferena entre a quantidade devolvida e a quantidade expedida para o produto 1001")
        .withType(ui::mtWarning);
    gui::click(*l.b_eDoc);
    // The count of exactly 1 also catches a product line that is repeated in the message.
    EXPECT_EQ(user.history().back().text.count("Quantidade Expedida: 10 Quantidade Devolvida: 8."), 1);
}

TEST_F(EDoc, OpensTheManagerOnTheReturnsNFeAndComesBackToTheRow)
{
    devolucao(1, 1, "D", 5, 9001);
    // A second return with its own NF-e: a manager opened on the wrong row would show 9001 instead
    // of 9002.
    devolucao(2, 1, "D", 6, 9002);
    auto& l = abreLista();
    posiciona(2);
    // Counts the runs of the modal handler. If the window never opened, the checks inside it would
    // be skipped without a failure.
    int vistas = 0;
    user.onModal("TF_eDoc", [&](ui::TForm& f) {
        auto& edoc = static_cast<TF_eDoc&>(f);
        EXPECT_EQ(edoc.Q_NFe->RecordCount(), 1);
        EXPECT_EQ(edoc.Q_NFe->FieldByName("ID_NOTA_FISCAL")->AsInteger(), 9002);
        EXPECT_EQ(edoc.Q_NFe->FieldByName("SITUACAO_NOTA")->AsString(), "Autorizada");
        EXPECT_FALSE(l.DBGrid1->Enabled());   // the list waits while the manager is open
        ++vistas;
        // The manager is closed by its own button, so the handler returns mrNone and imposes no
        // result.
        gui::click(*edoc.B_Sair);
        return ui::mrNone;
    });
    gui::click(*l.b_eDoc);
    EXPECT_EQ(vistas, 1);
    EXPECT_EQ(F_eDoc, nullptr);
    EXPECT_TRUE(l.DBGrid1->Enabled());
    EXPECT_EQ(l.Q_Devolucao->FieldByName("ID_NOTA_DEVOLUCAO")->AsInteger(), 2);
}

// The open-invoice command shows the return's own outgoing invoice, read-only once issued, and
// offers no new invoice from there.
TEST_F(Lista, OpensTheReturnsOutgoingInvoice)
{
    auto& l = abreLista();
    // Return 1 is not issued, so its invoice can be edited; return 2 is issued, so saving must be
    // disabled.
    for (const auto& [id, editavel] : {std::pair{1, true}, std::pair{2, false}}) {
        SCOPED_TRACE(id);
        posiciona(id);
        int vistas = 0;
        // The two names are copied with init captures because C++17 does not let a lambda capture
        // structured bindings directly.
        user.onModal("TF_Nota_Avulsa_Detalhe", [&, editavel = editavel, id = id](ui::TForm& f) {
            auto& d = static_cast<TF_Nota_Avulsa_Detalhe&>(f);
            EXPECT_EQ(d.MainTable->RecordCount(), 1);
            EXPECT_EQ(d.MainTable->FieldByName("SEQUENCIAL_NOTA_SAIDA")->AsInteger(), 1000 + id);
            EXPECT_FALSE(d.B_Novo->Visible());
            EXPECT_EQ(d.B_Grava->Enabled(), editavel);
            ++vistas;
            return ui::mrCancel;
        });
        l.SpeedButton1Click(nullptr);
        EXPECT_EQ(vistas, 1);
    }
}

// A picture of the window on rows like the demo's, written beside the tests for a look.
TEST_F(Lista, PictureOnDemoLikeRows)
{
    exec("UPDATE NORIX_MAT.FORNECEDOR SET RAZAO_SOCIAL = 'Metalúrgica Santa Rita Ltda'");
    const QStringList situacoes{"D", "I", "C", "R", "I", "D"};
    // Gives ids 10 to 15, alternating between companies 1 and 2 and aged 12 to 17 days, all inside
    // the default period.
    for (int i = 0; i < situacoes.size(); ++i)
        devolucao(10 + i, 1 + i % 2, situacoes[i], 12 + i);
    auto& l = abreLista();
    l.CmbEmpresa->SetKeyValue(0);
    for (ui::TCheckBox* c : {l.CkbNaoEmitidas, l.CkbEmitidas, l.CkbCanceladas, l.CkbDenegadas})
        c->SetChecked(true);
    gui::click(*l.b_executa);
    // The six new rows plus 1, 2 and 4 from SetUp. The period filter is still on, which keeps out
    // return 3 at 90 days, and 9 has no invoice.
    EXPECT_EQ(l.Q_Devolucao->RecordCount(), 9);
    const QString path = gui::savePicture(l, returnstest::foto(QStringLiteral("returns_list.png")));
    EXPECT_TRUE(QFileInfo::exists(path));
}

} // namespace
