// The boleto step after a send, by the remittance type of the titles' account: boletos made and
// stored locally ("SM"), registered at the registration service's peer ("PM"/"PA"), or none; card
// titles and return notes; a title whose nosso número cannot be made is reported and left out.
#include "tests/boletos/emissao_fixture.h"

#include "edoc/U_eDoc.h"
#include "framework/Componentes.h"
#include "tests/edoc/CancelamentoNFe.h"
#include "tests/edoc/DemoHost.h"
#include "tests/support/Gui.h"
#include "tests/support/net/RegistroBoletoPeer.h"

#include <QFile>

namespace {

// Runs the manager's boleto step over two authorised invoices and judges it by the progress log,
// the rows in TITULO_RECEBER_BOLETO and the titles the registration peer received.
// BoletosAposEnvio calls etapaBoletosAposEnvio directly on a query of the notes in key list 1, so
// its tests alter rows, commit and run the step. Printing goes through the scripted user, and the
// expected document is announced before the step starts. BoletosDemo reaches the same step through
// the window's own buttons, on the demo's load.
const char* const Token = "5c0f2a8e6b1d4c3a9e7f6b5a4d3c2b1a";
const char* const Cnpj = "12345678000195";

// Each invoice is a chain of rows: NF-e 9101, outgoing invoice 7101 and title 4101, and likewise
// 9102, 7102 and 4102. The tests recognise the titles by these keys.
class BoletosAposEnvio : public emissao::EmissaoTest {
protected:
    void SetUp() override
    {
        EmissaoTest::SetUp();
        qputenv("NORIX_BOLETO_REGISTRO_URL", peer.url().toUtf8());
        qputenv("NORIX_BOLETO_REGISTRO_TOKEN", Token);
        qputenv("NORIX_BOLETO_REGISTRO_CNPJ", Cnpj);
        qputenv("NORIX_BOLETO_REGISTRO_CA", QFile::encodeName(support::testCaFile()));
        exec("INSERT INTO NORIX_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (2, 'Cartão', 'CA')");
        exec("INSERT INTO NORIX_FIN.HOMOLOGACAO_BOLETO (ID_HOMOLOGACAO_BOLETO, ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE, "
             "HOMOLOGADO) VALUES (1, 1, 30, 1)");
        // Two authorised invoices with a title each; their notes are the manager's selection.
        nota(9101, 7101, 'A', 4101);
        nota(9102, 7102, 'A', 4102);
        session_->commit();
    }
    void TearDown() override
    {
        for (const char* s : {"NORIX_BOLETO_REGISTRO_URL", "NORIX_BOLETO_REGISTRO_TOKEN", "NORIX_BOLETO_REGISTRO_CNPJ",
                              "NORIX_BOLETO_REGISTRO_CA"})
            qunsetenv(s);
        EmissaoTest::TearDown();
    }
    // Writes the chain from NF-e to title for one invoice, without committing. notaSaida serves as
    // both key and number of the invoice, and it starts the title's document number, as in
    // "7101-1".
    void nota(int id, int notaSaida, char situacao, int chave, const QString& origem = "S")
    {
        exec("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, ORIGEM) "
             "VALUES (:1, :2, 1, :3, '1', :4)", {id, QString(QChar(situacao)), notaSaida, origem});
        exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, NOTA_SAIDA, "
             "CODIGO_CLIENTE, ID_ESPECIE_COBRANCA) VALUES (:1, 1, :2, :1, 10, 1)", {notaSaida, id});
        // The third argument keeps the titles apart: 150 + 4101 % 100 gives 151, and 4102 gives
        // 152. Keys exactly 100 apart would get the same value.
        titulo(chave, 341, 150 + chave % 100, QString::number(notaSaida) + "-1");
        exec("INSERT INTO NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA) "
             "VALUES (:1, :2)", {chave, notaSaida});
    }
    // The manager's boleto step over the notes, as the send runs it; its log.
    QString etapa(const QList<int>& notas = {9101, 9102})
    {
        // Emptied first, because a test can run the step several times and notes left from an
        // earlier run would join the selection.
        U_NORIX::LimpaClausulaIn(1);
        for (int n : notas)
            U_NORIX::InsereClausulaIn(1, n);
        session_->commit();
        ui::Application->CreateForm(F_eDoc);
        core::Owned<db::TQuery> selecao(CriaQuery(nullptr, "Q_Selecao", R"(SELECT N.ID_NOTA_FISCAL, N.SITUACAO, N.CODIGO_EMPRESA,
       N.ORIGEM, NULL LINHA_DIGITAVEL FROM NORIX_NFE.NOTA_FISCAL N
 WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1) ORDER BY 1)"));
        F_eDoc->etapaBoletosAposEnvio(selecao.get());
        const QString log = F_eDoc->RichProgresso->Lines()->Text();
        core::FreeAndNil(F_eDoc);
        return log;
    }
    QList<QVariantList> armazenados()
    {
        return rows("SELECT SEQUENCIAL_TITULO_RECEBER FROM NORIX_FIN.TITULO_RECEBER_BOLETO ORDER BY 1");
    }
    // Counts what is left in key lists 7, 9, 10, 12 and 13, which the tests expect to be empty
    // once the step ends. List 1 is not counted, because etapa itself fills it.
    int chavesRestantes()
    {
        return value("SELECT COUNT(*) FROM NORIX.CLAUSULA_IN WHERE CHAVE IN (7, 9, 10, 12, 13)").toInt();
    }
    support::RegistroBoletoPeer peer{Token, Cnpj};
};

