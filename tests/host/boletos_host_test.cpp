// The demo's boleto titles from the host (norix-host --boletos): a run over titles of two banks,
// one on an account that registers at the registration service, numbers them, stores their
// boletos and opens the merged file, read back after the run.
#include "boletos/U_MensagemNossoNumero.h"
#include "host/Boletos.h"
#include "host/DemoDatabase.h"
#include "host/PluginHost.h"
#include "platform/data/Connection.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"
#include "tests/support/Pdf.h"

#include <QTemporaryDir>

namespace {

class BoletosHost : public gui::GuiTest {};

TEST_F(BoletosHost, TheDemosTitlesOfTwoBanksGetTheirBoletosAndOneMergedFile)
{
    QTemporaryDir pasta;
    host::HostOptions opcoes;
    opcoes.database = pasta.filePath("demo.db");
    auto session = host::openDemoDatabase(opcoes.database);
    // The Itaú account's range is nearly used up: the user is warned and goes on.
    QString aviso;
    user.onModal("TF_MensagemNossoNumero", [&](ui::TForm& f) {
        auto& m = static_cast<TF_MensagemNossoNumero&>(f);
        aviso = m.lblMensagem->Caption();
        gui::click(*m.B_Sair);
        return ui::mrNone;
    });
    user.expectOpenDocumentContaining("Merge.pdf");
    QString saida, erros;
    QTextStream out(&saida), err(&erros);
    EXPECT_EQ(host::runBoletos(db::embeddedConnection(*session), opcoes, {8601, 8602, 8603}, out, err), 0) << erros.toStdString();
    user.verify();
    EXPECT_TRUE(aviso.startsWith("A faixa de nosso-número atual da conta corrente 11223-4(Cobrança Itaú) está acabando!!"))
        << aviso.toStdString();

    const auto titulos = support::rowsOf(*session, "SELECT T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO_BANCO, "
                                                   "SUBSTR(T.LINHA_DIGITAVEL_BOLETO, 1, 3), B.VALOR_BOLETO, B.LINHA_INSTRUCAO_1 "
                                                   "FROM NORIX_FIN.TITULO_RECEBER T JOIN NORIX_FIN.TITULO_RECEBER_BOLETO B "
                                                   "ON B.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER "
                                                   "WHERE T.SEQUENCIAL_TITULO_RECEBER IN (8601, 8602, 8603) ORDER BY 1");
    EXPECT_EQ(titulos, (QList<QVariantList>{
                           {8601, "4101", "237", 1250.4, "Após o vencimento cobrar multa de R$ 25,01 e mora de R$ 0,41 ao dia."},
                           {8602, "4102", "237", 1250.4, "Após o vencimento cobrar multa de R$ 25,01 e mora de R$ 0,41 ao dia."},
                           {8603, "9986", QVariant(), 3890, QVariant()}}));
    // The Itaú title went to the registration service, which drew it.
    EXPECT_EQ(support::rowsOf(*session, "SELECT T.ID_INTEGRACAO_PLUGBOLETO, T.TIPO_REMESSA, SUBSTR(B.NOME_ARQUIVO, 1, 3) FROM "
                                        "NORIX_FIN.TITULO_RECEBER T JOIN NORIX_FIN.TITULO_RECEBER_BOLETO B ON "
                                        "B.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER WHERE T.SEQUENCIAL_TITULO_RECEBER = 8603"),
              (QList<QVariantList>{{"PB1", "PA", "pb_"}}));
    const QString merged = saida.section("merged: ", 1).trimmed();
    ASSERT_FALSE(merged.isEmpty()) << saida.toStdString();
    const QString texto = support::textoDoPdf(merged);
    EXPECT_EQ(texto.count("Recibo do Pagador"), 2);
    EXPECT_TRUE(texto.contains("Boleto registrado PB1"));
    EXPECT_TRUE(texto.contains("SUPERMERCADO REBOUÇAS LTDA"));
    EXPECT_TRUE(texto.contains("CNPJ: 44.555.666/0001-77"));
}

} // namespace
