// The collection instruction window in its own mode: one instruction given to many titles found
// through the filter, the work list and its total, a species change with its account and the
// fine and interest it brings, and the rows read back after the confirmation.
#include "tests/receivables/receivables_fixture.h"

#include "receivables/U_Instrucao_Titulo.h"

using namespace receber;

namespace {

using I = TF_Instrucao_Titulo;
using DetalheInstrucao = TF_Instrucao_Titulo_Detalhe;

// Each test starts from the base fixture's demo data plus the rows inserted here: four
// instructions, one collection species and three titles with keys 9501 to 9503. Helpers drive the
// window as a user would, and instrucoes() reads the result back for titles from 9501 up, so
// instruction rows of the lower-numbered demo titles cannot disturb a comparison.
class InstrucaoTitulo : public TituloReceberTest {
protected:
    void SetUp() override
    {
        TituloReceberTest::SetUp();
        // The four differ in what the window must do with them. 41 carries 'I' and opens the
        // species field, 42 takes a numeric complement ('N'), 43 takes none, and 44 is like 43
        // until the next insert ties it to another user.
        exec(R"(INSERT INTO NORIX_FIN.INSTRUCAO_COBRANCA (CODIGO_INSTRUCAO_COBRANCA, DESCRICAO, COMPLEMENTO, TIPO_COMPLEMENTO,
  CAMPO_MODIFICACAO, ATUALIZA_TITULO)
SELECT 41, 'Alterar espécie de cobrança', 0, NULL, 'I', 0 FROM DUAL
UNION ALL SELECT 42, 'Protesto em cartório', 1, 'N', NULL, 0 FROM DUAL
UNION ALL SELECT 43, 'Pedido de baixa', 0, NULL, NULL, 0 FROM DUAL
UNION ALL SELECT 44, 'Baixa por acordo', 0, NULL, NULL, 0 FROM DUAL)");
        // An instruction with a row here is refused to a user who is not named in it. 41, 42 and
        // 43 have no row and the tests use them freely, so a missing row means no restriction.
        exec("INSERT INTO NORIX_FIN.INSTRUCAO_COBRANCA_USUARIO (CODIGO_INSTRUCAO_COBRANCA, USUARIO) VALUES (44, 'OUTRO_USUARIO')");
        // The species belongs to bank 237 while the titles below are of bank 341. Its rates, 0.5
        // and 2, also differ from the titles' own 0.1 and 1, so a rate taken over from the species
        // shows in the title.
        exec("INSERT INTO NORIX_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO, CODIGO_BANCO, PERCENTUAL_MORA_DIARIA, MULTA) "
             "VALUES (9, 'Boleto Bradesco', 'CO', 237, 0.5, 2)");
        for (const auto& [chave, valor, origem] : {std::tuple{9501, 1000.0, "D"}, {9502, 250.0, "D"}, {9503, 80.0, "M"}})
            exec("INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, NUMERO_TITULO, "
                 "CODIGO_CLIENTE, CODIGO_BANCO, ORIGEM, DATA_EMISSAO, DATA_VENCIMENTO, VALOR, MULTA, MORA_DIARIA) "
                 "VALUES (:1, 1, 1, :2, 110, 341, :3, TRUNC(SYSDATE), TRUNC(SYSDATE) + 30, :4, 1, 0.1)",
                 {chave, QStringLiteral("INS-%1").arg(chave), QString::fromLatin1(origem), valor});
    }
    // The window as the host opens it; `usuario` acts in it, then it is closed.
    void abre(const std::function<void(I&)>& usuario)
    {
        // The handler must be registered before ShowModal, which does not return until the window
        // closes. Its mrCancel is what closes the window once `usuario` is done.
        user.onModal("TF_Instrucao_Titulo", [&](ui::TForm& f) {
            usuario(static_cast<I&>(f));
            return ui::mrCancel;
        });
        core::Owned<I> janela(core::Create<I>(nullptr));
        janela->ShowModal();
        user.verify();
    }
    void filtra(I& i, const QString& coluna, const QString& operador, const QString& texto)
    {
        escolhe(*i.ComboBox1, coluna);
        escolhe(*i.ComboBox2, operador);
        gui::type(*i.Edit_Pesquisa, texto);
        gui::click(*i.B_Pesquisa);
    }
    // Returns the values in the query's own order, so comparisons check order as well as content.
    // The walk leaves the cursor at the end; a test that next acts on a given row must Locate it
    // first. Q_Titulo calls the column Numero, Q_Instrucao calls it NUMERO_TITULO.
    QStringList numeros(db::TQuery& q, const char* campo = "Numero")
    {
        QStringList n;
        for (q.First(); !q.Eof(); q.Next())
            n << q.FieldByName(QLatin1String(campo))->AsString();
        return n;
    }
    // USUARIO - UID is 0 when the row carries the number of the session's user, and the CASE is 1
    // when the row is dated today. Both turn values that vary from run to run into constants the
    // tests can write down.
    Rows instrucoes()
    {
        return committed("SELECT SEQUENCIAL_TITULO_RECEBER, CODIGO_INSTRUCAO_COBRANCA, COMPLEMENTO, OBSERVACAO, USUARIO - UID, "
                         "CASE WHEN DATA = TRUNC(SYSDATE) THEN 1 ELSE 0 END, SEQ_CONTA_CORRENTE FROM NORIX_FIN.INSTRUCAO_TITULO "
                         "WHERE SEQUENCIAL_TITULO_RECEBER >= 9501 ORDER BY 1");
    }
};

