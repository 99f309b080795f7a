// The entry points that open the manager on freight documents (CT-e, a trip's CT-e), service
// notes (NFS-e) and cargo manifests (MDF-e), the mode lists of those kinds, and the links that
// bring a trip's or a load's manifests into view.
#include "edoc/U_eDoc.h"
#include "edoc/cte/GerenciadorCTe.h"
#include "edoc/mdfe/GerenciadorMDFe.h"

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "platform/ui/Dialogs.h"

namespace {

// Shown by the CT-e, NFS-e and MDF-e entry points when their query comes back empty; the trip
// entry has its own wording.
const QString kNenhumProprio = QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado");

QString texto(db::TDataSet* ds, const char* nome)
{
    return ds->FieldByName(QLatin1String(nome))->AsString();
}

// Closing first makes the query run again with the text and parameters it already holds, so
// whoever calls this must have set both beforehand.
void reabre(db::TQuery* q)
{
    q->Close();
    q->Open();
}

} // namespace

// The manifests of a load (or its master load) and of a trip; the text `Q_MDFe` takes when the
// tab is opened for them. None starts ticked.
const QString& TF_eDoc::sqlMDFeRomaneioViagem()
{
    // Built once, so the returned reference stays valid. The subquery swaps a load for its master:
    // if load 120 has master 100, manifests of 100 are found; a load without a master is matched
    // by its own number. Callers pass 0 for the key they lack, leaving the other side of the OR to
    // select. The NVL calls keep one null count from turning the whole document total null.
    static const QString sql = QStringLiteral(R"(/*9038*/
SELECT 0 SEL, 'MDF' ESPECIE, M.*,
       SUBSTR(NORIX_FIS.PKG_MDFE.DESCRICAO_SITUACAO(M.SITUACAO_MDFE), 1, 100) DESCRICAO_SITUACAO,
       SUBSTR(NORIX_FIS.PKG_MDFE.DESCRICAO_FORMA_EMISSAO(M.FORMA_EMISSAO), 1, 100) MODO,
       SUBSTR(NORIX_FIS.PKG_MDFE.DESCRICAO_TIPO_EMITENTE(M.TIPO_EMITENTE), 1, 100) DESCRICAO_TIPO_EMITENTE,
       NVL(M.TOTAL_QUANTIDADE_CTE, 0) + NVL(M.TOTAL_QUANTIDADE_CT, 0) + NVL(M.TOTAL_QUANTIDADE_NFE, 0)
           + NVL(M.TOTAL_QUANTIDADE_NF, 0)
           TOTAL_QUANTIDADE_DOC,
       '' LINHA_DIGITAVEL
  FROM NORIX_FIS.MDFE M
 WHERE M.SITUACAO_FECHAMENTO = 'F'
   AND (M.SEQUENCIAL_ROMANEIO = (SELECT NVL(R.SEQUENCIAL_ROMANEIO_MESTRE, R.SEQUENCIAL_ROMANEIO)
                                   FROM NORIX_VEN.ROMANEIO R WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)
        OR M.ID_CTE_VIAGEM = :ID_CTE_VIAGEM)
 ORDER BY M.NUMERO_MDFE)");
    return sql;
}

// ---- which tab -----------------------------------------------------------------------------------

bool TF_eDoc::abaCTeAtiva() const
{
    // The CT-e tab counts by visibility alone. The trip tab must also be the active page, because
    // it can stand beside the load's and the manifests' tabs.
    return TabSheetCTe->TabVisible() || (TabSheetViagem->TabVisible() && PageControl1->ActivePage() == TabSheetViagem);
}

bool TF_eDoc::abaNFSeAtiva() const
{
    return TabSheetNFSe->TabVisible() && PageControl1->ActivePage() == TabSheetNFSe;
}

bool TF_eDoc::abaMDFeAtiva() const
{
    return TabSheetMDFe->TabVisible() && PageControl1->ActivePage() == TabSheetMDFe;
}

// ---- mode lists ----------------------------------------------------------------------------------

void TF_eDoc::carregarModos()
{
    // The manifests are tested first because the CT-e test can succeed on visibility alone.
    // Whatever matches neither, the load tab included, gets the NF-e list.
    if (abaMDFeAtiva())
        carregarModosMDFe();
    else if (abaCTeAtiva())
        carregarModosCTe();
    else
        carregarModosNFe();
}

