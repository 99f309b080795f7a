// The entry points that open the manager on CT-e, a trip, NFS-e and MDF-e: the one tab shown, the
// controls of that kind, the connection for the document's issuer (as the local manager peer
// receives it), the mode list, and the warning when there is nothing to manage.
#include "tests/edoc/EDocWindow.h"

namespace {

using edoctest::EDocWindow;

// Shared fixture for the entry points: it inserts CT-e and MDF-e rows and reads back which tabs,
// modes and certificate questions the window produced.
class EDocEntradas : public EDocWindow {
protected:
    // The base set-up runs first because exec needs its session. Company 1 is the one the rows
    // inserted below belong to.
    void SetUp() override
    {
        EDocWindow::SetUp();
        exec("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;");
    }

    // A null viagem leaves the CT-e outside any trip. The row is not committed here; the test does
    // that once all its rows are in.
    void cte(int id, int numero, const QString& situacao, const QVariant& viagem)
    {
        exec("INSERT INTO NORIX_FIS.CTE (ID_CTE, CODIGO_EMPRESA, MODELO, ESPECIE, SERIE, NUMERO_DOCUMENTO, SITUACAO, "
             "FORMA_EMISSAO, DOCUMENTO_MANUAL, EMITENTE_CNPJ, ID_CTE_VIAGEM) "
             "VALUES (:1, 1, '57', 'CTE', '1', :2, :3, 1, 0, '12345678000195', :4)",
             {id, numero, situacao, viagem});
    }

    // A manifest can hang on a load (romaneio), on a trip (viagem) or on neither, with a null for
    // each missing link. As with cte, the caller commits.
    void mdfe(int id, int numero, const QVariant& romaneio, const QVariant& viagem)
    {
        exec("INSERT INTO NORIX_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE, SERIE, SITUACAO_MDFE, SITUACAO_FECHAMENTO, "
             "FORMA_EMISSAO, TIPO_EMITENTE, EMITENTE_CNPJ, SEQUENCIAL_ROMANEIO, ID_CTE_VIAGEM) "
             "VALUES (:1, 1, :2, '1', 'D', 'F', 1, 2, '12345678000195', :3, :4)",
             {id, numero, romaneio, viagem});
    }

    // The tabs the window shows, by name.
    static QStringList abasVisiveis(TF_eDoc& e)
    {
        // The result follows the order of this list, not the order of the tabs on screen, and
        // expected lists must be written the same way.
        QStringList r;
        for (ui::TTabSheet* t : {e.TabSheetNFe, e.TabSheetDFe, e.TabSheetOrdemCompra, e.TabSheetRomaneio, e.TabSheetCTe,
                                 e.TabSheetViagem, e.TabSheetNFSe, e.TabSheetMDFe})
            if (t->TabVisible())
                r << t->Name();
        return r;
    }

    // Keeps the order of the combo box, since the tests choose modes by their index.
    static QStringList modos(TF_eDoc& e)
    {
        QStringList r;
        for (int i = 0; i < e.comboModo->Items()->Count(); ++i)
            r << e.comboModo->Items()->Strings(i);
        return r;
    }

