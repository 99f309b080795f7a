// The payable title's posting rules, through the list and its detail window on the demo's titles:
// the defaults of a new title, the checks before a title is stored, the window of issue dates,
// what refuses a deletion, the edit lock, and the notes kept whole.
#include "tests/payables/payables_fixture.h"

#include "core/TDateTime.h"

using namespace pagar;

namespace {

// The tests act as a user of the list and its detail window and then read the tables to see what
// was stored, refused or removed. The bases' novo and altera open the window for a new or an
// existing title and run the given function inside it, where preenche supplies valid entries and
// saiSemGravar leaves without storing. Refusals arrive by two routes: messages, which have to be
// announced to `user` before the click that raises them, and errors, which pile up in `erros`. The
// tests share one set of demo titles within their own run, so loops either undo their changes
// after each case or build on them deliberately.
class Registro : public TituloPagarTest {
protected:
    // A new title that may be saved as it stands: the defaults plus a supplier, a number and a due date.
    void preenche(D& d, const QString& fornecedor = QStringLiteral("501"))
    {
        // Each entry is typed and then left, as a user would do. The cases that need something
        // invalid overwrite one of these fields afterwards, so a single rule is broken at a time.
        gui::typeAndLeave(*d.DBEdit2, fornecedor);
        gui::typeAndLeave(*d.DBEdit1, QStringLiteral("NF-900"));
        // The due date lies 30 days ahead, inside the limit of 365 days that the checks test puts
        // back after each case.
        gui::typeAndLeave(*d.DBDateEdit3, core::DateToStr(core::TDateTime(core::Date().value + 30)));
        gui::typeAndLeave(*d.DBEdit7, QStringLiteral("1234,56"));
    }
    // The key sequence starts at 6100 and the demo titles end at 6012, so this counts the new
    // titles that were really stored.
    int novos() { return value("SELECT COUNT(*) FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR >= 6100").toInt(); }
};

TEST_F(Registro, ANewTitleTakesTheCompanyItsCurrencyThePreferredSpeciesAndTheDefaults)
{
    // Company 2 gets a currency other than company 1's, so the test can tell whether the currency
    // follows the title's company or is a fixed default.
    exec("UPDATE NORIX_FIS.EMPRESA SET CODIGO_INDICE = 3 WHERE CODIGO_EMPRESA = 2");
    // The collection place is set to company 2 for the session's company 1, so a title of company
    // 1 must show a 2 there and cannot pass by repeating its own company.
    exec("UPDATE NORIX_FIN.PARAMETROS SET CODIGO_EMPRESA_LOCAL_TIT_PAGAR = 2 WHERE CODIGO_EMPRESA = 1");
    struct Caso {
        const char* empresa;
        QString codigo, razao, indice, moeda, chave;
    };
    // A key taken from the sequence is not given back when the new title is left unsaved.
    const Caso casos[] = {{"<Todas>", "1", "Comercial Exemplo Ltda", "1", "Real", "6100"},
                          {"( 02) Frigorífico Exemplo S.A.", "2", "Frigorífico Exemplo S.A.", "3", "Euro", "6101"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.empresa);
        // The company picked in the list has to be chosen before the new title is opened, since it
        // decides the defaults. With "<Todas>" the title falls back to company 1, the session's.
        gui::choose(*lista().Combo_Empresa, QString::fromUtf8(c.empresa));
        novo([&](D& d) {
            EXPECT_EQ(d.DBEdit_Chave->Text(), c.chave);
            EXPECT_EQ(d.DBEdit20->Text(), c.codigo);
            EXPECT_EQ(d.DBEdit_RazaoEmpresa->Text(), c.razao);
            // The local company of the session's company parameters, whichever company the title has.
            EXPECT_EQ(d.DBEdit13->Text(), "2");
            EXPECT_EQ(d.DBEdit4->Text(), c.indice);
            EXPECT_EQ(d.DBEdit_DescricaoIndice->Text(), c.moeda);
            EXPECT_EQ(d.DBEdit15->Text(), "DUP");
            EXPECT_EQ(d.DBEdit_DescricaoEspecie->Text(), "Duplicata mercantil");
            EXPECT_EQ(d.RG_Origem->Value(), "D");
            EXPECT_EQ(d.DBComboBox1->Text(), "%");
            EXPECT_EQ(d.DBDateEdit1->Text(), core::DateToStr(core::Date()));
            EXPECT_EQ(d.MainTable->FieldByName("MODALIDADE_PAGAMENTO")->AsString(), "00");
            EXPECT_EQ(d.MainTable->FieldByName("USUARIO_CRIACAO")->AsString(), "NORIX_DEMO");
            EXPECT_EQ(d.DBEdit8->Text(), "0,00");
            saiSemGravar(d);
        });
    }
    // Both windows were left unsaved, so the keys 6100 and 6101 are used up but no title carries
    // them.
    EXPECT_EQ(novos(), 0);
}

TEST_F(Registro, TheSpeciesOfANewTitleIsDupThenTitThenAnyOtherTheUserMayUse)
{
    struct Caso {
        const char* tirar;   // species taken away from the user
        const char* especie;
    };
    // The cases build on each other, as nothing is restored between them: without 3 the choice
    // moves from DUP to TIT, without 4 as well to DP, and with all four gone the field stays
    // empty.
    const Caso casos[] = {{"", "DUP"}, {"3", "TIT"}, {"3,4", "DP"}, {"3,4,1,2", ""}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tirar);
        // Skipping empty parts matters for the first case: an empty list would otherwise yield one
        // part that converts to 0.
        for (const QString& id : QString::fromLatin1(c.tirar).split(',', Qt::SkipEmptyParts))
            exec("DELETE FROM NORIX_FIN.ESPECIE_TITULO_USUARIO WHERE ID_ESPECIE_TITULO = :1", {id.toInt()});
        novo([&](D& d) {
            EXPECT_EQ(d.DBEdit15->Text(), QString::fromLatin1(c.especie));
            saiSemGravar(d);
        });
    }
}

