// The NF-e tag document (TX2) built from the invoice tables, against golden texts checked byte
// for byte, and the field-line rule on its own.
#include "tests/edoc/Golden.h"
#include "edoc/nfe/TagsNFe.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TQuery.h"
#include "framework/Componentes.h"
#include "tests/edoc/nfe_tags_fixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class TagsNFeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session_ = support::freshDatabase();
        database_ = support::attachDataBase(*session_);
        nfe_fixture::empresa(*session_, 1, QStringLiteral("x"));
        session_->commit();
    }
    void exec(const QString& sql, const QVariantList& binds = {}) { support::rowsOf(*session_, sql, binds); }

    QString monta(int id, const QString& impressora = {}, const QString& ambiente = QStringLiteral("Homologação"))
    {
        edoc::TagsNFe tags;
        edoc::ContextoTagsNFe contexto{impressora, ambiente, {}};
        return tags.montar(id, contexto).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    }

    std::unique_ptr<server::Session> session_;
    core::Owned<db::TDatabase> database_;
};

// The text is UTF-8 on the wire; the golden files hold exactly those bytes.
TEST_F(TagsNFeTest, GoldenDocuments)
{
    nfe_fixture::venda(*session_);
    nfe_fixture::devolucao(*session_);
    nfe_fixture::importacao(*session_);
    nfe_fixture::combustivel(*session_);
    nfe_fixture::exportacaoIndireta(*session_);
    nfe_fixture::monofasico(*session_);
    nfe_fixture::complemento(*session_);
    session_->commit();
    struct Caso { int id; const char* arquivo; };
    for (const Caso& c : {Caso{9101, "venda.tx2"}, Caso{9102, "devolucao_referencias.tx2"},
                          Caso{9103, "importacao_adicoes.tx2"}, Caso{9104, "combustivel.tx2"},
                          Caso{9106, "complemento_entrada.tx2"}}) {
        const QByteArray texto = monta(c.id).toUtf8();
        if (qEnvironmentVariableIsSet("NORIX_GRAVA_GOLDEN")) {
            QFile f(QStringLiteral(NORIX_EDOC_GOLDEN_DIR "/") + QLatin1String(c.arquivo));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(texto);
        }
        EXPECT_EQ(texto, edoctest::golden(QLatin1String(c.arquivo))) << c.arquivo;
        // What was built is also what the note keeps.
        EXPECT_EQ(support::rowsOf(*session_, "SELECT ARQUIVO_TX2 FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :1",
                                  {c.id})
                      .value(0)
                      .value(0)
                      .toString() + QStringLiteral("\r\n"),
                  QString::fromUtf8(texto));
    }
}

TEST_F(TagsNFeTest, FieldRuleSkipsNullAndEmptyKeepsBlankAndZeroJoinsLines)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q"), QStringLiteral(
        "SELECT NULL \"a_A01\", '' \"b_B01\", ' ' \"c_C01\", 0 \"d_D01\", 'um' || CHR(13) || CHR(10) || '  dois  ' "
        "\"e_E01\", 'x' cEAN_I03, 7 id_nota FROM DUAL")));
    q->Open();
    QStringList linhas;
    edoc::adicionarCampos(linhas, q.get());
    EXPECT_EQ(linhas, QStringList({"c_C01=", "d_D01=0", "e_E01=um dois", "CEAN_I03=x"}));
}

TEST_F(TagsNFeTest, LayoutBranchFollowsTheCompanysXmlVersion)
{
    nfe_fixture::venda(*session_);
    exec("UPDATE NORIX_NFE.PARAMETROS SET VERSAO_XML = '3.10'");
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET FORMA_PAGAMENTO = 1");
    const QString v3 = monta(9101);
    EXPECT_TRUE(v3.contains("\r\nversao_A02=3.10\r\n"));
    EXPECT_TRUE(v3.contains("\r\nindPag_B05=1\r\n"));       // 3.10 only
    EXPECT_FALSE(v3.contains("CNPJ_ZD02="));                // no technical responsible in 3.10
    EXPECT_FALSE(v3.contains("vFCP_W04h="));
    exec("UPDATE NORIX_NFE.PARAMETROS SET VERSAO_XML = '4.00'");
    const QString v4 = monta(9101);
    EXPECT_TRUE(v4.contains("\r\nversao_A02=4.00\r\n"));
    EXPECT_FALSE(v4.contains("indPag_B05="));
    EXPECT_TRUE(v4.contains("\r\nCNPJ_ZD02=11222333000181\r\n"));
}