// Keeps the user's choice by position, not by text, when the list is replaced. With position 3
// selected and a new list of two items, the choice falls back to 0; no selection (-1) also becomes
// 0.
void TF_eDoc::preencheModos(const QString& itens, bool fsda)
{
    // Read before the items are replaced, since the position belongs to the old list. The disabled
    // positions are cleared for the same reason.
    const int indice = comboModo->ItemIndex();
    itensDesabilitados_.clear();
    comboModo->Items()->SetText(itens);
    comboModo->SetItemIndex(indice < 0 || indice >= comboModo->Items()->Count() ? 0 : indice);
    if (fsda)
        desabilitarItemModo(comboModo, 1, true);
}

void TF_eDoc::carregarModosNFe()
{
    // The third item names the contingency service from the parameters row, or SVC-AN while there
    // is no such row. Its position is 2 either way.
    const QString svc = Q_Parametros->Active() && !Q_Parametros->IsEmpty() ? texto(Q_Parametros, "SVC")
                                                                          : QStringLiteral("SVC-AN");
    preencheModos(QStringLiteral("Normal\nFS-DA\n") + svc + QStringLiteral("\nEPEC"), true);
}

void TF_eDoc::carregarModosCTe()
{
    // The order is a contract with formaEmissaoCTe, which goes by position: inserting or moving an
    // item here means changing the switch there.
    preencheModos(QStringLiteral("Normal\nFS-DA\nSVC-RS\nSVC-SP"), true);
}

void TF_eDoc::carregarModosMDFe()
{
    preencheModos(QStringLiteral("Normal\nContingência"), false);
}

// Turns the selected position into the emission code, its label and the contingency reason.
// Position 2, for example, gives code 7 with SVC-RS. The result only makes sense while the combo
// holds the list from carregarModosCTe.
edoc::TFormaEmissao TF_eDoc::formaEmissaoCTe() const
{
    switch (comboModo->ItemIndex()) {
    case 1: return {5, QStringLiteral("FS-DA"), motivoContingencia()};
    case 2: return {7, QStringLiteral("SVC-RS"), motivoContingencia()};
    case 3: return {8, QStringLiteral("SVC-SP"), motivoContingencia()};
    // Also covers -1, when nothing is selected, so an unset combo means normal emission.
    default: return {1, QStringLiteral("Normal"), motivoContingencia()};
    }
}

// ---- entry points --------------------------------------------------------------------------------

// The layout shared by the CT-e and trip entries: selection panel and documents, no certificates,
// receipts, load export or commitment term; the print label names the DACTE.
void TF_eDoc::mostraAbaCTe(ui::TTabSheet* aba)
{
    ocultaAbasExceto(aba);
    btnExportaRomaneioExcel->SetVisible(false);
    btnTermoCompromisso->SetVisible(false);
    Panel4->SetVisible(true);
    btnDocumentos->SetVisible(true);
    BtnCertificados->SetVisible(false);
    btnComprovante->SetVisible(false);
    LblDanfeDacte->SetCaption(QStringLiteral("DACTE"));
}

// Settings for the document's issuer, certificate notice of the kind, contingency reasons.
void TF_eDoc::conectaManager(const QVariant& cnpj, const QString& tipo)
{
    // Runs before the checks below, which look at the manager and at the parameters row for this
    // issuer. Without a row the reasons are not reloaded.
    setarParametrosEDoc(cnpj);
    if (Manager.configurado())
        VerificaVencimentoCertificado(tipo);
    if (Q_Parametros->Active() && !Q_Parametros->IsEmpty())
        carregarMotivosContingencia(texto(Q_Parametros, "EDOC_MOTIVOS_CONTINGENCIA"));
}

// Q_Cte must already carry its text and parameters. With no rows the user is warned and the window
// never opens; otherwise the manager and the modes are prepared before ShowModal, which holds
// control until the window closes.
void TF_eDoc::gerenciarCTe()
{
    mostraAbaCTe(TabSheetCTe);
    reabre(Q_Cte);
    if (Q_Cte->IsEmpty()) {
        ui::MessageDlg(kNenhumProprio, ui::mtWarning, {ui::mbOK});
        return;
    }
    Q_Cte->First();
    // The issuer of the first row configures the manager for the whole list.
    conectaManager(Q_Cte->FieldByName(QStringLiteral("CNPJ"))->Value(), QStringLiteral("cte"));
    carregarModosCTe();
    ShowModal();
}