TEST_F(Registro, EachCheckBeforeATitleIsStoredRefusesWithItsMessage)
{
    // Enrolment 77 belongs to series 1 of course 1, and that course to company 2. This chain is
    // what makes it foreign to the title that names it.
    exec("INSERT INTO NORIX_ACAD.CURSO (ID_CURSO, CODIGO_EMPRESA, DESCRICAO) VALUES (1, 2, 'Técnico')");
    exec("INSERT INTO NORIX_ACAD.SERIE (ID_SERIE, ID_CURSO, ANO) VALUES (1, 1, 2026)");
    exec("INSERT INTO NORIX_ACAD.MATRICULA (ID_MATRICULA, ID_SERIE) VALUES (77, 1)");
    // Contract title 6004 and a forecast become what each case needs.
    exec("UPDATE NORIX_FIN.TITULO_PAGAR SET ORIGEM = 'C', DOCUMENTO = '77' WHERE SEQUENCIAL_TITULO_PAGAR = 6008");
    // A case spoils one thing through prepara and names the message that must answer it. The
    // function receives the test itself as well, because some cases change the database and others
    // the fields.
    struct Caso {
        const char* nome;
        int chave;   // 0: a new title
        std::function<void(Registro&, D&)> prepara;
        QString mensagem;
        ui::TMsgDlgType tipo;
    };
    const Caso casos[] = {
        {"a supplier that is not there", 0, [](Registro&, D& d) { gui::typeAndLeave(*d.DBEdit2, "999"); },
         "Fornecedor inexistente ou inativo!", ui::mtError},
        {"a species gone since it was chosen", 0,
         [](Registro& t, D&) { t.exec("DELETE FROM NORIX_FIN.ESPECIE_TITULO WHERE SEQUENCIAL_ESPECIE_TITULO = 3"); },
         "Espécie de título não permitida para o usuário! Por favor, verifique!", ui::mtError},
        {"an enrolment of another company", 6008, [](Registro&, D&) {},
         "A matrícula informada não pertence a mesma empresa do título!", ui::mtError},
        {"an inactive supplier", 0,
         [](Registro& t, D&) { t.exec("UPDATE NORIX_MAT.FORNECEDOR SET SITUACAO = 'I' WHERE CODIGO_FORNECEDOR = 501"); },
         "ATENÇÃO: Este fornecedor está inativo !", ui::mtError},
        {"a supplier of an inactive entity", 0,
         [](Registro& t, D&) { t.exec("UPDATE NORIX_VEN.ENTIDADE SET ATIVA = 0 WHERE ID_ENTIDADE = 901"); },
         "Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ", ui::mtError},
        {"a contract title without its contract", 6004,
         [](Registro&, D& d) { gui::typeAndLeave(*d.DBEdit18, ""); },
         "É necessário informar o contrato !", ui::mtWarning},
        {"a contract of another supplier", 6004,
         [](Registro& t, D&) { t.exec("UPDATE NORIX_FIN.CONTRATO SET CODIGO_FORNECEDOR = 500"); },
         "Este contrato não pertence a este fornecedor !", ui::mtWarning},
        {"a company the user may no longer use", 0,
         [](Registro& t, D&) { t.exec("DELETE FROM NORIX.USUARIO_EMPRESA WHERE CODIGO_EMPRESA = 1"); },
         "Empresa não permitida para este usuário! ", ui::mtError},
        {"a collection place the user may no longer use", 0,
         [](Registro& t, D& d) {
             // The place is typed while it is still permitted and the right is withdrawn
             // afterwards, so it is the save that meets the missing right and not the entry.
             gui::typeAndLeave(*d.DBEdit13, "2");
             t.exec("DELETE FROM NORIX.USUARIO_EMPRESA WHERE CODIGO_EMPRESA = 2");
         },
         "Local de Cobrança não permitido para este usuário! ", ui::mtError},
        {"a discount without its last day", 0, [](Registro&, D& d) { gui::typeAndLeave(*d.AdrockDBCalcEdit4, "10"); },
         "Foi informado Desconto para este Título mas não foi informado a Data Limite do Desconto. Por favor, verifique!",
         ui::mtError},
        {"a species the user may no longer use", 0,
         [](Registro& t, D&) { t.exec("DELETE FROM NORIX_FIN.ESPECIE_TITULO_USUARIO WHERE ID_ESPECIE_TITULO = 3"); },
         "Espécie de título não permitida para o usuário! Por favor, verifique!", ui::mtError},
        {"a term beyond the collection place's", 6001,
         [](Registro& t, D&) {
             // Title 6001 falls due in 12 days, so a limit of 10 days is enough to refuse it
             // without touching any of its fields.
             t.exec("UPDATE NORIX_FIN.PARAMETROS SET DIAS_VENCIMENTO_FUTURO_PAGAR = 10 WHERE CODIGO_EMPRESA = 1");
         },
         "Data vencimento maior que 10 dias!", ui::mtInformation},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto tenta = [&](D& d) {
            // Only a new title needs filling in; the existing ones are complete, and their stored
            // values are part of the case.
            if (c.chave == 0)
                preenche(d);
            // The window is already open and filled at this point. Cases that delete or change
            // rows therefore prove that the save looks at the database again and does not trust
            // what was valid on entry.
            c.prepara(*this, d);
            // The message is announced after the preparation and just before the click, which ties
            // it to the save.
            user.expectMessage(c.mensagem).withType(c.tipo);
            gui::click(*d.B_Grava);
            EXPECT_FALSE(d.ModalEnded());
            // A refused title stays in insert or edit state in the open window, so the user's
            // entries are not lost and can be corrected.
            EXPECT_NE(d.MainTable->State(), db::dsBrowse);
            saiSemGravar(d);
        };
        if (c.chave == 0)
            novo(tenta);
        else
            altera(c.chave, tenta);
        EXPECT_EQ(novos(), 0);
        // The refusal has to come from the program's own check; a constraint error from the
        // database would show up in this list.
        EXPECT_EQ(erros, QStringList());
        // Each case starts from the demo as it was.
        exec("UPDATE NORIX_MAT.FORNECEDOR SET SITUACAO = 'A' WHERE CODIGO_FORNECEDOR = 501");
        exec("UPDATE NORIX_VEN.ENTIDADE SET ATIVA = 1 WHERE ID_ENTIDADE = 901");
        // The case above changed the supplier of all contracts, so all of them are set back to
        // 501.
        exec("UPDATE NORIX_FIN.CONTRATO SET CODIGO_FORNECEDOR = 501");
        exec("UPDATE NORIX_FIN.PARAMETROS SET DIAS_VENCIMENTO_FUTURO_PAGAR = 365");
        // Emptying the table before both rows are inserted works whether the case removed company
        // 1, company 2 or neither, and avoids duplicates.
        exec("DELETE FROM NORIX.USUARIO_EMPRESA");
        exec("INSERT INTO NORIX.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('NORIX_DEMO', 1)");
        exec("INSERT INTO NORIX.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('NORIX_DEMO', 2)");
        // The species is deleted even where the case left it alone, so that the insert below
        // always finds the key free. Its permission row is renewed the same way.
        exec("DELETE FROM NORIX_FIN.ESPECIE_TITULO WHERE SEQUENCIAL_ESPECIE_TITULO = 3");
        exec("INSERT INTO NORIX_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO) "
             "VALUES (3, 'DUP', 'Duplicata mercantil')");
        exec("DELETE FROM NORIX_FIN.ESPECIE_TITULO_USUARIO WHERE ID_ESPECIE_TITULO = 3");
        exec("INSERT INTO NORIX_FIN.ESPECIE_TITULO_USUARIO (ID_ESPECIE_TITULO, USUARIO) VALUES (3, 'NORIX_DEMO')");
        // Titles left unsaved have used up keys, so the sequence is built again to let each case
        // begin at 6100.
        exec("DROP SEQUENCE NORIX_FIN.SQ_TITULO_PAGAR");
        exec("CREATE SEQUENCE NORIX_FIN.SQ_TITULO_PAGAR START WITH 6100");
    }
}