TEST_F(TagsNFeTest, ChecksStopTheDocument)
{
    nfe_fixture::venda(*session_);
    // An individual issuer only in series 920..969.
    exec("UPDATE NORIX_FIS.EMPRESA SET TIPO_PESSOA = 'F', CGC = '123.456.789-09'");
    try {
        monta(9101);
        FAIL() << "series 1 accepted for an individual issuer";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Atenção! Série 1 não permitida para emitente Pessoa Física. Para este tipo de emitente "
                               "utilize série entre 920 e 969");
    }
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SERIE = '920'");
    EXPECT_TRUE(monta(9101).contains("\r\nCPF_C02a=12345678909\r\n"));

    // No key, no document.
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET CHAVE_ACESSO = NULL");
    EXPECT_THROW(monta(9101), std::exception);
    EXPECT_TRUE(support::rowsOf(*session_, "SELECT ARQUIVO_TX2 FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9101")
                    .value(0).value(0).toString().contains("CPF_C02a"));
}

TEST_F(TagsNFeTest, PrinterAndTechnicalNotesInForce)
{
    nfe_fixture::venda(*session_);
    EXPECT_FALSE(monta(9101).contains("impressora="));
    EXPECT_TRUE(monta(9101, "Expedição").contains("\r\nimpressora=Expedição\r\n"));
    EXPECT_FALSE(monta(9101).contains("indIntermed_b25c="));
    exec("INSERT INTO NORIX_PDV.NOTA_TECNICA (CODIGO, VERSAO, MODELO_DOCUMENTO, AMBIENTE, DATA_VIGENCIA) "
         "VALUES ('2020.006', 1.10, '55', 'H', TO_DATE('2021-04-05', 'YYYY-MM-DD'))");
    // The payments step keeps the flag only while version 1 is in force as well.
    EXPECT_FALSE(monta(9101).contains("indIntermed_b25c="));
    exec("INSERT INTO NORIX_PDV.NOTA_TECNICA (CODIGO, VERSAO, MODELO_DOCUMENTO, AMBIENTE, DATA_VIGENCIA) "
         "VALUES ('2020.006', 1.00, '55', 'H', TO_DATE('2021-04-05', 'YYYY-MM-DD'))");
    EXPECT_TRUE(monta(9101).contains("\r\nindIntermed_b25c=0\r\n"));
    EXPECT_FALSE(monta(9101, {}, "Produção").contains("indIntermed_b25c="));   // in force only in homologation
    // The CSRT hash once the company sends it and the note is in force.
    exec("INSERT INTO NORIX_PDV.NOTA_TECNICA (CODIGO, VERSAO, MODELO_DOCUMENTO, AMBIENTE, DATA_VIGENCIA) "
         "VALUES ('2020.005', 1.20, '55', 'H', TO_DATE('2021-01-02', 'YYYY-MM-DD'))");
    exec("UPDATE NORIX_NFE.PARAMETROS SET ENVIA_HASH_RESP_TECNICO = 1, ID_CSRT_RESP_TECNICO = 1, "
         "TOKEN_CSRT_RESP_TECNICO = 'G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO'");
    const QByteArray esperado = QCryptographicHash::hash(
        QByteArray("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO") + nfe_fixture::kChaveVenda.toLatin1(), QCryptographicHash::Sha1)
                                    .toBase64();
    const QString texto = monta(9101);
    EXPECT_TRUE(texto.contains("\r\nidCSRT_ZD08=1\r\nhashCSRT_ZD09=" + QString::fromLatin1(esperado) + "\r\n")) << texto.toStdString();
}

} // namespace

