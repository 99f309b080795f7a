// The error window (friendly text, technical copy) and the accounting-inconsistency path with its
// report.
#include <QClipboard>
#include <QGuiApplication>

#include "framework/U_Erro.h"
#include "framework/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/ui/db/cxGrid.h"
#include "server/packages/norix_fis/pkg_inconsistencia_contabil.h"
#include "tests/report/report_fixture.h"

namespace {

// Checks how F_Erro->Translate turns a raw database message into what the user sees. Tests feed a
// message through erro(), and the modal window it opens is answered by a handler that must be
// registered with user.onModal beforehand, because the window opens and closes within that call. A
// message with the CTB_ONLINE mark takes another path: the stored inconsistencies are shown in a
// window of their own and the table ends up empty. The last test creates that window directly and
// follows its report to the spooler. F_Erro is shared by the tests, created after the base set-up
// and freed before the base tear-down.
class ErroTest : public reporttest::ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        ui::Application->CreateForm(F_Erro);
    }
    void TearDown() override
    {
        // Setting the variable to null as well keeps a freed window from being reached through it
        // before the next SetUp.
        core::FreeAndNil(F_Erro);
        ReportTest::TearDown();
    }
    // Stores a row through the server package. Only empresa, especie and descricao vary, since the
    // tests that use it count rows and do not read the other values.
    void inconsistencia(int empresa, const QString& especie, const QString& descricao)
    {
        server::packages::anotarInconsistenciaContabil(
            session(), {empresa, 46000.0, 1234, especie, QStringLiteral("NF 99"), descricao});
    }
    int inconsistenciasGravadas()
    {
        // There is no filter by company, so 0 means that the whole table is empty. COUNT(*) gives
        // one row even then, so [0][0] exists.
        return rows(QStringLiteral("SELECT COUNT(*) FROM NORIX_FIS.INCONSISTENCIA_CONTABILIZACAO"))[0][0].toInt();
    }
    void erro(const QString& mensagem) { F_Erro->Translate(nullptr, core::EDatabaseError(mensagem)); }
    // Looks through the record of windows shown during the test, so it also finds one that has
    // already been closed.
    bool janelaDeErroMostrada() const
    {
        for (const test::Shown& s : user.history())
            if (s.className == QLatin1String("TF_Erro"))
                return true;
        return false;
    }
};

TEST_F(ErroTest, ShowsTheFriendlyTextAndCopiesTheTechnicalOne)
{
    // The cases cover a general Oracle error replaced by a fixed sentence, an application error
    // stripped of its code and of the ORA-06512 line, a lower-case mark that passes unchanged, and
    // an empty message.
    const struct { const char* bruta; const char* amigavel; } casos[] = {
        {"ORA-00001: restrição exclusiva (NORIX.PK_NOTA) violada", "Registro já cadastrado."},
        {"ORA-20010: Nota já devolvida.\nORA-06512: em \"NORIX_MAT.PKG_NOTA_DEVOLUCAO\", line 12",
         "Nota já devolvida."},
        // The accounting path is chosen by the exact upper-case mark only.
        {"Falha ctb_online na contabilização", "Falha ctb_online na contabilização"},
        {"", ""},
    };
    for (const auto& caso : casos) {
        QString memo;
        // Registered in each round, since it captures memo, which lives for one round only.
        user.onModal(QStringLiteral("TF_Erro"), [&](ui::TForm& f) {
            auto& janela = static_cast<TF_Erro&>(f);
            memo = janela.Memo1->Text();
            // The copy is made while the window is open, before the next click closes it.
            janela.Copiarinformaestcnicas1->Click();
            gui::click(*janela.SpeedButton1);
            // mrNone leaves the result to the button just clicked; the mrOk expected below comes
            // from that click.
            return ui::mrNone;
        });
        erro(QString::fromUtf8(caso.bruta));
        EXPECT_EQ(memo, QString::fromUtf8(caso.amigavel));
        EXPECT_EQ(F_Erro->ModalResult(), ui::mrOk);
        // The shown text comes first and the raw one second; with an empty message the two
        // headings are still copied. Passing both texts to one arg() call keeps a percent mark in
        // the first from being taken as a place for the second.
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  QStringLiteral("****** Mensagem Exibida ******\n%1\n\n****** Mensagem Técnica ******\n%2")
                      .arg(QString::fromUtf8(caso.amigavel), QString::fromUtf8(caso.bruta)));
    }
    EXPECT_EQ(inconsistenciasGravadas(), 0);
}