TEST_F(Registro, TheEnrolmentOfAnAcademicTitleIsAWholeNumberOfTheCompany)
{
    exec("UPDATE NORIX.CONFIG_NORIX SET UTILIZA_ACADEMICO = 1");
    exec("INSERT INTO NORIX_ACAD.CURSO (ID_CURSO, CODIGO_EMPRESA, DESCRICAO) VALUES (1, 1, 'Técnico')");
    exec("INSERT INTO NORIX_ACAD.SERIE (ID_SERIE, ID_CURSO, ANO) VALUES (1, 1, 2026)");
    exec("INSERT INTO NORIX_ACAD.MATRICULA (ID_MATRICULA, ID_SERIE) VALUES (77, 1)");
    // "7A" is not a whole number, while enrolment 77 belongs to a course of company 1 here. The
    // one entry must fail and the other be stored.
    exec("UPDATE NORIX_FIN.TITULO_PAGAR SET ORIGEM = 'C', DOCUMENTO = '7A' WHERE SEQUENCIAL_TITULO_PAGAR = 6008");
    altera(6008, [&](D& d) {
        EXPECT_EQ(d.RG_Origem->Items()->Count(), 8);
        EXPECT_EQ(d.RG_Origem->Value(), "C");
        EXPECT_TRUE(d.dbdtDocumento->Visible());
        EXPECT_TRUE(d.b_Matricula->Visible());
        gui::click(*d.B_Grava);
        // The size is asserted before the first error is read. Within this function a failed
        // ASSERT leaves only the function, not the whole test.
        ASSERT_EQ(erros.size(), 1);
        EXPECT_TRUE(erros.at(0).contains("7A")) << erros.at(0).toStdString();
        gui::typeAndLeave(*d.dbdtDocumento, "77");
        // The window survived the error, so the corrected title is saved without opening it again.
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(committed("SELECT ORIGEM, DOCUMENTO FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6008"),
              (Rows{{"C", "77"}}));
}

TEST_F(Registro, AStandAloneTitleMayBeIssuedUpToTheConfiguredDaysBack)
{
    const core::TDateTime hoje = core::Date();
    struct Caso {
        int dias;
        bool aceita;
    };
    // The cases sit on the edges of a window of five days: 5 days back is the last day accepted, 6
    // the first refused, and 0 is today.
    const Caso casos[] = {{5, true}, {6, false}, {0, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dias);
        novo([&](D& d) {
            EXPECT_TRUE(d.DBDateEdit1->Enabled());
            preenche(d);
            // The issue date is typed after the other fields and replaces the default of today.
            gui::typeAndLeave(*d.DBDateEdit1, core::DateToStr(core::TDateTime(hoje.value - c.dias)));
            if (!c.aceita) {
                // The message names both ends of the window, today less 5 days and today, and has
                // a carriage return after its first sentence that must match too.
                user.expectMessage("Data de Emissão não permitida!\r Informe uma data entre "
                                   + core::DateToStr(core::TDateTime(hoje.value - 5)) + " e " + core::DateToStr(hoje))
                    .withCaption("Atenção");
                gui::click(*d.B_Grava);
                EXPECT_FALSE(d.ModalEnded());
                // Only the refused title has to be left by hand; a successful save closes the
                // window by itself.
                saiSemGravar(d);
            } else {
                gui::click(*d.B_Grava);
            }
        });
        if (c.aceita) {
            // Keys are handed out in rising order, so the highest one belongs to the title just
            // stored. Its age in days must equal the days typed.
            EXPECT_EQ(value("SELECT TRUNC(SYSDATE) - DATA_EMISSAO FROM NORIX_FIN.TITULO_PAGAR "
                            "WHERE SEQUENCIAL_TITULO_PAGAR = (SELECT MAX(SEQUENCIAL_TITULO_PAGAR) FROM NORIX_FIN.TITULO_PAGAR)")
                          .toInt(),
                      c.dias);
        }
    }
    // A title being changed has its issue date locked.
    altera(6001, [&](D& d) {
        EXPECT_FALSE(d.DBDateEdit1->Enabled());
        saiSemGravar(d);
    });
    // Without the parameter no window applies.
    exec("DELETE FROM NORIX_FIS.PARAMETRO_CONTABIL");
    novo([&](D& d) {
        // The field could be edited for new titles in the loop above and is locked here: without
        // the parameter a new title keeps its default issue date.
        EXPECT_FALSE(d.DBDateEdit1->Enabled());
        saiSemGravar(d);
    });
}

TEST_F(Registro, DeletionIsRefusedByOriginFromTheShownListAndByApproval)
{
    // The expected log row further down has to appear even with this setting at 0.
    exec("UPDATE NORIX.CONFIG_NORIX SET ATIVA_LOG_AUDITORIA = 0");
    // This visa on 6008 and the rejection on 6011 below supply the two approval states for which
    // the test expects messages of their own, beside the approved 6002.
    exec("INSERT INTO NORIX_FIN.TITULO_PAGAR_APROVACAO (ID_TITULO_PAGAR_APROVACAO, SEQUENCIAL_TITULO_PAGAR, TIPO, USUARIO, "
         "DATA) VALUES (20, 6008, 'V', 'GERENTE', SYSDATE)");
    exec("INSERT INTO NORIX_FIN.TITULO_PAGAR_APROVACAO (ID_TITULO_PAGAR_APROVACAO, SEQUENCIAL_TITULO_PAGAR, TIPO, USUARIO, "
         "DATA) VALUES (21, 6011, 'R', 'GERENTE', SYSDATE)");
    const QString origem = QStringLiteral("Atenção! Só é permitido excluir Títulos de Origem Notas de Entrada, Contratos, "
                                          "Adiantamentos e Conversão por suas respectivas Telas!");
    struct Caso {
        int chave;
        QString mensagem;
    };
    // An empty message marks the one title that may be deleted. It comes last, after seven
    // refusals, so the single log row expected afterwards also shows that refusals are not logged.
    const Caso casos[] = {
        {6003, origem}, {6004, origem}, {6005, origem}, {6009, origem},
        {6002, "Atenção! Não é permitido excluir um título já aprovado!"},
        {6008, "Atenção! Não é permitido excluir um título já vistado!"},
        {6011, "Atenção! Não é permitido excluir um título reprovado!"},
        {6001, {}},
    };
    // Title 6001's electronic payment was cancelled: the database would refuse a title the bank may still pay.
    exec("DELETE FROM NORIX_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_TITULO_PAGAR = 6001");
    listaTudo();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        posiciona(c.chave);
        // The question comes before the check: even for a title that cannot be deleted the user
        // first answers yes and then gets the refusal, so both messages are announced in this
        // order.
        user.expectMessage("Deseja excluir registro?").answer(ui::mrYes);
        if (!c.mensagem.isEmpty())
            user.expectMessage(c.mensagem).withType(ui::mtInformation);
        gui::click(*lista().B_Exclui);
        // The count is 1 after a refusal and 0 after the deletion, so a refusal that showed its
        // message but deleted anyway would be noticed.
        EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :1", {c.chave}).toInt(),
                  c.mensagem.isEmpty() ? 0 : 1);
    }
    // The deletion, and only it, is audited once it is done.
    EXPECT_EQ(committed("SELECT FORM, ACTION, OBSERVACAO FROM NORIX.LOG_NORIX"),
              (Rows{{"F_Titulo_Pagar", "Exclusão",
                     "Número: FR-1180; Emissao: " + core::DateToStr(core::TDateTime(core::Date().value - 3))
                         + "; Vencimento: " + core::DateToStr(core::TDateTime(core::Date().value + 12))
                         + "; Valor: 1.500,00; Baixa: ; Valor Pago: 0,00"}}));

    // A caller that does not show the list deletes an invoice's title: only approval counts.
    core::Owned<TF_Titulo_Pagar> oculta(core::Create<TF_Titulo_Pagar>(nullptr));
    // The shown list refused 6003 for its origin. Removing its approval rows leaves nothing but
    // the origin that could still stand in the way.
    exec("DELETE FROM NORIX_FIN.TITULO_PAGAR_APROVACAO WHERE SEQUENCIAL_TITULO_PAGAR = 6003");
    // A list that is never shown gets its record by hand: the query is opened for the single key
    // 6003, and the button then acts on that record.
    oculta->Q_TituloPagar->ParamByName("CHAVE")->SetAsFloat(6003);
    oculta->Q_TituloPagar->Open();
    user.expectMessage("Deseja excluir registro?").answer(ui::mrYes);
    oculta->B_Exclui->Click();
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6003").toInt(), 0);
}

