// The observations of the selected documents: the query of the current document's text and the
// dialog that writes it to every selected document of its kind.
#include "edoc/U_eDoc.h"
#include "edoc/mdfe/GerenciadorMDFe.h"

#include "edoc/dialogs/U_eDocObservacao.h"
#include "framework/Componentes.h"
#include "platform/ui/Dialogs.h"

// Prepares the query that observacoes and btnObservacoesViagemClick share, and the buttons that
// lead to them. The query and the buttons made here are used by the handlers below, so this has to
// run before any of those can be clicked.
void TF_eDoc::criarControlesObservacoes()
{
    // Each branch tags its row with TIPO, so the dialog's query tells which table the text came
    // from. ID_NOTA_FISCAL feeds two branches: one note id is looked up among incoming and
    // outgoing notes at once. A caller binds all three ids and passes 0 for the kinds it does not
    // want.
    Q_Observacoes = CriaQuery(this, QStringLiteral("Q_Observacoes"), QStringLiteral(R"(/*PRG# 2101*/
SELECT 'ne' TIPO, NE.OBSERVACOES_ADICIONAIS OBSERVACOES
  FROM NORIX_MAT.NOTA_ENTRADA NE
 WHERE NE.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
UNION ALL
SELECT 'ns' TIPO, S.OBSERVACOES_CORPO OBSERVACOES
  FROM NORIX_MAT.NOTA_SAIDA S
 WHERE S.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
UNION ALL
SELECT 'ct' TIPO, C.OBSERVACOES_GERAIS OBSERVACOES
  FROM NORIX_FIS.CTE C
 WHERE C.ID_CTE = :ID_CTE
UNION ALL
SELECT 'mdf' TIPO, M.INFORMACAO_COMPLEMENTAR OBSERVACOES
  FROM NORIX_FIS.MDFE M
 WHERE M.ID_MDFE = :ID_MDFE)"));
    // Both buttons share one handler, which decides by the active tab what is being edited.
    btnObservacoesCompraGado->OnClick = ui::Method(this, &TF_eDoc::btnObservacoesClick);
    btnObservacoesRomaneio->OnClick = ui::Method(this, &TF_eDoc::btnObservacoesClick);
    // The panel comes first because the three buttons below are placed in it. They run left to
    // right with gaps of 4: 4 + 90 + 4 = 98 for the second, 98 + 140 + 4 = 242 for the third.
    ui::TPanel* barraViagem = CriaPainel(this, TabSheetViagem, QStringLiteral("PanelViagem"), ui::alTop, 32);
    btnObservacoesViagem = CriaComponente<ui::TButton>(this, barraViagem, QStringLiteral("btnObservacoesViagem"));
    btnObservacoesViagem->SetCaption(QStringLiteral("Observações"));
    btnObservacoesViagem->SetBounds(4, 4, 90, 24);
    btnObservacoesViagem->OnClick = ui::Method(this, &TF_eDoc::btnObservacoesViagemClick);
    btnDesfazerFaturamentoCTe = CriaComponente<ui::TButton>(this, barraViagem, QStringLiteral("btnDesfazerFaturamentoCTe"));
    btnDesfazerFaturamentoCTe->SetCaption(QStringLiteral("Desfazer Manifestação"));
    btnDesfazerFaturamentoCTe->SetBounds(98, 4, 140, 24);
    btnDesfazerFaturamentoCTe->OnClick = ui::Method(this, &TF_eDoc::btnDesfazerFaturamentoCTeClick);
    btnAverbarSeguroViagem = CriaComponente<ui::TButton>(this, barraViagem, QStringLiteral("btnAverbarSeguroViagem"));
    btnAverbarSeguroViagem->SetCaption(QStringLiteral("Averbar Seguro"));
    btnAverbarSeguroViagem->SetBounds(242, 4, 110, 24);
    btnAverbarSeguroViagem->OnClick = ui::Method(this, &TF_eDoc::btnAverbarSeguroClick);
    ui::TPanel* barraCTe = CriaPainel(this, TabSheetCTe, QStringLiteral("PanelCTe"), ui::alTop, 32);
    btnAverbarSeguroCTe = CriaComponente<ui::TButton>(this, barraCTe, QStringLiteral("btnAverbarSeguroCTe"));
    btnAverbarSeguroCTe->SetCaption(QStringLiteral("Averbar Seguro"));
    btnAverbarSeguroCTe->SetBounds(4, 4, 110, 24);
    // Same handler as the trip tab's button; it ignores its sender, so both tabs ask for the same
    // operation.
    btnAverbarSeguroCTe->OnClick = ui::Method(this, &TF_eDoc::btnAverbarSeguroClick);
}

void TF_eDoc::btnAverbarSeguroClick(core::TObject*)
{
    cte().averbarSeguroSelecionados();
}

// Lets the edit go on only when something is selected and every selected row has SITUACAO D. One
// row in another state refuses the whole selection, with a single warning, instead of being
// skipped.
bool TF_eDoc::verificarSelecaoObservacaoCTe(db::TQuery* selecao)
{
    if (selecao->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Selecione um conhecimento para prosseguir!"), ui::mtWarning, {ui::mbOK});
        return false;
    }
    for (selecao->First(); !selecao->Eof(); selecao->Next())
        if (selecao->FieldByName(QStringLiteral("SITUACAO"))->AsString() != u"D") {
            ui::MessageDlg(QStringLiteral("Somente é permitido alterar observações de conhecimento de transporte em "
                                          "digitaçao!"),
                           ui::mtWarning, {ui::mbOK});
            return false;
        }
    // The loop has left the cursor past the last row. The caller reads ID_CTE from the current
    // row, so the selection must be back on its first one.
    selecao->First();
    return true;
}

// The first selected CT-e supplies the text to show, while the dialog receives the whole
// selection.
void TF_eDoc::btnObservacoesViagemClick(core::TObject*)
{
    db::TQuery* selecao = selecionarCTe();
    if (!verificarSelecaoObservacaoCTe(selecao))
        return;
    // Closed before the parameters change, as the query may still be open from an earlier click.
    Q_Observacoes->Close();
    Q_Observacoes->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetValue(0);
    Q_Observacoes->ParamByName(QStringLiteral("ID_CTE"))->SetValue(selecao->FieldByName(QStringLiteral("ID_CTE"))->Value());
    Q_Observacoes->ParamByName(QStringLiteral("ID_MDFE"))->SetValue(0);
    Q_Observacoes->Open();
    // The last argument is where observacoes passes whether the note is cancelled. Here it is a
    // plain false, since the check above let only D rows through. The dialog is released when this
    // method returns, after the modal loop ends.
    core::Owned<TF_eDocObservacao> dialogo(new TF_eDocObservacao(this, Q_Observacoes, selecao, false));
    dialogo->ShowModal();
}

void TF_eDoc::btnObservacoesClick(core::TObject*)
{
    // On the MDF-e tab the extras' button edits the manifests' observations, as its own does.
    if (abaMDFeAtiva()) {
        mdfe().observacaoMDFe();
        return;
    }
    // And on a load's trip tab, the ticked CT-e's, as the tab's own button does.
    if (TabSheetViagem->TabVisible() && PageControl1->ActivePage() == TabSheetViagem) {
        // The handler does not use its sender, so null will do.
        btnObservacoesViagemClick(nullptr);
        return;
    }
    observacoes();
}

// Edits the observations of the selected notes. Permission is asked for before the selection is
// read, and each refusal returns before the dialog is created.
void TF_eDoc::observacoes()
{
    if (!usuarioPodeAlterarDocumentos(QStringLiteral("alterar as observações de")))
        return;
    db::TQuery* selecao = selecionarNFe();
    if (selecao->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Atenção! Selecione uma nota para prosseguir! "), ui::mtWarning, {ui::mbOK});
        return;
    }
    // The query below is bound from the current row, so the first selected note supplies the text.
    selecao->First();
    Q_Observacoes->Close();
    Q_Observacoes->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetValue(selecao->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->Value());
    Q_Observacoes->ParamByName(QStringLiteral("ID_CTE"))->SetValue(0);
    Q_Observacoes->ParamByName(QStringLiteral("ID_MDFE"))->SetValue(0);
    Q_Observacoes->Open();
    if (Q_Observacoes->IsEmpty()) {
        // Neither an incoming nor an outgoing note carries this document: nothing to write to.
        ui::MessageDlg(QStringLiteral("Atenção! Nenhuma nota de entrada ou de saída foi encontrada para o documento "
                                      "selecionado."),
                       ui::mtWarning, {ui::mbOK});
        return;
    }
    // Taken from the same first row whose text was loaded; the cursor has not moved since First.
    const bool cancelada = selecao->FieldByName(QStringLiteral("SITUACAO"))->AsString() == u"C";
    core::Owned<TF_eDocObservacao> dialogo(new TF_eDocObservacao(this, Q_Observacoes, selecao, cancelada));
    dialogo->ShowModal();
}
