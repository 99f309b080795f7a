// The header references of the invoice: each code's check when its edit is left, with its
// refusals, and the searches behind the buttons and F3.
#include "tests/invoices/nota_avulsa_fixture.h"

using namespace notatest;

namespace {

// Fixture for the exits and searches of the header's code edits. Its tests work on one stored
// invoice, 2001, and judge a step by what the window shows afterwards: the focused control, the
// record's fields and the captions.
class Referencias : public NotaAvulsaTest {
protected:
    void SetUp() override
    {
        // The base fixture is prepared first, because nota then stores the invoice that edita
        // opens by its key, 2001.
        NotaAvulsaTest::SetUp();
        nota(2001);
    }
    // Opens invoice 2001; `age` acts, and the window is left without saving.
    void edita(const std::function<void(TF_Nota_Avulsa_Detalhe&)>& age)
    {
        // The checks in age run while the window is open, because abre hands over the live form. A
        // message or search window that a step raises must be registered before that step, since
        // it appears during the step's own call.
        abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
            age(d);
            // Cancelling the record first means Sair finds no pending changes to ask about. A
            // question of another kind can still come up on closing, such as the offer of a title
            // in EachReferenceFillsOrRefuses, and age has to expect it before it returns.
            if (!d.ModalEnded()) {
                d.MainTable->Cancel();
                gui::click(*d.B_Sair);
            }
        });
    }
    // Reads the field as text, so numeric keys are compared with strings: SEQUENCIAL_PDV is
    // checked against "1", not 1.
    static QString campo(TF_Nota_Avulsa_Detalhe& d, const char* nome) { return d.MainTable->FieldByName(QLatin1String(nome))->AsString(); }
};

// The customer: an inactive or unknown code is refused and keeps the focus; an empty one too,
// with the rural property closed; the company's branch decides the rural property.
TEST_F(Referencias, CustomerChecksAndTheRuralPropertyByBranch)
{
    // Entity 900 is tied to the entity type whose code is 5. The FRIG pass below needs this
    // relation to open the rural property, and the last block deletes it to see the property
    // closed.
    exec("INSERT INTO NORIX_VEN.TIPO_ENTIDADE (ID_TIPO_ENTIDADE, CODIGO_TIPO_ENTIDADE, DESCRICAO) VALUES (1, 5, 'Produtor')");
    exec("INSERT INTO NORIX_VEN.RELACIONAMENTO_ENTIDADE (ID_RELACIONAMENTO_ENTIDADE, ID_ENTIDADE, ID_TIPO_ENTIDADE) "
         "VALUES (1, 900, 1)");
    commit();
    edita([&](TF_Nota_Avulsa_Detalhe& d) {
        // 101 is the inactive customer and 999 exists nowhere; both are refused with the same
        // text, so the message does not tell the two cases apart.
        for (const char* codigo : {"101", "999"}) {
            SCOPED_TRACE(codigo);
            user.expectMessage("Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ")
                .withType(ui::mtError);
            gui::typeAndLeave(*d.DBEdit1, QString::fromLatin1(codigo));
            EXPECT_EQ(d.ActiveControl(), d.DBEdit1);
        }
        // An empty code is refused without a message box: the sign is the focus staying on the
        // edit, with the property's edit and its button disabled.
        gui::typeAndLeave(*d.DBEdit1, QString());
        EXPECT_EQ(d.ActiveControl(), d.DBEdit1);
        EXPECT_FALSE(d.DBEdit13->Enabled());
        EXPECT_FALSE(d.SpeedButton1->Enabled());
        // A trading company has no rural properties: their controls go.
        gui::typeAndLeave(*d.DBEdit1, QStringLiteral("100"));
        // Code 100 is accepted, and leaving the edit fills the customer's name and state in the
        // record.
        EXPECT_EQ(campo(d, "RAZAO_SOCIAL_CLIENTE"), "Atacado Paranaense Ltda");
        EXPECT_EQ(campo(d, "ESTADO_CLIENTE"), "PR");
        EXPECT_FALSE(d.DBEdit13->Visible());
        EXPECT_FALSE(d.Label14->Visible());
    });
    // The invoice is reopened in each pass, so the window starts under the branch just stored. The
    // property's controls are then enabled, where the first window had hidden them.
    for (const char* ramo : {"AGRI", "FRIG"}) {
        SCOPED_TRACE(ramo);
        exec("UPDATE NORIX_FIS.EMPRESA SET RAMO_ATIVIDADE = :1 WHERE CODIGO_EMPRESA = 1", {QString::fromLatin1(ramo)});
        commit();
        edita([&](TF_Nota_Avulsa_Detalhe& d) {
            gui::typeAndLeave(*d.DBEdit1, QStringLiteral("100"));
            EXPECT_TRUE(d.DBEdit13->Enabled());
            EXPECT_TRUE(d.SpeedButton1->Enabled());
        });
    }
    // A slaughterhouse's customer that is no producer keeps the property closed.
    exec("DELETE FROM NORIX_VEN.RELACIONAMENTO_ENTIDADE");
    commit();
    // The loop left the company's branch at FRIG, so the relation is the one thing that differs
    // from its last pass: the same customer 100 now finds the property disabled. Reordering the
    // branches above would change what this block tests.
    edita([&](TF_Nota_Avulsa_Detalhe& d) {
        gui::typeAndLeave(*d.DBEdit1, QStringLiteral("100"));
        EXPECT_FALSE(d.DBEdit13->Enabled());
    });
}