TEST_F(ErroTest, EnterThroughTheMenuClosesTheWindowAndThePictureLooksRight)
{
    user.onModal(QStringLiteral("TF_Erro"), [&](ui::TForm& f) {
        gui::savePicture(f, QStringLiteral("report_erro.png"));
        // Enter goes to the memo, not to a button, and must still close the window with mrOk.
        gui::pressKey(*static_cast<TF_Erro&>(f).Memo1, ui::VK_RETURN);
        return ui::mrNone;
    });
    erro(QStringLiteral("ORA-02292: restrição de integridade (NORIX.FK_ITEM) violada - registro filho localizado"));
    EXPECT_EQ(F_Erro->ModalResult(), ui::mrOk);
    EXPECT_EQ(F_Erro->Memo1->Text(), QStringLiteral("Registro possui dependentes e não pode ser excluído."));
}

TEST_F(ErroTest, AFailingTranslationShowsNothingAndRaises)
{
    // Without the database the message cannot be translated. The exception must reach the caller,
    // and the empty history shows that no window was opened first.
    database.reset();
    EXPECT_THROW(erro(QStringLiteral("ORA-00001: x")), core::Exception);
    EXPECT_TRUE(user.history().empty());
}

TEST_F(ErroTest, AFailedAccountingShowsItsInconsistenciesAndClearsThem)
{
    // The two rows belong to different companies, so the count of 2 below shows that the window
    // lists them all, whichever company they are from.
    inconsistencia(1, QStringLiteral("NFE"), QStringLiteral("Conta contábil não cadastrada"));
    inconsistencia(2, QStringLiteral("DEV"), QStringLiteral("Histórico padrão ausente"));
    int linhas = 0;
    QString rodape;
    // The values are copied out to locals here because they are read from the window while it is
    // still open.
    user.onModal(QStringLiteral("TF_ProcessarContabilizacaoInconsistencia"), [&](ui::TForm& f) {
        auto& janela = static_cast<TF_ProcessarContabilizacaoInconsistencia&>(f);
        EXPECT_EQ(f.Caption(), QStringLiteral("Inconsistências Contábeis"));
        linhas = janela.Q_Inconsistencia->RecordCount();
        rodape = janela.cxGrid1DBTableView1->DataController()->FooterText(janela.cxGrid1DBTableView1->Columns(0));
        gui::click(*janela.B_Sair);
        return ui::mrNone;
    });
    // The mark stands in the middle of the message: it is searched for within the text, not
    // compared with the whole.
    erro(QStringLiteral("ORA-20500: Erro CTB_ONLINE ao contabilizar a nota"));
    EXPECT_EQ(linhas, 2);
    EXPECT_EQ(rodape, QStringLiteral("Total:2"));
    EXPECT_FALSE(janelaDeErroMostrada());
    EXPECT_EQ(inconsistenciasGravadas(), 0);
    // Nothing of the accounting error is kept as the technical text.
    EXPECT_TRUE(F_Erro->sMensagemTecnica.isEmpty());
}

