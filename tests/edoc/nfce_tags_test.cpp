// The coupon's tag document (TX2) as NFC-e and as NF-e, built from the point-of-sale tables on
// the point of sale's own connection, against golden texts checked byte for byte.
#include "edoc/pos/TagsNFCe.h"
#include "host/DemoDatabase.h"
#include "core/Exceptions.h"
#include "core/TDateTime.h"
#include "platform/data/TDatabase.h"
#include "tests/edoc/nfce_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class TagsNFCeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        core::setClockForTesting(QDateTime(QDate(2026, 12, 18), QTime(10, 0)));
        session_ = support::freshDatabase();
        database_ = support::attachDataBase(*session_);
        nfce_fixture::empresa(*session_);
        nfce_fixture::vendas(*session_);
        session_->commit();
    }
    void TearDown() override { core::setClockForTesting({}); }
    void exec(const QString& sql, const QVariantList& binds = {}) { support::rowsOf(*session_, sql, binds); }
    void notaTecnica(const QString& codigo, const QString& versao, const QString& data)
    {
        exec("INSERT INTO NORIX_PDV.NOTA_TECNICA (CODIGO, VERSAO, MODELO_DOCUMENTO, AMBIENTE, DATA_VIGENCIA) "
             "VALUES (:1, TO_NUMBER(:2, '9.99'), '65', 'P', TO_DATE(:3, 'YYYY-MM-DD'))",
             {codigo, versao, data});
    }

    QString monta(double id, TTipoEnvioNFCe tipo = TTipoEnvioNFCe::teNFCE, edoc::ParametrosNFCe par = padrao())
    {
        edoc::TagsNFCe tags;
        TNFCe nfce;
        nfce.id_NFCe = id;
        nfce.TipoEnvio = tipo;
        edoc::ContextoTagsNFCe contexto{par, QStringLiteral("Produção"), [this](const QString& t) { alertas << t; }};
        tags.gerarTagsNFCe(nfce, contexto);
        return nfce.NFCe.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    }
    static edoc::ParametrosNFCe padrao() { return {"4.00", "4.00", "E", ""}; }

    std::unique_ptr<server::Session> session_;
    core::Owned<db::TDatabase> database_;
    QStringList alertas;
};

QByteArray goldenNFCe(const QString& nome)
{
    QFile f(QStringLiteral(NORIX_EDOC_GOLDEN_DIR "/") + nome);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
    return f.readAll();
}

void confereNFCe(const QString& texto, const QString& arquivo)
{
    if (qEnvironmentVariableIsSet("NORIX_GRAVA_GOLDEN")) {
        QFile f(QStringLiteral(NORIX_EDOC_GOLDEN_DIR "/") + arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto.toUtf8());
    }
    EXPECT_EQ(texto.toUtf8(), goldenNFCe(arquivo)) << arquivo.toStdString();
}

// The intermediary note in force: the farm's marketplace sale carries the flag and the YB part;
// the consumer's and the customer's sales show the recipient rules and both kinds of payment.
TEST_F(TagsNFCeTest, GoldenCoupons)
{
    notaTecnica("2020.006", "1.00", "2021-04-05");
    notaTecnica("2020.006", "1.10", "2021-04-05");
    notaTecnica("2023.004", "1.11", "2024-01-01");
    confereNFCe(monta(7001), "nfce_consumidor.tx2");
    confereNFCe(monta(7002), "nfce_cliente_tef.tx2");
    confereNFCe(monta(7003), "nfce_fazenda_intermediador.tx2");
}

// An NF-e from a coupon in layout 3.10: the old payment indicator, the blank barcode, the IPI
// group, no payments, NF-e mail texts and the change after "SALVAR".
TEST_F(TagsNFCeTest, GoldenNFeLayout310)
{
    exec("UPDATE NORIX_PDV.CUPOM SET TIPO_CUPOM = 'NFE' WHERE ID_CUPOM = 7002");
    exec("UPDATE NORIX_PDV.PARAMETROS SET VERSAO_XML = '3.10'");
    exec("UPDATE NORIX_PDV.CUPOM_ITEM SET IPI_CST = '50', IPI_BASE = 24, IPI_ALIQUOTA = 5, IPI_VALOR = 1.2 "
         "WHERE ID_CUPOM = 7002");
    confereNFCe(monta(7002, TTipoEnvioNFCe::TeNFE, {"4.00", "3.10", "E", "Caixa 1"}), "nfe_cupom_310.tx2");
}

