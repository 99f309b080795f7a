// The receivable title's save rules and field entry through the list and its detail window: each
// refusal with its message, the advance limit, the window of issue dates, the invoice and CT-e
// links, the due date moved past a holiday, the correspondent account, interest and fine.
#include "tests/receivables/receivables_fixture.h"

#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal5.h"
#include "receivables/U_GerarParcelasContasReceber.h"
#include "core/TDateTime.h"
#include "platform/ui/Application.h"

using namespace receber;

namespace {

class Registro : public TituloReceberTest {
protected:
    // A new title that may be saved as it stands: customer, number, account, due date and value.
    void preenche(D& d, const QString& empenho = QStringLiteral("4.2.01"))
    {
        gui::typeAndLeave(*d.DBEdit_Numero, QStringLiteral("NOVO-1"));
        gui::typeAndLeave(*d.DBEdit_Cliente, QStringLiteral("110"));
        gui::typeAndLeave(*d.DBEdit_Empenho, empenho);
        gui::typeAndLeave(*d.DBDate_VencimentoOriginal, Dia(30));
        gui::typeAndLeave(*d.DBEdit_Valor, QStringLiteral("500"));
    }
    int novos() { return value("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER >= 9200").toInt(); }
    // Saves a new title filled by `ajusta`; `mensagem` is the refusal expected (none: saved).
    void gravaNovo(const std::function<void(D&)>& ajusta, const QString& mensagem)
    {
        novo([&](D& d) {
            preenche(d);
            ajusta(d);
            if (!mensagem.isEmpty()) {
                user.expectMessage(mensagem);
                gui::click(*d.B_Grava);
                user.verify();
                saiSemGravar(d);
            } else {
                gui::click(*d.B_Grava);
            }
        });
    }
};

TEST_F(Registro, EachRuleRefusesWithItsMessage)
{
    exec("INSERT INTO NORIX_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CONTA, DESCRICAO, POSSUI_CENTRO_CUSTO, ATIVA, "
         "CODIGO_EMPRESA) VALUES (501, '4.2.01', 'Receitas financeiras', 1, 1, 1)");
    exec("INSERT INTO NORIX_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (71, 'Loja Centro', 1)");
    exec("INSERT INTO NORIX_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (72, 'Loja Sul', 1)");
    exec("INSERT INTO NORIX_FIS.CONTA_CONTABIL_OBJETO_CUSTO (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (501, 71)");
    exec("INSERT INTO NORIX_FIS.CONTA_CONTABIL_OBJETO_CUSTO (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (501, 72)");
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        std::function<void(D&)> ajusta;
        QString mensagem;
    };
    const auto nada = [](D&) {};
    const Caso casos[] = {
        {"account of an expense group", [] {}, [](D& d) { d.MainTable->FieldByName("CODIGO_EMPENHO")->SetAsString("3.1.01"); },
         "O empenho deve pertencer a um grupo de empenho do tipo 'Receitas' ou 'Não Operacionais' !"},
        {"the same with the unified chart", [this] { exec("UPDATE NORIX.CONFIG_NORIX SET PLANO_CONTAS_UNIFICADO = 1"); },
         [](D& d) { d.MainTable->FieldByName("CODIGO_EMPENHO")->SetAsString("3.1.01"); },
         "A Conta Contábil deve pertencer a um grupo do tipo 'Receitas' ou 'Não Operacionais' !"},
        // The account allows two cost objects: a title without one is refused, mandatory or not.
        {"no cost object with the unified chart", [] {}, nada,
         "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "},
        {"mandatory cost object", [this] {
             exec("UPDATE NORIX.CONFIG_NORIX SET PLANO_CONTAS_UNIFICADO = 0");
             exec("UPDATE NORIX_FIN.PARAMETROS SET OBRIGATORIO_OBJETO_CUSTO = 1 WHERE CODIGO_EMPRESA = 1");
         }, nada, "Objeto de Custo Obrigatório"},
        {"inactive issuer", [this] { exec("UPDATE NORIX_FIN.PARAMETROS SET OBRIGATORIO_OBJETO_CUSTO = 0"); },
         [](D& d) {
             d.MainTable->FieldByName("CODIGO_CLIENTE_EMITENTE")->SetAsFloat(112);
             d.MainTable->FieldByName("EMITENTE")->SetAsString("Comércio Encerrado Ltda");
         },
         "Atenção! Esse Emitente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "},
        {"billed origin", [] {}, [](D& d) { d.MainTable->FieldByName("ORIGEM")->SetAsString("F"); },
         "Não é possível incluir títulos com a Origem Faturamento!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        c.prepara();
        gravaNovo(c.ajusta, c.mensagem);
    }
    EXPECT_EQ(novos(), 0);
    // The unified chart with an allowed cost object saves.
    exec("UPDATE NORIX.CONFIG_NORIX SET PLANO_CONTAS_UNIFICADO = 1");
    gravaNovo([](D& d) { d.MainTable->FieldByName("CODIGO_OBJETO_CUSTO")->SetAsFloat(72); }, {});
    EXPECT_EQ(rows("SELECT CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, ORIGEM, MANUAL, USUARIO_CRIACAO FROM NORIX_FIN.TITULO_RECEBER "
                   "WHERE SEQUENCIAL_TITULO_RECEBER >= 9200"),
              (Rows{{72, "4.2.01", "D", 1, "NORIX_DEMO"}}));
}

TEST_F(Registro, AnInactiveCustomerIsRefusedWhenTyped)
{
    novo([&](D& d) {
        user.expectMessage("Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ")
            .withType(ui::mtError);
        gui::typeAndLeave(*d.DBEdit_Cliente, "112");
        user.verify();
        saiSemGravar(d);
    });
    EXPECT_EQ(novos(), 0);
}

TEST_F(Registro, AnAdvanceOfAThousandWithSixHundredPaidTakesFourHundredAndNoMore)
{
    const QString criado = Dia(-30);
    altera(8306, [&](D& d) {
        gui::typeAndLeave(*d.DBEdit_Valor, "400,01");
        user.expectMessage("Este título pertence a um Adiantamento de Fornecedores do dia " + criado
                           + ".A somatória dos ressarcimentos: 400,01 com valor compensado :600,00, ultrapassa o valor "
                             "do adiantamento:1000,00. Por Favor, verifique!");
        gui::click(*d.B_Grava);
        user.verify();
        gui::typeAndLeave(*d.DBEdit_Valor, "400");
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(committed("SELECT VALOR FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 8306"), (Rows{{400}}));
}

TEST_F(Registro, TheIssueDateOfAManualTitleLiesWithinFiveDays)
{
    const QString aviso = "Data de Emissão não permitida!\r Informe uma data entre " + Dia(-5) + " e " + Dia(0);
    for (int dias : {-6, 1}) {
        SCOPED_TRACE(dias);
        gravaNovo([&](D& d) { gui::typeAndLeave(*d.DBDate_Emissao, Dia(dias)); }, aviso);
    }
    EXPECT_EQ(novos(), 0);
    gravaNovo([&](D& d) { gui::typeAndLeave(*d.DBDate_Emissao, Dia(-5)); }, {});
    EXPECT_EQ(novos(), 1);
    // Without the parameter the date is not typed, and any date passes.
    exec("DELETE FROM NORIX_FIS.PARAMETRO_CONTABIL WHERE NOME = 'p$dias_emissao_titulo_avulso'");
    novo([&](D& d) {
        EXPECT_TRUE(d.DBDate_Emissao->ReadOnly());
        preenche(d);
        d.MainTable->FieldByName("DATA_EMISSAO")->SetAsDateTime(core::TDateTime(core::Date().value - 60));
        gui::typeAndLeave(*d.DBEdit_Numero, "NOVO-2");
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(novos(), 2);
}

// The days are fixed: the subject is the calendar (a Wednesday holiday, weekends at a month's and a
// year's end), which nothing here compares with today.
TEST_F(Registro, ATitleOfAnInvoiceOrCteIsLinkedOnceAndAHolidayDueDateMoves)
{
    exec("INSERT INTO NORIX_FIN.FERIADO (DATA, DESCRICAO) VALUES (TO_DATE('01/05/2030', 'DD/MM/YYYY'), 'Trabalho')");
    auto& l = lista();
    l.avulsa = true;
    l.notaAvulsaAberta = true;
    l.vNotaFaturada = 7101;
    l.cte = true;
    l.id_cte = 55;
    novo([&](D& d) {
        preenche(d);
        gui::typeAndLeave(*d.DBDate_VencimentoOriginal, "01/05/2030");   // a Wednesday holiday
        gui::click(*d.B_Grava);
        EXPECT_TRUE(erros.isEmpty()) << erros.join(" | ").toStdString();
    });
    const auto guardado = [this] {
        return committed("SELECT TO_CHAR(DATA_VENCIMENTO, 'DD/MM/YYYY'), TO_CHAR(DATA_VENCIMENTO_ORIGINAL, 'DD/MM/YYYY') "
                         "FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 9200");
    };
    EXPECT_EQ(guardado(), (Rows{{"02/05/2030", "01/05/2030"}}));
    const auto vinculos = [this] {
        return committed("SELECT (SELECT COUNT(*) FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER "
                         "= 9200 AND SEQUENCIAL_NOTA_SAIDA = 7101 AND SEQUENCIAL_PEDIDO IS NULL), (SELECT COUNT(*) FROM "
                         "NORIX_FIS.CTE_TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 9200 AND ID_CTE = 55) FROM DUAL");
    };
    EXPECT_EQ(vinculos(), (Rows{{1, 1}}));
    // Saved again, on a Saturday: the links stay one each, the date goes to Monday.
    ASSERT_TRUE(l.Q_Titulo_Receber->Locate("CHAVE", 9200));
    user.onModal(QStringLiteral("TF_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm& f) {
        auto& d = static_cast<D&>(f);
        gui::typeAndLeave(*d.DBDate_Vencimento, "04/05/2030");
        gui::click(*d.B_Grava);
        return ui::mrNone;
    });
    gui::click(*l.B_Altera);
    EXPECT_EQ(guardado(), (Rows{{"06/05/2030", "01/05/2030"}}));
    EXPECT_EQ(vinculos(), (Rows{{1, 1}}));
    // A weekend at a month's end goes into the next month; at a year's end into the next year, past
    // its first day when that is a holiday.
    exec("INSERT INTO NORIX_FIN.FERIADO (DATA, DESCRICAO) VALUES (TO_DATE('01/01/2029', 'DD/MM/YYYY'), 'Ano Novo')");
    const std::pair<const char*, const char*> fimDeSemana[] = {
        {"30/03/2030", "01/04/2030"}, {"31/05/2031", "02/06/2031"}, {"31/12/2033", "02/01/2034"}, {"31/12/2028", "02/01/2029"}};
    for (const auto& [digitado, prorrogado] : fimDeSemana) {
        ASSERT_TRUE(l.Q_Titulo_Receber->Locate("CHAVE", 9200));
        user.onModal(QStringLiteral("TF_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm& f) {
            auto& d = static_cast<D&>(f);
            gui::typeAndLeave(*d.DBDate_Vencimento, QString::fromLatin1(digitado));
            gui::click(*d.B_Grava);
            return ui::mrNone;
        });
        gui::click(*l.B_Altera);
        EXPECT_EQ(guardado(), (Rows{{prorrogado, "01/05/2030"}})) << digitado;
    }
}

TEST_F(Registro, AnAccountOfACorrespondentBankMovesTheTitleToTheCorrespondent)
{
    altera(8301, [&](D& d) {
        gui::typeAndLeave(*d.DBEdit_Banco, "756");
        EXPECT_EQ(d.DBEdit_NomeBanco->Text(), "Sicoob");
        gui::typeAndLeave(*d.DBEdit_Conta, "77001");
        EXPECT_EQ(d.DBEdit_NomeConta->Text(), "Sicoob Cobrança");
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(committed("SELECT CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, BANCO_CORRESPONDENTE, SEQ_CONTA_CORRESPONDENTE "
                        "FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 8301"),
              (Rows{{1, 8101, 756, 8102}}));
    // A number the title's bank has no account for is refused, whatever other banks have.
    altera(8303, [&](D& d) {
        gui::typeAndLeave(*d.DBEdit_Banco, "756");
        gui::typeAndLeave(*d.DBEdit_Conta, "55001");   // an account of bank 1, not of 756
        EXPECT_TRUE(d.DBEdit_NomeConta->Text().isEmpty());
        user.expectMessage("Conta corrente inválida ou não pertence ao banco informado!");
        gui::click(*d.B_Grava);
        user.verify();
        saiSemGravar(d);
    });
    EXPECT_EQ(committed("SELECT SEQUENCIAL_CONTA_CORRENTE FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 8303"),
              (Rows{{QVariant()}}));
}

TEST_F(Registro, ABankCollectionTakesTheSpeciesBankAndItsInterestAndFineByMethod)
{
    struct Caso {
        const char* metodo;
        double mora, multa;
    };
    exec("UPDATE NORIX_FIN.ESPECIE_COBRANCA SET PERCENTUAL_MORA_DIARIA = 2, MULTA = 2 WHERE ID_ESPECIE_COBRANCA = 1");
    for (const Caso& c : {Caso{"METODO_C", 2, 20}, Caso{"METODO_A", 20, 2}}) {
        SCOPED_TRACE(c.metodo);
        exec("UPDATE NORIX.CONFIG_NORIX SET CALCULO_MORA = :M, CALCULO_MULTA = :M", {QString::fromLatin1(c.metodo)});
        novo([&](D& d) {
            gui::typeAndLeave(*d.DBEdit_EspecieCobranca, "1");
            EXPECT_EQ(d.DBEdit_NomeEspecieCobranca->Text(), "Boleto bancário");
            EXPECT_EQ(d.DBEdit_Banco->Text(), "1");
            EXPECT_TRUE(d.DBEdit_Banco->ReadOnly());
            gui::typeAndLeave(*d.DBEdit_Valor, "1000");
            EXPECT_DOUBLE_EQ(d.MainTable->FieldByName("MORA_DIARIA")->AsFloat(), c.mora);
            EXPECT_DOUBLE_EQ(d.MainTable->FieldByName("MULTA")->AsFloat(), c.multa);
            EXPECT_TRUE(d.DBEdit_Mora->ReadOnly());
            saiSemGravar(d);
        });
    }
}

} // namespace

// Instalments are new titles of the user who makes them, made now, manual as their source and, from
// a title awaiting approval, awaiting their own: a user who sees only his own titles finds them,
// and none passes as approved.
TEST_F(Registro, InstalmentsAreTheUsersAndAwaitApprovalAsTheirSource)
{
    novo([&](D& d) {
        preenche(d);
        gui::typeAndLeave(*d.DBEdit_Numero, QStringLiteral("200-1"));
        user.onModal("TF_GerarParcelasContasReceber", [&](ui::TForm& f) {
            auto& p = static_cast<TF_GerarParcelasContasReceber&>(f);
            gui::typeAndLeave(*p.Edit1, "2");
            user.expectMessage("Confirma a criação das parcelas?").answer(ui::mrYes);
            user.expectMessage("Parcelas geradas com sucesso !");
            gui::click(*p.B_OK);
            user.verify();
            gui::click(*p.B_Sair);
            return ui::mrNone;
        });
        gui::click(*d.b_parcela);
        saiSemGravar(d);
    });
    EXPECT_EQ(committed("SELECT NUMERO_TITULO, USUARIO_CRIACAO, TRUNC(DATA_CRIACAO) - TRUNC(SYSDATE), MANUAL, SITUACAO_APROVACAO "
                        "FROM NORIX_FIN.TITULO_RECEBER WHERE NUMERO_TITULO LIKE '200-%' ORDER BY NUMERO_TITULO"),
              (Rows{{"200-02", "NORIX_DEMO", 0, 1, "P"}, {"200-03", "NORIX_DEMO", 0, 1, "P"}, {"200-1", "NORIX_DEMO", 0, 1, "P"}}));
    exec("UPDATE NORIX_RH.FUNCIONARIO SET VISUALIZAR_TITULO_RECEBER = 0 WHERE USERNAME = 'NORIX_DEMO'");
    listaTudo();
    for (const char* numero : {"200-02", "200-03"}) {
        ASSERT_TRUE(lista().MainTable->Locate("NUMERO_TITULO", QLatin1String(numero))) << numero;
        EXPECT_EQ(lista().MainTable->FieldByName("DESCRICAO_SITUACAO_APROVACAO")->AsString(), "Pendente") << numero;
    }
}

// The issuer, cost-object and account searches offer their rows, fill the row from the pick, and the
// title saves what was picked.
TEST_F(Registro, TheIssuerCostObjectAndAccountSearchesFillTheTitle)
{
    ui::Application->CreateForm(F_PesquisaGlobal);
    ui::Application->CreateForm(F_PesquisaGlobal5);
    exec("INSERT INTO NORIX_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CONTA, DESCRICAO, POSSUI_CENTRO_CUSTO, ATIVA, "
         "CODIGO_EMPRESA) VALUES (501, '4.2.01', 'Receitas financeiras', 1, 1, 1)");
    for (const char* o : {"(71, 'Loja Centro', 1)", "(72, 'Loja Sul', 1)", "(73, 'Loja Norte', 1)", "(74, 'Loja Fechada', 0)"})
        exec(QStringLiteral("INSERT INTO NORIX_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES %1").arg(o));
    exec("INSERT INTO NORIX_FIS.CONTA_CONTABIL_OBJETO_CUSTO (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (501, 71)");
    exec("INSERT INTO NORIX_FIS.CONTA_CONTABIL_OBJETO_CUSTO (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (501, 72)");
    // A second account of bank 1 under the same number as 8101.
    exec("INSERT INTO NORIX_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, NUMERO_CONTA, DIGITO, NOME, SEQUENCIAL_AGENCIA, "
         "CODIGO_EMPRESA, ATIVA) VALUES (8103, '55001', '4', 'BB Movimento', 3102, 1, 'S')");
    exec("UPDATE NORIX.CONFIG_NORIX SET PLANO_CONTAS_UNIFICADO = 1");
    exec("UPDATE NORIX_FIN.PARAMETROS SET OBRIGATORIO_OBJETO_CUSTO = 1 WHERE CODIGO_EMPRESA = 1");
    // The scripted user picks the row whose `coluna` holds `valor`, after reading what is listed.
    const auto escolhe = [&](const QString& dialogo, const QString& coluna, const QVariant& valor, QStringList& listados) {
        user.onModal(dialogo, [=, &listados](ui::TForm&) {
            db::TQuery* q = dialogo == QLatin1String("TF_PesquisaGlobal") ? F_PesquisaGlobal->Query : F_PesquisaGlobal5->Query;
            for (q->First(); !q->Eof(); q->Next())
                listados << q->FieldByName(coluna)->AsString();
            EXPECT_TRUE(q->Locate(coluna, valor)) << coluna.toStdString();
            return ui::mrOk;
        });
    };
    QStringList emitentes, objetos, contas, repetidas;
    novo([&](D& d) {
        gui::typeAndLeave(*d.DBEdit_Empresa, "1");   // its parameters show the cost object
        preenche(d);
        gui::typeAndLeave(*d.DBEdit_Banco, "1");
        escolhe("TF_PesquisaGlobal5", "Código", 111, emitentes);
        gui::click(*d.b_Emitente);
        EXPECT_EQ(d.DBEdit_NomeEmitente->Text(), "Frigorífico Vale Verde S.A.");
        // The account lists two objects: only those are offered.
        escolhe("TF_PesquisaGlobal5", "Código", 72, objetos);
        gui::click(*d.b_ObjetoCusto);
        EXPECT_EQ(d.DBEdit_ObjetoCusto->Text(), "72");
        escolhe("TF_PesquisaGlobal", "ID", 8103, contas);
        gui::click(*d.b_Conta);
        EXPECT_EQ(d.DBEdit_Conta->Text(), "55001");
        EXPECT_EQ(d.DBEdit_NomeConta->Text(), "BB Movimento");
        // A typed number two accounts share asks for the account through the same search.
        d.MainTable->FieldByName("NUMERO_CONTA")->Clear();
        user.expectMessage("Existem várias contas correntes com o número informado..\r Informe a conta corrente "
                           "desejada na pesquisa a seguir!");
        escolhe("TF_PesquisaGlobal", "ID", 8103, repetidas);
        gui::typeAndLeave(*d.DBEdit_Conta, "55001");
        user.verify();
        gui::click(*d.B_Grava);
    });
    EXPECT_TRUE(emitentes.contains("111") && emitentes.contains("110"));
    objetos.sort();
    EXPECT_EQ(objetos, (QStringList{"71", "72"}));
    // Bank 1's accounts only, in both searches.
    QStringList doBanco;
    for (const auto& linha : rows("SELECT C.SEQUENCIAL_CONTA_CORRENTE FROM NORIX_FIN.CONTA_CORRENTE C JOIN NORIX_FIN.AGENCIA A "
                                  "ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA WHERE A.CODIGO_BANCO = 1"))
        doBanco << linha[0].toString();
    doBanco.sort();
    contas.sort();
    repetidas.sort();
    EXPECT_EQ(contas, doBanco);
    EXPECT_EQ(repetidas, doBanco);
    EXPECT_FALSE(doBanco.contains("8102"));
    EXPECT_EQ(committed("SELECT CODIGO_CLIENTE_EMITENTE, CODIGO_OBJETO_CUSTO, SEQUENCIAL_CONTA_CORRENTE FROM "
                        "NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER >= 9200"),
              (Rows{{111, 72, 8103}}));
    // Without the unified chart every active object is offered.
    exec("UPDATE NORIX.CONFIG_NORIX SET PLANO_CONTAS_UNIFICADO = 0");
    objetos.clear();
    novo([&](D& d) {
        gui::typeAndLeave(*d.DBEdit_Empresa, "1");
        escolhe("TF_PesquisaGlobal5", "Código", 73, objetos);
        gui::click(*d.b_ObjetoCusto);
        EXPECT_EQ(d.DBEdit_ObjetoCusto->Text(), "73");
        saiSemGravar(d);
    });
    QStringList ativos;
    for (const auto& linha : rows("SELECT CODIGO_OBJETO_CUSTO FROM NORIX_GER.OBJETO_CUSTO WHERE ATIVO = 1"))
        ativos << linha[0].toString();
    objetos.sort();
    ativos.sort();
    EXPECT_EQ(objetos, ativos);
    EXPECT_FALSE(objetos.contains("74"));
    core::FreeAndNil(F_PesquisaGlobal);
    core::FreeAndNil(F_PesquisaGlobal5);
}

// The account search finds what the user reads in its list, a name in any case or a number, and
// Down in its search text then Enter takes the second row found.
TEST_F(Registro, TheAccountSearchFindsNamesAndNumbersAndDownThenEnterTakesTheSecondRow)
{
    ui::Application->CreateForm(F_PesquisaGlobal);
    exec("INSERT INTO NORIX_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, NUMERO_CONTA, DIGITO, NOME, SEQUENCIAL_AGENCIA, "
         "CODIGO_EMPRESA, ATIVA) VALUES (8103, '55001', '4', 'BB Movimento', 3102, 1, 'S')");
    TF_PesquisaGlobal& f = *F_PesquisaGlobal;
    const auto ids = [&] {
        QStringList out;
        for (f.Query->First(); !f.Query->Eof(); f.Query->Next())
            out << f.Query->FieldByName("ID")->AsString();
        f.Query->First();
        out.sort();
        return out;
    };
    QString segundo;
    novo([&](D& d) {
        preenche(d);
        gui::typeAndLeave(*d.DBEdit_Banco, "1");
        user.onModal("TF_PesquisaGlobal", [&](ui::TForm&) {
            gui::type(*f.Word_Search, "movimento");
            gui::pressKey(*f.Word_Search, ui::VK_F3);
            EXPECT_EQ(ids(), (QStringList{"3101", "8103"}));
            gui::type(*f.Word_Search, "55001");
            gui::pressKey(*f.Word_Search, ui::VK_F3);
            EXPECT_EQ(ids(), (QStringList{"8101", "8103"}));
            f.Query->Next();
            segundo = f.Query->FieldByName("Nome")->AsString();
            f.Query->First();
            gui::pressKey(*f.Word_Search, ui::VK_DOWN);
            gui::pressKey(*f.Word_Search, ui::VK_RETURN);
            return ui::mrNone;
        });
        gui::click(*d.b_Conta);
        EXPECT_EQ(d.DBEdit_NomeConta->Text(), segundo);
        saiSemGravar(d);
    });
    EXPECT_FALSE(segundo.isEmpty());
    core::FreeAndNil(F_PesquisaGlobal);
}

// Instalments of a saved title: "100-1" due the next 10 January, three more every 30 days across
// February (of a leap year or not), open whatever the source's settlement, their keys in key list
// 33; No makes nothing, a second OK stops at the first number that exists; on closing, the list
// shows the open titles again.
TEST_F(Registro, InstalmentsCopyTheTitleEveryThirtyDaysAndStopAtAnExistingNumber)
{
    const QDate hoje = core::Date().date();
    QDate primeira(hoje.year(), 1, 10);
    if (primeira <= hoje)
        primeira = primeira.addYears(1);
    const auto vencimento = [&](int parcela) { return primeira.addDays(30 * parcela).toString(QStringLiteral("dd/MM/yyyy")); };
    const auto parcelas = [this] {
        return committed("SELECT NUMERO_TITULO, TO_CHAR(DATA_VENCIMENTO_ORIGINAL, 'DD/MM/YYYY'), "
                         "TO_CHAR(DATA_VENCIMENTO, 'DD/MM/YYYY'), VALOR, DATA_BAIXA, VALOR_RECEBIDO, USUARIO_BAIXA "
                         "FROM NORIX_FIN.TITULO_RECEBER WHERE NUMERO_TITULO LIKE '100-%' ORDER BY DATA_VENCIMENTO_ORIGINAL");
    };
    novo([&](D& d) {
        preenche(d);
        gui::typeAndLeave(*d.DBEdit_Numero, QStringLiteral("100-1"));
        gui::typeAndLeave(*d.DBDate_VencimentoOriginal, vencimento(0));
        ASSERT_TRUE(d.b_parcela->Visible());
        user.onModal("TF_GerarParcelasContasReceber", [&](ui::TForm& f) {
            auto& p = static_cast<TF_GerarParcelasContasReceber&>(f);
            EXPECT_EQ(p.Lb_Valor->Caption(), "500,00");
            EXPECT_EQ(p.RadioGroup1->ItemIndex(), 1);
            EXPECT_EQ(p.Edit2->Text(), "30");
            // The source was saved before the dialog opened; it is settled meanwhile.
            exec("UPDATE NORIX_FIN.TITULO_RECEBER SET DATA_BAIXA = TRUNC(SYSDATE), VALOR_RECEBIDO = 500, "
                 "USUARIO_BAIXA = 'NORIX_DEMO' WHERE NUMERO_TITULO = '100-1'");
            gui::typeAndLeave(*p.Edit1, "3");
            user.expectMessage("Confirma a criação das parcelas?").answer(ui::mrNo);
            gui::click(*p.B_OK);
            user.verify();
            EXPECT_EQ(parcelas().size(), 1);
            user.expectMessage("Confirma a criação das parcelas?").answer(ui::mrYes);
            user.expectMessage("Parcelas geradas com sucesso !");
            gui::click(*p.B_OK);
            user.verify();
            user.expectMessage("Confirma a criação das parcelas?").answer(ui::mrYes);
            user.expectMessage("Operação não permitida! Já existe um título a receber com este mesmo número, cliente, "
                               "data emissão, espécie e empresa!");
            gui::click(*p.B_OK);
            user.verify();
            gui::click(*p.B_Sair);
            return ui::mrNone;
        });
        gui::click(*d.b_parcela);
        // The detail shows the last instalment.
        EXPECT_EQ(d.DBEdit_Numero->Text(), "100-04");
        EXPECT_EQ(d.gerou_parcela, 1);
        saiSemGravar(d);
    });
    const QVariant baixa = value("SELECT DATA_BAIXA FROM NORIX_FIN.TITULO_RECEBER WHERE NUMERO_TITULO = '100-1'");
    const Rows linhas = parcelas();
    ASSERT_EQ(linhas.size(), 4);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(linhas[i], (QVariantList{QStringLiteral("100-0%1").arg(i + 1), vencimento(i), vencimento(i), 500, QVariant(), 0,
                                           QVariant()}));
    EXPECT_FALSE(baixa.isNull());
    // Key list 33 is the session's own.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX.CLAUSULA_IN C JOIN NORIX_FIN.TITULO_RECEBER T ON "
                        "T.SEQUENCIAL_TITULO_RECEBER = C.NUMERO WHERE C.CHAVE = 33 AND T.NUMERO_TITULO LIKE '100-0%'"),
              (Rows{{3}}));
    // Back on the list: the open titles of every company, searched again.
    auto& l = lista();
    EXPECT_TRUE(l.CheckBox1->Checked());
    EXPECT_FALSE(l.CheckBox2->Checked());
    EXPECT_EQ(l.Combo_Empresa->KeyValue().toInt(), 0);
    EXPECT_TRUE(l.Q_Titulo_Receber->Active());
    EXPECT_TRUE(l.Q_Titulo_Receber->Locate("NUMERO_TITULO", "100-03"));
}
