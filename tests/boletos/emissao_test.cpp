// The boleto run of the issue window on a database: the titles chosen, their nosso números, the
// stored boletos and the merged file, the range warning, the fill per bank and the instructions.
#include "boletos/U_MensagemNossoNumero.h"
#include "tests/boletos/emissao_fixture.h"
#include "tests/report/report_fixture.h"
#include "tests/support/Pdf.h"

#include <QFile>

namespace {

using emissao::EmissaoTest;
using namespace boletos;

// A file that can't be opened gives an empty array, which then differs from the stored bytes it is
// compared with.
QByteArray lido(const QString& caminho)
{
    QFile f(caminho);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

TEST_F(EmissaoTest, RunGivesEachTitleItsNumberStoredBoletoAndOneMergedFile)
{
    // Two banks, so two separate counters: both titles end up with number 1.
    titulo(501, 237, 1520.37);
    titulo(502, 341, 980.00);
    user.expectOpenDocumentContaining("Merge.pdf");
    // The keys go in as 502, 501, while the merged file is checked for 501 first, so the order of
    // the list must not decide the order of the pages.
    EXPECT_TRUE(gera({502, 501}));

    // Each bank's own series, committed with the title.
    EXPECT_EQ(rows("SELECT SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO_BANCO FROM NORIX_FIN.TITULO_RECEBER ORDER BY 1"),
              QList<QVariantList>({{501, "1"}, {502, "1"}}));
    EXPECT_EQ(rows("SELECT CODIGO_BANCO, NUMERO_BOLETO FROM NORIX_FIN.BANCO ORDER BY 1"),
              QList<QVariantList>({{237, 1}, {341, 1}}));
    const auto guardados = rows("SELECT B.SEQUENCIAL_TITULO_RECEBER, B.ORIGEM, B.VALOR_BOLETO, B.USUARIO_CRIACAO, B.JUSTIFICATIVA, "
                                "B.NOME_ARQUIVO, B.BOLETO_IMPRESSO, T.LINHA_DIGITAVEL_BOLETO, B.MENSAGEM_COMPLETA "
                                "FROM NORIX_FIN.TITULO_RECEBER_BOLETO B JOIN NORIX_FIN.TITULO_RECEBER T "
                                "ON T.SEQUENCIAL_TITULO_RECEBER = B.SEQUENCIAL_TITULO_RECEBER ORDER BY 1");
    // Stops the test here on a wrong count, because the rows are indexed below.
    ASSERT_EQ(guardados.size(), 2);
    EXPECT_EQ(guardados[0].mid(0, 5), QVariantList({501, "M", 1520.37, "NORIX_DEMO", "Pedido do cliente"}));
    EXPECT_EQ(guardados[1].mid(0, 3), QVariantList({502, "M", 980.0}));
    for (const QVariantList& g : guardados) {
        // The stored bytes are the file the run wrote, in its own folder.
        const QString arquivo = QDir(pasta()).filePath(g[5].toString());
        EXPECT_EQ(lido(arquivo), g[6].toByteArray());
        const QString textoPdf = support::textoDoPdf(arquivo);
        // The customer is stored in mixed case and printed in capitals.
        EXPECT_TRUE(textoPdf.contains("MERCADO BOA VISTA LTDA")) << textoPdf.toStdString();
        EXPECT_TRUE(textoPdf.contains("CNPJ: 98.765.432/0001-10"));
        // The typed line is kept on the title in its printed form, so the same string can be
        // searched for in the PDF text.
        EXPECT_TRUE(textoPdf.contains(g[7].toString())) << g[7].toString().toStdString();
        EXPECT_EQ(g[7].toString().size(), 54);
    }
    // The line begins with the code of the issuing bank, which ties each title to its own bank.
    EXPECT_TRUE(guardados[1][7].toString().startsWith("341"));
    EXPECT_TRUE(guardados[0][7].toString().startsWith("237"));
    // The merged file holds both boletos, in query order.
    const QString unido = support::textoDoPdf(janela().ArquivoUnido());
    EXPECT_LT(unido.indexOf(guardados[0][7].toString()), unido.indexOf(guardados[1][7].toString()));
    EXPECT_TRUE(QFileInfo(janela().ArquivoUnido()).absolutePath() == QFileInfo(pasta()).absoluteFilePath());
    // The mask keeps the read bits of group and others, and neither may be set on the folder; the
    // owner's bits are not looked at.
    EXPECT_EQ(QFileInfo(pasta()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}

TEST_F(EmissaoTest, EmptyKeyListAndMissingBankOrAccountStopTheRun)
{
    // Shown in a box for the other callers, raised for the receivables screens.
    user.expectMessage("Não há boletos a serem impressos!");
    // With the flag below still off, the text goes to a message box and the run ends with EAbort.
    EXPECT_THROW(gera({}), core::EAbort);
    // From here on the same errors arrive as exceptions that carry the text. The flag stays set,
    // so the two cases further down rely on it as well.
    janela().ImpressaoBoletoPelaTelaTituloReceber = true;
    try {
        gera({});
        // Without this line a run that raised nothing would pass unnoticed.
        ADD_FAILURE() << "no exception";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.message(), "Não há boletos a serem impressos!");
    }
    // Bank 0 is stored as null, which leads to the missing bank error.
    titulo(601, 0, 100);
    EXPECT_THROW(
        {
            try {
                gera({601});
            } catch (const core::Exception& e) {
                // The two spaces after "nota" are where an invoice number would stand; this title
                // has no invoice. The rethrow lets the outer check see the exception too.
                EXPECT_EQ(e.message(), "O título referente a nota  não esta relacionado a nenhum banco!");
                throw;
            }
        },
        core::Exception);
    // Bank 237 has default account 20, yet the title names account 99, which has no row. The run
    // stops instead of falling back to the default.
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET CODIGO_BANCO = 237, SEQUENCIAL_CONTA_CORRENTE = 99");
    session_->commit();
    EXPECT_THROW(
        {
            try {
                gera({601});
            } catch (const core::Exception& e) {
                EXPECT_EQ(e.message(), "Não existe Conta Corrente cadastrada no título e nenhuma conta default neste banco!");
                throw;
            }
        },
        core::Exception);
    // Each stop came before a boleto was stored.
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER_BOLETO"), 0);
}

TEST_F(EmissaoTest, StoredBoletosAreReusedAndOnlyTheAuthorisedTitleIsNotDrawnAgain)
{
    // The two texts tell in the merged file which stored boleto was used.
    const QByteArray antigo = support::pdfComTexto("boleto antigo");
    const QByteArray novo = support::pdfComTexto("boleto novo");
    titulo(701, 237, 100);
    titulo(702, 237, 200);
    titulo(703, 237, 300);
    // Title 701 was authorised outside, without bank: the first-title checks leave it alone.
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET SUPPLIER_CODIGO_AUTORIZACAO = 'AUT-1' WHERE SEQUENCIAL_TITULO_RECEBER = 701");
    // Both rows belong to 701 and differ in creation date; the one of 02/12 is the newest and must
    // be taken.
    armazenado(701, antigo, "antigo701.pdf", "01/12/2026 10:00:00");
    armazenado(701, novo, "novo701.pdf", "02/12/2026 10:00:00");
    armazenado(703, antigo, "antigo703.pdf");
    user.expectOpenDocumentContaining("Merge.pdf");
    EXPECT_TRUE(gera({701, 702, 703}, 0, true));
    // The authorised title keeps its newest stored boleto; the later titles are drawn again.
    EXPECT_EQ(rows("SELECT SEQUENCIAL_TITULO_RECEBER, COUNT(*) FROM NORIX_FIN.TITULO_RECEBER_BOLETO GROUP BY "
                   "SEQUENCIAL_TITULO_RECEBER ORDER BY 1"),
              QList<QVariantList>({{701, 2}, {702, 1}, {703, 2}}));
    // 701 spends no number although it comes first, so 702 takes 1 and 703 takes 2.
    EXPECT_EQ(rows("SELECT SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO_BANCO FROM NORIX_FIN.TITULO_RECEBER ORDER BY 1"),
              QList<QVariantList>({{701, QVariant()}, {702, "1"}, {703, "2"}}));
    const QString unido = support::textoDoPdf(janela().ArquivoUnido());
    // 701 is first in the file, so its stored text opens it. The old text is absent twice over:
    // 701 has a newer boleto and 703 was drawn again.
    EXPECT_TRUE(unido.startsWith("boleto novo")) << unido.toStdString();
    EXPECT_FALSE(unido.contains("boleto antigo"));

    // Without regeneration every stored boleto serves, and nothing new is numbered.
    user.expectOpenDocumentContaining("Merge.pdf");
    EXPECT_TRUE(gera({702, 703}, 0, false));
    // Still the 2 + 1 + 2 rows of the first run, and the counter below stays at 2.
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER_BOLETO"), 5);
    EXPECT_EQ(value("SELECT NUMERO_BOLETO FROM NORIX_FIN.BANCO WHERE CODIGO_BANCO = 237"), 2);
}

TEST_F(EmissaoTest, OnlyNewBoletosGoToTheMergedFileWhicheverComesFirst)
{
    titulo(801, 237, 100);
    titulo(802, 237, 200);
    // 801 already has a boleto and 802 has none, so 802 is the new one.
    armazenado(801, support::pdfComTexto("ja enviado"), "enviado.pdf");
    janela().SetEnviaBoletoApenasSeNaoExistir(1);
    // Both orders are run because the skipped title may come first or last in the key list.
    for (const QList<int>& ordem : {QList<int>{801, 802}, QList<int>{802, 801}}) {
        // The previous pass stored a boleto for 802; without this delete it would no longer count
        // as new.
        exec("DELETE FROM NORIX_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 802");
        session_->commit();
        user.expectOpenDocumentContaining("Merge.pdf");
        // Regeneration is off, so the stored boleto of 801 stands and is left out of the merge.
        EXPECT_TRUE(gera(ordem, 0, false));
        const QString unido = support::textoDoPdf(janela().ArquivoUnido());
        EXPECT_FALSE(unido.contains("ja enviado")) << unido.toStdString();
        // The customer's name is found on a drawn boleto, while the stored one carries nothing but
        // its short text.
        EXPECT_TRUE(unido.contains("MERCADO BOA VISTA LTDA"));
    }
    // No merged print at all for a billing run.
    janela().Faturamento = 1;
    exec("DELETE FROM NORIX_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 802");
    session_->commit();
    // No document is expected to open for this run, yet 802 is still drawn and stored.
    EXPECT_TRUE(gera({801, 802}, 0, false));
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 802"), 1);
}

// A title that fails before its boleto is stored takes no number: the next boleto of the bank
// gets the one it would have had, and the title its own once it can be drawn.
TEST_F(EmissaoTest, ATitleThatFailsBeforeItsBoletoIsStoredSpendsNoNumber)
{
    titulo(901, 237, 100);
    titulo(902, 237, 100);
    // A value the bank's class cannot carry fails the title.
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET VALOR = 123456789012 WHERE SEQUENCIAL_TITULO_RECEBER = 902");
    session_->commit();
    // The run handles 901 first, then fails at 902.
    EXPECT_THROW(gera({901, 902}), std::exception);
    // The number of 901 survives the exception, because each finished title is committed by
    // itself.
    EXPECT_EQ(rows("SELECT SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO_BANCO FROM NORIX_FIN.TITULO_RECEBER ORDER BY 1"),
              QList<QVariantList>({{901, "1"}, {902, QVariant()}}));
    EXPECT_EQ(rows("SELECT SEQUENCIAL_TITULO_RECEBER FROM NORIX_FIN.TITULO_RECEBER_BOLETO"), QList<QVariantList>({{901}}));
    // A value the bank can carry lets the same title go through on the second run.
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET VALOR = 100 WHERE SEQUENCIAL_TITULO_RECEBER = 902");
    session_->commit();
    user.expectOpenDocumentContaining("Merge.pdf");
    EXPECT_TRUE(gera({902}));
    // 901 had 1, so 902 gets 2 and the series has no gap.
    EXPECT_EQ(rows("SELECT NUMERO_TITULO_BANCO FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 902"),
              QList<QVariantList>({{"2"}}));
}

TEST_F(EmissaoTest, UpdatedValueOptionPrintsTheBaseDateAndTheUpdateLines)
{
    titulo(1001, 237, 1000);
    // The discount ends on 25/12/2026, before the base date used below.
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET MULTA = 2, DESCONTO = 10, DATA_DESCONTO = TO_DATE('25/12/2026', 'DD/MM/YYYY')");
    session_->commit();
    user.expectOpenDocumentContaining("Merge.pdf");
    // Ten days late: the value, its 2% fine and ten days of 0,50.
    EXPECT_TRUE(gera({1001}, 2, true, core::TDateTime::fromDate(2027, 1, 9)));
    // The boleto component keeps the data of the last title drawn, so it can be read after the
    // run.
    const TgbTitulo& b = *janela().gbBoleto;
    // The base date replaces the title's own due date of 30/12/2026.
    EXPECT_EQ(b.DataVencimento, core::TDateTime::fromDate(2027, 1, 9));
    // 1000 + 20 of fine + 10 × 0.50 of interest = 1025.
    EXPECT_EQ(b.ValorDocumento.ToDouble(), 1025.0);
    // No discount or interest on an updated boleto.
    EXPECT_EQ(b.ValorDesconto.ToDouble(), 0.0);
    EXPECT_EQ(b.ValorMoraJuros.ToDouble(), 0.0);
    // The first sentence is cut at 70 characters, which is why it ends in "NO CA". The updated
    // value, not the title's 1000, is stored with the boleto.
    EXPECT_EQ(rows("SELECT VALOR_BOLETO, LINHA_INSTRUCAO_1, LINHA_INSTRUCAO_2, LINHA_INSTRUCAO_3 FROM "
                   "NORIX_FIN.TITULO_RECEBER_BOLETO"),
              QList<QVariantList>({{1025, "ESTE BOLETO DESTINA-SE A PAGAMENTO EXCLUSIVO ATÉ A DATA EXPRESSA NO CA",
                                    "VALOR COBRADO ATUALIZADO COM JUROS, MULTA E DEDUÇÕES DEVIDOS.", QVariant()}}));
}

// While the fiscal document manager shows its invoices, a run takes only titles of an outgoing
// invoice, and the Daycoval codes come from the account's collection parameters.
TEST_F(EmissaoTest, TheManagerShowingItsInvoicesLimitsTheRunToInvoiceTitles)
{
    // The account itself carries code 123456; the parameters inserted next carry 777888 and
    // operation 12, so the result shows which source was used.
    banco(707, 80, "Banco 707");
    exec("INSERT INTO NORIX_FIN.PARAMETROS_COBRANCA (SEQUENCIAL_CONTA_CORRENTE, CODIGO_OPERACAO, CODIGO_CEDENTE, DIGITO_CEDENTE) "
         "VALUES (80, '12', '777888', '3')");
    exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA) VALUES (900, 4711)");
    titulo(1301, 707, 100);
    titulo(1302, 707, 200);
    // 1301 alone is tied to an invoice, so it is the one left when the run is limited.
    exec("INSERT INTO NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA) VALUES (1301, 900)");
    session_->commit();
    // One state of the manager with the titles and codes it must lead to.
    struct Estado {
        const char* nome;
        // False leaves the global callback empty, as when there is no manager at all.
        bool gerenciador;
        // As the cases use them, the flags are in turn: manager shown, NF-e tab shown, NFS-e tab
        // shown.
        EstadoGerenciadorDocumentos estado;
        QList<QVariantList> gerados;
        const char* cedente;
        const char* convenio;
    };
    // The limit needs the manager shown and one of the two tabs with it. Either tab without the
    // manager, or the manager without a tab, leaves both titles in.
    const Estado casos[] = {
        {"no manager", false, {}, {{1301}, {1302}}, "000123456", ""},
        {"manager hidden", true, {false, true, true}, {{1301}, {1302}}, "000123456", ""},
        {"no invoice tab", true, {true, false, false}, {{1301}, {1302}}, "000123456", ""},
        {"NF-e tab shown", true, {true, true, false}, {{1301}}, "000777888", "12"},
        {"NFS-e tab shown", true, {true, false, true}, {{1301}}, "000777888", "12"},
    };
    for (const Estado& c : casos) {
        SCOPED_TRACE(c.nome);
        // Clears the boletos of the previous case, so the rows read below come from this run.
        exec("DELETE FROM NORIX_FIN.TITULO_RECEBER_BOLETO");
        session_->commit();
        // The callback refers to the current case, so it is valid for this pass of the loop and is
        // replaced in the next.
        EstadoGerenciador = c.gerenciador ? std::function<EstadoGerenciadorDocumentos()>([&] { return c.estado; })
                                          : std::function<EstadoGerenciadorDocumentos()>();
        user.expectOpenDocumentContaining("Merge.pdf");
        ASSERT_TRUE(gera({1301, 1302}));
        EXPECT_EQ(rows("SELECT SEQUENCIAL_TITULO_RECEBER FROM NORIX_FIN.TITULO_RECEBER_BOLETO ORDER BY 1"), c.gerados);
        // The last title drawn (the laser text takes the operation from the title's own account: none).
        EXPECT_EQ(janela().gbBoleto->Cedente.CodigoCedente, c.cedente);
        EXPECT_EQ(janela().gbBoleto->Cedente.CodigoConvenio, c.convenio);
    }
    // The callback is global and the last one refers to a case of this test, so it must not stay
    // for later tests.
    EstadoGerenciador = nullptr;
}

// ---- the direct print

TEST_F(EmissaoTest, DirectPrintDrawsTheInvoicesTitlesWithNewNumbersAndStoresNothing)
{
    // Records the print jobs, which lets the test count them and read their pages.
    reporttest::RecordingSpooler impressora;
    for (int t : {1101, 1102, 1103}) {
        titulo(t, 237, 500);
        // 1101 and 1102 go to invoice 800 and 1103 to invoice 801, which is not asked for below.
        exec("INSERT INTO NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA) "
             "VALUES (:T, :N)",
             {t, t == 1103 ? 801 : 800});
    }
    // An authorisation code spares no title the bank and account checks here.
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET SUPPLIER_CODIGO_AUTORIZACAO = 'AUT-1', CODIGO_BANCO = NULL "
         "WHERE SEQUENCIAL_TITULO_RECEBER = 1101");
    session_->commit();
    // The direct print takes invoice keys from list 9, not the title keys that the boleto run
    // reads from list 10.
    U_NORIX::LimpaClausulaIn(9);
    U_NORIX::InsereClausulaIn(9, 800.0);
    // The button is hidden, so the test calls its handler directly.
    EXPECT_FALSE(janela().B_ImpressaoLaser->Visible());
    user.expectMessage("O título referente a nota  não esta relacionado a nenhum banco!");
    EXPECT_THROW(janela().B_ImpressaoLaserClick(janela().B_ImpressaoLaser), core::EAbort);
    // The missing bank of 1101 ends the print before a page goes out, and 1102, which has a bank,
    // is not printed either.
    EXPECT_TRUE(impressora.jobs.empty());

    // No WHERE here: this restores the bank of 1101 and gives the titles the 2% fine looked for
    // below.
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET CODIGO_BANCO = 237, MULTA = 2");
    session_->commit();
    // The method is set on the window itself; this test writes no configuration row for it.
    janela().Metodo_Faturamento = "METODO_E";
    janela().B_ImpressaoLaserClick(janela().B_ImpressaoLaser);
    // One printed boleto per title of invoice 800, each with its new nosso número.
    ASSERT_EQ(impressora.jobs.size(), 2u);
    // 1103 belongs to the other invoice and keeps a null number.
    EXPECT_EQ(rows("SELECT SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO_BANCO FROM NORIX_FIN.TITULO_RECEBER ORDER BY 1"),
              QList<QVariantList>({{1101, "1"}, {1102, "2"}, {1103, QVariant()}}));
    for (int i : {0, 1}) {
        const QString texto = impressora.jobs[size_t(i)].pages[0].Texts().join(u'\n');
        // "1101-1" is the title number that `titulo` builds from the key, so this also checks the
        // order of the jobs.
        EXPECT_TRUE(texto.contains(QString::number(1101 + i) + "-1")) << texto.toStdString();
        // The fine line always, then protest and the payment-order warning, in that order.
        const auto multa = texto.indexOf("Apos o vencimento cobrar 2%");
        const auto protesto = texto.indexOf("Sujeito a protesto apos 03 dias do vencimento");
        const auto ordem = texto.indexOf("***Ordem de pagamento nao quita o boleto***");
        // A text that is not found gives -1. As the first position must be 0 or more and each next
        // one greater, the chain proves that the three lines are there.
        EXPECT_TRUE(multa >= 0 && multa < protesto && protesto < ordem) << texto.toStdString();
    }
    // Nothing stored, nothing written on the titles, nothing queued.
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER_BOLETO"), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER WHERE LINHA_DIGITAVEL_BOLETO IS NOT NULL"), 0);
    EXPECT_TRUE(janela().V_DadosAgenciaBoleto.isEmpty());

    // With no invoice in the list the print ends like an empty boleto run, and the job count stays
    // at 2.
    U_NORIX::LimpaClausulaIn(9);
    user.expectMessage("Não há boletos a serem impressos!");
    EXPECT_THROW(janela().B_ImpressaoLaserClick(janela().B_ImpressaoLaser), core::EAbort);
    EXPECT_EQ(impressora.jobs.size(), 2u);
}

