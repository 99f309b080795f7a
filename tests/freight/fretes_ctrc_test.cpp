// The road freight bills on the host's demo database (company 2 without CT-e: pending bill 101 and
// printed bill 100; company 1 with CT-e in homologation): the list by state, a new bill typed in
// the editor and read back, the save rules, numbering by mode, transported invoices of one
// species, delete, cancel and release checked bill by bill, and the bill form printed to a file.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <sqlite3.h>

#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "freight/U_Frete_CTRC_Nota.h"
#include "freight/U_Fretes_CTRC.h"
#include "freight/U_Fretes_CTRC_Detalhe.h"
#include "freight/U_Fretes_CTRC_Titulo.h"
#include "host/DemoDatabase.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "server/Engine.h"
#include "tests/freight/fretes_fixture.h"

namespace {

using namespace fretetest;

class FretesCTRC : public FretesDemoTest {
protected:
    void TearDown() override
    {
        lista.reset();
        FretesDemoTest::TearDown();
    }
    void empresa(int codigo) { exec("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(:1); END;", {codigo}); }
    // No title of the demo left, so the ones a bill makes are counted alone: their payments first,
    // as the database refuses a paid title's delete.
    void semTitulos()
    {
        for (const char* tabela : {"NORIX_FIN.PAGAMENTO_TITULO", "NORIX_FIN.ITEM_PAGAMENTO_ELETRONICO", "NORIX_FIN.TITULO_PAGAR",
                                   "NORIX_FIN.LIQUIDACAO_TITULO_RECEBER", "NORIX_FIN.RECEBIMENTO_TITULO",
                                   "NORIX_FIN.RECEBIMENTO_TITULO_CHEQUE", "NORIX_FIN.TITULO_RECEBER"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabela)));
    }

    TF_Fretes_CTRC& abre()
    {
        lista.reset(core::Create<TF_Fretes_CTRC>(nullptr));
        lista->Show();
        QCoreApplication::processEvents();
        return *lista;
    }
    QList<int> numeros()
    {
        QList<int> out;
        db::TQuery* q = lista->Q_Fretes;
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName("NUMERO_CTRC")->AsInteger();
        return out;
    }
    void seleciona(std::initializer_list<int> ids)
    {
        lista->DBGrid1->SelectedRows().Clear();
        for (int id : ids) {
            ASSERT_TRUE(lista->Q_Fretes->Locate("ID_FRETE_CTRC", id)) << id;
            lista->DBGrid1->SelectedRows().SetCurrentRowSelected(true);
        }
    }
    void noEditor(ui::TControl& botao, const std::function<void(TF_Fretes_CTRC_Detalhe&)>& acao)
    {
        int vistas = 0;
        user.onModal("TF_Fretes_CTRC_Detalhe", [&](ui::TForm& f) {
            ++vistas;
            acao(static_cast<TF_Fretes_CTRC_Detalhe&>(f));
            return ui::mrNone;
        });
        gui::click(botao);
        EXPECT_EQ(vistas, 1);
    }

    core::Owned<TF_Fretes_CTRC> lista;
};

TEST_F(FretesCTRC, ListsTheCompanysBillsOfTheDayByTheStatesTicked)
{
    auto& l = abre();
    EXPECT_EQ(l.Caption(), "Conhecimento de Transportes Rodoviário de Cargas");
    EXPECT_FALSE(l.b_liberar_emissao->Visible());
    EXPECT_EQ(numeros(), (QList<int>{101}));
    EXPECT_EQ(l.Q_Fretes->FieldByName("NOME_DESTINATARIO")->AsString(), "Distribuidora Paulista de Carnes Ltda");
    EXPECT_EQ(l.Q_Fretes->FieldByName("PAGO_PAGAR")->AsString(), "Pago");
    EXPECT_EQ(l.Q_Fretes->FieldByName("CODIGO_NATUREZA_OPERACAO")->AsString(), "6352");
    EXPECT_TRUE(l.B_Print->Enabled());
    EXPECT_FALSE(l.B_Libera->Enabled());
    gui::toggle(*l.cbImpressos);
    EXPECT_EQ(numeros(), (QList<int>{100, 101}));
    ASSERT_TRUE(l.Q_Fretes->Locate("NUMERO_CTRC", 100));
    EXPECT_FALSE(l.B_Print->Enabled());
    EXPECT_TRUE(l.B_Libera->Enabled());
    EXPECT_TRUE(l.B_Cancela->Enabled());
    EXPECT_FALSE(l.B_Exclui->Enabled());
    gui::toggle(*l.cbImpressos);
    gui::toggle(*l.cbPendentes);
    EXPECT_EQ(numeros(), QList<int>{});
}

// The period counts whole days whatever the hour a bill was issued at: the first day from midnight,
// the last one to its end, nothing of the day before or after.
TEST_F(FretesCTRC, ThePeriodTakesItsFirstAndLastDaysWhole)
{
    struct Emitido { int numero; const char* quando; };
    for (const Emitido& e : {Emitido{201, "TRUNC(SYSDATE) - 11 + 1439 / 1440"}, Emitido{202, "TRUNC(SYSDATE) - 10"},
                             Emitido{203, "TRUNC(SYSDATE) - 5 + 1439 / 1440"}, Emitido{204, "TRUNC(SYSDATE) - 4"}})
        exec(QStringLiteral("INSERT INTO NORIX_PEC.FRETE_CTRC (ID_FRETE_CTRC, CODIGO_EMPRESA, NUMERO_CTRC, DATA_EMISSAO, SITUACAO, "
                            "ID_ENTIDADE_REMETENTE, ID_ENTIDADE_DESTINATARIO, ID_NATUREZA_CARGA, ID_CIDADE_COLETA, ID_CIDADE_ENTREGA) "
                            "SELECT :1, 2, :2, %1, 'P', 9611, 9612, 1, 4115200, 3550308 FROM DUAL")
                 .arg(QLatin1String(e.quando)),
             {9700 + e.numero, e.numero});
    auto& l = abre();
    const double hoje = l.AdrockDateTimeEdit1->Date().value;
    gui::typeAndLeave(*l.AdrockDateTimeEdit1, core::DateToStr(core::TDateTime(hoje - 10)));
    gui::typeAndLeave(*l.AdrockDateTimeEdit2, core::DateToStr(core::TDateTime(hoje - 5)));
    EXPECT_EQ(numeros(), (QList<int>{202, 203}));
    ASSERT_TRUE(l.Q_Fretes->Locate("NUMERO_CTRC", 203));
    EXPECT_EQ(l.Q_Fretes->FieldByName("DATA_EMISSAO")->AsDateTime().value, hoje - 5);
}

// The SQLite plan of the statement the list sent last, as the engine runs it.
QString planoDaLista(server::Session& s, const TF_Fretes_CTRC& l)
{
    const auto traducao = s.engine().translator().translate(l.Q_Fretes->SQL.Text());
    const QByteArray sql = ("EXPLAIN QUERY PLAN " + traducao->sqlite.value(0)).toUtf8();
    sqlite3_stmt* plano = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(s.handle(), sql.constData(), -1, &plano, nullptr), SQLITE_OK);
    QStringList passos;
    while (plano && sqlite3_step(plano) == SQLITE_ROW)
        passos << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(plano, 3)));
    sqlite3_finalize(plano);
    return passos.join(u'\n');
}

