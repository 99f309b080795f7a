// A title's boleto issued through the receivables windows on the demo database, by one station or
// by two at once on one database file: one nosso número per title, kept when the boleto is drawn
// again and never spent by a boleto that was refused; the stored boleto, its typed line and the
// number printed on it are the title's.
#include "framework/U_Preview.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe_Boleto.h"
#include "tests/receivables/receivables_fixture.h"
#include "tests/support/Pdf.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace receber;

namespace {

using Janela = TF_Titulo_Receber_Novo_Detalhe_Boleto;

// The nosso número a Bradesco typed line carries: the 11 digits of its free field after the
// agency and the wallet.
qlonglong nossoNumeroDaLinha(const QString& linha)
{
    QString d;
    for (const QChar c : linha)
        if (c.isDigit())
            d += c;
    const QString livre = d.mid(4, 5) + d.mid(10, 10) + d.mid(21, 10);
    return livre.mid(6, 11).toLongLong();
}

class EmissaoBoleto : public TituloReceberTest {
protected:
    EmissaoBoleto() { emArquivo(); }

    // The boleto window of the detail's Boleto tab; `usuario` acts in it and leaves it.
    void naJanela(D& d, const std::function<void(Janela&)>& usuario)
    {
        d.PageControl1->SetActivePage(d.TabBoleto);
        d.PageControl1Change(d.PageControl1);
        user.onModal("TF_Titulo_Receber_Novo_Detalhe_Boleto", [usuario](ui::TForm& f) {
            auto& j = static_cast<Janela&>(f);
            usuario(j);
            if (j.Showing())
                gui::click(*j.B_Sair);
            return ui::mrNone;
        });
        gui::click(*d.btnNovoBoleto);
    }
    // The title's boleto window, at this station, from the list's "Altera".
    void emite(int chave, const std::function<void(Janela&)>& usuario)
    {
        altera(chave, [&](D& d) {
            naJanela(d, usuario);
            saiSemGravar(d);
        });
    }
    // The same at the other station, in its own list and detail: the windows' shared instances
    // belong to each station's program, so this station's are its own again afterwards.
    void emiteNaOutraEstacao(int chave, const std::function<void(Janela&)>& usuario)
    {
        struct Volta {
            TF_Titulo_Receber_Novo* lista = F_Titulo_Receber_Novo;
            TF_Titulo_Receber_Novo_Detalhe* detalhe = F_Titulo_Receber_Novo_Detalhe;
            ~Volta()
            {
                F_Titulo_Receber_Novo = lista;
                F_Titulo_Receber_Novo_Detalhe = detalhe;
            }
        } volta;
        outraEstacao([&] {
            core::Owned<TF_Titulo_Receber_Novo> b(core::Create<TF_Titulo_Receber_Novo>(nullptr));
            b->Show();
            QCoreApplication::processEvents();
            b->CheckBox1->SetChecked(true);
            b->CheckBox2->SetChecked(true);
            gui::click(*b->B_Pesquisa);
            ASSERT_TRUE(b->Q_Titulo_Receber->Locate("CHAVE", chave));
            user.onModal("TF_Titulo_Receber_Novo_Detalhe", [&](ui::TForm& f) {
                auto& d = static_cast<D&>(f);
                naJanela(d, usuario);
                saiSemGravar(d);
                return ui::mrNone;
            });
            gui::click(*b->B_Altera);
        });
    }
    // "Visualiza" with a justification; the run's merged file is opened.
    void visualiza(Janela& j)
    {
        j.mmJustificativa->Lines()->SetText(QStringLiteral("Segunda via pedida pelo cliente"));
        user.expectOpenDocumentContaining("Merge.pdf");
        gui::click(*j.B_Visualiza);
        user.verify();
    }
    // Each stored boleto of the title, as its PDF prints it: the typed line and the nosso número
    // that line carries.
    struct Boleto {
        QString linha;
        qlonglong nossoNumero = 0;
        QString texto;
    };
    QList<Boleto> armazenados(int chave)
    {
        static const QRegularExpression linhaDigitavel(QStringLiteral(R"(\d{5}\.\d{5} \d{5}\.\d{6} \d{5}\.\d{6} \d \d{14})"));
        QList<Boleto> out;
        for (const QVariantList& r : committed("SELECT BOLETO_IMPRESSO FROM NORIX_FIN.TITULO_RECEBER_BOLETO "
                                               "WHERE SEQUENCIAL_TITULO_RECEBER = :T ORDER BY ID_TITULO_RECEBER_BOLETO",
                                               {chave})) {
            QTemporaryDir pasta;
            QFile f(pasta.filePath(QStringLiteral("b.pdf")));
            f.open(QIODevice::WriteOnly);
            f.write(r[0].toByteArray());
            f.close();
            const QString texto = support::textoDoPdf(f.fileName()).simplified();
            const QString linha = linhaDigitavel.match(texto).captured(0);
            out.append({linha, nossoNumeroDaLinha(linha), texto});
        }
        return out;
    }
    QString linhaDoTitulo(int chave)
    {
        return committed("SELECT LINHA_DIGITAVEL_BOLETO FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T", {chave})[0][0]
            .toString();
    }
    // The company as the boleto names it: "NAME  CNPJ: 00.000.000/0000-00".
    QString beneficiario()
    {
        const Rows empresa = committed("SELECT UPPER(RAZAO_SOCIAL), CGC FROM NORIX_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1");
        QString cnpj;
        for (const QChar c : empresa[0][1].toString())
            if (c.isDigit())
                cnpj += c;
        cnpj = cnpj.rightJustified(14, u'0');
        return empresa[0][0].toString() + QStringLiteral(" CNPJ: ") + cnpj.mid(0, 2) + u'.' + cnpj.mid(2, 3) + u'.' + cnpj.mid(5, 3)
               + u'/' + cnpj.mid(8, 4) + u'-' + cnpj.mid(12, 2);
    }
    qlonglong numeroDoTitulo(int chave)
    {
        return committed("SELECT NUMERO_TITULO_BANCO FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T", {chave})[0][0]
            .toLongLong();
    }
    qlonglong contadorDoBanco() { return committed("SELECT NUMERO_BOLETO FROM NORIX_FIN.BANCO WHERE CODIGO_BANCO = 237")[0][0].toLongLong(); }
};

// Station A opens the title's boleto window; meanwhile station B issues that boleto; then A asks
// for it and is shown B's: one boleto, one number taken, printed as the title holds it.
TEST_F(EmissaoBoleto, TwoStationsIssuingOneTitlesBoletoMakeOneBoleto)
{
    const qlonglong antes = contadorDoBanco();
    emite(8601, [&](Janela& a) {
        emiteNaOutraEstacao(8601, [&](Janela& b) { visualiza(b); });
        ASSERT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 8601"), (Rows{{1}}));
        visualiza(a);
    });
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(contadorDoBanco(), antes + 1);
    const QList<Boleto> boletos = armazenados(8601);
    ASSERT_EQ(boletos.size(), 1);
    EXPECT_EQ(boletos[0].nossoNumero, numeroDoTitulo(8601));
    EXPECT_EQ(boletos[0].linha, linhaDoTitulo(8601));
    // Its beneficiary is the company with its CNPJ, not the account's label.
    EXPECT_TRUE(boletos[0].texto.contains(beneficiario())) << boletos[0].texto.toStdString();
    EXPECT_FALSE(boletos[0].texto.contains(QStringLiteral("COBRANÇA BRADESCO")));
}

// Both at the number step at once: while B's issue holds the title, A is refused by name and takes
// no number; once B let it go, A issues the boleto.
TEST_F(EmissaoBoleto, AnIssueWhileTheOtherStationHoldsTheTitleTakesNoNumber)
{
    const qlonglong antes = contadorDoBanco();
    emite(8601, [&](Janela& a) {
        outraSessao().execute(QStringLiteral("SELECT SEQUENCIAL_TITULO_RECEBER FROM NORIX_FIN.TITULO_RECEBER "
                                             "WHERE SEQUENCIAL_TITULO_RECEBER = 8601 FOR UPDATE"));
        a.mmJustificativa->Lines()->SetText(QStringLiteral("Segunda via pedida pelo cliente"));
        user.expectMessage(QStringLiteral("O boleto do título 8801/1 está sendo emitido por outro usuário neste momento! "
                                          "Tente novamente."));
        gui::click(*a.B_Visualiza);
        user.verify();
        EXPECT_EQ(contadorDoBanco(), antes);
        outraSessao().rollback();
        visualiza(a);
    });
    EXPECT_EQ(contadorDoBanco(), antes + 1);
    const QList<Boleto> boletos = armazenados(8601);
    ASSERT_EQ(boletos.size(), 1);
    EXPECT_EQ(boletos[0].nossoNumero, numeroDoTitulo(8601));
}

// Drawn again later (another value, a new justification), the boleto keeps the title's number: the
// customer holds two prints of one payable boleto, never two boletos.
TEST_F(EmissaoBoleto, ABoletoDrawnAgainKeepsItsNumber)
{
    const qlonglong antes = contadorDoBanco();
    emite(8601, [&](Janela& j) { visualiza(j); });
    emite(8601, [&](Janela& j) {
        j.rdgValorDocumento->SetItemIndex(1);
        visualiza(j);
    });
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(contadorDoBanco(), antes + 1);
    const QList<Boleto> boletos = armazenados(8601);
    ASSERT_EQ(boletos.size(), 2);
    for (const Boleto& b : boletos)
        EXPECT_EQ(b.nossoNumero, numeroDoTitulo(8601));
    EXPECT_EQ(boletos[1].linha, linhaDoTitulo(8601));
}

// The list's boleto run over a title whose account's approved configuration changed: the title is
// stopped before it takes a number, its inconsistency recorded, and the divergences shown once.
TEST_F(EmissaoBoleto, ATitleStoppedByItsApprovalTakesNoNumberAndItsDivergencesShowOnce)
{
    qputenv("NORIX_CHAVE_CODIFICACAO", "chave-de-teste-da-corrida-de-boletos");
    struct Chave {
        ~Chave() { qunsetenv("NORIX_CHAVE_CODIFICACAO"); }
    } chave;
    auto& l = lista();
    const auto corrida = [&](int titulo, const std::function<void(Janela&)>& usuario) {
        listaTudo();
        ASSERT_TRUE(l.Q_Titulo_Receber->Locate("CHAVE", titulo));
        l.Q_Titulo_Receber->Edit();
        l.Q_Titulo_Receber->FieldByName("CHECK")->SetAsInteger(1);
        l.Q_Titulo_Receber->Post();
        user.onModal("TF_Titulo_Receber_Novo_Detalhe_Boleto", [&](ui::TForm& f) {
            auto& j = static_cast<Janela&>(f);
            j.mmJustificativa->Lines()->SetText(QStringLiteral("Boletos do fechamento do mês"));
            usuario(j);
            return ui::mrNone;
        });
        user.expectMessage("Confirma a geração do boleto do Título selecionado?").answer(ui::mrYes);
        gui::click(*l.b_Boleto);
        user.verify();
    };
    // Under approval, the first boleto of the account takes its configuration's fingerprint.
    corrida(8601, [&](Janela& j) {
        user.expectMessage("ATENÇÃO! Conta Corrente em Homologação!");
        user.expectOpenDocumentContaining(".pdf");
        gui::click(*j.B_Visualiza);
    });
    ASSERT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 8601"), (Rows{{1}}));
    // Approved; then the species' interest changes.
    exec("UPDATE NORIX_FIN.HOMOLOGACAO_BOLETO SET HOMOLOGADO = 1 WHERE SEQUENCIAL_CONTA_CORRENTE = 2370");
    exec("UPDATE NORIX_FIN.ESPECIE_COBRANCA SET PERCENTUAL_MORA_DIARIA = 0.05 WHERE ID_ESPECIE_COBRANCA = 1");
    const qlonglong antes = contadorDoBanco();
    int relatorios = 0;
    user.onModal("TF_Preview", [&](ui::TForm&) {
        ++relatorios;
        return ui::mrCancel;
    });
    corrida(8602, [&](Janela& j) { gui::click(*j.B_Visualiza); });
    EXPECT_EQ(relatorios, 1);
    EXPECT_EQ(contadorDoBanco(), antes);
    EXPECT_EQ(committed("SELECT NUMERO_TITULO_BANCO FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 8602"),
              (Rows{{QVariant()}}));
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 8602"), (Rows{{0}}));
    EXPECT_EQ(committed("SELECT MENSAGEM FROM NORIX_FIN.TITULO_RECEB_INCONSISTENCIA WHERE SEQUENCIAL_TITULO_RECEBER = 8602"),
              (Rows{{"Chave inválida! Não é possível gerar o boleto porque a parametrização homologada foi alterada!"}}));
}

// On a workstation without a program for PDFs, the title's "Visualiza" tells where its boleto is
// kept instead of showing nothing.
TEST_F(EmissaoBoleto, WithoutAViewerVisualizaTellsWhereTheBoletoIs)
{
    QTemporaryDir guardados;
    qputenv("NORIX_PASTA_ARQUIVOS", QFile::encodeName(guardados.path()));
    struct Pasta {
        ~Pasta() { qunsetenv("NORIX_PASTA_ARQUIVOS"); }
    } pasta;
    emite(8601, [&](Janela& j) { visualiza(j); });
    altera(8601, [&](D& d) {
        d.PageControl1->SetActivePage(d.TabBoleto);
        d.PageControl1Change(d.PageControl1);
        user.expectOpenDocumentContaining(".pdf").cancel();
        user.expectMessageContaining(QStringLiteral("O arquivo está em:\n") + guardados.path());
        gui::click(*d.btnVisualizaBoleto);
        user.verify();
        saiSemGravar(d);
    });
    EXPECT_EQ(QDir(guardados.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 1);
}

} // namespace