    // The certificate question the window asked the manager, by kind ("cte", "mdfe", ...).
    bool perguntouCertificado(const QString& tipo)
    {
        // The prefix runs up to the question mark, so only the modo address of exactly this kind
        // counts; the command is then looked for in the rest of the target.
        for (const support::PeerRequest& r : peer.http().requests())
            if (r.target.startsWith(("/ManagerAPIWeb/" + tipo + "/modo?").toUtf8())
                && r.target.contains("GETVENCIMENTOCERTIFICADO"))
                return true;
        return false;
    }
};

TEST_F(EDocEntradas, CTeOpensOnItsTabWithFreightModesAndTheIssuersConnection)
{
    cte(601, 31, "D", QVariant());
    cte(602, 32, "A", QVariant());
    session_->commit();

    // The first function calls the entry point and the second checks the window while it is shown.
    // If the window never appears the checks do not run, which is why vistasDaJanela is tested
    // afterwards.
    abreCom([](TF_eDoc& e) { e.gerenciarCTe(); }, [&](TF_eDoc& e) {
        EXPECT_EQ(abasVisiveis(e), QStringList({"TabSheetCTe"}));
        EXPECT_TRUE(e.abaCTeAtiva());
        EXPECT_FALSE(e.abaNFSeAtiva());
        EXPECT_EQ(e.LblDanfeDacte->Caption(), "DACTE");
        EXPECT_TRUE(e.Panel4->Visible());
        EXPECT_TRUE(e.btnDocumentos->Visible());
        for (ui::TControl* c : std::initializer_list<ui::TControl*>{e.BtnCertificados, e.btnComprovante,
                                                                   e.btnExportaRomaneioExcel, e.btnTermoCompromisso})
            EXPECT_FALSE(c->Visible()) << c->Name().toStdString();
        // FS-DA is not permitted to this company.
        EXPECT_EQ(modos(e), QStringList({"Normal", "FS-DA (Desabilitado)", "SVC-RS", "SVC-SP"}));
        // The emission code is not the list position: index 3 (SVC-SP) gives 8, index 2 (SVC-RS)
        // gives 7 and index 0 (Normal) gives 1. The disabled FS-DA entry keeps its place at index
        // 1, so the later ones do not shift.
        e.comboModo->SetItemIndex(3);
        EXPECT_EQ(e.formaEmissaoCTe().codigo, 8);
        e.comboModo->SetItemIndex(2);
        EXPECT_EQ(e.formaEmissaoCTe().codigo, 7);
        e.comboModo->SetItemIndex(0);
        EXPECT_EQ(e.formaEmissaoCTe().codigo, 1);
        EXPECT_EQ(e.ComboBoxMotivoContingencia->Items()->Count(), 2);
        EXPECT_EQ(e.documentoCorrente(), e.Q_Cte);
        // No expectation follows: the call only has to get through on a window opened for CT-e.
        e.selecionarNFe();
    });
    EXPECT_EQ(vistasDaJanela, 1);
    EXPECT_TRUE(perguntouCertificado("cte"));
    // The credentials carried the CT-e issuer's tax id.
    EXPECT_TRUE(peer.http().lastRequest().header("Cookie").startsWith("ManagerAPIWeb=cnpj=12345678000195&"));

    exec("DELETE FROM NORIX_FIS.CTE");
    session_->commit();
    user.expectMessage("Nenhum documento eletrônico (Próprio) a ser gerenciado").withType(ui::mtWarning);
    // The window must not open at all here, so its check function reports a failure if it is ever
    // called.
    abreCom([](TF_eDoc& e) { e.gerenciarCTe(); }, [](TF_eDoc&) { ADD_FAILURE() << "shown"; });
    EXPECT_EQ(vistasDaJanela, 0);
}

TEST_F(EDocEntradas, TripOpensOnItsCTeAndBringsTheTripsManifests)
{
    // Trip 40 owns one CT-e and one manifest; the other CT-e has no trip and the other manifest
    // belongs to trip 41, so a missing filter shows up as a second record.
    cte(611, 41, "D", 40);
    cte(612, 42, "D", QVariant());   // not of a trip
    mdfe(701, 11, QVariant(), 40);
    mdfe(702, 12, QVariant(), 41);   // another trip
    session_->commit();

    abreCom([](TF_eDoc& e) { e.gerenciarViagem(); }, [&](TF_eDoc& e) {
        EXPECT_EQ(abasVisiveis(e), QStringList({"TabSheetViagem", "TabSheetMDFe"}));
        EXPECT_EQ(e.PageControl1->ActivePage(), e.TabSheetViagem);
        // The active page is the trip's, yet it counts as a CT-e tab, which also explains the
        // DACTE caption and the CT-e modes below.
        EXPECT_TRUE(e.abaCTeAtiva());
        EXPECT_EQ(e.Q_Viagem->RecordCount(), 1);
        EXPECT_EQ(e.Q_Viagem->FieldByName("NUMERO_DOCUMENTO")->AsInteger(), 41);
        EXPECT_EQ(e.Q_MDFe->RecordCount(), 1);
        EXPECT_EQ(e.Q_MDFe->FieldByName("NUMERO_MDFE")->AsInteger(), 11);
        EXPECT_EQ(e.Q_MDFe->FieldByName("SEL")->AsInteger(), 0);
        EXPECT_EQ(e.LblDanfeDacte->Caption(), "DACTE");
        // value(3) gives an empty string when the list is shorter, so the test fails instead of
        // reading past the end.
        EXPECT_EQ(modos(e).value(3), "SVC-SP");
    });
    EXPECT_EQ(vistasDaJanela, 1);
    EXPECT_TRUE(perguntouCertificado("cte"));

    // The manifests keep their trips. Without a CT-e of a trip they are not enough to open the
    // window.
    exec("UPDATE NORIX_FIS.CTE SET ID_CTE_VIAGEM = NULL");
    session_->commit();
    user.expectMessage("Nenhum documento eletrônico a ser gerenciado").withType(ui::mtWarning);
    abreCom([](TF_eDoc& e) { e.gerenciarViagem(); }, [](TF_eDoc&) { ADD_FAILURE() << "shown"; });
    EXPECT_EQ(vistasDaJanela, 0);
}

TEST_F(EDocEntradas, ALoadsManifestsAreThoseOfItsMasterLoad)
{
    exec("INSERT INTO NORIX_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA) VALUES (320, 1)");
    // Load 321 points to 320 as its master, and each of the two gets a manifest of its own.
    exec("INSERT INTO NORIX_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO_MESTRE) "
         "VALUES (321, 1, 320)");
    mdfe(711, 21, 320, QVariant());
    mdfe(712, 22, 321, QVariant());   // filed under the transshipped load: not the master's
    session_->commit();
    // The form is created directly and never shown, because only verificaMDFeViagem is under test;
    // the test therefore frees F_eDoc itself at the end.
    ui::Application->CreateForm(F_eDoc);
    TF_eDoc& e = *F_eDoc;
    // Hidden first, so that finding it visible later proves the call showed it.
    e.TabSheetMDFe->SetTabVisible(false);
    // Asked for load 321, the method goes to its master 320 and brings manifest 21, not the 22
    // filed under 321 itself.
    e.verificaMDFeViagem(321, 0);
    EXPECT_TRUE(e.TabSheetMDFe->TabVisible());
    EXPECT_EQ(e.Q_MDFe->RecordCount(), 1);
    EXPECT_EQ(e.Q_MDFe->FieldByName("NUMERO_MDFE")->AsInteger(), 21);
    e.TabSheetMDFe->SetTabVisible(false);
    e.verificaMDFeViagem(999, 0);   // a load without manifests leaves the tab as it was
    EXPECT_FALSE(e.TabSheetMDFe->TabVisible());
    core::FreeAndNil(F_eDoc);
}

TEST_F(EDocEntradas, ServiceNotesOpenWithTheManagerOrThePrintPanel)
{
    // The fiscal note, its outgoing note and the CLAUSULA_IN entry share the id 9601.
    // gerenciarNFSe receives the key 10 of that list, not the id of a note.
    exec("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, FORMA_EMISSAO, CODIGO_EMPRESA, TIPO_DOCUMENTO, "
         "NUMERO_DOCUMENTO, SERIE, ESPECIE) VALUES (9601, 'D', 1, 1, 1, 41, '1', 'NFSE')");
    exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, NOTA_SAIDA) "
         "VALUES (9601, 1, 9601, 41)");
    exec("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (10, 9601)");
    session_->commit();

    abreCom([](TF_eDoc& e) { e.gerenciarNFSe(10); }, [&](TF_eDoc& e) {
        EXPECT_EQ(abasVisiveis(e), QStringList({"TabSheetNFSe"}));
        EXPECT_TRUE(e.abaNFSeAtiva());
        EXPECT_TRUE(e.Panel4->Visible());
        EXPECT_TRUE(e.Panel1->Visible());
        EXPECT_FALSE(e.Pnl_Impressao->Visible());
        EXPECT_FALSE(e.btnComprovante->Visible());
        EXPECT_EQ(e.ClientHeight(), 600);
        EXPECT_EQ(e.Q_NFSe->FieldByName("NUMERO_DOCUMENTO")->AsInteger(), 41);
    });
    EXPECT_EQ(vistasDaJanela, 1);
    // The service notes' certificate question names the company's city.
    bool cidade = false;
    // Once a request matches, cidade stays true for the rest of the loop. The city is compared as
    // a query field, accent included, rather than as raw text of the target.
    for (const support::PeerRequest& r : peer.http().requests())
        cidade = cidade || (r.target.startsWith("/ManagerAPIWeb/nfse/modo?") && r.queryFields().contains({"nomecidade", "MARINGÁ"}));
    EXPECT_TRUE(cidade);

    // A company that issues no NF-e prints only.
    exec("UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_NFE = 0");
    session_->commit();
    // Same list and same note as before: only the company parameter changed, and it swaps Panel1
    // for the print panel.
    abreCom([](TF_eDoc& e) { e.gerenciarNFSe(10); }, [&](TF_eDoc& e) {
        EXPECT_FALSE(e.Panel1->Visible());
        EXPECT_TRUE(e.Pnl_Impressao->Visible());
        EXPECT_FALSE(e.BtnCancelaFormulario->Enabled());
    });
    EXPECT_EQ(vistasDaJanela, 1);

    user.expectMessage("Nenhum documento eletrônico (Próprio) a ser gerenciado").withType(ui::mtWarning);
    // No CLAUSULA_IN row has the key 11, so the list is empty although note 9601 still exists.
    abreCom([](TF_eDoc& e) { e.gerenciarNFSe(11); }, [](TF_eDoc&) { ADD_FAILURE() << "shown"; });
    EXPECT_EQ(vistasDaJanela, 0);
}

