// The containers of an invoice whose category asks for outside service orders: added, changed and
// deleted through their editor, each field required, stored apart from the invoice and read back;
// the buttons follow the rows and the invoice's closing. The discount editor nothing opens keeps
// its value at the percentage of the products total.
#include "invoices/standalone/U_Nota_Avulsa_Detalhe_Container.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe_Desconto.h"
#include "tests/invoices/nota_avulsa_fixture.h"

using namespace notatest;

namespace {

using Rows = QList<QVariantList>;

class Containers : public NotaAvulsaTest {
protected:
    // The two invoices differ only in the category set on 3001. With it the container tab shows,
    // while 3002 keeps the fixture's default and serves as the case where the tab stays hidden.
    void preenche() override
    {
        NotaAvulsaTest::preenche();
        nota(3001, QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO = 24"));
        nota(3002);
    }
    // Reads the table with its own query rather than through the window's dataset, so it proves
    // what was stored. Ordering by the row's key gives the expected lists, and the index used
    // after a change, a fixed order.
    Rows containers(int nota = 3001)
    {
        return rows("SELECT NUMERO_OS, NUMERO_CONTAINER, TIPO_CONTAINER FROM NORIX_MAT.NOTA_SAIDA_ORDEM_SERVICO "
                    "WHERE SEQUENCIAL_NOTA_SAIDA = :1 ORDER BY ID_NOTA_SAIDA_ORDEM_SERVICO",
                    {nota});
    }
    // The container editor as the user fills it: the texts typed, the type chosen by what the list
    // shows (empty leaves it), then "Grava"; `recusas` are the messages expected, in order.
    void editor(const QString& os, const QString& numero, const QString& tipo, const QStringList& recusas = {})
    {
        // This only registers what the user will do, so it has to be called before the click that
        // opens the editor. The lambda runs after this method has returned, hence the capture by
        // copy: references to the string parameters could dangle by then.
        user.onModal("TF_Nota_Avulsa_Detalhe_Container", [=, this](ui::TForm& f) {
            auto& e = static_cast<TF_Nota_Avulsa_Detalhe_Container&>(f);
            EXPECT_EQ(e.Caption(), "Detalhes Container");
            gui::typeAndLeave(*e.DBEdit1, os);
            gui::typeAndLeave(*e.DBEdit2, numero);
            if (!tipo.isEmpty())
                gui::choose(*e.DBLookupComboBox1, tipo);
            // The expectations are queued before the click because the messages appear while
            // "Grava" is still being handled.
            for (const QString& r : recusas)
                user.expectMessage(r).withType(ui::mtInformation);
            gui::click(*e.B_Grava);
            if (!recusas.isEmpty()) {
                // Refused: still open, the row in edit; the user leaves without saving.
                EXPECT_FALSE(e.ModalEnded());
                user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
                gui::click(*e.B_Sair);
            }
            return ui::mrNone;
        });
    }
};

TEST_F(Containers, AddedChangedAndDeletedWithTheButtonsFollowingTheRows)
{
    abre(3001, [&](TF_Nota_Avulsa_Detalhe& d) {
        EXPECT_TRUE(d.tbsContainer->TabVisible());
        aba(d, d.tbsContainer);
        EXPECT_TRUE(d.b_AddContainer->Enabled());
        EXPECT_FALSE(d.b_ModificaContainer->Enabled());
        EXPECT_FALSE(d.b_ExcluiContainer->Enabled());

        editor(QStringLiteral("OS-101"), QStringLiteral("MSKU1234565"), QStringLiteral("20' Dry (padrão)"));
        gui::click(*d.b_AddContainer);
        editor(QStringLiteral("OS-102"), QStringLiteral("TGHU7654321"), QStringLiteral("20' Reefer"));
        gui::click(*d.b_AddContainer);
        EXPECT_EQ(d.Q_Container->RecordCount(), 2);
        EXPECT_TRUE(d.b_ModificaContainer->Enabled());
        EXPECT_TRUE(d.b_ExcluiContainer->Enabled());
        // The list shows descriptions but the row stores the type's code: "20' Dry (padrão)" is
        // kept as 22G1 and "20' Reefer" as 22R1.
        EXPECT_EQ(containers(), (Rows{{"OS-101", "MSKU1234565", "22G1"}, {"OS-102", "TGHU7654321", "22R1"}}));

        // Changed: the grid's row shows it without a reopen.
        ASSERT_TRUE(d.Q_Container->Locate("NUMERO_OS", "OS-102"));
        // Only the order number and the type change, the latter from 22R1 to 42G1; the container
        // number is retyped as it was. The handler is registered first and then the grid's
        // double-click event is called directly, with the cursor already on OS-102.
        editor(QStringLiteral("OS-102A"), QStringLiteral("TGHU7654321"), QStringLiteral("40' Dry (padrão)"));
        d.CX_Grid->OnDblClick(d.CX_Grid);
        EXPECT_EQ(d.Q_Container->FieldByName("NUMERO_OS")->AsString(), "OS-102A");
        EXPECT_EQ(containers().at(1), (QVariantList{"OS-102A", "TGHU7654321", "42G1"}));

        // The second name is the changed one, so finding it also shows that the edit replaced
        // OS-102. Each pass positions the cursor before clicking, and once both rows are gone the
        // buttons must return to their state on the empty tab.
        for (const char* os : {"OS-101", "OS-102A"}) {
            ASSERT_TRUE(d.Q_Container->Locate("NUMERO_OS", os));
            user.expectMessage("Deseja excluir registro?").answer(ui::mrYes);
            gui::click(*d.b_ExcluiContainer);
        }
        EXPECT_TRUE(d.Q_Container->IsEmpty());
        EXPECT_FALSE(d.b_ModificaContainer->Enabled());
        EXPECT_FALSE(d.b_ExcluiContainer->Enabled());
    });
    EXPECT_TRUE(containers().isEmpty());
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

TEST_F(Containers, EachFieldIsRequiredAndBlanksDoNotCount)
{
    abre(3001, [&](TF_Nota_Avulsa_Detalhe& d) {
        aba(d, d.tbsContainer);
        // Each of the three attempts leaves out one field and fills the other two properly, so
        // exactly one message is due. Three spaces count as a missing order number; in the last
        // attempt the empty type leaves the list untouched.
        editor(QStringLiteral("   "), QStringLiteral("MSKU1234565"), QStringLiteral("20' Reefer"), {QStringLiteral("O Número OS deve ser informado!")});
        gui::click(*d.b_AddContainer);
        editor(QStringLiteral("OS-1"), QStringLiteral("  "), QStringLiteral("20' Reefer"), {QStringLiteral("O Número Container deve ser informado!")});
        gui::click(*d.b_AddContainer);
        editor(QStringLiteral("OS-1"), QStringLiteral("MSKU1234565"), QString(), {QStringLiteral("O Tipo Container deve ser informado!")});
        gui::click(*d.b_AddContainer);
    });
    // All three attempts were abandoned by answering No to the save question, so not even a partly
    // filled row may remain.
    EXPECT_TRUE(containers().isEmpty());
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

TEST_F(Containers, TheTabShowsOnlyForItsCategoriesAndAClosedInvoiceKeepsItsContainers)
{
    // The row is inserted directly because the invoice is closed in the next statement, before any
    // window opens on it.
    exec("INSERT INTO NORIX_MAT.NOTA_SAIDA_ORDEM_SERVICO (ID_NOTA_SAIDA_ORDEM_SERVICO, SEQUENCIAL_NOTA_SAIDA, NUMERO_OS, "
         "NUMERO_CONTAINER, TIPO_CONTAINER) VALUES (900, 3001, 'OS-9', 'MSKU1234565', '45G1')");
    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET SITUACAO = 'G' WHERE SEQUENCIAL_NOTA_SAIDA = 3001");
    commit();
    abre(3002, [&](TF_Nota_Avulsa_Detalhe& d) { EXPECT_FALSE(d.tbsContainer->TabVisible()); });
    abre(3001, [&](TF_Nota_Avulsa_Detalhe& d) {
        EXPECT_EQ(d.b_conferir_nota->Caption(), "&Reabrir");
        aba(d, d.tbsContainer);
        EXPECT_EQ(d.Q_Container->RecordCount(), 1);
        // The first test showed that a row enables the change and delete buttons. Here one row is
        // present and they are still disabled, so it is the closing that decides. The list's type
        // is spelled out because the controls have different classes, from which no common element
        // type could be deduced.
        for (ui::TControl* c : std::initializer_list<ui::TControl*>{d.CX_Grid, d.b_ModificaContainer, d.b_ExcluiContainer})
            EXPECT_FALSE(c->Enabled()) << c->Name().toStdString();
    });
}

TEST_F(Containers, TheDiscountEditorValuesItsPercentageOfTheProductsTotal)
{
    abre(3001, [&](TF_Nota_Avulsa_Detalhe& d) {
        ASSERT_NE(d.F_Desconto, nullptr);
        EXPECT_EQ(d.F_Desconto->Caption(), "Detalhes Desconto");
        // The test supplies the dataset and data source that the editor works on. Both are locals
        // of this lambda.
        core::Owned<db::TQuery> descontos(new db::TQuery(nullptr));
        descontos->SetDatabaseName(QStringLiteral("Data_Base"));
        descontos->SQL.SetText(QStringLiteral(
            "SELECT TIPO, PERCENTUAL, VALOR FROM NORIX_MAT.NOTA_SAIDA_DESCONTO WHERE SEQUENCIAL_NOTA_SAIDA = 3001"));
        descontos->Open();
        core::Owned<db::TDataSource> fonte(new db::TDataSource(nullptr));
        fonte->SetDataSet(descontos.get());
        d.F_Desconto->SetDS_Desconto(fonte.get());
        // Opens a new, unposted row for the editor's controls to write into.
        descontos->Append();
        user.onModal("TF_Nota_Avulsa_Detalhe_Desconto", [&](ui::TForm&) {
            // The second argument to the sum is typed with a decimal comma: "7,5" is read as 7.5
            // percent, and 7.5 percent of 100.00 gives the 7.5 expected in VALOR. Leaving the
            // field matters as much as typing, since the checks read the row and not the control.
            gui::click(*d.F_Desconto->DBRadioGroup1->Buttons(1));
            gui::typeAndLeave(*d.F_Desconto->DBEdit1, QStringLiteral("7,5"));
            return ui::mrCancel;
        });
        d.F_Desconto->ShowModal();
        // The dialog ended with mrCancel, yet the row is still being inserted and holds the
        // values, so they can be read here.
        EXPECT_EQ(descontos->FieldByName("TIPO")->AsString(), "ES");
        // The fixture's invoice has 100,00 of products.
        EXPECT_DOUBLE_EQ(descontos->FieldByName("VALOR")->AsFloat(), 7.5);
        // Drops the pending row, so no discount is stored. The editor is then detached from the
        // data source before the local objects are destroyed, as it belongs to the detail window
        // and would otherwise keep a dangling pointer.
        descontos->Cancel();
        d.F_Desconto->SetDS_Desconto(nullptr);
    });
}

} // namespace