// The rules a user reads in the text: the unidentified consumer, homologation, the intermediary
// before its note, the printer line.
TEST_F(TagsNFCeTest, RecipientHomologationIntermediaryAndPrinter)
{
    const QString consumidor = monta(7001);
    EXPECT_FALSE(consumidor.contains("_E0")) << consumidor.toStdString();   // no recipient line but the indicator
    EXPECT_TRUE(consumidor.contains("\r\nINDIEDEST_E16A=9\r\n"));
    EXPECT_TRUE(consumidor.contains("\r\nVII_W11=0.00\r\n"));
    EXPECT_FALSE(consumidor.contains("ID_CUPOM"));   // the key column is never written

    exec("UPDATE NORIX_PDV.PARAMETROS SET IDENTIFICACAO_AMBIENTE_NFCE = 2");
    const QString homologacao = monta(7001);
    EXPECT_FALSE(homologacao.contains("XNOME_E04"));   // the unidentified consumer has no name even there
    EXPECT_EQ(homologacao.count("XPROD_I04=NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"), 1);
    EXPECT_TRUE(homologacao.contains("XPROD_I04=Cerveja lata 350ml"));
    EXPECT_TRUE(monta(7002).contains("\r\nXNOME_E04=NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL\r\n"));

    // Before note 2020.006 is in force the flag is dropped and no YB part is written.
    notaTecnica("2020.006", "1.10", "2027-03-01");
    const QString fazenda = monta(7003);
    EXPECT_FALSE(fazenda.contains("INDINTERMED_B25C", Qt::CaseInsensitive)) << fazenda.toStdString();
    EXPECT_FALSE(fazenda.contains("INCLUIRPARTE=YB"));
    EXPECT_TRUE(fazenda.contains("INCLUIRPARTE=YA"));

    struct Caso { const char* forma; const char* impressora; TTipoEnvioNFCe tipo; bool linha; };
    for (const Caso& c : {Caso{"E", "Caixa 1", TTipoEnvioNFCe::teNFCE, true}, Caso{"E", "", TTipoEnvioNFCe::teNFCE, false},
                          Caso{"E", "  ", TTipoEnvioNFCe::teNFCE, false}, Caso{"P", "Caixa 1", TTipoEnvioNFCe::teNFCE, false},
                          Caso{"E", "Caixa 1", TTipoEnvioNFCe::TeNFE, false}}) {
        const QString texto = monta(7001, c.tipo, {"4.00", "4.00", c.forma, c.impressora});
        EXPECT_EQ(texto.contains("\r\nImpressora=Caixa 1\r\n"), c.linha) << c.forma << "/" << c.impressora;
        EXPECT_EQ(texto.contains("Impressora="), c.linha);
    }
}

// A first payment by PIX (17) before the date its code is valid stops the send with the red line.
TEST_F(TagsNFCeTest, PaymentMeansBeforeItsDateStopsTheSend)
{
    notaTecnica("2020.006", "1.00", "2027-01-10");
    exec("UPDATE NORIX_PDV.CUPOM_RECEBIMENTO SET ID_FORMA_PAGAMENTO = 4 WHERE ID_CUPOM = 7001");
    EXPECT_THROW(monta(7001), core::EAbort);
    ASSERT_EQ(alertas.size(), 1);
    EXPECT_EQ(alertas[0], "Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão válidos a partir do "
                          "dia 10/01/2027 00:00:00 para o ambiente de Produção.");
    // From that day on the code goes out.
    core::setClockForTesting(QDateTime(QDate(2027, 1, 10), QTime(8, 0)));
    EXPECT_TRUE(monta(7001).contains("\r\nTPAG_YA02=17\r\n"));
}