void TF_eDoc::gerenciarViagem()
{
    mostraAbaCTe(TabSheetViagem);
    reabre(Q_Viagem);
    if (Q_Viagem->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Nenhum documento eletrônico a ser gerenciado"), ui::mtWarning, {ui::mbOK});
        return;
    }
    Q_Viagem->First();
    conectaManager(Q_Viagem->FieldByName(QStringLiteral("CNPJ"))->Value(), QStringLiteral("cte"));
    carregarModosCTe();
    // Load 0 means the search goes by trip alone, using the trip of the first row.
    verificaMDFeViagem(0, Q_Viagem->FieldByName(QStringLiteral("ID_CTE_VIAGEM"))->AsInteger());
    // The trip's manifests may have joined the tabs; the trip stays the one shown.
    PageControl1->SetActivePage(TabSheetViagem);
    ShowModal();
}

// Despite its name, id_nota_fiscal is the key of a list in CLAUSULA_IN, not the number of a note:
// the notes are the NUMERO values stored under that key.
void TF_eDoc::gerenciarNFSe(int id_nota_fiscal)
{
    ocultaAbasExceto(TabSheetNFSe);
    btnExportaRomaneioExcel->SetVisible(false);
    btnComprovante->SetVisible(false);
    Panel4->SetVisible(true);
    // The notes handed over are kept under the window's own key: the caller's key serves other
    // lists too (the titles of a selection), and the tab is reopened on its notes after each action.
    U_NORIX::LimpaClausulaIn(kChaveNFSeGerenciadas);
    // The window's key was emptied just above, so notes from an earlier opening do not mix with
    // these. The query has no owner and is released when the method ends.
    core::Owned<db::TQuery> copia(CriaQuery(nullptr, QStringLiteral("Q_NFSeGerenciadas"), QStringLiteral(R"(/*PRG# 2101*/
INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO)
SELECT :CHAVE_JANELA, NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = :CHAVE)")));
    copia->ParamByName(QStringLiteral("CHAVE_JANELA"))->SetAsInteger(kChaveNFSeGerenciadas);
    copia->ParamByName(QStringLiteral("CHAVE"))->SetAsInteger(id_nota_fiscal);
    copia->ExecSQL();
    Q_NFSe->Close();
    // The window's key goes in here, not the caller's, so later reopenings still find the copied
    // notes.
    Q_NFSe->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetValue(kChaveNFSeGerenciadas);
    Q_NFSe->Open();
    if (Q_NFSe->IsEmpty()) {
        ui::MessageDlg(kNenhumProprio, ui::mtWarning, {ui::mbOK});
        return;
    }
    // No issuer is taken from the notes: an empty value is passed, unlike the other entry points.
    conectaManager(QVariant(), QStringLiteral("nfse"));
    abreParametrosVenda();
    if (!empresaEmiteNFe()) {
        Panel1->SetVisible(false);
        pnlGerenciador->SetVisible(false);
        Pnl_Impressao->SetVisible(true);
        // Panel1 is hidden in this layout, so its height is taken off the window: a panel of 100
        // would leave 507.
        SetClientHeight(607 - Panel1->Height());
        BtnCancelaFormulario->SetEnabled(false);
    } else {
        Panel1->SetVisible(true);
        Pnl_Impressao->SetVisible(false);
        SetClientHeight(600);
    }
    ShowModal();
}

void TF_eDoc::gerenciarMDFe()
{
    ocultaAbasExceto(TabSheetMDFe);
    Panel4->SetVisible(true);
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{btnEncerra, btnPreview, btnExporta})
        c->SetVisible(true);
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{btnComprovante, btnInutiliza, btnDocumentos,
                                                               btnTermoCompromisso, BtnCertificados,
                                                               btnExportaRomaneioExcel, btnInserirCondutor})
        c->SetVisible(false);
    posicionaImpressao(QStringLiteral("DAMDFE"), true);
    reabre(Q_MDFe);
    if (Q_MDFe->IsEmpty()) {
        ui::MessageDlg(kNenhumProprio, ui::mtWarning, {ui::mbOK});
        return;
    }
    Q_MDFe->First();
    // The issuer column is called EMITENTE_CNPJ here, while the CT-e and trip queries call it
    // CNPJ.
    conectaManager(Q_MDFe->FieldByName(QStringLiteral("EMITENTE_CNPJ"))->Value(), QStringLiteral("mdfe"));
    carregarModosMDFe();
    ShowModal();
}

// ---- a load's or a trip's manifests ----------------------------------------------------------------

void TF_eDoc::verificaMDFeViagem(int sequencial_romaneio, int id_cte_viagem)
{
    // A probe that decides whether the manifests' query is worth opening. Either argument may be 0
    // when only the other key is known.
    Q_VerificaFatVia_MDFe->Close();
    Q_VerificaFatVia_MDFe->ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->SetValue(sequencial_romaneio);
    Q_VerificaFatVia_MDFe->ParamByName(QStringLiteral("ID_CTE_VIAGEM"))->SetValue(id_cte_viagem);
    Q_VerificaFatVia_MDFe->Open();
    // Kept in a variable because the query is closed before the answer is used.
    const bool tem = !Q_VerificaFatVia_MDFe->IsEmpty();
    Q_VerificaFatVia_MDFe->Close();
    if (tem)
        habilitaEdocViagem(sequencial_romaneio, id_cte_viagem);
}