// The database keeps a title's rows with it: a title the bank may still pay is not deleted and keeps
// every row; once its electronic payment is gone the title goes with its cost rows, modality,
// occurrence, attachment and approval history, and no row anywhere names it any more.
TEST_F(Registro, ADeletedTitleLeavesNoRowBehindAndARefusedOneKeepsThemAll)
{
    // This attachment and the approval row below fill the tables that must also hold a row of
    // title 6001, so that each of the seven tables expected in filhos has one.
    exec("INSERT INTO NORIX_FIN.TITULO_PAGAR_ANEXOS (ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO, "
         "NOME_ARQUIVO) VALUES (NORIX_FIN.SQ_TITULO_PAGAR_ANEXOS.NEXTVAL, 6001, 'Conhecimento', 'cte.pdf')");
    exec("INSERT INTO NORIX_FIN.TITULO_PAGAR_APROVACAO (ID_TITULO_PAGAR_APROVACAO, SEQUENCIAL_TITULO_PAGAR, TIPO, USUARIO, "
         "DATA) VALUES (NORIX_FIN.SQ_TITULO_PAGAR_APROVACAO.NEXTVAL, 6001, 'N', 'GERENTE', SYSDATE)");
    // Each entry is a table name and the number of its rows that name the title, sorted by table
    // as the comparison needs.
    const QStringList filhos = {"NORIX_FIN.CUSTO_TITULO_PAGAR=1", "NORIX_FIN.HISTORICO_CANCELAMENTO_PAGFOR=1",
                                "NORIX_FIN.HISTORICO_OCORRENCIA=1", "NORIX_FIN.ITEM_PAGAMENTO_ELETRONICO=1",
                                "NORIX_FIN.TITULO_PAGAR_ANEXOS=1", "NORIX_FIN.TITULO_PAGAR_APROVACAO=1",
                                "NORIX_FIN.TITULO_PAGAR_MODALIDADE=1"};
    const auto restam = [&] {
        // Counting through a session of its own shows only what has been committed, so a deletion
        // still pending in the program's session would not pass for a finished one.
        auto outra = session().openSibling();
        return support::rowsNaming(*outra, "SEQUENCIAL_TITULO_PAGAR", 6001, "NORIX_FIN.TITULO_PAGAR");
    };
    // The starting point is asserted because the later comparisons prove nothing unless each of
    // these tables held a row beforehand.
    ASSERT_EQ(restam(), filhos);
    // The list is read anew and the title located again on each call, so the second attempt does
    // not depend on where the failed one left the cursor.
    const auto exclui = [&] {
        listaTudo();
        posiciona(6001);
        user.expectMessage("Deseja excluir registro?").answer(ui::mrYes);
        gui::click(*lista().B_Exclui);
    };

    exclui();
    ASSERT_EQ(erros.size(), 1);
    // ORA-02292 is Oracle's error for deleting a row that others still refer to; the constraint
    // name shows that the electronic payment is what held the title back.
    EXPECT_TRUE(erros[0].contains("ORA-02292") && erros[0].contains("FK_ITEM_PAG_ELETRONICO_TITULO")) << erros[0].toStdString();
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6001"), (Rows{{1}}));
    // Unchanged counts show that the failed attempt was undone as a whole and did not strip the
    // title of its cost rows or attachment.
    EXPECT_EQ(restam(), filhos);
    EXPECT_TRUE(listados().contains(6001));

    // The bank cancelled the payment.
    exec("DELETE FROM NORIX_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_TITULO_PAGAR = 6001");
    // Errors accumulate, so the expected one from the first attempt has to be cleared before the
    // second can be checked for none.
    erros.clear();
    exclui();
    EXPECT_TRUE(erros.isEmpty()) << erros.join(" | ").toStdString();
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6001"), (Rows{{0}}));
    EXPECT_EQ(restam(), QStringList());
    EXPECT_FALSE(listados().contains(6001));
}