// ---- the range check

struct Faixa {
    // The last number used. The number checked against the limit is the next one, so 999 used
    // stands for 1000.
    double usado;
    // Null means that the account has no limit, so nothing is shown whatever the counter says.
    QVariant fim;
    // How many numbers may be left when the early warning starts: with 950 used of 1000, 50 warns
    // and 49 does not.
    int resta;
    // Turns the early warning on. At 0 the box still appears once the next number is the limit
    // itself or lies beyond it.
    int aviso;
    // "B" takes the bank's counter and "C" the account's; with "C" the message also names the
    // account.
    const char* tipo;
    const char* mensagem;   // its first line; empty: nothing shown
    // True when the next number is past the limit, as with 1000 used of 1000. A warning before
    // that still returns false.
    bool resultado;
};

TEST_F(EmissaoTest, RangeCheckWarnsAtTheEndAndReportsBeyondIt)
{
    const Faixa casos[] = {
        {999, 1000, 0, 0, "B", "A faixa de nosso-número atual está acabando!!", false},   // the limit itself is still free
        {999, 1000, 0, 1, "B", "A faixa de nosso-número atual está acabando!!", false},
        {1000, 1000, 0, 0, "B", "A faixa de nosso-número acabou!", true},
        {1000, QVariant(), 0, 1, "B", "", false},
        {950, 1000, 50, 1, "B", "A faixa de nosso-número atual está acabando!!", false},
        {950, 1000, 49, 1, "B", "", false},
        {950, 1000, 50, 0, "B", "", false},
        {1200, 1000, 0, 0, "C", "A faixa de nosso-número da conta corrente 12345-6(Banco 237) acabou!", true},
        {990, 1000, 20, 1, "C", "A faixa de nosso-número atual da conta corrente 12345-6(Banco 237) está acabando!!", false},
    };
    for (const Faixa& c : casos) {
        SCOPED_TRACE(QString("%1/%2 resta %3 aviso %4 %5").arg(c.usado).arg(c.fim.toString()).arg(c.resta).arg(c.aviso).arg(c.tipo).toStdString());
        // The same counter is written to the bank and, below, to the account, so each case works
        // for either numbering type.
        exec("UPDATE NORIX_FIN.BANCO SET TIPO_NUMERACAO_BOLETO = :T, NUMERO_BOLETO = :U WHERE CODIGO_BANCO = 237",
             {c.tipo, c.usado});
        exec("UPDATE NORIX_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = :U, NOSSO_NUMERO_FIM = :F, QUANTIDADE_RESTA_MSG = :R, "
             "FLAG_MENSAGEM = :A WHERE SEQUENCIAL_CONTA_CORRENTE = 20",
             {c.usado, c.fim, c.resta, c.aviso});
        session_->commit();
        QString mostrado;
        QVariant conta;
        // The handler is registered just for the cases that must show a box.
        if (*c.mensagem)
            user.onModal("TF_MensagemNossoNumero", [&](ui::TForm& f) {
                auto& m = static_cast<TF_MensagemNossoNumero&>(f);
                mostrado = m.lblMensagem->Caption();
                conta = m.SeqNumeroConta;
                // Closes the box through its own button, as a user would, so the handler returns
                // no result of its own.
                gui::click(*m.B_Sair);
                return ui::mrNone;
            });
        EXPECT_EQ(boletos::VerificaFaixaNossoNumero(237, 20), c.resultado);
        // The caption separates its lines with a carriage return. Without a box the text stays
        // empty, which matches the empty expected message.
        EXPECT_EQ(mostrado.section('\r', 0, 0), QString::fromUtf8(c.mensagem));
        if (*c.mensagem) {
            // Takes the text from the third line on. The current number shown is the next one:
            // 1000 for 999 used.
            EXPECT_EQ(mostrado.section('\r', 2), QString(" Atual  -> %1\r Limite -> 1000\r\rEntre em contato com o Banco Banco 237, "
                                                         "para obter uma nova faixa.").arg(c.usado + 1));
            EXPECT_EQ(conta, 20);
        }
    }
    // Account 30 belongs to bank 341, so it does not match bank 237 and there is no range to
    // judge.
    EXPECT_FALSE(boletos::VerificaFaixaNossoNumero(237, 30));   // another bank's account: no row
}

