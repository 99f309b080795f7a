// The EPEC contingency window from the manager's alert strip: the pending notes, the ticked ones
// resolved at the local manager peer (only those), the counters, and the rebuild that never leaves
// the replication mode on.
#include "edoc/dialogs/U_eDocContingenciaEPEC.h"
#include "tests/edoc/EDocWindow.h"
#include "tests/support/Spreadsheet.h"

#include <QTemporaryDir>

namespace {

using edoctest::EDocWindow;

const QString kChave1 = QStringLiteral("41261212345678000195550010000006021400000011");
const QString kChave2 = QStringLiteral("41261212345678000195550010000006031400000012");

class EDocEPEC : public EDocWindow {
protected:
    void SetUp() override
    {
        EDocWindow::SetUp();
        nota(9201, "P", 4, kChave1);
        nota(9202, "P", 4, kChave2);
        nota(9203, "A", 4, "41261212345678000195550010000006041400000013");   // authorised: not pending
        exec("UPDATE NORIX_NFE.NOTA_FISCAL SET NUMERO_DOCUMENTO = ID_NOTA_FISCAL - 8600 WHERE ID_NOTA_FISCAL > 9200");
        session_->commit();
        peer.setDocumento(kChave1, {"141260000099999", kChave1, "100", "Autorizado o uso da NF-e", "AUTORIZADA", "0", "",
                                    "", "17/12/2026 10:00:00", "601", "1", "", ""});
    }