TEST_F(Registro, AnApprovedTitleOpensReadOnlyWhereItsCompanyForbidsChangingIt)
{
    altera(6002, [&](D& d) {
        // The window reports its locked state in three ways that must agree: this flag, a dataset
        // that stays in browse state, and controls that are disabled or read-only.
        EXPECT_FALSE(d.AtivaOuDesativa);
        EXPECT_EQ(d.MainTable->State(), db::dsBrowse);
        EXPECT_FALSE(d.B_Novo->Enabled());
        EXPECT_FALSE(d.DBEdit8->Enabled());
        EXPECT_TRUE(d.edmObservacao->ReadOnly());
        // No record is in edit state here, so the plain exit button is enough.
        gui::click(*d.B_Sair);
    });
    // The same approved title is opened again with one parameter changed, which shows that the
    // lock comes from the company's setting and not from the approval alone.
    exec("UPDATE NORIX_FIN.PARAMETROS SET ALTERA_TITULO_PAGAR = 1 WHERE CODIGO_EMPRESA = 1");
    altera(6002, [&](D& d) {
        EXPECT_TRUE(d.AtivaOuDesativa);
        EXPECT_EQ(d.MainTable->State(), db::dsEdit);
        EXPECT_TRUE(d.DBEdit8->Enabled());
        saiSemGravar(d);
    });
    // A title without approval or visa opens for change wherever it is.
    exec("UPDATE NORIX_FIN.PARAMETROS SET ALTERA_TITULO_PAGAR = 0 WHERE CODIGO_EMPRESA = 1");
    altera(6008, [&](D& d) {
        EXPECT_EQ(d.MainTable->State(), db::dsEdit);
        saiSemGravar(d);
    });
}