TEST_F(EDocEntradas, ManifestsOpenOnTheirTabWithTheirTwoModes)
{
    // This manifest has neither load nor trip; it reaches the window through the CLAUSULA_IN entry
    // under key 16.
    mdfe(721, 31, QVariant(), QVariant());
    exec("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (16, 721)");
    session_->commit();

    abreCom([](TF_eDoc& e) { e.gerenciarMDFe(); }, [&](TF_eDoc& e) {
        EXPECT_EQ(abasVisiveis(e), QStringList({"TabSheetMDFe"}));
        EXPECT_TRUE(e.abaMDFeAtiva());
        EXPECT_EQ(modos(e), QStringList({"Normal", "Contingência"}));
        EXPECT_EQ(e.LblDanfeDacte->Caption(), "DAMDFE");
        // The label and both buttons are checked by position because a shift would not show in the
        // visibility checks below.
        EXPECT_EQ(e.LblDanfeDacte->Left(), 350);
        EXPECT_EQ(e.btnPreview->Left(), 351);
        EXPECT_EQ(e.btnImprime->Left(), 429);
        for (ui::TControl* c : std::initializer_list<ui::TControl*>{e.btnEncerra, e.btnPreview, e.btnExporta, e.Panel4})
            EXPECT_TRUE(c->Visible()) << c->Name().toStdString();
        for (ui::TControl* c : std::initializer_list<ui::TControl*>{e.btnComprovante, e.btnInutiliza, e.btnDocumentos,
                                                                   e.btnTermoCompromisso, e.BtnCertificados})
            EXPECT_FALSE(c->Visible()) << c->Name().toStdString();
        // Only leaves a picture to look at; no expectation compares it.
        gui::savePicture(e, picturePath("edoc_gerenciar_mdfe.png"));
    });
    EXPECT_EQ(vistasDaJanela, 1);
    EXPECT_TRUE(perguntouCertificado("mdfe"));

    // The manifest itself stays in the table. Removing its list entry is enough to leave nothing
    // to manage.
    exec("DELETE FROM NORIX.CLAUSULA_IN WHERE CHAVE = 16");
    session_->commit();
    user.expectMessage("Nenhum documento eletrônico (Próprio) a ser gerenciado").withType(ui::mtWarning);
    abreCom([](TF_eDoc& e) { e.gerenciarMDFe(); }, [](TF_eDoc&) { ADD_FAILURE() << "shown"; });
    EXPECT_EQ(vistasDaJanela, 0);
}

} // namespace