namespace {

// Payment means 16 to 19 before the authority's date: a red line and a silent stop, nothing kept.
TEST_F(TagsNFeTest, PaymentMeansSixteenToNineteenWaitForTheirDate)
{
    nfe_fixture::venda(*session_);
    exec("UPDATE NORIX_NFE.NOTA_FISCAL_PAGAMENTO SET FORMA_PGTO_SEFAZ = '17'");
    exec("INSERT INTO NORIX_PDV.NOTA_TECNICA (CODIGO, VERSAO, MODELO_DOCUMENTO, AMBIENTE, DATA_VIGENCIA) "
         "VALUES ('2020.006', 1.00, '55', 'H', TO_DATE('2099-11-03 08:00:00', 'YYYY-MM-DD HH24:MI:SS'))");
    QStringList alertas;
    edoc::TagsNFe tags;
    edoc::ContextoTagsNFe contexto{{}, QStringLiteral("Homologação"), {}, [&](const QString& t) { alertas << t; }};
    EXPECT_THROW(tags.montar(9101, contexto), core::EAbort);
    EXPECT_EQ(alertas, QStringList{"Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão válidos a "
                                   "partir do dia 03/11/2099 08:00:00 para o ambiente de Homologação."});
    EXPECT_TRUE(support::rowsOf(*session_, "SELECT ARQUIVO_TX2 FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9101")
                    .value(0).value(0).isNull());
    // Once the date has come, the payment goes out.
    exec("UPDATE NORIX_PDV.NOTA_TECNICA SET DATA_VIGENCIA = TO_DATE('2021-04-05', 'YYYY-MM-DD')");
    EXPECT_TRUE(monta(9101).contains("\r\nINCLUIRPARTE=YA\r\ntPag_YA02=17\r\n"));
}

// One taxpayer observation: a transfer order's note comes before the containers' value; an
// ordinary order's note is not one.
TEST_F(TagsNFeTest, TaxpayerObservationTakesTheFirstThatApplies)
{
    nfe_fixture::venda(*session_);
    nfe_fixture::exportacaoIndireta(*session_);
    exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_CATEGORIA_PEDIDO, "
         "OBSERVACAO) VALUES (4711, '4711', 1, 77, 'Transferência para a filial\nde Londrina')");
    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET SEQUENCIAL_PEDIDO = 4711");
    EXPECT_TRUE(monta(9101).contains("\r\nxCampo_Z05=ValorContainer\r\nxTexto_Z06=2500.50\r\n"));
    exec("UPDATE NORIX_VEN.CATEGORIA_PEDIDO SET NOTA_TRANSFERENCIA_ICMS = 1");
    const QString texto = monta(9101);
    EXPECT_TRUE(texto.contains("\r\nxCampo_Z05=Filial\r\nxTexto_Z06=Transferência para a filial de Londrina\r\n"));
    EXPECT_EQ(texto.count("xCampo_Z05="), 1);
}

} // namespace

namespace {

// A sale paid by card through the acquirer's link declares that card (its newest
// pre-authorisation) instead of the note's own payments; shipped in boxes at the customer that
// invoices per box, its boxed item goes out as boxes with the box's valid GTIN-14.
TEST_F(TagsNFeTest, CardPaidSaleShippedInBoxes)
{
    nfe_fixture::venda(*session_);
    nfe_fixture::cartao(*session_);
    nfe_fixture::caixas(*session_);
    session_->commit();
    const QByteArray texto = monta(9101).toUtf8();
    if (qEnvironmentVariableIsSet("NORIX_GRAVA_GOLDEN")) {
        QFile f(QStringLiteral(NORIX_EDOC_GOLDEN_DIR "/venda_cartao_caixas.tx2"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
    }
    EXPECT_EQ(texto, edoctest::golden(QStringLiteral("venda_cartao_caixas.tx2")));

    // Another database invoices the same shipment per piece.
    exec("UPDATE NORIX.PARAMETERS SET NAME = 'norix'");
    const QString pecas = monta(9101);
    EXPECT_FALSE(pecas.contains("uCom_I09=CX"));
    EXPECT_TRUE(pecas.contains("\r\ncEAN_I03=7891234567895\r\n"));

    // Sold through an intermediary with its note in force: the card names the intermediary and
    // the YB part follows.
    exec("INSERT INTO NORIX_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, CNPJ_INTERMEDIADOR, "
         "IDENTIFICACAO_PERFIL) VALUES (77, 'Venda pelo marketplace', '44555666000177', 'loja-norix')");
    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET SEQUENCIAL_CATEGORIA_PEDIDO = 77");
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET INDICADOR_INTERMEDIADOR = 1 WHERE ID_NOTA_FISCAL = 9101");
    for (const char* versao : {"1.00", "1.10"})
        exec(QStringLiteral("INSERT INTO NORIX_PDV.NOTA_TECNICA (CODIGO, VERSAO, MODELO_DOCUMENTO, AMBIENTE, "
                            "DATA_VIGENCIA) VALUES ('2020.006', %1, '55', 'H', TO_DATE('2021-04-05', 'YYYY-MM-DD'))")
                 .arg(QLatin1String(versao)));
    const QString intermediado = monta(9101);
    EXPECT_TRUE(intermediado.contains("\r\nCNPJ_YA05=44555666000177\r\nTBAND_YA06=02\r\n")) << intermediado.toStdString();
    EXPECT_TRUE(intermediado.contains("\r\nSALVARPARTE=YA\r\nINCLUIRPARTE=YB\r\nCNPJ_YB02=44555666000177\r\n"
                                      "idCadIntTran_YB03=loja-norix\r\nSALVARPARTE=YB\r\nEmailDestinatario="))
        << intermediado.toStdString();
}

} // namespace