TEST_F(ErroTest, TheInconsistenciesAreClearedWhenThereAreNoneOrShowingThemFails)
{
    // With an empty table neither window appears, not even the ordinary error window.
    erro(QStringLiteral("CTB_ONLINE"));
    EXPECT_TRUE(user.history().empty());

    inconsistencia(1, QStringLiteral("NFE"), QStringLiteral("Centro de custo inválido"));
    // The return type is spelled out because a lambda that only throws would be deduced as
    // returning void.
    user.onModal(QStringLiteral("TF_ProcessarContabilizacaoInconsistencia"), [&](ui::TForm&) -> ui::TModalResult {
        throw core::Exception(QStringLiteral("janela falhou"));
    });
    EXPECT_THROW(erro(QStringLiteral("x CTB_ONLINE y")), core::Exception);
    // The rows are gone although the window failed, so clearing does not depend on it having been
    // shown.
    EXPECT_EQ(inconsistenciasGravadas(), 0);
    EXPECT_FALSE(janelaDeErroMostrada());
}

TEST_F(ErroTest, TheReportCarriesCompanyPeriodAndTheWholeDescription)
{
    exec(QStringLiteral("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (3, 'Norix Demonstração Ltda')"));
    // Makes company 3 the current one for the session; the report heading takes its name from the
    // row inserted above.
    exec(QStringLiteral("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(3); END;"));
    // The repeated part has 38 characters, so the text has 10 * 38 + 3 = 383, well past 250. The
    // closing FIM would be lost in a cut.
    const QString longa = QStringLiteral("Lançamento sem contrapartida na conta ").repeated(10) + QStringLiteral("FIM");
    exec(QStringLiteral("INSERT INTO NORIX_FIS.INCONSISTENCIA_CONTABILIZACAO "
                        "(CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) "
                        "VALUES (3, TO_DATE('05/03/2026', 'DD/MM/YYYY'), 77, 'NFE', '1500', :1)"),
         {longa});
    const QString hoje = rows(QStringLiteral("SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY') FROM DUAL"))[0][0].toString();

    core::Owned<TF_ProcessarContabilizacaoInconsistencia> janela(
        core::Create<TF_ProcessarContabilizacaoInconsistencia>(nullptr));
    janela->Q_Inconsistencia->Open();
    // With nothing else chosen the period is a single day, today to today by the database clock.
    EXPECT_EQ(janela->sPeriodoContabil, hoje + QStringLiteral(" a ") + hoje);
    // The grid shows the first 250 characters; the report prints all of it.
    EXPECT_EQ(janela->Q_Inconsistencia->FieldByName(QStringLiteral("DESCRICAO"))->AsString().size(), 250);
    // The answer to the printer choice must be in place before the click on B_Imprime.
    user.expectPrinter().answer(QStringLiteral("Contabilidade"));
    janela->Show();
    gui::click(*janela->B_Imprime);
    // An assertion that stops the test, since the next line reads jobs[0].
    ASSERT_EQ(spooler.jobs.size(), 1u);
    const rpt::TPreparedPage& pagina = spooler.jobs[0].pages.at(0);
    // The name was stored in mixed case and is printed in capitals.
    EXPECT_EQ(pagina.Find(QStringLiteral("pplbEmpresa"))->text, QStringLiteral("NORIX DEMONSTRAÇÃO LTDA"));
    EXPECT_EQ(pagina.Find(QStringLiteral("pplbPeriodo"))->text, hoje + QStringLiteral(" a ") + hoje);
    EXPECT_EQ(pagina.Find(QStringLiteral("ppDBMemoDescricao"))->text, longa);
    EXPECT_EQ(pagina.Find(QStringLiteral("ppDBTextData"))->text, QStringLiteral("05/03/2026"));
    const QStringList textos = pagina.Texts();
    // The list is matched by whole items, so "1" has to be printed on its own and is not met by
    // the 1 in 1500.
    for (const char* t : {"Relação Inconsistências Contabilização", "Empresa:", "Período:", "Espécie", "Documento",
                          "Descrição", "Chave", "NORIX - Sistemas Corporativos", "Emissão:", "Pag.:", "1"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(t))) << t;
    janela->Q_Inconsistencia->Close();
}

} // namespace