// A period of a few bills is read by the issue date and sorted, a full one walks the company's
// numbers: the same bills in number order either way.
TEST_F(FretesCTRC, APeriodListsItsBillsInNumberOrderWhetherFewOrMany)
{
    // 250 pending bills over the 20 days before today, numbered against the order they are written.
    auto frete = session_->prepare(QStringLiteral(
        "INSERT INTO NORIX_PEC.FRETE_CTRC (ID_FRETE_CTRC, CODIGO_EMPRESA, NUMERO_CTRC, DATA_EMISSAO, SITUACAO, "
        "ID_ENTIDADE_REMETENTE, ID_ENTIDADE_DESTINATARIO, ID_NATUREZA_CARGA, ID_CIDADE_COLETA, ID_CIDADE_ENTREGA) "
        "VALUES (:K + 20000, 2, 5249 - :K, TRUNC(SYSDATE) - 1 - MOD(:K, 20), 'P', 9611, 9612, 1, 4115200, 3550308)"));
    for (int k = 0; k < 250; ++k) {
        frete->bind(QStringLiteral("K"), k);
        frete->execute();
    }
    session_->commit();
    auto& l = abre();
    const double hoje = l.AdrockDateTimeEdit1->Date().value;
    struct Caso { int desde, ate; QList<int> esperados; const char* indice; };
    QList<int> doDia3, todos{101};
    for (int k = 249; k >= 0; --k) {
        todos << 5249 - k;
        if (k % 20 == 2)
            doDia3 << 5249 - k;
    }
    for (const Caso& c : {Caso{3, 3, doDia3, "IX_FRETE_CTRC_EMISSAO"}, Caso{20, 0, todos, "IX_FRETE_CTRC_EMPRESA"}}) {
        gui::typeAndLeave(*l.AdrockDateTimeEdit1, core::DateToStr(core::TDateTime(hoje - c.desde)));
        gui::typeAndLeave(*l.AdrockDateTimeEdit2, core::DateToStr(core::TDateTime(hoje - c.ate)));
        EXPECT_EQ(numeros(), c.esperados) << c.desde;
        const std::string plano = planoDaLista(*session_, l).toStdString();
        EXPECT_THAT(plano, testing::HasSubstr(std::string("USING INDEX NORIX_PEC.") + c.indice)) << c.desde;
        // Every table the bill joins is reached by its key, none read whole for each bill.
        EXPECT_THAT(plano, testing::Not(testing::HasSubstr("SCAN "))) << c.desde;
    }
}

