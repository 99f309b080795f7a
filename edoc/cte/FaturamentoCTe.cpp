// The undo of the billing of CT-e from the trip tab ("Desfazer Manifestação"), and the check of a
// billing selection that every undo of billing makes first.
#include "edoc/U_eDoc.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "platform/ui/Dialogs.h"

// Undoes the billing of the CT-e ticked in the window, after checking that the selection allows
// it. The button handler runs permission, selection, check and confirmation in that order, then
// collects the ticked rows and passes them one by one to desfazerFaturamentoCTe. The check also
// serves MDF-e and invoices: the active tab decides which situation column is read and how the
// warnings are worded. The undo itself is done by a database package, with a commit for each CT-e.
bool TF_eDoc::verificaSelecaoFaturamento(db::TDataSet* selecao)
{
    const bool mdfe = abaMDFeAtiva();
    const bool cte = !mdfe && abaCTeAtiva();
    if (!selecao || !selecao->Active() || selecao->IsEmpty()) {
        ui::MessageDlg(mdfe  ? QStringLiteral("Selecione um MDFe para processeguir!")
                       : cte ? QStringLiteral("Selecione um CTe para prosseguir!")
                             : QStringLiteral("Selecione uma nota para prosseguir!"),
                       ui::mtWarning, {ui::mbOK});
        return false;
    }
    // A missing column or value counts as not acceptable on its point.
    auto texto = [selecao](const char* campo) {
        const db::TField* f = selecao->FindField(QLatin1String(campo));
        return f ? f->AsString() : QString();
    };
    bool aceitas = true;
    // Stops at the first row that isn't acceptable, since one is enough to refuse the whole
    // selection.
    for (selecao->First(); !selecao->Eof() && aceitas; selecao->Next()) {
        const QString situacao = texto(mdfe ? "SITUACAO_MDFE" : "SITUACAO");
        bool faturado = false;
        // Counts as billed when the invoice's SEQUENCIAL_PEDIDO_FATURADO is above zero. An empty
        // or non-numeric value converts to 0 and so counts as not billed.
        if (const db::TField* nota = selecao->FindField(QStringLiteral("ID_NOTA_FISCAL")); nota && !nota->IsNull())
            faturado = U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_MAT.NOTA_SAIDA"), QStringLiteral("SEQUENCIAL_PEDIDO_FATURADO"),
                                                QStringLiteral("ID_NOTA_FISCAL"), QString(), nota->Value())
                           .toDouble()
                       > 0;
        // One of the four grounds is enough. A row in situation "A" with no billed order is
        // refused, but the same row with REENTREGA "Sim" passes.
        aceitas = situacao == u"D" || faturado || texto("CTE_IMPORTADO_TERCEIRO") == u"1" || texto("REENTREGA") == u"Sim";
    }
    selecao->First();
    if (!aceitas) {
        ui::MessageDlg(mdfe  ? QStringLiteral("Somente é permitido Desfazer o faturamento de MDFe´s em digitaçao!")
                       : cte ? QStringLiteral("Somente é permitido Desfazer o faturamento de CTe´s em digitaçao!")
                             : QStringLiteral("Somente é permitido Desfazer o faturamento de notas fiscais em digitaçao!"),
                       ui::mtWarning, {ui::mbOK});
        return false;
    }
    return true;
}

void TF_eDoc::desfazerFaturamentoCTe(double id_viagem, double id_cte)
{
    // A load's CT-e are undone through the load's trip orders.
    const bool romaneio = Q_VerificaFat_NFe_CTe && Q_VerificaFat_NFe_CTe->Active() && !Q_VerificaFat_NFe_CTe->IsEmpty();
    // The load's block passes a fixed 0 as its first argument and has no :p_id_viagem, which is
    // why that parameter is set below for the other block alone.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_DesfazerFaturamentoCTe"),
                                        romaneio ? QStringLiteral("begin norix_fis.pkg_cte.DESFATURAR_CTE_ROMANEIO(0, :p_id_cte); "
                                                                  "commit; end;")
                                                 : QStringLiteral("begin norix_fis.pkg_cte.DESFATURAR_CTE(:p_id_viagem, :p_id_cte); "
                                                                  "commit; end;")));
    if (!romaneio)
        q->ParamByName(QStringLiteral("p_id_viagem"))->SetValue(id_viagem);
    q->ParamByName(QStringLiteral("p_id_cte"))->SetValue(id_cte);
    q->ExecSQL();
}

void TF_eDoc::btnDesfazerFaturamentoCTeClick(core::TObject*)
{
    U_NORIX::VerificaPermissaoManifestoCTe();
    db::TQuery* selecao = selecionarCTe();
    if (!verificaSelecaoFaturamento(selecao))
        return;
    if (ui::MessageDlg(QStringLiteral("Deseja desfazer o faturamento do(s) CTe(s) selecionado(s)?"), ui::mtConfirmation,
                       {ui::mbYes, ui::mbNo})
        != ui::mrYes)
        return;
    // Disabled after the last question, so the early returns above have nothing to switch back on.
    // From here both ways out must enable the operations again.
    habilitarOperacoes(false);
    db::TDataSet* lista = documentoCorrente();
    try {
        // The ticked rows first: each undo changes the list under them.
        QList<std::pair<double, double>> marcados;
        if (lista) {
            const QVariant viagem = Q_Viagem->Active() && !Q_Viagem->IsEmpty() ? Q_Viagem->FieldByName(QStringLiteral("ID_CTE_VIAGEM"))->Value()
                                                                               : QVariant();
            for (lista->First(); !lista->Eof(); lista->Next())
                if (lista->FieldByName(QStringLiteral("SEL"))->AsInteger() == 1)
                    marcados << std::pair{viagem.toDouble(), lista->FieldByName(QStringLiteral("ID_CTE"))->AsFloat()};
        }
        for (const auto& [viagem, id_cte] : marcados)
            desfazerFaturamentoCTe(viagem, id_cte);
    } catch (...) {
        // CT-e undone before the failure are already committed, so the list is refreshed here too,
        // and the error then goes on to the caller.
        habilitarOperacoes(true, true);
        atualizarDocumentos(selecao, QStringLiteral("ID_CTE"));
        throw;
    }
    ui::MessageDlg(QStringLiteral("Processamento Concluído!"), ui::mtInformation, {ui::mbOK});
    atualizarDocumentos(selecao, QStringLiteral("ID_CTE"));
    habilitarOperacoes(true, true);
}