// Three titles take one instruction with one complement and observation; removing one gives it
// back to the list and takes its value off the total; only the two left are written.
TEST_F(InstrucaoTitulo, ManyTitlesTakeOneInstructionAndARemovedOneGoesBackToTheList)
{
    abre([&](I& i) {
        EXPECT_EQ(i.Lb_Instrucao->Caption(), "< Nenhum >");
        EXPECT_FALSE(i.b_remove->Enabled());
        EXPECT_FALSE(i.b_confirmar->Enabled());
        user.expectMessage("Instrução cobrança inválida !").withType(ui::mtError);
        // Set-up creates no instruction 999. The check runs on leaving the field, hence
        // typeAndLeave, and the expected message has to be announced before that.
        gui::typeAndLeave(*i.Edit_Instrucao, "999");
        user.expectMessage("Operação não permitida! Usuário: \"NORIX_DEMO\", não tem permissão na instrução de cobrança: "
                           "\"Baixa por acordo\".  Por favor, verifique");
        gui::typeAndLeave(*i.Edit_Instrucao, "44");
        user.verify();
        gui::typeAndLeave(*i.Edit_Instrucao, "42");
        EXPECT_EQ(i.Lb_Instrucao->Caption(), "Protesto em cartório");
        EXPECT_FALSE(i.Edit_Especie->Enabled());

        // Upper case compares the payee's name in upper case too.
        filtra(i, "Favorecido", "Contendo", "central de");
        // Tests for containment, not equality, because demo titles of the same payee may be found
        // as well.
        EXPECT_TRUE(numeros(*i.Q_Titulo).contains("INS-9501"));
        filtra(i, "Numero", "Iniciado", "INS-");
        EXPECT_EQ(numeros(*i.Q_Titulo), (QStringList{"INS-9501", "INS-9502", "INS-9503"}));
        // Marks all that was found, so one click of b_adiciona takes the three titles. The species
        // test leaves this step out, and the single title it found still goes in.
        gui::click(*i.b_seleciona);
        // One dialog serves all the marked titles: the 5 and the observation typed once here are
        // read back from both remaining rows at the end. The refused -1 leaves the dialog open, so
        // the same handler can correct it and press B_OK again.
        user.onModal("TF_Instrucao_Titulo_Detalhe", [&](ui::TForm& f) {
            auto& d = static_cast<DetalheInstrucao&>(f);
            EXPECT_TRUE(d.DBEdit_Complemento->Enabled());
            EXPECT_FALSE(d.DBDate_Data->Enabled());
            user.expectMessage("Não são permitidos valores negativos!").withType(ui::mtError);
            gui::typeAndLeave(*d.DBEdit_Complemento, "-1");
            gui::click(*d.B_OK);
            user.verify();
            gui::typeAndLeave(*d.DBEdit_Complemento, "5");
            d.DBMemo_Observacao->Lines()->SetText("Protestar após o prazo");
            gui::click(*d.B_OK);
            return ui::mrNone;
        });
        gui::click(*i.b_adiciona);
        EXPECT_EQ(numeros(*i.Q_Instrucao, "NUMERO_TITULO"), (QStringList{"INS-9501", "INS-9502", "INS-9503"}));
        // 1000 + 250 + 80 = 1330, shown with a decimal comma and no thousands separator.
        EXPECT_EQ(i.Lb_Total->Caption(), "1330,00");
        // A title in the work list is no longer offered by the search list. All three moved, so
        // nothing is left to add and the button goes off.
        EXPECT_TRUE(i.Q_Titulo->IsEmpty());
        EXPECT_FALSE(i.b_adiciona->Enabled());

        // numeros() left the cursor at the end, and b_remove acts on the current row. Taking out
        // 9502 lowers the total by its 250, from 1330 to 1080.
        ASSERT_TRUE(i.Q_Instrucao->Locate("SEQUENCIAL_TITULO_RECEBER", 9502));
        gui::click(*i.b_remove);
        EXPECT_EQ(i.Lb_Total->Caption(), "1080,00");
        EXPECT_EQ(numeros(*i.Q_Titulo), (QStringList{"INS-9502"}));
        user.expectMessage("Operação confirmada !");
        gui::click(*i.b_confirmar);
        EXPECT_TRUE(i.Q_Instrucao->IsEmpty());
        EXPECT_EQ(i.Lb_Total->Caption(), "0,00");
        EXPECT_FALSE(i.b_confirmar->Enabled());
    });
    // 9502 was taken out before the confirmation and has no row. The last column is null because
    // instruction 42 asks for no account.
    EXPECT_EQ(instrucoes(), (Rows{{9501, 42, "5", "Protestar após o prazo", 0, 1, QVariant()},
                                 {9503, 42, "5", "Protestar após o prazo", 0, 1, QVariant()}}));
}