// Null and "SM" make the boletos locally, "PM" and "PA" register them, and "XX" does neither. Both
// roads end with rows in TITULO_RECEBER_BOLETO, so the log, the printed file and the peer's list
// are what tell them apart.
TEST_F(BoletosAposEnvio, TheRemittanceTypeChoosesTheRoad)
{
    struct Caso {
        QVariant tipo;
        bool locais, registrados;
    };
    for (const Caso& c : {Caso{QVariant(), true, false}, Caso{"SM", true, false}, Caso{"PM", false, true},
                          Caso{"PA", false, true}, Caso{"XX", false, false}}) {
        SCOPED_TRACE(c.tipo.toString().toStdString());
        // Puts both titles back to having no boleto; otherwise rows stored by the case before
        // would still be found, and "XX" could not be seen to store nothing.
        exec("DELETE FROM NORIX_FIN.TITULO_RECEBER_BOLETO");
        exec("UPDATE NORIX_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = NULL");
        exec("UPDATE NORIX_FIN.CONTA_CORRENTE SET TIPO_REMESSA = :1 WHERE SEQUENCIAL_CONTA_CORRENTE = 30", {c.tipo});
        session_->commit();
        // The peer outlives the cases and its list keeps growing, so only the difference belongs
        // to this one: 2 for a registering case, 0 otherwise.
        const int antes = peer.registrados().size();
        if (c.registrados)
            user.expectPrintDocumentContaining("QUORVANEPlugBoleto.pdf");
        if (c.locais)
            user.expectPrintDocumentContaining("Merge.pdf");
        const QString log = etapa();
        EXPECT_EQ(log.contains("Iniciando geração e envio dos Boletos..."), c.locais) << log.toStdString();
        EXPECT_EQ(armazenados(), c.locais || c.registrados ? QList<QVariantList>({{4101}, {4102}}) : QList<QVariantList>())
            << log.toStdString();
        EXPECT_EQ(peer.registrados().size() - antes, c.registrados ? 2 : 0);
        EXPECT_EQ(log.contains("Incluindo Boletos no PlugBoleto. Por Favor, Aguarde..."), c.registrados);
        EXPECT_EQ(chavesRestantes(), 0);
    }
}

// The steps share one database state, so their order matters: each undoes the cause tested before
// it, leaving a single cause to decide the next result.
TEST_F(BoletosAposEnvio, CardTitlesAndReturnNotesTakeNoBoletoUnlessAsked)
{
    // A load whose notes are all card-paid: no boleto window at all.
    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET ID_ESPECIE_COBRANCA = 2");
    session_->commit();
    EXPECT_FALSE(etapa().contains("Iniciando geração e envio dos Boletos..."));
    EXPECT_TRUE(armazenados().isEmpty());

    // A return-entry note: boletos only when the materials parameters admit them.
    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET ID_ESPECIE_COBRANCA = 1");
    // With the collection kind back at 1, the "DE" origin is what stops the boletos; the parameter
    // then goes from 0 to 1 to let them through.
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET ORIGEM = 'DE'");
    exec("INSERT INTO NORIX_MAT.PARAMETRO_MATERIAIS (ID_PARAMETRO_MATERIAIS, CODIGO_EMPRESA, DEVOLUCAO_ENTRADA_BOLETO) VALUES (1, 1, 0)");
    session_->commit();
    EXPECT_FALSE(etapa().contains("Iniciando geração e envio dos Boletos..."));
    exec("UPDATE NORIX_MAT.PARAMETRO_MATERIAIS SET DEVOLUCAO_ENTRADA_BOLETO = 1");
    session_->commit();
    user.expectPrintDocumentContaining("Merge.pdf");
    EXPECT_TRUE(etapa().contains("Iniciando geração e envio dos Boletos..."));
    // Notes not authorised take none.
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'P', ORIGEM = 'S'");
    exec("DELETE FROM NORIX_FIN.TITULO_RECEBER_BOLETO");
    session_->commit();
    EXPECT_FALSE(etapa().contains("Iniciando geração e envio dos Boletos..."));
    EXPECT_TRUE(armazenados().isEmpty());
}

