// Barcode types of a bank and their field layouts: one default per bank, the layout's rows with
// their order and the field-name check, the field search, the two-question delete, and the copy
// to another bank whole or not at all; each read back from the database.
#include "payables/banks/U_Config_Boleto.h"
#include "payables/banks/U_Copia_Config_Boleto.h"
#include "payables/banks/U_TipoCodBar.h"
#include "tests/payables/banks/bancos_fixture.h"

namespace bancos {
namespace {

using T = TF_TipoCodBar;
using C = TF_Config_Boleto;
using K = TF_Copia_Config_Boleto;

// Works the barcode type tab of the bank window through its own buttons and edits, then compares
// what the database holds afterwards. Handlers for windows and expected messages are set up before
// the click that raises them, because the window is worked while that click is still running. The
// tab's buttons act on the current row of Q_TipoCodBar, so a test positions that query first when
// the row matters. Tests leave the bank window without saving, which shows that types, layout
// rows, copies and deletes are stored by their own steps.
class TipoCodBar : public BancoTest {
protected:
    // The type dialog on bank `banco`'s type `tipo` (0: a new type), through the tab's buttons.
    void noTipo(D& d, int tipo, const std::function<void(T&)>& acao)
    {
        d.PageControl1->ClickTab(d.TabTipoCodBar);
        // Counts the openings, because a dialog that never appeared would skip every check inside
        // `acao` and the test would still pass.
        int vistas = 0;
        naJanela<T>("TF_TipoCodBar", [&](T& t) {
            ++vistas;
            acao(t);
        });
        if (tipo == 0) {
            gui::click(*d.bt_AdicionaTpCodBar);
        } else {
            // A failed ASSERT returns from this helper only; the calling test goes on.
            ASSERT_TRUE(d.Q_TipoCodBar->Locate("ID_TIPO_CODBAR", tipo));
            gui::click(*d.bt_ModificaTpCodBar);
        }
        EXPECT_EQ(vistas, 1);
    }
    // Leaves CODIGO_BANCO out so that the layouts of two banks can be compared as equal, and sorts
    // by TIPO and ORDEM so that the comparison does not depend on storage order.
    Rows layout(int tipo)
    {
        return committed("SELECT TIPO, ORDEM, NOME_CAMPO, POSICAO, TAMANHO FROM NORIX_FIN.CONFIG_BOLETO "
                         "WHERE ID_TIPO_CODBAR = :1 ORDER BY TIPO, ORDEM", {tipo});
    }
};

TEST_F(TipoCodBar, OneDefaultPerBankASecondIsRefusedAndTheDefaultItselfSavesAgain)
{
    // Frees the bank of its default; type 7 therefore reads 0 in the final rows.
    exec("UPDATE NORIX_FIN.TIPO_CODBAR SET CODIGO_BARRA_PADRAO = 0 WHERE CODIGO_BANCO = 399");
    altera(399, [&](D& d) {
        // A bank without a default: the ticked type becomes it.
        noTipo(d, 0, [&](T& t) {
            EXPECT_EQ(t.Caption(), "Tipo de CodBar");
            EXPECT_EQ(t.Chk_Padrao->State(), ui::cbUnchecked);
            gui::typeAndLeave(*t.dbDescricaoTipo, "Convênio 7 posições");
            gui::toggle(*t.Chk_Padrao);
            gui::click(*t.B_Grava);
        });
        // A second default is refused and the type stays in edit.
        noTipo(d, 0, [&](T& t) {
            gui::typeAndLeave(*t.dbDescricaoTipo, "Convênio 6 posições");
            gui::toggle(*t.Chk_Padrao);
            user.expectMessage("Operação não permitida! Já existe um Tipo de Codigo de Barras Padrão para este Banco.")
                .withCaption(".:: Informação ::.")
                .withType(ui::mtInformation);
            gui::click(*t.B_Grava);
            // Still inserting after the refusal, so the same record can be unticked and saved; it
            // becomes type 14 with 0 as its default flag.
            EXPECT_EQ(t.MainTable->State(), db::dsInsert);
            gui::toggle(*t.Chk_Padrao);
            gui::click(*t.B_Grava);
        });
        // The default saved again with the box ticked.
        noTipo(d, 13, [&](T& t) {
            EXPECT_EQ(t.Chk_Padrao->State(), ui::cbChecked);
            gui::typeAndLeave(*t.dbDescricaoTipo, "Convênio 7");
            gui::click(*t.B_Grava);
        });
        saiSemGravar(d);
    });
    EXPECT_EQ(committed("SELECT ID_TIPO_CODBAR, DESCRICAO, CODIGO_BARRA_PADRAO FROM NORIX_FIN.TIPO_CODBAR "
                        "WHERE CODIGO_BANCO = 399 ORDER BY 1"),
              (Rows{{7, "Boleto padrão HSBC", 0}, {13, "Convênio 7", 1}, {14, "Convênio 6 posições", 0}}));
}

TEST_F(TipoCodBar, TheFieldNameMustBeAColumnOfTheModalityRecordAsTheCatalogueWritesIt)
{
    struct Caso { const char* nome; bool valido; };
    // Only the exact spelling passes: a lower-case name, an empty one and a real column followed
    // by a space are all refused.
    const Caso casos[] = {
        {"CODIGO_BANCO", true}, {"CAMPO_LIVRE", true}, {"FATOR_VENCIMENTO", true},
        {"codigo_banco", false}, {"", false}, {"NAO_EXISTE", false}, {"CODIGO_BANCO' OR '1'='1", false},
        {"X'; DELETE FROM NORIX_FIN.BANCO; --", false}, {"SEQUENCIAL_TITULO_PAGAR ", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CampoModalidadeValido(QString::fromUtf8(c.nome)), c.valido) << c.nome;
    // The bank count shows that the DELETE inside one of the names was not run.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM NORIX_FIN.BANCO"), 12);
}

TEST_F(TipoCodBar, ALayoutRowTakesTheNextBarcodeOrderAndRefusesAnInvalidFieldName)
{
    altera(237, [&](D& d) {
        noTipo(d, 4, [&](T& t) {
            EXPECT_EQ(t.DBTVCfgBoleto->DataController()->RecordCount(), 14);
            naJanela<C>("TF_Config_Boleto", [&](C& c) {
                EXPECT_EQ(c.Caption(), "Detalhes Pagamento Eletrônico");
                // The new row proposes the order after the highest one of the barcode, here 7,
                // with the barcode as the preselected kind.
                EXPECT_EQ(c.DBEdit1->Text(), "7");
                EXPECT_EQ(c.rgTipo->ItemIndex(), 0);
                // The name is checked twice, on leaving the edit and again on saving. The exit
                // keeps the wrong text in place, so the save has to refuse it too; the window then
                // stays open for the correction.
                user.expectMessage("Nome de Campo Inválido!").withType(ui::mtError);
                gui::typeAndLeave(*c.DBEdit2, "nosso_numero");
                EXPECT_EQ(c.DBEdit2->Text(), "nosso_numero");
                user.expectMessage("Nome de Campo Inválido!").withType(ui::mtError);
                gui::click(*c.B_Grava);
                gui::typeAndLeave(*c.DBEdit2, "NOSSO_NUMERO");
                // Leaving the edit with a valid name also fills the description, which is stored
                // as DESCRICAO below.
                EXPECT_EQ(c.DBEdit3->Text(), "NOSSO_NUMERO");
                gui::typeAndLeave(*c.DBEdit4, "31");
                gui::typeAndLeave(*c.DBEdit5, "11");
                // Switching to the typed line keeps the order the barcode gave.
                gui::click(*c.rgTipo->Buttons(1));
                EXPECT_EQ(c.rgTipo->ItemIndex(), 1);
                EXPECT_EQ(c.DBEdit1->Text(), "7");
                gui::click(*c.B_Grava);
            });
            gui::click(*t.bt_Adiciona);
            // The grid shows the new row at once: 14 before, 15 now.
            EXPECT_EQ(t.DBTVCfgBoleto->DataController()->RecordCount(), 15);
            gui::click(*t.B_Sair);
        });
        saiSemGravar(d);
    });
    EXPECT_EQ(committed("SELECT TIPO, ORDEM, NOME_CAMPO, DESCRICAO, POSICAO, TAMANHO FROM NORIX_FIN.CONFIG_BOLETO "
                        "WHERE ID_TIPO_CODBAR = 4 AND NOME_CAMPO = 'NOSSO_NUMERO'"),
              (Rows{{1, 7, "NOSSO_NUMERO", "NOSSO_NUMERO", 31, 11}}));
}

TEST_F(TipoCodBar, TheFieldSearchListsTheModalityRecordsColumnsAndANewTypeIsStoredBeforeItsFirstRow)
{
    const Rows colunas = committed("SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = 'NORIX_FIN' "
                                   "AND TABLE_NAME = 'TITULO_PAGAR_MODALIDADE' ORDER BY COLUMN_ID");
    // Guards the comparisons below: two empty lists would agree in size, and first() needs a row.
    ASSERT_GT(colunas.size(), 60);
    altera(33, [&](D& d) {
        noTipo(d, 0, [&](T& t) {
            gui::typeAndLeave(*t.dbDescricaoTipo, "Arrecadação");
            naJanela<C>("TF_Config_Boleto", [&](C& c) {
                // A type without rows starts its order at 1.
                EXPECT_EQ(c.DBEdit1->Text(), "1");
                QVariantList listados;
                escolhe("TF_PesquisaGlobal", "Nome do Campo", "VALOR_DOCUMENTO", &listados);
                gui::pressKey(*c.DBEdit2, ui::VK_F3);
                EXPECT_EQ(listados.size(), colunas.size());
                EXPECT_EQ(listados.first(), colunas.first().first());
                EXPECT_EQ(c.DBEdit2->Text(), "VALOR_DOCUMENTO");
                gui::typeAndLeave(*c.DBEdit4, "10");
                gui::typeAndLeave(*c.DBEdit5, "10");
                gui::click(*c.B_Grava);
            });
            // The row needs the key of its type, so adding it stores the new type first. B_Grava
            // of the type dialog is never clicked here, yet type 13 is found in the database.
            gui::click(*t.bt_Adiciona);
            gui::click(*t.B_Sair);
        });
        saiSemGravar(d);
    });
    EXPECT_EQ(committed("SELECT CODIGO_BANCO, DESCRICAO FROM NORIX_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = 13"),
              (Rows{{33, "Arrecadação"}}));
    EXPECT_EQ(layout(13), (Rows{{0, 1, "VALOR_DOCUMENTO", 10, 10}}));
}

TEST_F(TipoCodBar, DeletingATypeWithFieldsAsksTwiceAndDeletesBothOnlyAfterBothYes)
{
    const QString pergunta = QString::fromUtf8("Existem registros de campos para esse tipo de CodBar.\r"
                                               "Deseja excluir eles para poder continuar?");
    altera(745, [&](D& d) {
        d.PageControl1->ClickTab(d.TabTipoCodBar);
        ASSERT_TRUE(d.Q_TipoCodBar->Locate("ID_TIPO_CODBAR", 11));
        // A no to the first question ends the delete, so the second question is not expected here.
        user.expectMessage(pergunta).withCaption(".:: Confirmação ::.").answer(ui::mrNo);
        gui::click(*d.bt_ExcluirTpCodBar);
        // Yes and then no: the first yes alone must delete nothing, so the 14 rows and the type
        // are still there afterwards.
        user.expectMessage(pergunta).answer(ui::mrYes);
        user.expectMessage("Deseja excluir registro?").answer(ui::mrNo);
        gui::click(*d.bt_ExcluirTpCodBar);
        EXPECT_EQ(layout(11).size(), 14);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM NORIX_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = 11"), 1);
        user.expectMessage(pergunta).answer(ui::mrYes);
        user.expectMessage("Deseja excluir registro?").answer(ui::mrYes);
        gui::click(*d.bt_ExcluirTpCodBar);
        EXPECT_TRUE(d.Q_TipoCodBar->IsEmpty());
        // With the bank's only type gone, the button warns instead of asking.
        user.expectMessage("Não foi encontrado nenhum \"Tipo de CodBar\" para ser excluído!")
            .withCaption(".:: Advertência ::.")
            .withType(ui::mtWarning);
        gui::click(*d.bt_ExcluirTpCodBar);
        saiSemGravar(d);
    });
    EXPECT_TRUE(layout(11).isEmpty());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM NORIX_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = 11"), 0);
    // Twelve types of 14 rows each less the deleted one: 14 * 11 = 154, so no other type lost a
    // row.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM NORIX_FIN.CONFIG_BOLETO"), 14 * 11);
}

TEST_F(TipoCodBar, ACopyTakesTheWholeLayoutToAnotherBankAndAnUnknownBankCopiesNothing)
{
    altera(1, [&](D& d) {
        d.PageControl1->ClickTab(d.TabTipoCodBar);
        naJanela<K>("TF_Copia_Config_Boleto", [&](K& k) {
            EXPECT_EQ(k.L_BancoOrigem->Caption(), "1 - Banco do Brasil");
            EXPECT_EQ(k.L_TipoCodBarOrigem->Caption(), "1 - Boleto padrão Banco do Brasil");
            // Leaving the edit with an unknown code only leaves the name empty; the refusal comes
            // with OK, and the window stays open for the second try with bank 637.
            gui::typeAndLeave(*k.edtBanco, "998");
            EXPECT_EQ(k.L_NomeBancoDestino->Caption(), "");
            user.expectMessage("Banco Destino informado (998) não encontrado !\rInforme um Banco válido!")
                .withCaption(".:: Advertência ::.");
            gui::click(*k.B_OK);
            escolhe("TF_PesquisaGlobal", "Código", 637);
            gui::pressKey(*k.edtBanco, ui::VK_F3);
            EXPECT_EQ(k.L_NomeBancoDestino->Caption(), "Sofisa");
            gui::click(*k.B_OK);
        });
        gui::click(*d.b_copiaTpCodBar);
        // After the copy the tab still stands on the source type, not on the new one.
        EXPECT_EQ(d.Q_TipoCodBar->FieldByName("ID_TIPO_CODBAR")->AsInteger(), 1);
        saiSemGravar(d);
    });
    // The copy keeps the description but not the default flag, which stays null, so type 10
    // remains the only default of bank 637.
    EXPECT_EQ(committed("SELECT ID_TIPO_CODBAR, DESCRICAO, CODIGO_BARRA_PADRAO FROM NORIX_FIN.TIPO_CODBAR "
                        "WHERE CODIGO_BANCO = 637 ORDER BY 1"),
              (Rows{{10, "Boleto padrão Sofisa", 1}, {13, "Boleto padrão Banco do Brasil", QVariant()}}));
    EXPECT_EQ(layout(13), layout(1));
    // The bank is checked apart because layout() does not read it; each copied row must carry the
    // destination's code.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM NORIX_FIN.CONFIG_BOLETO WHERE ID_TIPO_CODBAR = 13 AND CODIGO_BANCO = 637"), 14);
}

TEST_F(TipoCodBar, ACopyThatFailsHalfwayLeavesNothingAndSaysWhy)
{
    // The copy's second layout row meets a key already taken.
    exec("INSERT INTO NORIX_FIN.CONFIG_BOLETO (SEQUENCIAL_CONFIG_BOLETO, ID_TIPO_CODBAR, ORDEM, NOME_CAMPO, POSICAO, "
         "TAMANHO, TIPO) VALUES (1301, 2, 9, 'CAMPO_LIVRE', 1, 1, 0)");
    altera(1, [&](D& d) {
        d.PageControl1->ClickTab(d.TabTipoCodBar);
        naJanela<K>("TF_Copia_Config_Boleto", [&](K& k) {
            gui::typeAndLeave(*k.edtBanco, "356");
            // Only the fixed start of the message is matched; the cause follows the two carriage
            // returns.
            user.expectMessageContaining("Problemas ao Copiar Tipo. Processo Cancelado!\r\r").withCaption(".:: Advertência ::.");
            gui::click(*k.B_OK);
        });
        gui::click(*d.b_copiaTpCodBar);
        saiSemGravar(d);
    });
    // One type and 14 rows are what bank 356 had before. A half-done copy would show as a second
    // type or a 15th row. The row inserted above carries no bank code, so it does not enter the
    // count.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM NORIX_FIN.TIPO_CODBAR WHERE CODIGO_BANCO = 356"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM NORIX_FIN.CONFIG_BOLETO WHERE CODIGO_BANCO = 356"), 14);
}

} // namespace
} // namespace bancos