TEST_F(EmissaoTest, RangeWarningShowsDuringTheRunAndTheRunGoesOn)
{
    titulo(1101, 237, 100);
    // The run itself takes number 1001, past the limit of 1000. The check comes after that, so its
    // message shows 1002 as the current number.
    exec("UPDATE NORIX_FIN.BANCO SET NUMERO_BOLETO = 1000 WHERE CODIGO_BANCO = 237");
    exec("UPDATE NORIX_FIN.CONTA_CORRENTE SET NOSSO_NUMERO_FIM = 1000 WHERE SEQUENCIAL_CONTA_CORRENTE = 20");
    session_->commit();
    QString mostrado;
    user.onModal("TF_MensagemNossoNumero", [&](ui::TForm& f) {
        mostrado = static_cast<TF_MensagemNossoNumero&>(f).lblMensagem->Caption();
        return ui::mrOk;
    });
    user.expectOpenDocumentContaining("Merge.pdf");
    // The used-up range is reported but does not stop the run: it returns true and the boleto is
    // stored.
    EXPECT_TRUE(gera({1101}));
    EXPECT_TRUE(mostrado.startsWith("A faixa de nosso-número acabou!\rNosso-Número: \r Atual  -> 1002")) << mostrado.toStdString();
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER_BOLETO"), 1);
}