// One failing title must not stop the other: 4101 is numbered, registered and stored, while 4102
// only leaves a line in the log.
TEST_F(BoletosAposEnvio, ATitleWithoutItsNossoNumeroIsReportedAndNotRegistered)
{
    exec("UPDATE NORIX_FIN.CONTA_CORRENTE SET TIPO_REMESSA = 'PA' WHERE SEQUENCIAL_CONTA_CORRENTE = 30");
    // There is no WHERE, so 4101 loses its number too and has to be given a new one, which the
    // null check further down confirms.
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = NULL");
    // The second title has lost its bank: the database cannot number it.
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET CODIGO_BANCO = NULL, SEQUENCIAL_CONTA_CORRENTE = 30 "
         "WHERE SEQUENCIAL_TITULO_RECEBER = 4102");
    session_->commit();
    user.expectPrintDocumentContaining("QUORVANEPlugBoleto.pdf");
    const QString log = etapa();
    EXPECT_TRUE(log.contains("Título 4102: não foi possível gerar o nosso número; o boleto não foi registrado.")) << log.toStdString();
    ASSERT_EQ(peer.registrados().size(), 1);
    EXPECT_TRUE(peer.registrados().first().contains("\"TituloNumeroDocumento\":\"7101-1\"")) << peer.registrados().first().toStdString();
    EXPECT_FALSE(value("SELECT NUMERO_TITULO_BANCO FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 4101").isNull());
    EXPECT_EQ(armazenados(), QList<QVariantList>({{4101}}));
    EXPECT_EQ(chavesRestantes(), 0);
}

} // namespace

namespace {

// Adds only a suite name to GuiTest; the data comes from the DemoHost each test builds, not from
// the rows of the fixture above.
class BoletosDemo : public gui::GuiTest {};

// norix-host --loads 9603, "Envia": the load's NF-e goes with its access key and is authorised,
// and the boleto step after the send makes the boletos of its two titles.
TEST_F(BoletosDemo, TheDemosLoadIsSentAndItsTitlesGetBoletos)
{
    edoctest::DemoHost demo;
    user.expectPrintDocumentContaining("Merge.pdf");
    const QString log = demo.romaneios(user, {9603}, [](TF_eDoc& e) { gui::click(*e.btnEnvia); });
    user.verify();
    EXPECT_EQ(demo.rows("SELECT SITUACAO, CHAVE_ACESSO FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9650"),
              (QList<QVariantList>{{"A", "41261212345678000195550010000016501000016500"}}))
        << log.toStdString();
    EXPECT_TRUE(log.contains("Geração dos Boletos Concluída...")) << log.toStdString();
    EXPECT_EQ(demo.rows("SELECT SEQUENCIAL_TITULO_RECEBER FROM NORIX_FIN.TITULO_RECEBER_BOLETO "
                        "WHERE SEQUENCIAL_TITULO_RECEBER IN (9171, 9172) ORDER BY 1"),
              (QList<QVariantList>{{9171}, {9172}}));
}

// The same load's NF-e, authorised, then cancelled in the manager: the load's invoice is cancelled
// with it and its two open titles are written off with the company's cancellation settlement type.
TEST_F(BoletosDemo, TheDemosLoadCancelledCancelsItsInvoicesOpenTitles)
{
    edoctest::DemoHost demo;
    user.expectPrintDocumentContaining("Merge.pdf");
    // Scripted ahead, since the cancellation is confirmed inside romaneios, while the click on
    // btnCancela is being handled.
    edoctest::confirmaCancelamentoNFe(user, QStringLiteral("Carga devolvida pelo cliente na entrega"));
    // Both clicks happen in one window and in this order, because the NF-e must be authorised
    // before there is anything to cancel.
    const QString log = demo.romaneios(user, {9603}, [](TF_eDoc& e) {
        gui::click(*e.btnEnvia);
        gui::click(*e.btnCancela);
    });
    user.verify();
    EXPECT_EQ(demo.rows("SELECT F.SITUACAO, N.SITUACAO, N.USUARIO_CANCELAMENTO FROM NORIX_NFE.NOTA_FISCAL F "
                        "JOIN NORIX_MAT.NOTA_SAIDA N ON N.ID_NOTA_FISCAL = F.ID_NOTA_FISCAL WHERE F.ID_NOTA_FISCAL = 9650"),
              (QList<QVariantList>{{"C", "C", "NORIX_DEMO"}}))
        << log.toStdString();
    // Settlement type 3 with an open value of 0 shows that each title was written off in full.
    EXPECT_EQ(demo.rows("SELECT SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, "
                        "NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(SEQUENCIAL_TITULO_RECEBER) FROM NORIX_FIN.TITULO_RECEBER "
                        "WHERE SEQUENCIAL_TITULO_RECEBER IN (9171, 9172) ORDER BY 1"),
              (QList<QVariantList>{{9171, 3, 0}, {9172, 3, 0}}));
}

} // namespace