TEST_F(Registro, AChangeKeepsLongNotesWholeAndTheAbatementOfTheOccurrences)
{
    // The text has 603 characters and ends in a recognisable word, so cutting it at any shorter
    // length would show in the comparison.
    const QString notas = QString(600, QLatin1Char('n')) + QStringLiteral("fim");
    exec("UPDATE NORIX_FIN.TITULO_PAGAR SET OBSERVACAO = :1, ABATIMENTO = 50 WHERE SEQUENCIAL_TITULO_PAGAR = 6001", {notas});
    altera(6001, [&](D& d) {
        EXPECT_EQ(d.edmObservacao->Text(), notas);
        // Changing another field makes this a real update, which must write the untouched notes
        // back in full.
        gui::typeAndLeave(*d.DBEdit8, "12,34");
        gui::click(*d.B_Grava);
    });
    // No abatement occurrence: the abatement typed elsewhere goes back to 0.
    EXPECT_EQ(committed("SELECT OBSERVACAO, MULTA, ABATIMENTO FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6001"),
              (Rows{{notas, 12.34, 0}}));
    // Title 6002 is approved and would open read-only; the parameter allows it to be changed.
    exec("UPDATE NORIX_FIN.PARAMETROS SET ALTERA_TITULO_PAGAR = 1 WHERE CODIGO_EMPRESA = 1");
    altera(6002, [&](D& d) {
        gui::typeAndLeave(*d.DBEdit8, "25");
        gui::click(*d.B_Grava);
    });
    // The two equal numbers have different sources: the fine is the 25 just typed, the abatement
    // the 25.00 of the title's occurrence, which must survive the save.
    EXPECT_EQ(committed("SELECT MULTA, ABATIMENTO FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6002"),
              (Rows{{25, 25}}));
}