// ---- the fill per bank

TEST_F(EmissaoTest, FillFollowsEachBanksRules)
{
    banco(107, 40, "Banco 107");
    banco(741, 50, "Banco 741");
    banco(33, 60, "Banco 33");
    banco(104, 70, "Banco 104");
    titulo(1201, 107, 100);
    titulo(1202, 741, 100);
    // Banks 33 and 104 get two titles each, one on the default account and one on a second account
    // with a longer code, because the code's length changes the fill.
    titulo(1203, 33, 100);
    titulo(1204, 33, 100);
    titulo(1205, 104, 100);
    titulo(1206, 104, 100);
    // Longer than the 70 characters at which other texts are cut, to show whether the place of
    // payment reaches the boleto whole.
    const QString local = QString(80, u'L');
    exec("UPDATE NORIX_FIN.BANCO SET LOCAL_PAGAMENTO = :L, NUMERO_DOCUMENTO_BOLETO = 'T' WHERE CODIGO_BANCO = 741", {local});
    // These two banks number by account instead of by bank.
    exec("UPDATE NORIX_FIN.BANCO SET TIPO_NUMERACAO_BOLETO = 'C' WHERE CODIGO_BANCO IN (33, 104)");
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET SEQUENCIAL_CONTA_CORRENTE = 61 WHERE SEQUENCIAL_TITULO_RECEBER = 1204");
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET SEQUENCIAL_CONTA_CORRENTE = 71 WHERE SEQUENCIAL_TITULO_RECEBER = 1206");
    exec("INSERT INTO NORIX_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, NUMERO_CONTA, DIGITO, SEQUENCIAL_AGENCIA, "
         "CODIGO_CEDENTE, DIGITO_CEDENTE) VALUES (61, '13000001', '1', 60, '12345678', '2')");
    exec("INSERT INTO NORIX_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, NUMERO_CONTA, DIGITO, SEQUENCIAL_AGENCIA, "
         "CODIGO_CEDENTE, DIGITO_CEDENTE) VALUES (71, '456', '1', 70, '1234567', '2')");
    exec("UPDATE NORIX_FIN.CONTA_CORRENTE SET CODIGO_CEDENTE = '1234567' WHERE SEQUENCIAL_CONTA_CORRENTE = 60");
    session_->commit();
    // A title with the bank, wallet and beneficiary code it must be filled with; `sete` is the
    // expected seven-position flag.
    struct Caso {
        int titulo;
        const char* banco;
        const char* carteira;
        const char* cedente;
        bool sete;
    };
    // Banks 107 and 741 go out under code 237, and 741 changes wallet 09 to 19. Bank 33 keeps a
    // 7-digit code as it is, but fills an 8-digit one with zeros to nine. Bank 104 fills to nine
    // in both cases and sets the flag for the 7-digit code, not for the 6-digit one.
    const Caso casos[] = {
        {1201, "237", "09", "000123456", false}, {1202, "237", "19", "000123456", false},
        {1203, "033", "09", "1234567", false},   {1204, "033", "09", "012345678", false},
        {1205, "104", "09", "000123456", false}, {1206, "104", "09", "001234567", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo);
        // A 9-digit code of bank 33 is filled as the account has it, and the barcode refuses it.
        if (c.titulo == 1204) {
            // No merged file is expected for this title, as the run ends in the exception.
            EXPECT_THROW(gera({c.titulo}), core::Exception);
        } else {
            user.expectOpenDocumentContaining("Merge.pdf");
            ASSERT_TRUE(gera({c.titulo}));
        }
        // Read after the failed title as well: its fields are filled before the barcode is built,
        // so the checks below hold for 1204 too.
        const TgbTitulo& b = *janela().gbBoleto;
        EXPECT_EQ(b.Cedente.ContaBancaria.Banco.Codigo(), c.banco);
        EXPECT_EQ(b.Carteira, c.carteira);
        EXPECT_EQ(b.Cedente.CodigoCedente, c.cedente);
        EXPECT_EQ(b.Cedente.Cedente7posicoes, c.sete);
        // The 14 digits of the CNPJ without punctuation, with one zero in front.
        EXPECT_EQ(b.Sacado.NumeroCPFCGC, "098765432000110");
        EXPECT_EQ(b.Sacado.Endereco.Cidade, "Londrina");
        // Comes from the "DM" of the wallet that the fixture's collection species uses.
        EXPECT_EQ(b.EspecieDocumento, edDuplicataMercantil);
    }
    // The last case was 1206, whose own account 71 has this number, so the title's account goes
    // before the bank's default.
    EXPECT_EQ(janela().gbBoleto->Cedente.ContaBancaria.NumeroConta, "456");
    // Each title starts from the initial values: the guarantor of the 741 account does not reach
    // the next title.
    exec("UPDATE NORIX_FIN.CONTA_CORRENTE SET IMPRIME_SACADOR_AVALISTA = 1, SACADOR_AVALISTA = 'Fundo Garantidor', "
         "SACADOR_AVALISTA_CNPJ = '123.456.789-09' WHERE SEQUENCIAL_CONTA_CORRENTE = 50");
    session_->commit();
    user.expectOpenDocumentContaining("Merge.pdf");
    ASSERT_TRUE(gera({1202}));
    EXPECT_EQ(janela().gbBoleto->SacadoAvalista.Nome, "Fundo Garantidor");
    // The 11 digits of the CPF are filled with zeros to 14.
    EXPECT_EQ(janela().gbBoleto->SacadoAvalista.NumeroCPFCGC, "00012345678909");
    // The 80 characters arrive uncut on the boleto.
    EXPECT_EQ(janela().gbBoleto->LocalPagamento, local);
    user.expectOpenDocumentContaining("Merge.pdf");
    // 1202 sets the guarantor and the place of payment, then 1203 is drawn on the same component
    // and must show neither.
    ASSERT_TRUE(gera({1202, 1203}));
    EXPECT_EQ(janela().gbBoleto->SacadoAvalista.Nome, "");
    // Bank 33 has no place of payment of its own, so the city is used.
    EXPECT_EQ(janela().gbBoleto->LocalPagamento, "Londrina");
}