// Sender, recipient, cargo nature, price and weight typed as a user would: the CFOP follows the
// two states, the freight the weight at the price per tonne, and the row reaches the table.
TEST_F(FretesCTRC, ANewBillIsTypedWithItsFreightAndCFOPAndSaved)
{
    auto& l = abre();
    noEditor(*l.B_Novo, [&](TF_Fretes_CTRC_Detalhe& d) {
        EXPECT_EQ(d.Caption(), "Detalhes Fretes");
        EXPECT_EQ(d.DBEditNumero->Text(), "1");   // no CT-e: every other mode numbers 1
        EXPECT_EQ(d.MainTable->FieldByName("QUEMPAGA")->AsInteger(), 0);
        EXPECT_EQ(d.MainTable->FieldByName("TIPO_PRECO")->AsInteger(), 3);
        EXPECT_EQ(d.MainTable->FieldByName("SERIE")->AsString(), "U");
        gui::typeAndLeave(*d.DBEditRemetente, "9611");
        EXPECT_EQ(d.LabelNomeRemetente->Caption(), "Frigorífico Exemplo S.A.");
        EXPECT_EQ(d.LabelUFRemetente->Caption(), "PR");
        gui::typeAndLeave(*d.DBEditDestinatario, "9612");
        EXPECT_EQ(d.MainTable->FieldByName("UF_DESTINATARIO")->AsString(), "SP");
        EXPECT_EQ(d.MainTable->FieldByName("ENDERECO_DESTINATARIO")->AsString(), "Avenida do Estado 4500");
        gui::typeAndLeave(*d.DBEditPeso, "12345");
        gui::typeAndLeave(*d.DBEditPrecoFrete, "1");
        EXPECT_EQ(d.LabelPrecoFrete->Caption(), QStringLiteral("SÃO PAULO - CAPITAL"));
        EXPECT_DOUBLE_EQ(d.MainTable->FieldByName("VALOR_SUBTOTAL")->AsFloat(), 987.60);
        EXPECT_EQ(d.MainTable->FieldByName("TIPO_PRECO")->AsInteger(), 1);
        d.PageControl1->SetActivePage(d.TabSheet2);
        gui::typeAndLeave(*d.DBEditColeta, "4115200");
        gui::typeAndLeave(*d.DBEditEntrega, "3550308");
        d.PageControl1->SetActivePage(d.TabSheet3);
        gui::typeAndLeave(*d.DBEditNatureza, "1");
        EXPECT_EQ(d.MainTable->FieldByName("CODIGO_NATUREZA_OPERACAO")->AsString(), "6352");
        d.PageControl1->SetActivePage(d.TabSheet1);
        gui::typeAndLeave(*d.DBEditBase, "987,60");
        gui::typeAndLeave(*d.DBEditAliquota, "12");
        EXPECT_DOUBLE_EQ(d.MainTable->FieldByName("VALOR_ICMS")->AsFloat(), 118.51);   // 118.512, to the cent
        d.MainTable->FieldByName("OBSERVACAO")->SetAsString("carga resfriada");
        gui::pressKey(d, 119);   // F8 anywhere: the company's standard observation as a new line
        EXPECT_EQ(d.MainTable->FieldByName("OBSERVACAO")->AsString(), "carga resfriada\r\nCARGA SEGURADA CONFORME APOLICE DA EMPRESA");
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(rows("SELECT NUMERO_CTRC, SITUACAO, QUEMPAGA, TIPO_PRECO, VALOR_SUBTOTAL, BASE_CALCULO, VALOR_ICMS, VALOR_TOTAL, "
                   "CODIGO_NATUREZA_OPERACAO, OBSERVACAO, LIBERADO, SITUACAO_CTE, ALTERADO, CODIGO_EMPRESA "
                   "FROM NORIX_PEC.FRETE_CTRC WHERE ID_FRETE_CTRC = 9701"),
              (Rows{{1, "P", 0, 1, 987.6, 987.6, 118.51, 987.6, 6352, "CARGA RESFRIADA\r\nCARGA SEGURADA CONFORME APOLICE DA EMPRESA", 0, "D",
                     QVariant(), 2}}));
    EXPECT_TRUE(user.messages().isEmpty()) << user.messages().join(" | ").toStdString();
}

// The rules of every save, each refusing with its message and keeping the row in the editor;
// an edited bill records who changed it.
TEST_F(FretesCTRC, TheSaveRulesRefuseWhatIsMissingOrWrong)
{
    struct Caso {
        const char* campo;
        QVariant valor;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"NUMERO_CTRC", QVariant(), "É necessário Informar o número CTRC!"},
        {"ID_ENTIDADE_DESTINATARIO", 0, "O campo Entidade do Destinatário não foi informado!"},
        {"ID_NATUREZA_CARGA", 0, "O campo Natureza Carga não foi informado!"},
        {"CODIGO_NATUREZA_OPERACAO", QVariant(), "O campo CFOP não foi informado!"},
        {"CODIGO_NATUREZA_OPERACAO", "5202", ""},                         // an outgoing CFOP passes
        {"CODIGO_NATUREZA_OPERACAO", "1352", "Natureza de Operação inexistente !"},
        {"OBSERVACAO", QString(200, u'A'), ""},
    };
    auto& l = abre();
    for (const Caso& c : casos) {
        ASSERT_TRUE(l.Q_Fretes->Locate("ID_FRETE_CTRC", 9611));
        if (*c.mensagem)
            user.expectMessage(QString::fromUtf8(c.mensagem));
        noEditor(*l.B_Altera, [&](TF_Fretes_CTRC_Detalhe& d) {
            d.MainTable->Edit();
            d.MainTable->FieldByName(QString::fromLatin1(c.campo))->SetValue(c.valor);
            gui::click(*d.B_Grava);
            if (*c.mensagem) {
                EXPECT_TRUE(d.Visible()) << c.campo;
                d.Cancela();
                d.Close();
            }
        });
        user.verify();
    }
    EXPECT_EQ(rows("SELECT CODIGO_NATUREZA_OPERACAO, ALTERADO, USUARIO_ALTERACAO, NUMERO_CTRC FROM NORIX_PEC.FRETE_CTRC "
                   "WHERE ID_FRETE_CTRC = 9611"),
              (Rows{{5202, 1, "NORIX_DEMO", 101}}));
}

// With CT-e the save rules ask for more; the insurance data added to the observation must fit the
// form's 390 characters.
TEST_F(FretesCTRC, CTeAndTheFormAskMoreOfASave)
{
    exec("UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_CTE = 1, IDENTIFICACAO_AMBIENTE_CTE = 2 WHERE CODIGO_EMPRESA = 2");
    auto& l = abre();
    EXPECT_TRUE(l.b_liberar_emissao->Visible());
    ASSERT_TRUE(l.Q_Fretes->Locate("ID_FRETE_CTRC", 9611));
    user.expectMessage("É necessário Informar a Situação Tributária do ICMS!");
    noEditor(*l.B_Altera, [&](TF_Fretes_CTRC_Detalhe& d) {
        gui::click(*d.B_Grava);
        EXPECT_EQ(d.PageControl1->ActivePage(), d.TabSheet1);
        d.Cancela();
        d.Close();
    });
    exec("UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_CTE = 0 WHERE CODIGO_EMPRESA = 2");
    l.AbreParametros();
    user.expectMessageContaining("não cabe no formulário do CTRC");
    noEditor(*l.B_Altera, [&](TF_Fretes_CTRC_Detalhe& d) {
        d.MainTable->Edit();
        d.MainTable->FieldByName("OBSERVACAO")->SetAsString(QString(200, u'B'));
        d.MainTable->FieldByName("SEGURADORA")->SetAsString(QString(60, u'S'));
        d.MainTable->FieldByName("NUMERO_APOLICE")->SetAsString(QString(30, u'1'));
        d.MainTable->FieldByName("AVERBACAO")->SetAsString(QString(40, u'2'));
        d.MainTable->FieldByName("NUMERO_RNTRC")->SetAsString(QString(20, u'3'));
        gui::click(*d.B_Grava);
        EXPECT_EQ(d.PageControl1->ActivePage(), d.TabSheet2);
        d.Cancela();
        d.Close();
    });
    EXPECT_EQ(rows("SELECT OBSERVACAO FROM NORIX_PEC.FRETE_CTRC WHERE ID_FRETE_CTRC = 9611"), (Rows{{"CARGA RESFRIADA"}}));
}

// The number a new bill proposes, by the company's CT-e mode, and the number it is saved with.
TEST_F(FretesCTRC, ANewBillIsNumberedByTheCompanysMode)
{
    struct Caso {
        int cte, ambiente, controla;
        int esperado;
    };
    exec("UPDATE NORIX_PEC.FRETE_CTRC SET CODIGO_EMPRESA = 1, NUMERO_CTRC = 40 WHERE ID_FRETE_CTRC = 9612");
    exec("INSERT INTO NORIX_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO) VALUES (1, 2, 700)");
    const Caso casos[] = {
        {0, 0, 1, 1},       // no CT-e
        {1, 2, 1, 102},     // homologation, numbers of the company's own bills
        {1, 2, 0, 102},     // homologation across companies that keep no numbers of their own
        {1, 1, 1, 701},     // production: the CT-e number of the server
    };
    for (const Caso& c : casos) {
        exec("UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_CTE = :1, IDENTIFICACAO_AMBIENTE_CTE = :2, CONTROLA_CTRC_EMPRESA = :3 "
             "WHERE CODIGO_EMPRESA = 2",
             {c.cte, c.ambiente, c.controla});
        exec("UPDATE NORIX_VEN.PARAMETROS SET CONTROLA_CTRC_EMPRESA = 1 WHERE CODIGO_EMPRESA = 1");
        auto& l = abre();
        noEditor(*l.B_Novo, [&](TF_Fretes_CTRC_Detalhe& d) {
            EXPECT_EQ(d.DBEditNumero->Text(), QString::number(c.esperado)) << c.cte << c.ambiente << c.controla;
            user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
            d.Close();
        });
    }
}

// Two stations propose the same number; the one that saves second is numbered again under the lock.
TEST_F(FretesCTRC, ANumberTakenMeanwhileIsTakenAgainWhenSaved)
{
    exec("UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_CTE = 1, IDENTIFICACAO_AMBIENTE_CTE = 2 WHERE CODIGO_EMPRESA = 2");
    exec("UPDATE NORIX_PEC.FRETE_CTRC SET ID_CIDADE_COLETA = 4115200 WHERE ID_FRETE_CTRC = 9611");
    auto& l = abre();
    noEditor(*l.B_Novo, [&](TF_Fretes_CTRC_Detalhe& d) {
        EXPECT_EQ(d.DBEditNumero->Text(), "102");
        exec("UPDATE NORIX_PEC.FRETE_CTRC SET NUMERO_CTRC = 102 WHERE ID_FRETE_CTRC = 9612");
        d.NumeraNaGravacao();
        EXPECT_EQ(d.MainTable->FieldByName("NUMERO_CTRC")->AsInteger(), 103);
        user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
        d.Close();
    });
}

// A bill's invoices share one species; a paper invoice is never the company's own.
TEST_F(FretesCTRC, TransportedInvoicesAreOfOneSpecies)
{
    auto& l = abre();
    ASSERT_TRUE(l.Q_Fretes->Locate("ID_FRETE_CTRC", 9611));
    noEditor(*l.B_Altera, [&](TF_Fretes_CTRC_Detalhe& d) {
        d.PageControl1->SetActivePage(d.TabSheet3);
        user.onModal("TF_Frete_CTRC_Nota", [&](ui::TForm& f) {
            auto& n = static_cast<TF_Frete_CTRC_Nota&>(f);
            EXPECT_EQ(n.MainTable->FieldByName("MODELO_NF")->AsString(), "55");
            gui::click(*n.cxRadioEspecie->Buttons(1));
            EXPECT_TRUE(n.Panel_1A->Visible());
            EXPECT_EQ(n.ClientHeight(), 321);
            n.MainTable->FieldByName("NUMERO_DOCUMENTO")->SetValue(555);
            n.MainTable->FieldByName("SERIE")->SetValue("1");
            n.MainTable->FieldByName("VALOR_TOTAL_NF")->SetValue(1500.5);
            gui::click(*n.B_Grava);
            return ui::mrNone;
        });
        gui::click(*d.B_Adiciona);
        user.onModal("TF_Frete_CTRC_Nota", [&](ui::TForm& f) {
            auto& n = static_cast<TF_Frete_CTRC_Nota&>(f);
            n.MainTable->FieldByName("CHAVE_ACESSO_NFE")->SetValue(QString(44, u'4'));
            n.MainTable->FieldByName("NOTA_FISCAL_PROPRIA")->SetValue(0);
            user.expectMessage("Não é possível inserir a nota com a espécie informada, pois já existe(m) nota(s) cadastras "
                               "com a espécie NF Modelo 1A!\rSomente é possível inserir notas com a mesma espécie.");
            gui::click(*n.B_Grava);
            n.Cancela();
            n.Close();
            return ui::mrNone;
        });
        gui::click(*d.B_Adiciona);
        EXPECT_EQ(d.Q_FreteCTRCNota->RecordCount(), 1);
        d.Close();
    });
    EXPECT_EQ(rows("SELECT MODELO_NF, NOTA_FISCAL_PROPRIA, NUMERO_DOCUMENTO, VALOR_TOTAL_NF FROM NORIX_PEC.FRETE_CTRC_NOTA "
                   "WHERE ID_FRETE_CTRC = 9611"),
              (Rows{{"1A", 0, 555, 1500.5}}));
}

// The party searches offer the entities of the types set up for the connected user only.
TEST_F(FretesCTRC, ThePartySearchOffersTheUsersEntityTypesOnly)
{
    exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, ATIVA) VALUES (9614, 9614, 'Fornecedor de Embalagens', 1)");
    exec("INSERT INTO NORIX_VEN.RELACIONAMENTO_ENTIDADE (ID_RELACIONAMENTO_ENTIDADE, ID_ENTIDADE, ID_TIPO_ENTIDADE) "
         "VALUES (9614, 9614, 2)");
    exec("INSERT INTO NORIX_VEN.SETUP_ENTIDADE (ID_SETUP_ENTIDADE, USERNAME) VALUES (2, 'OUTRO_USUARIO')");
    exec("INSERT INTO NORIX_VEN.ITEM_SETUP_ENTIDADE (ID_ITEM_SETUP_ENTIDADE, ID_SETUP_ENTIDADE, ID_TIPO_ENTIDADE) VALUES (2, 2, 2)");
    auto& l = abre();
    ASSERT_TRUE(l.Q_Fretes->Locate("ID_FRETE_CTRC", 9611));
    QList<int> oferecidas;
    noEditor(*l.B_Altera, [&](TF_Fretes_CTRC_Detalhe& d) {
        user.onModal("TF_PesquisaGlobal2", [&](ui::TForm&) {
            db::TQuery* q = F_PesquisaGlobal2->Query;
            for (q->First(); !q->Eof(); q->Next())
                oferecidas << q->Fields(0)->AsInteger();
            EXPECT_TRUE(q->Locate(QStringLiteral("Código"), 9613));
            return ui::mrOk;
        });
        gui::click(*d.b_consignatario);
        EXPECT_EQ(d.LabelNomeConsignatario->Caption(), QStringLiteral("Açougue Joinvillense Ltda"));
        d.Cancela();
        d.Close();
    });
    std::sort(oferecidas.begin(), oferecidas.end());
    EXPECT_EQ(oferecidas, (QList<int>{9611, 9612, 9613}));   // not 9614, another user's type
}

