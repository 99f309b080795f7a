// Cargo manifests on the host's demo database: made from the freight bill list for its printed
// bill 100, its lines taken from the bill's invoice numbers (of the bill's company, once each),
// printed 33 lines to a page, cancelled and returned to generated, read back from the database.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "freight/U_Fretes_CTRC.h"
#include "freight/U_ManifestoCarga.h"
#include "freight/U_ManifestoCargaDetalhe.h"
#include "host/DemoDatabase.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "tests/freight/fretes_fixture.h"

namespace {

using namespace fretetest;

class Manifesto : public FretesDemoTest {
protected:
    void SetUp() override
    {
        FretesDemoTest::SetUp();
        exec("UPDATE NORIX_FIS.EMPRESA SET CIDADE = 'MARINGA' WHERE CODIGO_EMPRESA = 2");
        // Without the demo's manifest: the first manifest of an empty table is numbered too.
        exec("DELETE FROM NORIX_PEC.ITEM_MANIFESTO_CARGA");
        exec("DELETE FROM NORIX_PEC.MANIFESTO_CARGA");
    }
    // A manifest of bill 9612 with `linhas` invoices of numbers 1001 on.
    void manifestoCom(int linhas)
    {
        exec("INSERT INTO NORIX_PEC.MANIFESTO_CARGA (ID_MANIFESTO_CARGA, NUMERO_MANIFESTO, DATA_EMISSAO, SITUACAO, "
             "OBSERVACAO, ID_FRETE_CTRC, CODIGO_EMPRESA) VALUES (70, 7, TRUNC(SYSDATE), 'G', 'CONFERIR LACRES', 9612, 2)");
        for (int i = 1; i <= linhas; ++i) {
            exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, SITUACAO, "
                 "CODIGO_CLIENTE, VALOR_TOTAL) VALUES (:1, 2, :2, '1', 'I', 9701, :3)",
                 {80000 + i, 1000 + i, 10.5 * i});
            exec("INSERT INTO NORIX_PEC.ITEM_MANIFESTO_CARGA (ID_ITEM_MANIFESTO_CARGA, SEQUENCIAL_NOTA_SAIDA, VALOR_NOTA, "
                 "ID_MANIFESTO_CARGA) VALUES (:1, :2, :3, 70)",
                 {i, 80000 + i, 10.5 * i});
        }
    }
};

// The manifest button of the bill list: a new manifest for the bill, numbered 1 on an empty table;
// F8 saves it and takes the bill's invoices of its own company, and pressing it again adds none.
TEST_F(Manifesto, ANewManifestTakesTheBillsInvoicesOnce)
{
    exec("UPDATE NORIX_PEC.FRETE_CTRC SET NOTAS_MANIFESTO = '501, 502,x' WHERE ID_FRETE_CTRC = 9612");
    // The same number in another company is not the bill's invoice.
    exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, CODIGO_CLIENTE, "
         "VALOR_TOTAL) VALUES (88001, 7, 501, '1', 9703, 99)");
    core::Owned<TF_Fretes_CTRC> l(core::Create<TF_Fretes_CTRC>(nullptr));
    l->Show();
    gui::toggle(*l->cbImpressos);
    ASSERT_TRUE(l->Q_Fretes->Locate("ID_FRETE_CTRC", 9612));
    l->DBGrid1->SelectedRows().SetCurrentRowSelected(true);
    ASSERT_TRUE(l->SpeedButton1->Enabled());
    int vistas = 0;
    user.onModal("TF_ManifestoCargaDetalhe", [&](ui::TForm& f) {
        ++vistas;
        auto& d = static_cast<TF_ManifestoCargaDetalhe&>(f);
        EXPECT_EQ(d.Caption(), "Manifesto Carga Detalhe");
        EXPECT_EQ(d.DBEditNumero->Text(), "1");
        EXPECT_EQ(d.DBEditFrete->Text(), "100");
        gui::typeAndLeave(*d.DBEditObservacao, "conferir lacres");
        gui::pressKey(d, 119);
        EXPECT_EQ(d.Q_Itens->RecordCount(), 2);
        gui::pressKey(d, 119);
        EXPECT_EQ(d.Q_Itens->RecordCount(), 2);
        gui::click(*d.B_Grava);
        return ui::mrNone;
    });
    gui::click(*l->SpeedButton1);
    EXPECT_EQ(vistas, 1);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(" | ").toStdString();
    EXPECT_EQ(rows("SELECT NUMERO_MANIFESTO, SITUACAO, OBSERVACAO, ID_FRETE_CTRC, CODIGO_EMPRESA, USUARIO_EMISSAO "
                   "FROM NORIX_PEC.MANIFESTO_CARGA"),
              (Rows{{1, "G", "CONFERIR LACRES", 9612, 2, "NORIX_DEMO"}}));
    EXPECT_EQ(rows("SELECT I.SEQUENCIAL_NOTA_SAIDA, I.VALOR_NOTA FROM NORIX_PEC.ITEM_MANIFESTO_CARGA I ORDER BY 1"),
              (Rows{{7901, 1250}, {7902, 3480.5}}));
}