TEST_F(Registro, TheFavouredPartyOfAnApprovedTitleStaysAndLeavingItEmptyClearsItsAccount)
{
    // Without this the approved title would open read-only, and the rule about its favoured party
    // could not be reached.
    exec("UPDATE NORIX_FIN.PARAMETROS SET ALTERA_TITULO_PAGAR = 1 WHERE CODIGO_EMPRESA = 1");
    exec("UPDATE NORIX_FIN.TITULO_PAGAR SET SITUACAO_APROVACAO = 'A' WHERE SEQUENCIAL_TITULO_PAGAR = 6001");
    exec("INSERT INTO NORIX_FIN.TITULO_PAGAR_APROVACAO (ID_TITULO_PAGAR_APROVACAO, SEQUENCIAL_TITULO_PAGAR, TIPO, USUARIO, "
         "DATA) VALUES (30, 6001, 'A', 'GERENTE', SYSDATE)");
    // The payee may change only while the title has no payment modality; Santa Rita may also pay
    // Embalagens Catarinense.
    exec("DELETE FROM NORIX_FIN.TITULO_PAGAR_MODALIDADE WHERE SEQUENCIAL_TITULO_PAGAR = 6001");
    // The account belongs to entity 900 and names entity 902 as its favoured party; it is the
    // basis for entering supplier 502 below.
    exec("INSERT INTO NORIX_FIN.CONTA_CORRENTE_ENTIDADE (ID_CONTA_CORRENTE_ENTIDADE, ID_ENTIDADE, ID_ENTIDADE_FAVORECIDO, "
         "CODIGO_BANCO, AGENCIA, DIGITO_AGENCIA, CONTA, DIGITO_CONTA, TIPO_PESSOA_FAVORECIDO, ATIVA) "
         "VALUES (2, 900, 902, 341, '0450', '1', '7788', '2', 'J', 1)");
    altera(6001, [&](D& d) {
        // The field lies on a page of its own, so that page is brought to the front before
        // anything is typed.
        d.PageControl1->ClickTab(d.tbFavorecido);
        gui::typeAndLeave(*d.edtFavorecido, "502");
        user.expectMessage("Atenção! O Favorecido não pode ser alterado com o Título Aprovado, caso necessário desfaça o "
                           "processo de aprovação!")
            .withType(ui::mtError);
        // The new party is accepted on entry and refused at the save, after which the window is
        // left without storing.
        gui::click(*d.B_Grava);
        saiSemGravar(d);
    });
    altera(6001, [&](D& d) {
        d.PageControl1->ClickTab(d.tbFavorecido);
        // The title is still approved, yet clearing the party is allowed: the rule stops a change
        // to another party, not its removal.
        gui::typeAndLeave(*d.edtFavorecido, "");
        gui::click(*d.B_Grava);
    });
    // Both columns must be NULL: an account left behind without its party would point to somebody
    // the title no longer names.
    EXPECT_EQ(committed("SELECT CODIGO_FAVORECIDO, ID_CONTA_CORRENTE_ENTIDADE FROM NORIX_FIN.TITULO_PAGAR "
                        "WHERE SEQUENCIAL_TITULO_PAGAR = 6001"),
              (Rows{{QVariant(), QVariant()}}));
}

} // namespace