    bool replicacaoLigada()
    {
        return session_->packageState(QStringLiteral("NORIX.PKG_RPL.REPLICATION_MODE")).toBool();
    }
};

TEST_F(EDocEPEC, TransmitResolvesOnlyTheTickedNotes)
{
    abre(9001, [&](TF_eDoc& e) {
        ASSERT_TRUE(e.pnlAlerta->Visible());
        EXPECT_EQ(e.lblTextoDocumentosPendentes->Caption(), "Documentos em Contingência não Autorizados: 2 (Transmitir)");
        user.onModal("TF_eDocContingenciaEPEC", [&](ui::TForm& f) {
            auto& d = static_cast<TF_eDocContingenciaEPEC&>(f);
            EXPECT_EQ(d.Q_Nota->RecordCount(), 2);
            EXPECT_EQ(d.lblTransmQTD->Caption(), "0 / 2");
            EXPECT_EQ(d.lblErrosQTD->Caption(), "2");
            // Only the first note ticked.
            gui::click(*d.b_DesmarcarTodos);
            d.Q_Nota->First();
            d.Q_Nota->Edit();
            d.Q_Nota->FieldByName("SEL")->SetValue(1);
            d.Q_Nota->Post();
            gui::click(*d.B_Grava);
            EXPECT_TRUE(d.B_Grava->Enabled());
            EXPECT_EQ(d.Q_Nota->RecordCount(), 2);   // the authorised one stays listed
            EXPECT_EQ(d.lblTransmQTD->Caption(), "1 / 2");
            EXPECT_EQ(d.lblAutorizadosQTD->Caption(), "1");
            EXPECT_EQ(d.lblErrosQTD->Caption(), "1");
            EXPECT_TRUE(d.RichProgresso->Lines()->Text().contains("Processo Concluído"));
            // The manager's lines keep their colours in the window's log.
            // (An empty last line of the manager's log is not carried over.)
            QString doGerenciador = e.RichProgresso->Lines()->Text();
            if (doGerenciador.endsWith("\n\n"))
                doGerenciador.chop(1);
            EXPECT_EQ(d.RichProgresso->Lines()->Text(), doGerenciador + "Processo Concluído\n");
            EXPECT_EQ(d.RichProgresso->Html().count("color:#008000"), e.RichProgresso->Html().count("color:#008000"));
            EXPECT_GT(e.RichProgresso->Html().count("color:#008000"), 0);
            gui::savePicture(d, QDir::temp().filePath("edoc_epec.png"));
            return ui::mrCancel;
        });
        gui::click(*e.btnContingencia);
    });
    EXPECT_EQ(rows("SELECT ID_NOTA_FISCAL, SITUACAO FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL IN (9201, 9202) "
                   "ORDER BY 1"),
              (QList<QVariantList>{{9201, "A"}, {9202, "P"}}));
    for (const support::PeerRequest& r : peer.http().requests())
        EXPECT_FALSE(r.target.contains(kChave2.toUtf8())) << r.target.toStdString();
}

TEST_F(EDocEPEC, RebuildSwitchesTheReplicationModeOffOnEveryPath)
{
    ui::Application->CreateForm(F_eDoc);
    {
        core::Owned<TF_eDocContingenciaEPEC> d(new TF_eDocContingenciaEPEC(F_eDoc, F_eDoc));
        // A note without its source note: the rebuild fails and the mode is off all the same.
        EXPECT_THROW(d->RegerarNFe(9202), std::exception);
        EXPECT_FALSE(replicacaoLigada());
        exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SEQUENCIAL_NOTA = 77 WHERE ID_NOTA_FISCAL = 9202");
        session_->commit();
        d->RegerarNFe(9202);
        EXPECT_FALSE(replicacaoLigada());
        EXPECT_EQ(rows("SELECT FORMA_EMISSAO FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9202"),
                  (QList<QVariantList>{{1}}));

        // The items are rebuilt from the source table the note's origin names, and only from it.
        for (int nota : {77, 78})
            exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA) SELECT :1, 1 FROM DUAL "
                 "WHERE NOT EXISTS (SELECT 1 FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :1)",
                 {nota});
        exec("INSERT INTO NORIX_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_ITEM_SAIDA_PRODUTO, SEQUENCIAL_NOTA_SAIDA) "
             "VALUES (11, 77)");
        exec("INSERT INTO NORIX_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_ITEM_SAIDA_PRODUTO, SEQUENCIAL_NOTA_SAIDA) "
             "VALUES (12, 77)");
        exec("INSERT INTO NORIX_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_ITEM_SAIDA_PRODUTO, SEQUENCIAL_NOTA_SAIDA) "
             "VALUES (13, 78)");
        exec("INSERT INTO NORIX_PEC.ITEM_ESPECIE_NOTA (ID_ITEM_ESPECIE_NOTA, SEQUENCIAL_NOTA_ENTRADA) VALUES (21, 77)");
        exec("INSERT INTO NORIX_PEC.ITEM_DESCRICAO_NOTA (ID_ITEM_DESCRICAO_NOTA, SEQUENCIAL_NOTA_ENTRADA, "
             "CODIGO_UNIDADE_MEDIDA) VALUES (31, 77, 'KG')");
        exec("INSERT INTO NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO (ID_ENTRADA_NOTA_DEVOLUCAO, ID_NOTA_DEVOLUCAO) VALUES (5, 77)");
        exec("INSERT INTO NORIX_PEC.ITEM_NOTA_DEVOLUCAO (ID_ITEM_NOTA_DEVOLUCAO, ID_ENTRADA_NOTA_DEVOLUCAO) VALUES (41, 5)");
        struct Caso { const char* origem; QStringList itens; };
        for (const Caso& c : {Caso{"F", {"F:11", "F:12"}}, Caso{"FE", {"FE:21", "FE:31"}}, Caso{"FEA", {"FEA:21"}},
                              Caso{"DE", {"DE:41"}}, Caso{"ES", {}}}) {
            SCOPED_TRACE(c.origem);
            session_->setPackageState(QStringLiteral("NORIX_NFE.PKG_ITEM_NOTA.ITENS_GERADOS"), QVariant());
            exec("UPDATE NORIX_NFE.NOTA_FISCAL SET ORIGEM = :1 WHERE ID_NOTA_FISCAL = 9202", {QString(c.origem)});
            session_->commit();
            d->RegerarNFe(9202);
            EXPECT_EQ(session_->packageState(QStringLiteral("NORIX_NFE.PKG_ITEM_NOTA.ITENS_GERADOS")).toStringList(),
                      c.itens);
            EXPECT_FALSE(replicacaoLigada());
        }
    }
    core::FreeAndNil(F_eDoc);
}

