// Small routines of the manager window for printing, shipments and MDF-e: the manager's printer
// chosen in the window, the billing-date check of a shipment's notes, whether a shipment takes
// goods from a product account with batches, the shipment grid's export and an MDF-e's company
// and model; the log row of a manager answer.
#include "edoc/U_eDoc.h"

#include "edoc/cte/DacteConferencia.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/db/cxGrid.h"

// Returns an empty string when no particular printer is chosen. Index 0, the list's first entry,
// counts as no choice, and so does the -1 of a list with nothing selected.
QString TF_eDoc::impressoraEdocSelecionada()
{
    if (CheckUtilizaImpressaoEdoc->Checked() && ComboBoxImpressoras->ItemIndex() > 0)
        return ComboBoxImpressoras->GetText();
    return {};
}

// Created at the first call and kept in dacteConferencia_, so later calls get the same object.
edoc::TDacteConferencia* TF_eDoc::DacteConferencia()
{
    if (!dacteConferencia_)
        dacteConferencia_ = new edoc::TDacteConferencia(this);
    return dacteConferencia_;
}

// Checks the shipment's notes one by one against the billing date, when parameter
// vParametroDataFaturamento is 1 and the shipment's query is open. It walks Q_Romaneio itself, so
// the cursor ends past the last row.
void TF_eDoc::validarDataFaturamentoRomaneio()
{
    if (vParametroDataFaturamento != 1)
        return;
    db::TQuery* romaneio = Q_Romaneio;
    if (!romaneio->Active())
        return;
    for (romaneio->First(); !romaneio->Eof(); romaneio->Next()) {
        // Rows whose FORMA_EMISSAO is not 1 are passed over; a null read as another number would
        // be as well.
        if (romaneio->FieldByName(QStringLiteral("FORMA_EMISSAO"))->AsInteger() != 1)
            continue;
        // left(10) keeps the date and drops a time after it: "31/12/2024 08:30:00" becomes
        // "31/12/2024".
        verificarDataFaturamento(vDataFaturamento,
                                 romaneio->FieldByName(QStringLiteral("DATA_SAIDA_ENTRADA"))->AsString().left(10),
                                 vCodigoEmpresa);
    }
}

// The inner joins do the filtering: an item counts only if it has an incoming current account, a
// batch with its product, and a material with an item type. An item with two batches counts twice,
// which does not matter as only "more than zero" is asked.
bool TF_eDoc::romaneioPossuiPedidoContaCorrente(double sequencial_romaneio)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_RomaneioContaCorrente"), QStringLiteral(R"(/*PRG# 2101*/
SELECT COUNT(*) QTD
  FROM NORIX_VEN.PEDIDO P
  JOIN NORIX_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO
  JOIN NORIX_VEN.CONTA_CORRENTE_PRODUTO C ON C.SEQUENCIAL_CONTA_CORRENTE = I.SEQ_CONTA_CORRENTE_ENTRADA
  JOIN NORIX_VEN.ITEM_PEDIDO_LOTE L ON L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO
  JOIN NORIX_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
  JOIN NORIX_VEN.PRODUTO PL ON PL.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO_LOTE
  JOIN NORIX_MAT.MATERIAL M ON M.CODIGO_MATERIAL = PR.CODIGO_MATERIAL
  JOIN NORIX_FIS.TIPO_ITEM_EFD T ON T.ID_TIPO_ITEM_EFD = M.ID_TIPO_ITEM_EFD
 WHERE P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)")));
    q->ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->SetValue(sequencial_romaneio);
    q->Open();
    return q->FieldByName(QStringLiteral("QTD"))->AsInteger() > 0;
}

void TF_eDoc::btnExportaRomaneioExcelClick(core::TObject*)
{
    // A closed or empty query makes the click do nothing, without a message.
    if (Q_Romaneio->Active() && !Q_Romaneio->IsEmpty())
        U_NORIX::ExportaGridExcel(cxGrid2);
}

// Returns false when the id has no row, and then leaves empresa and modelo as the caller set them.
// A manifest without a model code is reported as 58.
bool TF_eDoc::buscarEmpresaModeloMDFe(double id_mdfe, double& empresa, QString& modelo)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_EmpresaModeloMDFe"), QStringLiteral(
        "select t.codigo_empresa, nvl(t.modelo_codigo_documento, '58') modelo from norix_fis.mdfe t "
        "where t.id_mdfe = :p_id_mdfe")));
    q->ParamByName(QStringLiteral("p_id_mdfe"))->SetValue(id_mdfe);
    q->Open();
    if (q->IsEmpty())
        return false;
    empresa = q->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat();
    modelo = q->FieldByName(QStringLiteral("MODELO"))->AsString();
    return true;
}

// Writes one log row through an anonymous block that commits it. In Oracle that commit ends the
// session's open transaction, so pending work on the same connection is committed with it.
void TF_eDoc::Registra_Log_Retorno(const QString& form, const QString& action, const QString& obs)
{
    // The manager's answer is bound, never written into the block's text.
    try {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_LogRetorno"), QStringLiteral(
            "begin\n  insert into norix.log_norix (usuario, data, form, action, observacao)\n"
            "  values (user, sysdate, :form, :action, :obs);\n  commit;\nexception\n  when others then\n    null;\nend;")));
        q->ParamByName(QStringLiteral("form"))->SetValue(form);
        q->ParamByName(QStringLiteral("action"))->SetValue(action);
        q->ParamByName(QStringLiteral("obs"))->SetValue(obs);
        q->ExecSQL();
    } catch (const core::EAbort&) {
        // Caught ahead of the general handler, so that an abort still reaches the caller instead
        // of being swallowed with the logging errors.
        throw;
    } catch (const std::exception&) {
        // Logging never fails the operation that logs.
    }
}
