// Coupons issued as CF-e through the SAT device of their point of sale, from the host's coupon
// screen: the TX2 text the SAT instance gets, the send and its query written to the coupon,
// resend and cancel; a second manager peer plays the point of sale's SAT instance.
#include "edoc/U_eDoc.h"
#include "edoc/pos/U_SAT.h"
#include "host/PontoDeVenda.h"
#include "platform/data/TDatabase.h"
#include "tests/edoc/till_screen_fixture.h"
#include "tests/support/Gui.h"
#include "tests/support/net/ManagerPeer.h"

#include <QFile>

namespace {

class CFeSAT : public TillScreenTest {
protected:
    void SetUp() override
    {
        TillScreenTest::SetUp();
        exec("UPDATE NORIX_PDV.PARAMETROS SET EDOC_HOST = '127.0.0.1', EDOC_PORTA = :1, EDOC_GRUPO = 'grupo', "
             "EDOC_USUARIO = 'caixa', EDOC_SENHA = :2, EDOC_DELIMITADOR = '|', SAT_DELIMITADOR = '|', "
             "CNPJ_SOFTWARE_HOUSE = '11222333000181'",
             {QString::number(manager.port()), senha});
        exec("INSERT INTO NORIX_PDV.PDV (SEQUENCIAL_PDV, CODIGO_EMPRESA, DESCRICAO, ATIVO, MODO_INTEGRACAO, TIPO_EMISSAO, "
             "SAT_IP, SAT_PORTA, SAT_SERIE, SAT_VERSAO, SAT_ID_MODELO_DOCUMENTO, SAT_SIGN_AC) VALUES (1, 1, 'Caixa 1', 1, "
             "'ONLINE', '1', '127.0.0.1', :1, '900', '0.07', '59', ' SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT ')",
             {QString::number(sat.port())});
        exec("UPDATE NORIX_PDV.CUPOM SET CRIACAO_DATA = SYSDATE");
        exec("UPDATE NORIX_PDV.CUPOM_ITEM SET DESCRICAO_PRODUTO = 'Açúcar cristal Nº 1 Ëxtra' WHERE ID_CUPOM_ITEM = 70012");
        for (support::ManagerPeer* p : {&manager, &sat})
            p->setCredenciais("12345678000195", "grupo", "caixa", senha);
        sat.setInstanciaSAT(true);
        abreConexaoDoCaixa();
    }
    QStringList clique(TF_PontoDeVenda& t, ui::TButton* botao, std::initializer_list<int> ids)
    {
        QStringList r;
        for (int id : ids) {
            EXPECT_TRUE(t.Q_Cupons->Locate("ID_CUPOM", id));
            gui::click(*botao);
            r << t.LblStatus->Caption();
        }
        return r;
    }
    static QString chaveSAT(int id) { return QStringLiteral("3526121234567800019559000123456%1").arg(id, 13, 10, QLatin1Char('0')); }