// The window's own buttons: inverting acts on the rows the grid shows, "Resolver" rebuilds only the
// ticked notes (a failed rebuild reaches the user and leaves the window usable, the replication mode
// off), and the grid goes to a spreadsheet.
TEST_F(EDocEPEC, ButtonsInvertRebuildAndExport)
{
    QTemporaryDir pasta;
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SEQUENCIAL_NOTA = 77, ORIGEM = 'ES' WHERE ID_NOTA_FISCAL = 9202");
    session_->commit();
    const auto formas = [&] {
        return rows("SELECT ID_NOTA_FISCAL, FORMA_EMISSAO FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL IN (9201, 9202) "
                    "ORDER BY 1");
    };
    abre(9001, [&](TF_eDoc& e) {
        user.onModal("TF_eDocContingenciaEPEC", [&](ui::TForm& f) {
            auto& d = static_cast<TF_eDocContingenciaEPEC&>(f);
            const auto marcados = [&] {
                QStringList r;
                for (d.Q_Nota->First(); !d.Q_Nota->Eof(); d.Q_Nota->Next())
                    if (d.Q_Nota->FieldByName("SEL")->AsInteger() == 1)
                        r << d.Q_Nota->FieldByName("NUMERO_DOCUMENTO")->AsString();
                return r;
            };
            // Filtered to note 601, inverting unticks only it.
            ui::TcxGridTableView* visao = d.cxGridNFeDBTableView1;
            visao->SetFilterRowVisible(true);
            visao->SetFilterText(visao->GetColumnByFieldName("NUMERO_DOCUMENTO"), "601");
            gui::click(*d.b_InverterSelecao);
            visao->SetFilterText(visao->GetColumnByFieldName("NUMERO_DOCUMENTO"), QString());
            EXPECT_EQ(marcados(), QStringList{"602"});

            // Only the ticked note is rebuilt (back to the normal emission form).
            gui::click(*d.b_Resolver);
            EXPECT_EQ(formas(), (QList<QVariantList>{{9201, 4}, {9202, 1}}));
            EXPECT_FALSE(replicacaoLigada());

            // A note without its source note cannot be rebuilt: the user is told and can go on. (The
            // list was read again: both pending notes are ticked.)
            gui::click(*d.b_DesmarcarTodos);
            visao->SetFilterText(visao->GetColumnByFieldName("NUMERO_DOCUMENTO"), "601");
            gui::click(*d.b_InverterSelecao);
            visao->SetFilterText(visao->GetColumnByFieldName("NUMERO_DOCUMENTO"), QString());
            EXPECT_EQ(marcados(), QStringList{"601"});
            user.expectMessageContaining("Nota de origem não encontrada").withType(ui::mtError);
            gui::click(*d.b_Resolver);
            EXPECT_FALSE(replicacaoLigada());
            EXPECT_TRUE(d.B_Grava->Enabled());
            EXPECT_TRUE(d.b_Resolver->Enabled());

            // The listed notes go to a spreadsheet as the grid shows them.
            user.expectSaveFile().answer(pasta.filePath("epec.xlsx"));
            user.expectMessage("Exportação do grid concluída.").withType(ui::mtInformation);
            gui::click(*d.btnExportaRomaneioExcel);
            const auto celulas = support::readXlsx(pasta.filePath("epec.xlsx"));
            QStringList documentos;
            for (const QString& celula : {QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")})
                documentos << celulas.value(celula).value;
            EXPECT_EQ(documentos, (QStringList{"Documento", "601", "602"}));
            return ui::mrCancel;
        });
        gui::click(*e.btnContingencia);
    });
}

} // namespace