// One item per ICMS group: substitution (010), base reduction (020), relief with its reason (040),
// Simples Nacional credit (101) and substitution (201), PIS and COFINS by quantity (03), and a
// discount and an addition on the item.
TEST_F(TagsNFCeTest, GoldenTaxGroups)
{
    nfce_fixture::cupom(*session_, 7004, 7004, "41261212345678000195650010000070041000070047", "00000000000");
    const nfce_fixture::Item itens[] = {{70041, 1, "4001", "Óleo lubrificante", "010", 1, 50, 50, 18, 9},
                                        {70042, 2, "4002", "Farinha de trigo", "020", 2, 10, 12, 18, 2.16},
                                        {70043, 3, "4003", "Remédio isento", "040", 1, 30, 0, 0, 0},
                                        {70044, 4, "4004", "Pão artesanal", "101", 3, 5, 0, 2.5, 0.38},
                                        {70045, 5, "4005", "Sorvete", "201", 1, 20, 0, 0, 0}};
    for (const auto& i : itens)
        nfce_fixture::item(*session_, 7004, i);
    exec("UPDATE NORIX_PDV.CUPOM_ITEM SET ICMS_ST_BASE = 65, ICMS_ST_VALOR = 2.7, ICMS_MODALIDADE = 4 "
         "WHERE ID_CUPOM_ITEM IN (70041, 70045)");
    exec("UPDATE NORIX_PDV.CUPOM_ITEM SET ICMS_ST_MARGEM_LUCRO = 30 WHERE ID_CUPOM_ITEM = 70045");
    exec("UPDATE NORIX_PDV.CUPOM_ITEM SET ICMS_ALIQUOTA_REDUCAO = 40 WHERE ID_CUPOM_ITEM = 70042");
    exec("UPDATE NORIX_PDV.CUPOM_ITEM SET VALOR_DESONERACAO_BENEFICIO = 5.4, ICMS_MODALIDADE = 9, "
         "CODIGO_BENEFICIO_ICMS = 'PR810001' WHERE ID_CUPOM_ITEM = 70043");
    exec("UPDATE NORIX_PDV.CUPOM_ITEM SET PIS_CST = '03', COFINS_CST = '03', VALOR_DESCONTO = 1, "
         "VALOR_ACRESCIMO_VENDA = 0.5, NCM = '99' WHERE ID_CUPOM_ITEM = 70044");
    nfce_fixture::recebimento(*session_, 70041, 7004, 1, 134.7, "M");
    confereNFCe(monta(7004), "nfce_grupos_cst.tx2");
}

// The demo's coupons, in homologation, each as a point-of-sale caller would have it built.
TEST(TagsNFCeDemo, TheDemosCouponsInHomologation)
{
    QTemporaryDir pasta;
    auto session = host::openDemoDatabase(pasta.filePath("demo.db"));
    auto database = support::attachDataBase(*session);
    edoc::TagsNFCe tags;
    auto monta = [&](double id) {
        TNFCe nfce;
        nfce.id_NFCe = id;
        tags.gerarTagsNFCe(nfce, {{"4.00", "4.00", "E", "Caixa 1"}, QStringLiteral("Homologação"), {}});
        return nfce.NFCe;
    };
    const QStringList consumidor = monta(9701);
    EXPECT_TRUE(consumidor.contains("TPAMB_B24=2"));
    EXPECT_TRUE(consumidor.contains("XPROD_I04=NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"));
    EXPECT_TRUE(consumidor.contains("VTROCO_YA09=4.50"));
    EXPECT_TRUE(consumidor.contains("Impressora=Caixa 1"));
    EXPECT_EQ(consumidor.last(), "SALVAR");
    const QStringList cliente = monta(9702);
    EXPECT_TRUE(cliente.contains("XNOME_E04=NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"));
    EXPECT_TRUE(cliente.contains("TBAND_YA06=01"));
    EXPECT_TRUE(cliente.contains("EmailDestinatario=maria@exemplo.com.br"));
    const QStringList fazenda = monta(9703);
    EXPECT_TRUE(fazenda.contains("CNPJ_E02=55666777000188"));
    EXPECT_TRUE(fazenda.contains("CSOSN_N12A=900"));
    EXPECT_TRUE(fazenda.contains("INDINTERMED_B25C=1"));
    EXPECT_TRUE(fazenda.contains("idCadIntTran_YB03=loja-exemplo"));
}

} // namespace