// 33 lines fill one page and no empty page follows; the 34th starts a second page under the
// header again; the footer closes each page; the manifest is printed once the pages went out.
TEST_F(Manifesto, PagesHold33LinesAndTheManifestIsMarkedAfterPrinting)
{
    for (int linhas : {33, 34}) {
        SCOPED_TRACE(linhas);
        exec("DELETE FROM NORIX_PEC.ITEM_MANIFESTO_CARGA");
        exec("DELETE FROM NORIX_PEC.MANIFESTO_CARGA");
        exec("DELETE FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA > 80000");
        manifestoCom(linhas);
        QTemporaryDir pasta;
        core::Owned<TF_ManifestoCarga> m(core::Create<TF_ManifestoCarga>(nullptr));
        m->Show();
        m->RDprint->ArquivoSaida = pasta.filePath("manifesto.prn");
        ASSERT_TRUE(m->B_Print->Enabled());
        gui::click(*m->B_Print);
        ASSERT_TRUE(erros.isEmpty()) << erros.join(" | ").toStdString();
        const int paginas = linhas == 33 ? 1 : 2;
        ASSERT_EQ(m->RDprint->PaginaAtual(), paginas);
        const QStringList p1 = m->RDprint->Texto(1);
        EXPECT_TRUE(p1.at(2).contains("PLACA:"));
        EXPECT_TRUE(p1.at(3).contains("000007"));
        EXPECT_TRUE(p1.at(8).contains("1001"));
        EXPECT_TRUE(p1.at(40).contains("1033"));
        EXPECT_TRUE(p1.at(44).contains("CONFERIR LACRES"));
        EXPECT_TRUE(p1.at(44).contains("MARINGA"));
        if (paginas == 2) {
            const QStringList p2 = m->RDprint->Texto(2);
            EXPECT_TRUE(p2.at(2).contains("PLACA:"));
            EXPECT_TRUE(p2.at(8).contains("1034"));
            EXPECT_TRUE(p2.at(9).trimmed().isEmpty());
            EXPECT_TRUE(p2.at(44).contains("CONFERIR LACRES"));
        }
        EXPECT_TRUE(QFile::exists(pasta.filePath("manifesto.prn")));
        EXPECT_EQ(rows("SELECT SITUACAO FROM NORIX_PEC.MANIFESTO_CARGA WHERE ID_MANIFESTO_CARGA = 70"), (Rows{{"I"}}));
    }
}

// Cancel and release ask first and act only on Yes; the list follows the state boxes.
TEST_F(Manifesto, CancelAndReleaseAskAndChangeTheState)
{
    manifestoCom(1);
    core::Owned<TF_ManifestoCarga> m(core::Create<TF_ManifestoCarga>(nullptr));
    m->Show();
    EXPECT_EQ(m->Caption(), "Emissão de Manifesto Carga ");
    EXPECT_EQ(m->Q_Manifesto->RecordCount(), 1);
    EXPECT_FALSE(m->B_Libera->Enabled());
    user.expectMessage("Deseja Realmente Cancelar o MANIFESTO ??").answer(ui::mrNo);
    gui::click(*m->B_Cancela);
    EXPECT_EQ(rows("SELECT SITUACAO FROM NORIX_PEC.MANIFESTO_CARGA"), (Rows{{"G"}}));
    user.expectMessage("Deseja Realmente Cancelar o MANIFESTO ??").answer(ui::mrYes);
    gui::click(*m->B_Cancela);
    EXPECT_EQ(rows("SELECT SITUACAO, USUARIO_CANCELAMENTO FROM NORIX_PEC.MANIFESTO_CARGA"), (Rows{{"C", "NORIX_DEMO"}}));
    EXPECT_EQ(m->Q_Manifesto->RecordCount(), 0);
    gui::toggle(*m->cbCancelados);
    ASSERT_EQ(m->Q_Manifesto->RecordCount(), 1);
    user.expectMessage("Deseja Voltar o MANIFESTO para a Situação Gerada ??").answer(ui::mrYes);
    gui::click(*m->B_Libera);
    EXPECT_EQ(rows("SELECT SITUACAO FROM NORIX_PEC.MANIFESTO_CARGA"), (Rows{{"G"}}));
}

// The conference report of the bill list prints every manifest of the current bill and marks them.
TEST_F(Manifesto, TheConferenceReportOfABillPrintsItsManifests)
{
    manifestoCom(2);
    QTemporaryDir pasta;
    core::Owned<TF_Fretes_CTRC> l(core::Create<TF_Fretes_CTRC>(nullptr));
    l->Show();
    gui::toggle(*l->cbImpressos);
    ASSERT_TRUE(l->Q_Fretes->Locate("ID_FRETE_CTRC", 9612));
    l->DBGrid1->SelectedRows().SetCurrentRowSelected(true);
    l->RDprint->MostrarPreview = false;
    l->RDprint->ArquivoSaida = pasta.filePath("conferencia.prn");
    gui::click(*l->SpeedButton2);
    ASSERT_EQ(l->RDprint->PaginaAtual(), 1);
    EXPECT_TRUE(l->RDprint->Texto(1).at(9).contains("1002"));
    EXPECT_EQ(rows("SELECT SITUACAO FROM NORIX_PEC.MANIFESTO_CARGA"), (Rows{{"I"}}));
}

} // namespace