    support::ManagerPeer manager, sat;
    const QString senha = QStringLiteral("sat-%1").arg(QDateTime::currentMSecsSinceEpoch());
};

QByteArray golden(const QString& nome, const QByteArray& texto)
{
    QFile f(QStringLiteral(NORIX_EDOC_GOLDEN_DIR "/") + nome);
    if (qEnvironmentVariableIsSet("NORIX_GRAVA_GOLDEN") && f.open(QIODevice::WriteOnly))
        f.write(texto);
    f.close();
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
    return f.readAll();
}

// Sent and authorised: the SAT's key, number and series, the emission moment, the TX2 the SAT got
// (the consumer who did not identify: no address, the blank columns as "X=", accents replaced,
// cash with the change) and the print at the till's printer. A send the query then finds
// cancelled ends cancelled; one the SAT refuses is logged in red and stays in processing.
TEST_F(CFeSAT, SendWritesWhatTheSATIssued)
{
    exec("UPDATE NORIX_PDV.PARAMETROS SET NFCE_IMPRESSORA = 'Caixa 1'");
    session_->commit();
    sat.setConsultaSAT("7002", "07000");
    sat.setEnvioSAT("7003", "06001", "Código de ativação inválido");
    QStringList r;
    naTela([&](TF_PontoDeVenda& t) { r = clique(t, t.BtnEnviarCFe, {7001, 7002, 7003}); });
    EXPECT_EQ(r, (QStringList{"Cupom enviado.", "Cupom não enviado.", "Cupom não enviado."}));
    EXPECT_EQ(rows("SELECT ID_CUPOM, SITUACAO, CHAVE_ACESSO, NUMERO_DOCUMENTO, SERIE_NFE, "
                   "TO_CHAR(DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS') FROM NORIX_PDV.CUPOM ORDER BY ID_CUPOM"),
              (QList<QVariantList>{{7001, "A", chaveSAT(7001), 1001, "900", "18/12/2026 10:15:00"},
                                   {7002, "C", chaveSAT(7002), 1002, "900", QVariant()},
                                   {7003, "P", nfce_fixture::kChaveFazenda, 7003, "2", QVariant()}}))
        << log.toStdString();
    const QString tx2 = rows("SELECT TXT2 FROM NORIX_PDV.CUPOM WHERE ID_CUPOM = 7001").value(0).value(0).toString();
    EXPECT_EQ(tx2.toUtf8() + "\r\n", golden("cfe_sat_consumidor.tx2", tx2.toUtf8() + "\r\n"));
    EXPECT_EQ(sat.arquivosRecebidos().value(0), tx2);
    EXPECT_EQ(sat.impressoes(), (QStringList{chaveSAT(7001) + "@Caixa 1", chaveSAT(7002) + "@Caixa 1"}));
    EXPECT_TRUE(log.contains("Autorizado o uso da CFe"));
    EXPECT_TRUE(log.contains("Ocorreu um erro ao enviar o CF-e ao SAT. Segue abaixo o erro retornado.\rProblema ao Enviar "
                             "CFe ao SAT: 0||06001|Código de ativação inválido")
                || log.contains("Ocorreu um erro ao enviar o CF-e ao SAT. Segue abaixo o erro retornado.\nProblema ao Enviar "
                                "CFe ao SAT: 0||06001|Código de ativação inválido"))
        << log.toStdString();
}

// Resend: a coupon the SAT does not know is sent again as CF-e; one it reports cancelled is
// brought up to date without a send. Cancel: accepted (cancelled with the SAT's protocol) or
// refused (everything rolled back, the SAT's reason in red).
TEST_F(CFeSAT, ResendAndCancel)
{
    exec("UPDATE NORIX_PDV.CUPOM SET SITUACAO = 'P' WHERE ID_CUPOM = 7001");
    exec("UPDATE NORIX_PDV.CUPOM SET SITUACAO = 'A', CHAVE_ACESSO = :1 WHERE ID_CUPOM = 7002", {chaveSAT(7002)});
    exec("UPDATE NORIX_PDV.CUPOM SET SITUACAO = 'A', CHAVE_ACESSO = :1 WHERE ID_CUPOM = 7003", {chaveSAT(7003)});
    session_->commit();
    sat.setCFe("7002", chaveSAT(7002), "07000");
    sat.setCFe("7003", chaveSAT(7003), "06000");
    QStringList r;
    naTela([&](TF_PontoDeVenda& t) {
        r = clique(t, t.BtnReenviarCFe, {7001, 7002});
        EXPECT_TRUE(t.Q_Cupons->Locate("ID_CUPOM", 7001));
        user.expectInput("Justificativa do cancelamento:").answer("Cliente desistiu da compra");
        gui::click(*t.BtnCancelarCFe);
        sat.setCancelamentoSAT(chaveSAT(7003), "07007", "Cupom fora do prazo de cancelamento");
        EXPECT_TRUE(t.Q_Cupons->Locate("ID_CUPOM", 7003));
        user.expectInput("Justificativa do cancelamento:").answer("Tarde demais");
        gui::click(*t.BtnCancelarCFe);
    });
    user.verify();
    EXPECT_EQ(r, (QStringList{"Cupom enviado.", "Cupom enviado."}));
    EXPECT_EQ(rows("SELECT ID_CUPOM, SITUACAO, CANCELAMENTO_MOTIVO, CANCELAMENTO_PROTOCOLO FROM NORIX_PDV.CUPOM "
                   "ORDER BY ID_CUPOM"),
              (QList<QVariantList>{{7001, "C", "Cliente desistiu da compra", "3540007001"},
                                   {7002, "C", QVariant(), QVariant()},
                                   {7003, "A", QVariant(), QVariant()}}))
        << log.toStdString();
    EXPECT_EQ(sat.arquivosRecebidos().size(), 1);   // only the coupon the SAT did not know
    EXPECT_TRUE(log.contains("Problema ao Cancelar CFe pelo SAT."));
    EXPECT_TRUE(log.contains("07007: Cupom fora do prazo de cancelamento"));
}

// The SAT settings the client needs, each missing one named; a coupon with an empty CPF has a
// customer, whose address it needs, while "00000000000" has none.
TEST_F(CFeSAT, MissingSettingsAreNamed)
{
    struct Caso { const char* ajuste; const char* desfaz; const char* mensagem; };
    for (const Caso& c : {
             Caso{"UPDATE NORIX_PDV.PDV SET SAT_PORTA = NULL", "UPDATE NORIX_PDV.PDV SET SAT_PORTA = '1'",
                  "Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT."},
             Caso{"UPDATE NORIX_PDV.PARAMETROS SET SAT_DELIMITADOR = NULL", "UPDATE NORIX_PDV.PARAMETROS SET SAT_DELIMITADOR = '|'",
                  "O delimitador de campo utilizado na leitura do arquivo de retorno não está configurado na "
                  "norix_pdv.parametros campo sat_delimitador."},
             Caso{"UPDATE NORIX_PDV.PARAMETROS SET CNPJ_SOFTWARE_HOUSE = NULL",
                  "UPDATE NORIX_PDV.PARAMETROS SET CNPJ_SOFTWARE_HOUSE = '11222333000181'",
                  "O CNPJ da Software House não está parametrizado."},
             Caso{"UPDATE NORIX_PDV.PDV SET SAT_SIGN_AC = '  '", "UPDATE NORIX_PDV.PDV SET SAT_SIGN_AC = 'SGR'",
                  "A assinatura do SAT não está parametrizada."},
             Caso{"UPDATE NORIX_PDV.CUPOM SET CPF = NULL WHERE ID_CUPOM = 7001",
                  "UPDATE NORIX_PDV.CUPOM SET CPF = '00000000000' WHERE ID_CUPOM = 7001",
                  "A UF do cliente não foi informada. Por favor verifique se o CEP do cliente está cadastrado."}}) {
        exec(QString::fromUtf8(c.ajuste));
        try {
            edoc::TSAT cliente(7001, TTipoConexao::tcBDE, nullptr);
            ADD_FAILURE() << c.ajuste;
        } catch (const std::exception& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.mensagem));
        }
        exec(QString::fromUtf8(c.desfaz));
    }
    EXPECT_NO_THROW(edoc::TSAT(7001, TTipoConexao::tcBDE, nullptr));
}

} // namespace