// A ticked rural box shows the property field; the sender's property replaces the sender's address
// and state on the labels, the recipient's becomes the delivery address and state (and so the
// CFOP); unticking clears the property.
TEST_F(FretesCTRC, RuralPropertiesGiveTheAddressesAndUntickingClearsThem)
{
    auto& l = abre();
    ASSERT_TRUE(l.Q_Fretes->Locate("ID_FRETE_CTRC", 9611));
    noEditor(*l.B_Altera, [&](TF_Fretes_CTRC_Detalhe& d) {
        EXPECT_FALSE(d.DBEditPropRemetente->Visible());
        EXPECT_FALSE(d.b_prop_destinatario->Visible());
        gui::toggle(*d.CBRuralRemetente);
        EXPECT_TRUE(d.DBEditPropRemetente->Visible());
        EXPECT_TRUE(d.b_prop_remetente->Visible());
        QStringList oferecidas;
        user.onModal("TF_PesquisaGlobal2", [&](ui::TForm&) {
            db::TQuery* q = F_PesquisaGlobal2->Query;
            for (q->First(); !q->Eof(); q->Next())
                oferecidas << q->Fields(0)->AsString();
            EXPECT_TRUE(q->Locate("Chave", 9611));
            return ui::mrOk;
        });
        gui::pressKey(*d.DBEditPropRemetente, ui::VK_F3);
        EXPECT_EQ(oferecidas, QStringList{"FAZENDA SANTA RITA"});   // the sender's own only
        EXPECT_EQ(d.LabelEndRemetente->Caption(), "FAZENDA SANTA RITA");
        EXPECT_EQ(d.LabelCidRemetente->Caption(), "Cascavel");
        EXPECT_EQ(d.LabelUFRemetente->Caption(), "PR");
        EXPECT_EQ(d.LabelCNPJRemetente->Caption(), "22.333.444/0001-55  9087654321");
        gui::toggle(*d.CBRuralDestinatario);
        gui::typeAndLeave(*d.DBEditPropDestinatario, "9612");
        EXPECT_EQ(d.DBEditEndDestinatario->Text(), "SITIO BOA ESPERANCA");
        EXPECT_EQ(d.DBEditCidDestinatario->Text(), QStringLiteral("MARINGÁ"));
        EXPECT_EQ(d.DBEditUFDestinatario->Text(), "PR");
        d.PageControl1->SetActivePage(d.TabSheet3);
        gui::typeAndLeave(*d.DBEditNatureza, "2");
        EXPECT_EQ(d.DBEditCFOP->Text(), "5352");   // Paraná to Paraná now
        gui::click(*d.B_Grava);
    });
    const QString sql = "SELECT PROPRIEDADE_RURAL_REMETENTE, ID_PROPRIEDADE_REMETENTE, PROPRIEDADE_RURAL_DESTINATARIO, "
                        "ID_PROPRIEDADE_DESTINATARIO, ENDERECO_DESTINATARIO, CIDADE_DESTINATARIO, UF_DESTINATARIO, "
                        "CODIGO_NATUREZA_OPERACAO FROM NORIX_PEC.FRETE_CTRC WHERE ID_FRETE_CTRC = 9611";
    EXPECT_EQ(rows(sql), (Rows{{1, 9611, 1, 9612, "SITIO BOA ESPERANCA", QStringLiteral("MARINGÁ"), "PR", 5352}}));

    ASSERT_TRUE(l.Q_Fretes->Locate("ID_FRETE_CTRC", 9611));
    noEditor(*l.B_Altera, [&](TF_Fretes_CTRC_Detalhe& d) {
        EXPECT_TRUE(d.DBEditPropDestinatario->Visible());
        EXPECT_EQ(d.LabelEndRemetente->Caption(), "FAZENDA SANTA RITA");   // the property, as it opens
        EXPECT_EQ(d.LabelCNPJDestinatario->Caption(), "33.444.555/0001-66  9011223344");
        gui::toggle(*d.CBRuralDestinatario);
        EXPECT_FALSE(d.DBEditPropDestinatario->Visible());
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(rows(sql), (Rows{{1, 9611, 0, QVariant(), "SITIO BOA ESPERANCA", QStringLiteral("MARINGÁ"), "PR", 5352}}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// The vehicle group's searches and checks: a state that does not exist stops, a fleet vehicle
// fills and locks brand and plates and leaves the plate city to type; carrier and driver names
// follow their codes; the tax situation opens the reduction rate only where it reduces.
TEST_F(FretesCTRC, TheVehicleCarrierDriverTripAndTaxSituationAreChosenAndSaved)
{
    auto& l = abre();
    ASSERT_TRUE(l.Q_Fretes->Locate("ID_FRETE_CTRC", 9611));
    noEditor(*l.B_Altera, [&](TF_Fretes_CTRC_Detalhe& d) {
        user.expectMessage("Unidade de Federação não localizada! Verifique se foi informada corretamente.")
            .withType(ui::mtInformation);
        gui::typeAndLeave(*d.DBEditUFPlaca, "XX");
        EXPECT_EQ(d.ActiveControl(), d.DBEditUFPlaca);
        user.onModal("TF_PesquisaGlobal", [&](ui::TForm& f) {
            auto& p = static_cast<TF_PesquisaGlobal&>(f);
            EXPECT_TRUE(p.Query->Locate("UF", "SC"));
            gui::click(*p.B_OK);
            return ui::mrNone;
        });
        gui::click(*d.b_uf_placa);
        EXPECT_EQ(d.DBEditUFPlaca->Text(), "SC");

        user.expectMessage("O veículo informado não existe cadastrado no módulo patrimonial!").withType(ui::mtError);
        gui::typeAndLeave(*d.DBEditVeiculo, "77");
        EXPECT_EQ(d.ActiveControl(), d.DBEditVeiculo);
        EXPECT_TRUE(d.DBEditMarca->Enabled());
        user.onModal("TF_PesquisaGlobal2", [&](ui::TForm&) {
            EXPECT_TRUE(F_PesquisaGlobal2->Query->Locate(QStringLiteral("Código"), 9611));
            return ui::mrOk;
        });
        gui::pressKey(*d.DBEditVeiculo, ui::VK_F3);
        EXPECT_EQ(d.LabelVeiculo->Caption(), "CAVALO MECANICO FH 540 ABC1D23");
        EXPECT_EQ(d.DBEditPlaca->Text(), "ABC1D23");
        EXPECT_EQ(d.DBEditUFPlaca->Text(), "PR");
        EXPECT_EQ(d.DBEditPlacaCarreta->Text(), "XYZ9A87");
        for (ui::TControl* c : std::initializer_list<ui::TControl*>{d.DBEditMarca, d.DBEditPlaca, d.DBEditUFPlaca,
                                                                   d.b_uf_placa, d.DBEditPlacaCarreta})
            EXPECT_FALSE(c->Enabled()) << c->Name().toStdString();
        EXPECT_EQ(d.ActiveControl(), d.DBEditCidadePlaca);
        gui::typeAndLeave(*d.DBEditCidadePlaca, "4115200");
        EXPECT_EQ(d.LabelCidadePlaca->Caption(), QStringLiteral("MARINGÁ - PR"));

        user.onModal("TF_PesquisaGlobal", [&](ui::TForm& f) {
            auto& p = static_cast<TF_PesquisaGlobal&>(f);
            EXPECT_TRUE(p.Query->Locate(QStringLiteral("Código"), 9701));
            gui::click(*p.B_OK);
            return ui::mrNone;
        });
        gui::click(*d.b_transportadora);
        EXPECT_EQ(d.DBTextTransportadora->Caption(), "Transportes Boiadeiro Ltda");
        gui::typeAndLeave(*d.DBEditMotorista, "991");
        EXPECT_EQ(d.DBTextMotorista->Caption(), "Carlos Motorista");
        user.onModal("TF_PesquisaGlobal2", [&](ui::TForm&) {
            EXPECT_TRUE(F_PesquisaGlobal2->Query->Locate(QStringLiteral("Código"), 9611));
            return ui::mrOk;
        });
        gui::click(*d.b_viagem);
        EXPECT_EQ(d.DBEditViagem->Text(), "9611");
        EXPECT_EQ(d.ActiveControl(), d.DBEditViagem);

        const std::pair<const char*, bool> situacoes[] = {{"020", true}, {"000", false}};
        for (auto [codigo, reduz] : situacoes) {
            user.onModal("TF_PesquisaGlobal2", [&](ui::TForm&) {
                EXPECT_TRUE(F_PesquisaGlobal2->Query->Locate(QStringLiteral("Código"), codigo));
                return ui::mrOk;
            });
            gui::click(*d.b_sit_trib);
            EXPECT_EQ(d.DBEditAliqReducao->Enabled(), reduz) << codigo;
        }
        gui::typeAndLeave(*d.DBEditSitTrib, "020");
        EXPECT_TRUE(d.DBEditAliqReducao->Enabled());
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(rows("SELECT CODIGO_VEICULO, MARCA_VEICULO, PLACA, UF_PLACA, PLACA_CARRETA, ID_CIDADE_PLACA, TRANSPORTADORA, "
                   "CODIGO_MOTORISTA, ID_VIAGEM_TRANSPORTADORA, SITUACAO_TRIBUTACAO_ICMS FROM NORIX_PEC.FRETE_CTRC "
                   "WHERE ID_FRETE_CTRC = 9611"),
              (Rows{{9611, "VOLVO", "ABC1D23", "PR", "XYZ9A87", 4115200, 9701, 991, 9611, "020"}}));
    // The list's row after the save names them as the form prints them.
    ASSERT_TRUE(l.Q_Fretes->Locate("ID_FRETE_CTRC", 9611));
    EXPECT_EQ(l.Q_Fretes->FieldByName("NOME_MOTORISTA")->AsString(), "Carlos Motorista");
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Each selected bill is checked first and all go or none does: a printed bill among the
// selection keeps the others too.
TEST_F(FretesCTRC, DeleteChecksEveryBillAndDeletesAllOrNone)
{
    exec("UPDATE NORIX_PEC.FRETE_CTRC SET SITUACAO = 'P' WHERE ID_FRETE_CTRC = 9612");
    exec("INSERT INTO NORIX_PEC.FRETE_CTRC (ID_FRETE_CTRC, CODIGO_EMPRESA, NUMERO_CTRC, DATA_EMISSAO, SITUACAO, "
         "ID_ENTIDADE_REMETENTE, ID_ENTIDADE_DESTINATARIO, ID_NATUREZA_CARGA, ID_CIDADE_COLETA, ID_CIDADE_ENTREGA) "
         "SELECT 9613, 2, 102, TRUNC(SYSDATE), 'I', 9611, 9612, 1, 4115200, 3550308 FROM DUAL");
    // An invoice the bill carries, which goes with it.
    exec("INSERT INTO NORIX_PEC.FRETE_CTRC_NOTA (ID_FRETE_CTRC_NOTA, ID_FRETE_CTRC, MODELO_NF, NUMERO_DOCUMENTO) "
         "VALUES (1, 9611, '1A', 321)");
    auto& l = abre();
    gui::toggle(*l.cbImpressos);
    seleciona({9613, 9611, 9612});
    user.expectMessage("O frete 102 não está em situação que permita esta operação!");
    gui::click(*l.B_Exclui);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX_PEC.FRETE_CTRC WHERE ID_FRETE_CTRC IN (9611, 9612, 9613)"), (Rows{{3}}));
    seleciona({9611, 9612});
    user.expectMessage("Deseja excluir registro?").answer(ui::mrYes);
    gui::click(*l.B_Exclui);
    EXPECT_EQ(rows("SELECT ID_FRETE_CTRC FROM NORIX_PEC.FRETE_CTRC WHERE ID_FRETE_CTRC IN (9611, 9612, 9613)"),
              (Rows{{9613}}));
    EXPECT_EQ(support::rowsNaming(*session_, "ID_FRETE_CTRC", 9611, "NORIX_PEC.FRETE_CTRC"), QStringList());
    EXPECT_EQ(numeros(), (QList<int>{102}));
}

// A form that cannot go out leaves the bill pending, without its entry invoice.
TEST_F(FretesCTRC, AFailedPrintLeavesTheBillPending)
{
    auto& l = abre();
    l.RDprint1->ArquivoSaida = QStringLiteral("/nonexistent-folder/ctrc.prn");
    seleciona({9611});
    gui::click(*l.B_Print);
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros.first().startsWith("Não foi possível gravar o arquivo")) << erros.first().toStdString();
    EXPECT_EQ(rows("SELECT SITUACAO, SEQUENCIAL_NOTA_ENTRADA FROM NORIX_PEC.FRETE_CTRC WHERE ID_FRETE_CTRC = 9611"),
              (Rows{{"P", QVariant()}}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX_MAT.NOTA_ENTRADA WHERE CODIGO_FORNECEDOR = 500 AND ORIGEM = 'F'"), (Rows{{0}}));
}

// Printing marks the bill printed after the server made its entry invoice; cancelling and
// returning to pending go through the server too, for every selected bill.
TEST_F(FretesCTRC, PrintCancelAndReleaseReachTheDatabase)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("ctrc.prn");
    auto& l = abre();
    l.RDprint1->ArquivoSaida = arquivo;
    seleciona({9611});
    gui::click(*l.B_Print);
    ASSERT_TRUE(erros.isEmpty()) << erros.join(" | ").toStdString();
    ASSERT_EQ(l.RDprint1->Paginas().size(), 1u) << user.messages().join(" | ").toStdString();
    const QStringList pagina = l.RDprint1->Texto(1);
    ASSERT_GE(pagina.size(), 46);
    EXPECT_EQ(pagina.at(2).mid(76, 6), "000101");
    EXPECT_EQ(pagina.at(8).mid(12).trimmed(), "Frigorifico Exemplo S.A.");
    EXPECT_EQ(pagina.at(21).mid(14, 1), "X");
    EXPECT_TRUE(pagina.at(39).contains("CARGA RESFRIADA"));
    // On paper no text of the form runs into the next one on its line (types of other sizes
    // take their own widths).
    QStringList sobrepostos;
    for (int linha = 1; linha <= 48; ++linha) {
        std::vector<std::tuple<double, double, QString>> trechos;
        for (const rpt::TTextoMatricial& t : l.RDprint1->Paginas().front()) {
            if (t.linha != linha)
                continue;
            const double largura = t.texto.size() / double(t.fonte);
            const double inicio = t.direita ? t.coluna / 10.0 - largura : (t.coluna - 1) / 10.0;
            trechos.emplace_back(inicio, inicio + largura, t.texto);
        }
        std::sort(trechos.begin(), trechos.end());
        for (std::size_t i = 1; i < trechos.size(); ++i)
            if (std::get<1>(trechos[i - 1]) > std::get<0>(trechos[i]) + 1e-9)
                sobrepostos << QStringLiteral("%1: '%2' / '%3'").arg(linha).arg(std::get<2>(trechos[i - 1]), std::get<2>(trechos[i]));
    }
    EXPECT_TRUE(sobrepostos.isEmpty()) << sobrepostos.join(u'\n').toStdString();
    // The observation rows 40 to 46 at 8 lines per inch, the rest of the form at 6.
    for (auto [linha, lpp] : {std::pair{39, 6}, {40, 8}, {46, 8}, {47, 6}})
        EXPECT_EQ(l.RDprint1->LinhasPorPolegada(linha), lpp) << linha;
    EXPECT_TRUE(QFile::exists(arquivo));
    EXPECT_EQ(rows("SELECT F.SITUACAO, N.VALOR_TOTAL, N.CODIGO_FORNECEDOR FROM NORIX_PEC.FRETE_CTRC F, NORIX_MAT.NOTA_ENTRADA N "
                   "WHERE F.ID_FRETE_CTRC = 9611 AND N.SEQUENCIAL_NOTA_ENTRADA = F.SEQUENCIAL_NOTA_ENTRADA"),
              (Rows{{"I", 1022.6, 500}}));

    gui::toggle(*l.cbImpressos);
    seleciona({9611, 9612});
    user.expectMessage("Deseja Realmente Cancelar o CTRC ???").answer(ui::mrYes);
    gui::click(*l.B_Cancela);
    EXPECT_EQ(rows("SELECT ID_FRETE_CTRC, SITUACAO, SEQUENCIAL_NOTA_ENTRADA, USUARIO_CANCELAMENTO FROM NORIX_PEC.FRETE_CTRC "
                   "WHERE ID_FRETE_CTRC IN (9611, 9612) ORDER BY 1"),
              (Rows{{9611, "C", QVariant(), "NORIX_DEMO"}, {9612, "C", QVariant(), "NORIX_DEMO"}}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX_MAT.NOTA_ENTRADA WHERE CODIGO_FORNECEDOR = 500 AND ORIGEM = 'F'"), (Rows{{0}}));

    gui::toggle(*l.cbCancelados);
    seleciona({9611});
    user.expectMessage("Deseja Voltar o Frete para a Situação Pendente ???").answer(ui::mrYes);
    gui::click(*l.B_Libera);
    EXPECT_EQ(rows("SELECT SITUACAO, ALTERADO FROM NORIX_PEC.FRETE_CTRC WHERE ID_FRETE_CTRC = 9611"), (Rows{{"P", 1}}));
}

// With CT-e, a bill with a transported invoice is released for issue with its entry invoice and
// titles, its button then reads "Libera&r p/ Alteração" and returns it to pending, the entry
// invoice undone; an authorised bill is refused. The release asks for the receivable title's data
// whenever titles are configured, and refuses without them.
TEST_F(FretesCTRC, ABillReleasedForIssueIsReleasedBackForChange)
{
    exec("UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_CTE = 1, IDENTIFICACAO_AMBIENTE_CTE = 2 WHERE CODIGO_EMPRESA = 2");
    exec("UPDATE NORIX.CONFIG_NORIX SET GERAR_TITULO_FRETE_CTRC = 1");
    auto& l = abre();
    // The release button is the toolbar's last, whole inside the window.
    ASSERT_TRUE(l.b_liberar_emissao->Visible());
    EXPECT_LE(l.b_liberar_emissao->Left() + l.b_liberar_emissao->Width(), l.ClientWidth());
    // What a CT-e asks of the bill: its tax situation, its vehicle and a transported invoice.
    ASSERT_TRUE(l.Q_Fretes->Locate("ID_FRETE_CTRC", 9611));
    noEditor(*l.B_Altera, [&](TF_Fretes_CTRC_Detalhe& d) {
        gui::typeAndLeave(*d.DBEditSitTrib, "000");
        gui::typeAndLeave(*d.DBEditVeiculo, "9611");
        d.PageControl1->SetActivePage(d.TabSheet3);
        user.onModal("TF_Frete_CTRC_Nota", [&](ui::TForm& f) {
            auto& n = static_cast<TF_Frete_CTRC_Nota&>(f);
            n.MainTable->FieldByName("CHAVE_ACESSO_NFE")->SetValue(QString(44, u'4'));
            gui::click(*n.B_Grava);
            return ui::mrNone;
        });
        gui::click(*d.B_Adiciona);
        gui::click(*d.B_Grava);
    });
    ASSERT_TRUE(erros.isEmpty()) << erros.join(" | ").toStdString();
    ASSERT_EQ(rows("SELECT COUNT(*) FROM NORIX_PEC.FRETE_CTRC_NOTA WHERE ID_FRETE_CTRC = 9611"), (Rows{{1}}));
    const auto frete = [&] {
        return rows("SELECT SITUACAO, LIBERADO, SITUACAO_CTE, NVL2(SEQUENCIAL_NOTA_ENTRADA, 1, 0), "
                    "(SELECT COUNT(*) FROM NORIX_MAT.NOTA_ENTRADA WHERE CODIGO_FORNECEDOR = 500 AND ORIGEM = 'F'), "
                    "(SELECT COUNT(*) FROM NORIX_FIN.TITULO_PAGAR WHERE CODIGO_OBJETO_CUSTO = 1) "
                    "FROM NORIX_PEC.FRETE_CTRC WHERE ID_FRETE_CTRC = 9611");
    };
    const auto titulo = [&](const char* especie) {
        user.onModal("TF_Fretes_CTRC_Titulo", [especie](ui::TForm& f) {
            auto& t = static_cast<TF_Fretes_CTRC_Titulo&>(f);
            t.Edit1->SetText("1");
            t.Edit3->SetText(QString::fromLatin1(especie));
            gui::click(*t.B_OK);
            return ui::mrNone;
        });
    };
    ASSERT_TRUE(l.Q_Fretes->Locate("ID_FRETE_CTRC", 9611));
    ASSERT_EQ(l.b_liberar_emissao->Caption(), "Libera&r p/ Emissão");
    titulo("");
    user.expectMessage("Dados para o Titulo a Receber não informados!\rO frete não será impresso.").withType(ui::mtError);
    gui::click(*l.b_liberar_emissao);
    EXPECT_EQ(frete(), (Rows{{"P", 0, "D", 0, 0, 0}}));

    titulo("1");
    user.expectMessage("Frete(s) liberado(s) para emissão do CT-e!");
    gui::click(*l.b_liberar_emissao);
    EXPECT_EQ(frete(), (Rows{{"P", 1, "D", 1, 1, 1}}));

    ASSERT_TRUE(l.Q_Fretes->Locate("ID_FRETE_CTRC", 9611));
    ASSERT_EQ(l.b_liberar_emissao->Caption(), "Libera&r p/ Alteração");
    seleciona({9611});
    user.expectMessage("Deseja Liberar o Frete para alteração ???").answer(ui::mrYes);
    gui::click(*l.b_liberar_emissao);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(" | ").toStdString();
    EXPECT_EQ(frete(), (Rows{{"P", 0, "D", 0, 0, 0}}));
    EXPECT_EQ(rows("SELECT ALTERADO FROM NORIX_PEC.FRETE_CTRC WHERE ID_FRETE_CTRC = 9611"), (Rows{{1}}));
    ASSERT_TRUE(l.Q_Fretes->Locate("ID_FRETE_CTRC", 9611));
    EXPECT_EQ(l.b_liberar_emissao->Caption(), "Libera&r p/ Emissão");

    // Released again and authorised meanwhile: it stays released.
    titulo("1");
    user.expectMessage("Frete(s) liberado(s) para emissão do CT-e!");
    gui::click(*l.b_liberar_emissao);
    exec("UPDATE NORIX_PEC.FRETE_CTRC SET SITUACAO_CTE = 'A' WHERE ID_FRETE_CTRC = 9611");
    ASSERT_TRUE(l.Q_Fretes->Locate("ID_FRETE_CTRC", 9611));
    seleciona({9611});
    user.expectMessage("Deseja Liberar o Frete para alteração ???").answer(ui::mrYes);
    user.expectMessage("Não é possível Alterar o CTRC, pois o CTRC já está autorizado!").withType(ui::mtError);
    gui::click(*l.b_liberar_emissao);
    EXPECT_EQ(frete(), (Rows{{"P", 1, "A", 1, 1, 1}}));
}

// A print routine of its own is named in the configuration: the library has none, and nothing is
// generated or marked before that is found out.
TEST_F(FretesCTRC, AMissingPrintRoutineIsFoundBeforeAnythingIsGenerated)
{
    exec("UPDATE NORIX.CONFIG_NORIX SET IMPRIME_CTRC = 'ImprimeCTRCEspecial'");
    auto& l = abre();
    seleciona({9611});
    user.expectMessage("Não foi possível executar a impressão do(s) Conhecimento(s) de Transportes Rodoviário de Cargas!")
        .withType(ui::mtError);
    gui::click(*l.B_Print);
    EXPECT_EQ(rows("SELECT SITUACAO, SEQUENCIAL_NOTA_ENTRADA FROM NORIX_PEC.FRETE_CTRC WHERE ID_FRETE_CTRC = 9611"),
              (Rows{{"P", QVariant()}}));
}

// Who the titles go to decides what the dialog asks and what the server receives: a group payer
// (C) an entry invoice and payable title, titles configured (G) the payable and the receivable
// groups, a third party (T) the receivable title alone.
TEST_F(FretesCTRC, TheTitlesFollowWhoPaysTheBill)
{
    struct Caso {
        bool C, G, T;
        bool pagar, receber;           // groups shown
        const char* rotuloPagar;
        int pagos, recebidos;          // titles the server made
    };
    const Caso casos[] = {
        {false, true, false, true, true, "Título a Pagar", 1, 0},
        {true, false, false, true, false, "Nota de Entrada", 1, 0},
        {true, true, false, true, true, "Título a Pagar", 1, 1},
        {false, false, true, false, true, "", 0, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("C %1 G %2 T %3").arg(c.C).arg(c.G).arg(c.T).toStdString());
        semTitulos();
        exec("UPDATE NORIX_PEC.FRETE_CTRC SET SITUACAO = 'P', SEQUENCIAL_NOTA_ENTRADA = NULL WHERE ID_FRETE_CTRC = 9611");
        exec("UPDATE NORIX.CONFIG_NORIX SET GERAR_TITULO_FRETE_CTRC = :1", {c.G ? 1 : 0});
        exec("UPDATE NORIX_VEN.PARAMETROS SET GERAR_RECEBER_FRETE_TERCEIRO = :1 WHERE CODIGO_EMPRESA = 2", {c.T ? 1 : 0});
        // A group payer: the sender and the freight supplier are companies of the group.
        exec("UPDATE NORIX_FIS.EMPRESA SET CGC = :1 WHERE CODIGO_EMPRESA = 1", {c.C ? QVariant("22333444000155") : QVariant()});
        exec("UPDATE NORIX_MAT.FORNECEDOR SET ID_ENTIDADE = 9611 WHERE CODIGO_FORNECEDOR = 500");
        QTemporaryDir pasta;
        auto& l = abre();
        l.RDprint1->ArquivoSaida = pasta.filePath("ctrc.prn");
        seleciona({9611});
        int dialogos = 0;
        user.onModal("TF_Fretes_CTRC_Titulo", [&](ui::TForm& f) {
            ++dialogos;
            auto& t = static_cast<TF_Fretes_CTRC_Titulo&>(f);
            EXPECT_EQ(t.Panel1->Visible(), c.pagar);
            EXPECT_EQ(t.Panel2->Visible(), c.receber);
            if (c.pagar)
                EXPECT_EQ(t.Panel1->Caption(), QString::fromUtf8(c.rotuloPagar));
            t.Edit1->SetText("1");
            t.Edit3->SetText("1");
            gui::click(*t.B_OK);
            return ui::mrNone;
        });
        gui::click(*l.B_Print);
        EXPECT_EQ(dialogos, 1);
        EXPECT_TRUE(erros.isEmpty()) << erros.join(" | ").toStdString();
        EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX_FIN.TITULO_PAGAR WHERE CODIGO_OBJETO_CUSTO = 1"), (Rows{{c.pagos}}));
        EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER WHERE ID_ESPECIE_COBRANCA = 1"), (Rows{{c.recebidos}}));
        EXPECT_EQ(rows("SELECT SITUACAO FROM NORIX_PEC.FRETE_CTRC WHERE ID_FRETE_CTRC = 9611"), (Rows{{"I"}}));
        lista.reset();
    }
}

// A due date of today is valid; yesterday's is refused with its message.
TEST_F(FretesCTRC, ADueDateOfTodayIsValid)
{
    exec("UPDATE NORIX.CONFIG_NORIX SET GERAR_TITULO_FRETE_CTRC = 1");
    auto& l = abre();
    seleciona({9611});
    user.onModal("TF_Fretes_CTRC_Titulo", [&](ui::TForm& f) {
        auto& t = static_cast<TF_Fretes_CTRC_Titulo&>(f);
        t.Vencimento_Pagar->SetDate(core::Date());
        t.VencimentoExit(t.Vencimento_Pagar);
        user.expectMessage("Data Inválida para o Vencimento");
        t.Vencimento_Pagar->SetDate(core::TDateTime(core::Date().value - 1));
        t.VencimentoExit(t.Vencimento_Pagar);
        user.expectMessage("Processo Cancelado!\rO frete não será impresso.");
        gui::click(*t.B_Cancela);
        return ui::mrNone;
    });
    gui::click(*l.B_Print);
    EXPECT_EQ(rows("SELECT SITUACAO FROM NORIX_PEC.FRETE_CTRC WHERE ID_FRETE_CTRC = 9611"), (Rows{{"P"}}));
}

// Under the unified chart each side's cost object follows its account's accounting account: the
// single linked object filled and locked, none without a cost centre, a free choice among the
// linked ones otherwise; the account search offers the company's leaf accounts only.
TEST_F(FretesCTRC, UnderTheUnifiedChartTheAccountDecidesTheCostObject)
{
    exec("UPDATE NORIX.CONFIG_NORIX SET GERAR_TITULO_FRETE_CTRC = 1, PLANO_CONTAS_UNIFICADO = 1");
    exec("UPDATE NORIX_VEN.PARAMETROS SET EMPENHO_FRETE = '3.1.01', EMPENHO_RECEBER_FE_FRETE = '3.1.02', "
         "OBJETO_CUSTO_RECEBER_FRETE = 1, ESPECIE_COBRANCA_FRETE = 1 WHERE CODIGO_EMPRESA = 2");
    exec("UPDATE NORIX_GER.EMPENHO SET ATIVO = 1, TIPO_EMPENHO_FINANCEIRO = 1 WHERE CODIGO_EMPENHO IN ('3.1.01', '3.1.02')");
    // 4.1.01: a leaf account of company 2 with a cost centre and two objects; 4.2.01 has no
    // accounting account of the company.
    exec("INSERT INTO NORIX_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CONTA, DESCRICAO, POSSUI_CENTRO_CUSTO, ATIVA, "
         "CODIGO_EMPRESA) VALUES (41, '4.1.01', 'Venda de mercadorias', 1, 1, 2)");
    exec("INSERT INTO NORIX_FIS.CONTA_CONTABIL_OBJETO_CUSTO (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (41, 2)");
    exec("INSERT INTO NORIX_FIS.CONTA_CONTABIL_OBJETO_CUSTO (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (41, 3)");
    semTitulos();
    QTemporaryDir pasta;
    auto& l = abre();
    l.RDprint1->ArquivoSaida = pasta.filePath("ctrc.prn");
    seleciona({9611});
    QStringList contas, objetos;
    const auto listados = [](QStringList& out, const char* coluna) {
        db::TQuery* q = F_PesquisaGlobal2->Query;
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName(QString::fromUtf8(coluna))->AsString();
    };
    user.onModal("TF_Fretes_CTRC_Titulo", [&](ui::TForm& f) {
        auto& t = static_cast<TF_Fretes_CTRC_Titulo&>(f);
        EXPECT_EQ(t.LabelContaReceber->Caption(), QStringLiteral("Conta Contábil"));
        // Payable 3.1.01: a cost centre and one object.
        EXPECT_EQ(t.Edit1->Text(), "2");
        EXPECT_EQ(t.LabelObjetoPagar->Caption(), QStringLiteral("Manutenção"));
        EXPECT_TRUE(t.Edit1->ReadOnly());
        EXPECT_FALSE(t.SpeedButton17->Enabled());
        // Receivable 3.1.02: no cost centre, the proposed object is taken away.
        EXPECT_EQ(t.Edit2->Text(), "");
        EXPECT_TRUE(t.Edit2->ReadOnly());
        EXPECT_FALSE(t.SpeedButton1->Enabled());

        user.onModal("TF_PesquisaGlobal2", [&](ui::TForm&) {
            listados(contas, "Código");
            EXPECT_TRUE(F_PesquisaGlobal2->Query->Locate(QStringLiteral("Código"), "4.1.01"));
            return ui::mrOk;
        });
        gui::click(*t.SpeedButton3);
        EXPECT_EQ(t.Edit4->Text(), "4.1.01");
        EXPECT_FALSE(t.Edit2->ReadOnly());
        EXPECT_TRUE(t.SpeedButton1->Enabled());
        user.onModal("TF_PesquisaGlobal2", [&](ui::TForm&) {
            listados(objetos, "Código");
            EXPECT_TRUE(F_PesquisaGlobal2->Query->Locate(QStringLiteral("Código"), 3));
            return ui::mrOk;
        });
        gui::pressKey(*t.Edit2, ui::VK_F3);
        EXPECT_EQ(t.Edit2->Text(), "3");
        EXPECT_EQ(t.LabelObjetoReceber->Caption(), QStringLiteral("Logística"));
        t.Vencimento_Pagar->SetDate(core::TDateTime(core::Date().value + 1));
        t.Vencimento_Receber->SetDate(core::TDateTime(core::Date().value + 1));
        gui::click(*t.B_OK);
        return ui::mrNone;
    });
    gui::click(*l.B_Print);
    EXPECT_EQ(contas, QStringList{"4.1.01"});
    EXPECT_EQ(objetos, (QStringList{"2", "3"}));
    EXPECT_EQ(rows("SELECT CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO FROM NORIX_FIN.TITULO_PAGAR"), (Rows{{2, "3.1.01"}}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();

    // A cargo nature that fixes the payable cost object keeps it whatever the account says.
    exec("UPDATE NORIX_PEC.NATUREZA_CARGA SET OBJETO_CUSTO_PAGAR = 1 WHERE ID_NATUREZA_CARGA = 1");
    exec("UPDATE NORIX_PEC.FRETE_CTRC SET SITUACAO = 'P' WHERE ID_FRETE_CTRC = 9611");
    lista.reset();
    auto& l2 = abre();
    seleciona({9611});
    user.onModal("TF_Fretes_CTRC_Titulo", [&](ui::TForm& f) {
        auto& t = static_cast<TF_Fretes_CTRC_Titulo&>(f);
        EXPECT_EQ(t.Edit1->Text(), "1");
        EXPECT_FALSE(t.Edit1->Enabled());
        user.expectMessage("Processo Cancelado!\rO frete não será impresso.");
        gui::click(*t.B_Cancela);
        return ui::mrNone;
    });
    gui::click(*l2.B_Print);
}

} // namespace