// The other references: carrier, order, weighing, activity, port, payment condition, collection
// species, currency and a coupon's terminal (typed or searched), each with what its exit fills or refuses.
TEST_F(Referencias, EachReferenceFillsOrRefuses)
{
    // Order 5001 carries SEQUENCIAL_ROMANEIO 77 and an issue date, the two values its exit must
    // bring into the invoice below.
    exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, SITUACAO, "
         "DATA_EMISSAO) VALUES (5001, '5001', 1, 77, 'A', TO_DATE('2026-12-01', 'YYYY-MM-DD'))");
    exec("INSERT INTO NORIX_PEC.PESAGEM (ID_PESAGEM, CODIGO_EMPRESA, PLACA, UF_PLACA, PESO_BRUTO, PESO_LIQUIDO, CANCELADO) "
         "VALUES (61, 1, 'AAA1B22', 'SC', 15000, 12000, 0)");
    // Weighing 62 differs from 61 in its last column, CANCELADO = 1, which is what gets it
    // refused. No weighing 63 is stored, and that makes it the unknown one.
    exec("INSERT INTO NORIX_PEC.PESAGEM (ID_PESAGEM, CODIGO_EMPRESA, PLACA, UF_PLACA, PESO_BRUTO, PESO_LIQUIDO, CANCELADO) "
         "VALUES (62, 1, 'CCC3D44', 'RS', 9000, 8000, 1)");
    // Key and code differ on purpose in these rows: code 5 has key 1, code 7 has key 2. The checks
    // below can therefore tell that a typed code is stored as the key. Code 8 belongs to company
    // 2.
    exec("INSERT INTO NORIX_FIN.PDV (SEQUENCIAL_PDV, CODIGO_PDV, CODIGO_EMPRESA, NOME) VALUES (1, 5, 1, 'Caixa 5')");
    exec("INSERT INTO NORIX_FIN.PDV (SEQUENCIAL_PDV, CODIGO_PDV, CODIGO_EMPRESA, NOME) VALUES (2, 7, 1, 'Caixa 7')");
    exec("INSERT INTO NORIX_FIN.PDV (SEQUENCIAL_PDV, CODIGO_PDV, CODIGO_EMPRESA, NOME) VALUES (3, 8, 2, 'Outra loja')");
    commit();
    edita([&](TF_Nota_Avulsa_Detalhe& d) {
        aba(d, d.TabSheetTrans);
        // Carrier 0 passes with no message and the focus moves on, unlike the inactive carrier 2,
        // which holds it.
        gui::typeAndLeave(*d.DBEdit11, QStringLiteral("0"));
        EXPECT_NE(d.ActiveControl(), d.DBEdit11);
        user.expectMessage("Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de "
                           "Entidades! ")
            .withType(ui::mtError);
        gui::typeAndLeave(*d.DBEdit11, QStringLiteral("2"));
        EXPECT_EQ(d.ActiveControl(), d.DBEdit11);
        gui::typeAndLeave(*d.DBEdit11, QStringLiteral("1"));
        EXPECT_EQ(campo(d, "RAZAO_SOCIAL_TRANSPORTADORA"), "Transportes Rodovia Ltda");
        gui::typeAndLeave(*d.edtPesagem, QStringLiteral("61"));
        EXPECT_EQ(campo(d, "PLACA_VEICULO"), "AAA1B22");
        EXPECT_EQ(d.MainTable->FieldByName("PESO_BRUTO")->AsFloat(), 15000);
        // The same weighing again asks nothing; typed weights stay.
        d.MainTable->FieldByName("PESO_BRUTO")->SetValue(15100);
        // If this second exit read the weighing again, the gross weight would go back from 15100
        // to 15000.
        gui::typeAndLeave(*d.edtPesagem, QStringLiteral("61"));
        EXPECT_EQ(d.MainTable->FieldByName("PESO_BRUTO")->AsFloat(), 15100);
        user.expectMessage("ATENÇÃO! Pesagem Balanção informada foi Cancelada.").withType(ui::mtError);
        gui::typeAndLeave(*d.edtPesagem, QStringLiteral("62"));
        // The cancelled weighing takes its code and the plate out of the record but leaves the
        // weight, so 15100 is still there.
        EXPECT_TRUE(d.MainTable->FieldByName("ID_PESAGEM")->IsNull());
        EXPECT_TRUE(d.MainTable->FieldByName("PLACA_VEICULO")->IsNull());
        EXPECT_EQ(d.MainTable->FieldByName("PESO_BRUTO")->AsFloat(), 15100);
        user.expectMessage("Pesagem inválida ou não cadastrada no sistema!").withType(ui::mtError);
        gui::typeAndLeave(*d.edtPesagem, QStringLiteral("63"));
        // An unknown weighing is reported, yet its code stays in the record, where the cancelled
        // one was cleared.
        EXPECT_EQ(campo(d, "ID_PESAGEM"), "63");
        // The refused 63 is removed by hand before the tab changes, because a change of tab can
        // save the record.
        d.MainTable->FieldByName("ID_PESAGEM")->Clear();
        aba(d, d.TabSheet1);

        user.expectMessage("Pedido inexistente!").withType(ui::mtError);
        gui::typeAndLeave(*d.DBEditPedido, QStringLiteral("4000"));
        // The order's key stays null after the refusal; the next line shows that a good number
        // typed over the bad one still fills the references.
        EXPECT_TRUE(d.MainTable->FieldByName("SEQUENCIAL_PEDIDO")->IsNull());
        gui::typeAndLeave(*d.DBEditPedido, QStringLiteral("5001"));
        EXPECT_EQ(campo(d, "SEQUENCIAL_ROMANEIO"), "77");
        EXPECT_EQ(campo(d, "EMISSAO_PEDIDO"), "01/12/2026");

        gui::typeAndLeave(*d.DBEdit16, QStringLiteral("30"));
        EXPECT_EQ(campo(d, "DESCRICAO_CONDICAO_PAGAMENTO"), "30 dias");
        gui::typeAndLeave(*d.DBEdit20, QStringLiteral("3"));
        EXPECT_EQ(campo(d, "DESCRICAO_ESPECIE_COBRANCA"), "Boleto");
        gui::typeAndLeave(*d.DBEdit22, QStringLiteral("2"));
        EXPECT_EQ(campo(d, "DESCRICAO_INDICE"), "Dólar");
        // Currency 9 is unknown and raises no message; the sign is that the description "Dólar"
        // left by code 2 is emptied.
        gui::typeAndLeave(*d.DBEdit22, QStringLiteral("9"));
        EXPECT_EQ(campo(d, "DESCRICAO_INDICE"), "");

        // The category is typed first, so that the activity code is tried on a service invoice.
        // The export category before the port and the coupon category before the terminal follow
        // the same order.
        gui::typeAndLeave(*d.DBEdit17, QString::number(Servico));
        user.expectMessage("Código Atividade não cadastrado!").withType(ui::mtWarning);
        gui::typeAndLeave(*d.DBCodigoAtividade, QStringLiteral("9999"));
        EXPECT_EQ(d.ActiveControl(), d.DBCodigoAtividade);
        gui::typeAndLeave(*d.DBCodigoAtividade, QStringLiteral("1401"));
        EXPECT_EQ(campo(d, "DESCRICAO_COD_ATIVIDADE"), "Manutenção de máquinas");

        aba(d, d.TabSheetTrans);
        gui::typeAndLeave(*d.DBEdit17, QString::number(Exportacao));
        gui::typeAndLeave(*d.DBEditporto, QStringLiteral("1"));
        EXPECT_EQ(campo(d, "DESC_PORTO"), "Porto de Paranaguá");
        aba(d, d.TabSheet1);

        gui::typeAndLeave(*d.DBEdit17, QString::number(Cupom));
        user.expectMessage("ATENÇÃO: Equipamento ECF não cadastro. Por favor verifique!").withType(ui::mtWarning);
        gui::typeAndLeave(*d.DBEdit26, QStringLiteral("6"));
        EXPECT_TRUE(d.MainTable->FieldByName("SEQUENCIAL_PDV")->IsNull());
        gui::typeAndLeave(*d.DBEdit26, QStringLiteral("5"));
        // The code typed is 5, the value stored is the terminal's key, 1.
        EXPECT_EQ(campo(d, "SEQUENCIAL_PDV"), "1");
        EXPECT_EQ(d.DBText7->Caption(), "Caixa 5");
        // The terminal search offers the invoice's company's terminals only.
        user.onModal("TF_PesquisaGlobal2", [&](ui::TForm&) {
            // The order of the two lookups matters: a successful Locate moves the query to its
            // row, so 7 comes last and is the row that mrOk chooses.
            EXPECT_FALSE(F_PesquisaGlobal2->Query->Locate(QStringLiteral("Código"), 8));
            EXPECT_TRUE(F_PesquisaGlobal2->Query->Locate(QStringLiteral("Código"), 7));
            return ui::mrOk;
        });
        gui::pressKey(*d.DBEdit26, ui::VK_F3);
        EXPECT_EQ(campo(d, "SEQUENCIAL_PDV"), "2");
        EXPECT_EQ(d.DBText7->Caption(), "Caixa 7");
        // The tab changes saved the payment condition and collection species: the close offers a title.
        user.expectMessage("Não existe título gerado para esta nota! Deseja gerar um título neste momento?").answer(ui::mrNo);
    });
    // The refusals in this test come as message boxes, so the collected error list must still be
    // empty.
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// The searches: F3 in a code edit opens its button's search, whose choice goes through the
// edit's own check.
TEST_F(Referencias, SearchesWriteTheChoiceThroughTheEditsCheck)
{
    edita([&](TF_Nota_Avulsa_Detalhe& d) {
        // The handler is registered before the key is pressed, since the search runs inside that
        // call. Locate places the query on the category, and mrOk takes that row.
        user.onModal("TF_PesquisaGlobal", [&](ui::TForm&) {
            EXPECT_TRUE(F_PesquisaGlobal->Query->Locate(QStringLiteral("Número"), Remessa));
            return ui::mrOk;
        });
        gui::focus(*d.DBEdit17);
        gui::pressKey(*d.DBEdit17, ui::VK_F3);
        EXPECT_EQ(d.MainTable->FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO")->AsInteger(), Remessa);
        // The caption shows that the choice did more than write the key: the description was
        // filled as well.
        EXPECT_EQ(d.DBText1->Caption(), "Remessa para conserto");
        // Only categories that allow stand-alone invoices of this company are offered.
        user.onModal("TF_PesquisaGlobal", [&](ui::TForm&) {
            db::TQuery* q = F_PesquisaGlobal->Query;
            for (int fora : {Inativa, SemNotaAvulsa, SoEmpresa2})
                EXPECT_FALSE(q->Locate(QStringLiteral("Número"), fora)) << fora;
            return ui::mrCancel;
        });
        gui::click(*d.b_categoria);
        // Cancelling the search leaves the category chosen earlier in place.
        EXPECT_EQ(d.MainTable->FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO")->AsInteger(), Remessa);

        // The search does offer the inactive customer 101. The refusal comes from the edit's check
        // after the choice, so the message is expected outside this handler.
        user.onModal("TF_PesquisaGlobal2", [&](ui::TForm&) {
            EXPECT_TRUE(F_PesquisaGlobal2->Query->Locate(QStringLiteral("Código"), 101));
            return ui::mrOk;
        });
        user.expectMessage("Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ")
            .withType(ui::mtError);
        gui::click(*d.b_cliente);
        EXPECT_EQ(d.ActiveControl(), d.DBEdit1);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

} // namespace