void TF_eDoc::habilitaEdocViagem(int sequencial_romaneio, int id_cte_viagem)
{
    Q_MDFe->Close();
    // Q_MDFe keeps this text and these parameters, so the plain reopening in ajustarAbaAtiva
    // brings the same load's or trip's manifests. The parameters belong to the new text and must
    // be set after it.
    Q_MDFe->SQL.SetText(sqlMDFeRomaneioViagem());
    Q_MDFe->ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->SetValue(sequencial_romaneio);
    Q_MDFe->ParamByName(QStringLiteral("ID_CTE_VIAGEM"))->SetValue(id_cte_viagem);
    Q_MDFe->Open();
    if (!Q_MDFe->IsEmpty())
        TabSheetMDFe->SetTabVisible(true);
}

void TF_eDoc::criarControlesViagem()
{
    // Finds the trip through the invoices of the load. It is created before the scroll handler is
    // attached, because that handler reaches verificarViagemRomaneio, which uses this query.
    Q_VerificaFat_NFe_CTe = CriaQuery(this, QStringLiteral("Q_VerificaFat_NFe_CTe"), QStringLiteral(R"(/*PRG# 2101*/
SELECT CP.ID_CTE_VIAGEM
  FROM NORIX_FIS.CTE_VIAGEM_PEDIDO CP, NORIX_MAT.NOTA_SAIDA NS, NORIX_FIS.CTE C
 WHERE CP.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA
   AND NS.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
   AND CP.ID_CTE_VIAGEM_PEDIDO = C.ID_CTE_VIAGEM_PEDIDO)"));
    Q_Romaneio->AfterScroll = [this](db::TDataSet& ds) { Q_RomaneioAfterScroll(ds); };
    PageControl1->OnChange = ui::Method(this, &TF_eDoc::PageControl1Change);
}

void TF_eDoc::Q_RomaneioAfterScroll(db::TDataSet& DataSet)
{
    // (A caller may put a text of its own in the list: without the load's column there is no load.)
    const db::TField* campo = DataSet.FindField(QStringLiteral("SEQUENCIAL_ROMANEIO"));
    if (DataSet.IsEmpty() || !campo)
        return;
    const int romaneio = campo->AsInteger();
    // Rows of the same load: nothing to look up again.
    if (romaneio == v_sequencial_romaneio_selecionado)
        return;
    // Only the last load is remembered. Scrolling through rows of loads 10, 10 and 12 looks up
    // twice, and going back to 10 looks up again.
    v_sequencial_romaneio_selecionado = romaneio;
    verificarViagemRomaneio(romaneio);
    verificaMDFeViagem(romaneio, 0);
}

void TF_eDoc::verificarViagemRomaneio(int sequencial_romaneio)
{
    Q_VerificaFat_NFe_CTe->Close();
    Q_VerificaFat_NFe_CTe->ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->SetValue(sequencial_romaneio);
    Q_VerificaFat_NFe_CTe->Open();
    if (Q_VerificaFat_NFe_CTe->IsEmpty())
        return;
    // Several rows may come back, one for each matching order of the trip; the trip is read from
    // the first.
    v_id_viagem_romaneio = Q_VerificaFat_NFe_CTe->FieldByName(QStringLiteral("ID_CTE_VIAGEM"))->AsInteger();
    // ajustarAbaAtiva uses this load to reopen the trip's query, and reads 0 as no trip found
    // through a load.
    v_sequencial_romaneio_viagem = sequencial_romaneio;
    habilitaEdoc_Nfe_Cte(sequencial_romaneio);
}

// Both branches place the label and the two buttons, so each layout fully undoes the other.
// Positions are absolute and sizes are kept. The buttons stand 78 apart in both, but preview comes
// first on the second row and print first on the top one.
void TF_eDoc::posicionaImpressao(const QString& rotulo, bool segundaLinha)
{
    LblDanfeDacte->SetCaption(rotulo);
    if (segundaLinha) {
        // On the manifests' tab the pair moves to the second row, clear of "Encerra" and the e-mail button.
        LblDanfeDacte->SetBounds(350, 24, LblDanfeDacte->Width(), LblDanfeDacte->Height());
        btnPreview->SetBounds(351, 38, btnPreview->Width(), btnPreview->Height());
        btnImprime->SetBounds(429, 38, btnImprime->Width(), btnImprime->Height());
    } else {
        LblDanfeDacte->SetBounds(640, 4, LblDanfeDacte->Width(), LblDanfeDacte->Height());
        btnImprime->SetBounds(690, 2, btnImprime->Width(), btnImprime->Height());
        btnPreview->SetBounds(768, 2, btnPreview->Width(), btnPreview->Height());
    }
}

void TF_eDoc::PageControl1Change(core::TObject*)
{
    ajustarAbaAtiva();
}

// Brings buttons, manager and mode list in line with the tab just shown. The tabs share one
// manager and one mode combo, so each branch that has documents connects and fills them again. For
// other tabs only the undo button is touched.
void TF_eDoc::ajustarAbaAtiva()
{
    auto mostra = [](std::initializer_list<ui::TControl*> controles, bool visivel) {
        for (ui::TControl* c : controles)
            c->SetVisible(visivel);
    };
    ui::TTabSheet* aba = PageControl1->ActivePage();
    // The undo of invoicing acts on the load tab's notes only.
    btnDesfazer->SetVisible(aba == TabSheetRomaneio && TabSheetRomaneio->TabVisible());
    if (aba == TabSheetViagem) {
        // With no load behind the trip, as when gerenciarViagem opened the window, the open query
        // and the layout already set are left alone.
        if (v_sequencial_romaneio_viagem == 0)
            return;
        Q_Viagem->Close();
        // Relies on the text placed by habilitaEdoc_Nfe_Cte, which takes the load as its
        // parameter.
        Q_Viagem->ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->SetValue(v_sequencial_romaneio_viagem);
        Q_Viagem->Open();
        if (Q_Viagem->IsEmpty())
            return;
        mostra({btnComprovante, btnTermoCompromisso, btnEncerra, BtnCertificados}, false);
        mostra({btnDocumentos, btnPreview, btnExporta, btnInutiliza}, true);
            posicionaImpressao(QStringLiteral("DACTE"), false);
        conectaManager(Q_Viagem->FieldByName(QStringLiteral("CNPJ"))->Value(), QStringLiteral("cte"));
        carregarModosCTe();
        // The status is asked only after the manager has been connected for this issuer. A failure
        // goes to the log in red and the tab stays usable.
        try {
            cte().consultarStatusCTe();
        } catch (const std::exception& e) {
            exibirLog(QString::fromUtf8(e.what()), ui::clRed);
        }
    } else if (aba == TabSheetRomaneio) {
        mostra({btnComprovante, btnDocumentos, btnTermoCompromisso, btnPreview, btnExporta, btnInutiliza}, true);
        mostra({btnEncerra, BtnCertificados}, false);
        // The load's invoices print as DANFE (the trip's CT-e as DACTE, its manifests as DAMDFE).
        posicionaImpressao(QStringLiteral("DANFE"), false);
        conectaManagerNFe();
        carregarModosNFe();
    } else if (aba == TabSheetMDFe) {
        // Reopened on every visit, so the rows reflect what was done since the last one.
        reabre(Q_MDFe);
        mostra({btnInserirCondutor, btnComprovante, btnDocumentos, btnTermoCompromisso, btnPreview, btnInutiliza,
                BtnCertificados},
               false);
        mostra({btnEncerra, btnExporta}, true);
        posicionaImpressao(QStringLiteral("DAMDFE"), true);
        // Without manifests there is no issuer to connect for, so the manager and the modes stay
        // as they were.
        if (!Q_MDFe->IsEmpty()) {
            conectaManager(Q_MDFe->FieldByName(QStringLiteral("EMITENTE_CNPJ"))->Value(), QStringLiteral("mdfe"));
            carregarModosMDFe();
            // Switching tabs goes on without the manager's answer: what failed is in the log.
            try {
                mdfe().atualizarStatusMDFe();
            } catch (const std::exception& e) {
                exibirLog(QString::fromUtf8(e.what()), ui::clRed);
            }
        }
    }
}

void TF_eDoc::habilitaEdoc_Nfe_Cte(int sequencial_romaneio)
{
    // Counterpart of habilitaEdocViagem for the trip's CT-e: swaps in the text that searches by
    // load and reveals the tab only when rows come back. The active page does not change.
    Q_Viagem->Close();
    Q_Viagem->SQL.SetText(sqlViagemCteNfe());
    Q_Viagem->ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->SetValue(sequencial_romaneio);
    Q_Viagem->Open();
    if (!Q_Viagem->IsEmpty())
        TabSheetViagem->SetTabVisible(true);
}