// A species change: the new species' account of the local company is required; a title of
// origin "D" of another bank takes the species' fine and interest, by the configured methods.
TEST_F(InstrucaoTitulo, ASpeciesChangeNeedsAnAccountAndBringsTheSpeciesFineAndInterest)
{
    struct Caso {
        QVariant metodo;
        double mora, multa;
    };
    // The title is worth 1000 and the species brings 0.5 and 2. With METODO_C the interest stays
    // 0.5 and the fine becomes 2% of 1000, 20. With no method the interest becomes 0.5% of 1000,
    // 5, and the fine stays 2.
    for (const Caso& c : {Caso{"METODO_C", 0.5, 20.0}, Caso{QVariant(), 5.0, 2.0}}) {
        SCOPED_TRACE(c.metodo.toString().toStdString());
        // Clears the row the previous round wrote; the comparison below expects exactly one.
        exec("DELETE FROM NORIX_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER >= 9501");
        exec("UPDATE NORIX.CONFIG_NORIX SET CALCULO_MORA = :1, CALCULO_MULTA = :1", {c.metodo});
        abre([&](I& i) {
            gui::typeAndLeave(*i.Edit_Instrucao, "41");
            // A failed ASSERT inside this lambda leaves the lambda, not the test: the window
            // closes and the database checks after abre() still run.
            ASSERT_TRUE(i.Edit_Especie->Enabled());
            gui::typeAndLeave(*i.Edit_Especie, "9");
            EXPECT_EQ(i.Lb_Especie->Caption(), "Boleto Bradesco");
            ASSERT_TRUE(i.Panel_Mora->Visible());
            // The panel shows the species' own rates in both rounds. The configured method shows
            // its effect in the title after the confirmation.
            EXPECT_EQ(i.Lb_MoraDiaria->Caption(), "0,50");
            EXPECT_EQ(i.Lb_Multa->Caption(), "2,00");
            ASSERT_TRUE(i.Panel_Conta->Visible());
            filtra(i, "Chave", "=", "9501");
            ASSERT_EQ(i.Q_Titulo->RecordCount(), 1);
            // No account yet; then one of another bank.
            user.expectMessage("Informe a Empresa Local!");
            gui::click(*i.b_adiciona);
            user.verify();
            gui::typeAndLeave(*i.EdtEmpresaLocal, "1");
            EXPECT_FALSE(i.LblEmpresaLocal->Caption().isEmpty());
            user.expectMessage("Conta Corrente não cadastrada ou não pertence ao banco da Espécie de Cobrança!")
                .withCaption(".:: Atenção ::.");
            gui::typeAndLeave(*i.EdtContaCorrente, "11223");
            user.verify();
            gui::typeAndLeave(*i.EdtContaCorrente, "0087213");
            EXPECT_EQ(i.LblContaCorrente->Caption(), "Cobrança Bradesco");
            // Compares the bank code and separator and leaves the bank's name out.
            EXPECT_EQ(i.LblBanco->Caption().left(6), "237 - ");
            // No dialog: the new species is the complement.
            gui::click(*i.b_adiciona);
            EXPECT_EQ(i.Q_Instrucao->FieldByName("COMPLEMENTO")->AsString(), "9");
            user.expectMessage("Operação confirmada !");
            gui::click(*i.b_confirmar);
            EXPECT_TRUE(i.Edit_Instrucao->Text().isEmpty());
            EXPECT_FALSE(i.Panel_Conta->Visible());
        });
        // The observation is "." although no dialog asked for one, and the last column holds the
        // key of the account chosen in the window.
        EXPECT_EQ(instrucoes(), (Rows{{9501, 41, "9", ".", 0, 1, 2370}}));
        EXPECT_EQ(committed("SELECT MORA_DIARIA, MULTA FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 9501"),
                  (Rows{{c.mora, c.multa}}));
    }
}