TEST_F(EmissaoTest, CreditBureauItemTakesTheBoletoInsteadOfTheTitle)
{
    titulo(1211, 237, 100);
    exec("UPDATE NORIX_FIN.BANCO SET LOCAL_PAGAMENTO = :L WHERE CODIGO_BANCO = 237", {QString(80, u'L')});
    exec("INSERT INTO NORIX_FIN.SERASA_PEFIN_ITEM (ID_SERASA_PEFIN_ITEM) VALUES (77)");
    session_->commit();
    // A key other than zero sends the result of the run to this item; the title keeps no typed
    // line and no stored boleto.
    janela().ID_SERASA_PEFIN_ITEM = 77;
    user.expectOpenDocumentContaining("Merge.pdf");
    ASSERT_TRUE(gera({1211}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER_BOLETO"), 0);
    EXPECT_EQ(value("SELECT LINHA_DIGITAVEL_BOLETO FROM NORIX_FIN.TITULO_RECEBER"), QVariant());
    const auto item = rows("SELECT LOCAL_PAGAMENTO, LENGTH(LINHA_DIGITAVEL), NOME_ARQUIVO, BOLETO_IMPRESSO FROM "
                           "NORIX_FIN.SERASA_PEFIN_ITEM");
    ASSERT_EQ(item.size(), 1);
    // The item stores 70 of the 80 characters.
    EXPECT_EQ(item[0][0], QString(70, u'L'));
    EXPECT_EQ(item[0][1], 54);
    // As with a normal run, the file in the folder and the stored bytes must be the same.
    EXPECT_EQ(lido(QDir(pasta()).filePath(item[0][2].toString())), item[0][3].toByteArray());
}

// ---- instructions

TEST(LinhasInstrucao, SentencesBecomeStoredLines)
{
    // The fallback lines, used when the observation is blank: one of spaces and one longer than a
    // stored line.
    core::TStringList instrucoes;
    instrucoes.Add("  ");
    instrucoes.Add(QString(75, u'x'));
    struct Caso {
        const char* observacao;
        QStringList linhas;
    };
    // A sentence ends at its period and keeps it; line breaks between sentences are dropped.
    // "Pague ." stays one line in spite of the space before the period.
    const Caso casos[] = {
        {"Pague .", {"Pague ."}},
        {"Mora de 0,03 ao dia.\r\nMulta de 20,00.", {"Mora de 0,03 ao dia.", "Multa de 20,00."}},
        // A thousands point is part of its number; a last sentence without a period is kept.
        {"Abatimento de R$ 1.234,50 sobre o valor. Não receber após 30 dias",
         {"Abatimento de R$ 1.234,50 sobre o valor.", "Não receber após 30 dias"}},
        {"Sem ponto final", {"Sem ponto final"}},
    };
    for (const Caso& c : casos) {
        // The function returns eight lines, so the expected list is filled up with empty ones.
        QStringList esperado = c.linhas;
        while (esperado.size() < 8)
            esperado << QString();
        EXPECT_EQ(boletos::LinhasInstrucao(QString::fromUtf8(c.observacao), instrucoes), esperado) << c.observacao;
    }
    // 100 letters and a period are cut to 70 characters; the rest does not move on to the next
    // line.
    EXPECT_EQ(boletos::LinhasInstrucao(QString(100, u'a') + ".", instrucoes).first(), QString(70, u'a'));
    // A blank observation gives way to the instructions, taken one by one: the line of spaces is
    // kept and the 75 letters are cut to 70.
    EXPECT_EQ(boletos::LinhasInstrucao("  ", instrucoes),
              QStringList({"  ", QString(70, u'x'), "", "", "", "", "", ""}));
    // The second argument turns the thousands points on or off; the comma and two decimals are
    // there either way.
    EXPECT_EQ(boletos::TextoValor(1234.5, true), "1.234,50");
    // The third decimal is rounded, not dropped.
    EXPECT_EQ(boletos::TextoValor(1234567.005, false), "1234567,01");
    EXPECT_EQ(boletos::TextoValor(-0.5, true), "-0,50");
}

TEST_F(EmissaoTest, ObservationPlaceholdersAndBillingMethodLines)
{
    titulo(1301, 237, 1000);
    titulo(1302, 1, 300);
    banco(1, 80, "Banco 1");
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET MULTA = 2, CODIGO_BANCO = 1 WHERE SEQUENCIAL_TITULO_RECEBER = 1302");
    // Four sentences with one placeholder each, so every replaced value lands in a stored line of
    // its own.
    exec("UPDATE NORIX_FIN.CONTA_CORRENTE SET UTILIZA_OBSERVACAO_BOLETO = 1, OBSERVACAO_BOLETO = :O "
         "WHERE SEQUENCIAL_CONTA_CORRENTE = 20",
         {"Mora de <percentual mora diaria>% ao dia. Multa de R$ <valor multa>. Desconto até <data desconto>. "
          "Cliente <codigo cliente>"});
    // Not committed here but by the explicit commit that follows, before the run reads the billing
    // method.
    exec("INSERT INTO NORIX.CONFIG_NORIX (CALCULO_FATURAMENTO) VALUES ('METODO_E')");
    session_->commit();
    user.expectOpenDocumentContaining("Merge.pdf");
    ASSERT_TRUE(gera({1301, 1302}));
    // For 1301 the rate 0.033 prints as 0,03, the fine is 2% of 1000, and the missing discount
    // date leaves nothing before the period. Its observation takes the place of the METODO_E
    // lines. 1302 has no observation and gets those lines, with the payment-order warning ahead of
    // the protest, the reverse of the direct print.
    EXPECT_EQ(rows("SELECT SEQUENCIAL_TITULO_RECEBER, LINHA_INSTRUCAO_1, LINHA_INSTRUCAO_2, LINHA_INSTRUCAO_3, LINHA_INSTRUCAO_4, "
                   "LINHA_INSTRUCAO_5 FROM NORIX_FIN.TITULO_RECEBER_BOLETO ORDER BY 1"),
              QList<QVariantList>({{1301, "Mora de 0,03% ao dia.", "Multa de R$ 20,00.", "Desconto até .", "Cliente 10", QVariant()},
                                   // Bank 1 under METODO_E without an observation: no fine line.
                                   {1302, "***Ordem de pagamento nao quita o boleto***",
                                    "Sujeito a protesto apos 03 dias do vencimento", QVariant(), QVariant(), QVariant()}}));
    // The last boleto is of bank 1, which turns the "DM" species into an invoice.
    EXPECT_EQ(janela().gbBoleto->EspecieDocumento, edFatura);
    EXPECT_EQ(janela().ObservacaoDiasProtesto, 0);
    // The observation of 1301 must not remain on the window once 1302 has been drawn.
    EXPECT_EQ(janela().V_ObservacaoBoleto, "");
    // The printed boleto carries the replaced text.
    const QString guardado = value("SELECT MENSAGEM_COMPLETA FROM NORIX_FIN.TITULO_RECEBER_BOLETO WHERE "
                                   "SEQUENCIAL_TITULO_RECEBER = 1301").toString();
    EXPECT_TRUE(guardado.contains("Mora de 0,03% ao dia. Multa de R$ 20,00.")) << guardado.toStdString();
}

TEST_F(EmissaoTest, MethodBProtestLineDependsOnTheValue)
{
    exec("INSERT INTO NORIX.CONFIG_NORIX (CALCULO_FATURAMENTO) VALUES ('METODO_B')");
    // The limit of 300 is itself on the lower side: 300 gives 20 days and 300.01 gives 5.
    titulo(1401, 237, 300);
    titulo(1402, 237, 300.01);
    user.expectOpenDocumentContaining("Merge.pdf");
    ASSERT_TRUE(gera({1401, 1402}));
    // The last line is built from customer 10 and representative 3 of the title, with 0 for the
    // invoice it does not have.
    EXPECT_EQ(rows("SELECT LINHA_INSTRUCAO_2, LINHA_INSTRUCAO_4, LINHA_INSTRUCAO_8 FROM NORIX_FIN.TITULO_RECEBER_BOLETO ORDER BY "
                   "SEQUENCIAL_TITULO_RECEBER"),
              QList<QVariantList>({{"PROTESTAR APOS 20 DIAS CORRIDOS DO VENCIMENTO", "C.N.P.J./CEDENTE - 12.345.678/0001-95",
                                    "(10/3) (NF: 0)"},
                                   {"PROTESTAR APOS 05 DIAS CORRIDOS DO VENCIMENTO", "C.N.P.J./CEDENTE - 12.345.678/0001-95",
                                    "(10/3) (NF: 0)"}}));
}

TEST_F(EmissaoTest, StoredBoletoIsReloadedAndShownOrPrinted)
{
    titulo(1501, 237, 100);
    // Stored without a name and with the older date, so it comes into play after the newer row is
    // deleted.
    armazenado(1501, support::pdfComTexto("primeiro"), "", "01/12/2026 10:00:00");
    armazenado(1501, support::pdfComTexto("segundo"), "../../fora.pdf", "03/12/2026 10:00:00");
    // Writes the stored bytes to a file and returns its path.
    const QString caminho = janela().carregarBoleto(1501);
    // The newest row, kept inside the run's folder whatever its stored name says.
    EXPECT_EQ(QFileInfo(caminho).absolutePath(), QFileInfo(pasta()).absoluteFilePath());
    // From "../../fora.pdf" the leading dots go and the slashes become underscores, so the name
    // can no longer lead to another folder.
    EXPECT_EQ(QFileInfo(caminho).fileName(), "_.._fora.pdf");
    EXPECT_TRUE(support::textoDoPdf(caminho).contains("segundo"));
    // The empty name counts as null in the database, so the first row survives this delete.
    exec("DELETE FROM NORIX_FIN.TITULO_RECEBER_BOLETO WHERE NOME_ARQUIVO IS NOT NULL");
    session_->commit();
    // Without a stored name the file is named after the title's key.
    EXPECT_TRUE(QFileInfo(janela().carregarBoleto(1501)).fileName().startsWith("Tit1501"));
    user.expectPrintDocumentContaining("Tit1501");
    // False sends the file to the printer and true, below, opens it.
    EXPECT_TRUE(janela().ImprimeBoletoGerado(1501, false));
    user.expectOpenDocumentContaining("Tit1501");
    EXPECT_TRUE(janela().ImprimeBoletoGerado(1501, true));
    // A title with no stored boleto gives false, and an empty path from the load, without raising
    // an error.
    EXPECT_FALSE(janela().ImprimeBoletoGerado(1599, true));
    EXPECT_EQ(janela().carregarBoleto(1599), "");
    // A user who views documents gets the merged file opened although it was to be printed.
    exec("INSERT INTO NORIX_RH.FUNCIONARIO (ID_FUNCIONARIO, USERNAME, MODO_EMISSAO_DOCUMENTO_EDOC) VALUES (1, 'NORIX_DEMO', 'V')");
    session_->commit();
    // Asks for printing; the "V" on the row of the session's user overrides it.
    janela().Imprimir = 1;
    user.expectOpenDocumentContaining("Merge.pdf");
    EXPECT_TRUE(janela().ImprimeBoletosGerados({janela().carregarBoleto(1501)}));
    // A path with no file behind it leaves nothing to merge, so the result is false and no
    // document is expected to open.
    EXPECT_FALSE(janela().ImprimeBoletosGerados({QDir(pasta()).filePath("nao-existe.pdf")}));
}

} // namespace