// Each search-and-include adds its titles to those found before, without the ones already in the
// work list, and adds what it found at once; ordering by a column title replaces the last one.
TEST_F(InstrucaoTitulo, SearchAndIncludeAddsUpAndOrderingKeepsOneColumn)
{
    abre([&](I& i) {
        filtra(i, "Numero", "Iniciado", "INS-");
        i.MontaOrdenacaoTitulos("Valor");
        // By value the order is 80, 250, 1000, the reverse of the order by number, so the two
        // sorts cannot be mistaken for each other.
        EXPECT_EQ(numeros(*i.Q_Titulo), (QStringList{"INS-9503", "INS-9502", "INS-9501"}));
        i.MontaOrdenacaoTitulos("Numero");
        EXPECT_EQ(numeros(*i.Q_Titulo), (QStringList{"INS-9501", "INS-9502", "INS-9503"}));
        // A second sort appended to the first would give two matches here.
        EXPECT_EQ(i.Q_Titulo->SQL.Text().count("ORDER BY \""), 1);

        gui::typeAndLeave(*i.Edit_Instrucao, "43");
        // Sets the filter by hand instead of through filtra(), which would click B_Pesquisa.
        // B_PesquisaIncluir searches and includes in one click and opens the detail dialog for
        // each inclusion.
        const auto inclui = [&](const QString& numero) {
            escolhe(*i.ComboBox1, "Numero");
            escolhe(*i.ComboBox2, "=");
            gui::type(*i.Edit_Pesquisa, numero);
            user.onModal("TF_Instrucao_Titulo_Detalhe", [&](ui::TForm& f) {
                auto& d = static_cast<DetalheInstrucao&>(f);
                EXPECT_FALSE(d.DBEdit_Complemento->Enabled());   // the instruction takes none
                gui::click(*d.B_OK);
                return ui::mrNone;
            });
            gui::click(*i.B_PesquisaIncluir);
        };
        inclui("INS-9502");
        inclui("INS-9501");
        // The work list keeps the order of inclusion, 9502 first, whereas instrucoes() below sorts
        // by title key. The total is 250 + 1000.
        EXPECT_EQ(numeros(*i.Q_Instrucao, "NUMERO_TITULO"), (QStringList{"INS-9502", "INS-9501"}));
        EXPECT_EQ(i.Lb_Total->Caption(), "1250,00");
        EXPECT_TRUE(i.Q_Titulo->IsEmpty());   // both found, both in the work list
        user.expectMessage("Operação confirmada !");
        gui::click(*i.b_confirmar);
    });
    EXPECT_EQ(instrucoes(), (Rows{{9501, 43, ".", QVariant(), 0, 1, QVariant()}, {9502, 43, ".", QVariant(), 0, 1, QVariant()}}));
}

// Closed folders: the open titles of closed loads bound for a bank remittance, without those an
// instruction already sent to the bank; the title species narrows them.
TEST_F(InstrucaoTitulo, ClosedFoldersOfferOnlyTitlesNotYetSentToTheBank)
{
    exec("INSERT INTO NORIX_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO, REMESSA_BANCARIA) "
         "VALUES (95, 'DR', 'Duplicata com remessa', 1)");
    // Load 9591 has a DATA_BAIXA and counts as closed; 9592 has none and stays open. The loop
    // below puts 9501 and 9502 in the first and 9503 in the second.
    exec("INSERT INTO NORIX_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, DATA, DATA_BAIXA) VALUES (9591, 1, SYSDATE, SYSDATE)");
    exec("INSERT INTO NORIX_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, DATA) VALUES (9592, 1, SYSDATE)");
    for (const auto& [titulo, romaneio] : {std::pair{9501, 9591}, {9502, 9591}, {9503, 9592}}) {
        // The title's key doubles as invoice and order number, so the load item and the title's
        // relation row meet on the same value. A repeated placeholder takes one bound value.
        exec("INSERT INTO NORIX_VEN.ITEM_ROMANEIO (SEQUENCIAL_ROMANEIO, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PEDIDO) VALUES (:1, :2, :2)",
             {romaneio, titulo});
        exec("INSERT INTO NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PEDIDO) "
             "VALUES (:1, :1, :1)", {titulo});
    }
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET SEQUENCIAL_ESPECIE_TITULO = 95, ID_ESPECIE_COBRANCA = 9 "
         "WHERE SEQUENCIAL_TITULO_RECEBER IN (9501, 9502, 9503)");
    // With this flag, the row of instruction 42 inserted next makes 9502 count as already sent to
    // the bank.
    exec("UPDATE NORIX_FIN.INSTRUCAO_COBRANCA SET GERA_REMESSA = 1 WHERE CODIGO_INSTRUCAO_COBRANCA = 42");
    exec("INSERT INTO NORIX_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_TITULO_RECEBER, CODIGO_INSTRUCAO_COBRANCA) "
         "VALUES (9599, 9502, 42)");
    abre([&](I& i) {
        EXPECT_FALSE(i.CheckEspecie->Visible());
        gui::toggle(*i.CheckPastasFechadas);
        ASSERT_TRUE(i.CheckEspecie->Visible());
        EXPECT_FALSE(i.Edit_EspecieTitulo->Enabled());
        // The empty text does not narrow the search, so what is missing is the folder rule's
        // doing: 9502 was sent to the bank and 9503 is in an open load.
        filtra(i, "Numero", "Contendo", "");
        EXPECT_EQ(numeros(*i.Q_Titulo), (QStringList{"INS-9501"}));
        EXPECT_EQ(i.Q_Titulo->FieldByName("Especie")->AsString(), "DR");
        gui::toggle(*i.CheckEspecie);
        // An unknown species raises no message, but it still filters: the next search finds
        // nothing rather than ignoring the field.
        gui::typeAndLeave(*i.Edit_EspecieTitulo, "xx");
        EXPECT_TRUE(i.Lb_EspecieTitulo->Caption().isEmpty());
        gui::click(*i.B_Pesquisa);
        EXPECT_TRUE(i.Q_Titulo->IsEmpty());
        gui::typeAndLeave(*i.Edit_EspecieTitulo, "DR");
        EXPECT_EQ(i.Lb_EspecieTitulo->Caption(), "Duplicata com remessa");
        gui::click(*i.B_Pesquisa);
        EXPECT_EQ(numeros(*i.Q_Titulo), (QStringList{"INS-9501"}));
        // The period and the closed folders exclude each other.
        gui::toggle(*i.CheckBox1);
        EXPECT_FALSE(i.CheckPastasFechadas->Checked());
        EXPECT_FALSE(i.CheckEspecie->Visible());
    });
}

} // namespace
