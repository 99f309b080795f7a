// The "Documentos Referenciados" tab of the invoice detail window: the NF-e of the system and the
// other issuers' NF-e the invoice refers to, added through the picker and deleted one by one. Both
// save the invoice first; their rows are committed on their own.
#include "framework/Componentes.h"
#include "invoices/standalone/U_Nota_Avulsa_Comum.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe_Documentos_Referenciados.h"
#include "platform/data/TDatabase.h"
#include "returns/U_Devolucao_Nota_Entrada_Detalhe_Componentes.h"

// Builds the list from two kinds of row: those holding an invoice id, described by that invoice,
// and those holding only a key. In a 44-character key, characters 21-22 are the model, 23-25 the
// series and 26-34 the number; the length test keeps TO_NUMBER away from shorter keys. The typed
// NULLs match the column types of the first SELECT. Column 10, the row's own id, sets the order
// and is what the deletion uses.
void TF_Nota_Avulsa_Detalhe::CriaDocumentos()
{
    // Another issuer's key gives its model, series and number from their fixed places.
    Q_NotaSaidaDocumentos = CriaQuery(this, QStringLiteral("Q_NotaSaidaDocumentos"), QStringLiteral(
        R"(SELECT /*PRG#4486*/ DECODE(NF.TIPO_DOCUMENTO, 0, 'Entrada', 'Saída') TIPO_DOCUMENTO, M.CODIGO, NF.ESPECIE,
       NF.SERIE, NF.NUMERO_DOCUMENTO, NF.CATEGORIA, NF.DATA_EMISSAO, NF.VALOR_TOTAL, NF.CHAVE_ACESSO,
       D.ID_NOTA_SAIDA_DOCUMENTOS
  FROM NORIX_MAT.NOTA_SAIDA_DOCUMENTOS D
  JOIN NORIX_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = D.ID_NOTA_FISCAL_REFERENCIADA
  LEFT JOIN NORIX_FIS.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = NF.ID_MODELO_DOCUMENTO_EFD
 WHERE D.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA
UNION
SELECT 'Terceiro', CASE WHEN LENGTH(D.CHAVE_ACESSO) = 44 THEN SUBSTR(D.CHAVE_ACESSO, 21, 2) END, 'NFe',
       CASE WHEN LENGTH(D.CHAVE_ACESSO) = 44 THEN SUBSTR(D.CHAVE_ACESSO, 23, 3) END,
       CASE WHEN LENGTH(D.CHAVE_ACESSO) = 44 THEN TO_NUMBER(SUBSTR(D.CHAVE_ACESSO, 26, 9)) END,
       TO_NUMBER(NULL), TO_DATE(NULL), TO_NUMBER(NULL), D.CHAVE_ACESSO, D.ID_NOTA_SAIDA_DOCUMENTOS
  FROM NORIX_MAT.NOTA_SAIDA_DOCUMENTOS D
 WHERE D.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA
   AND D.ID_NOTA_FISCAL_REFERENCIADA IS NULL AND D.CHAVE_ACESSO IS NOT NULL
 ORDER BY 10)"));
    Q_NotaSaidaDocumentos->AfterOpen = [this](db::TDataSet& d) { Q_NotaSaidaDocumentosAfterOpen(d); };
    DS_NotaSaidaDocumentos = CriaFonte(this, QStringLiteral("DS_NotaSaidaDocumentos"), Q_NotaSaidaDocumentos);
}

// Needs CriaDocumentos to have run, as the grid takes DS_NotaSaidaDocumentos, and must itself run
// before the query first opens, because the AfterOpen handler uses the two buttons made here.
void TF_Nota_Avulsa_Detalhe::CriaAbaDocumentos()
{
    PanelDocumentos = CriaPainel(this, TabDocumentosReferenciados, QStringLiteral("PanelDocumentos"), ui::alTop, 34);
    bAdicionaDocumentosReferenciados = devolucao_detalhe::CriaBotaoBarra(
        this, PanelDocumentos, QStringLiteral("bAdicionaDocumentosReferenciados"), QStringLiteral("A&diciona"), 4);
    bExcluiDocumentosReferenciados = devolucao_detalhe::CriaBotaoBarra(
        this, PanelDocumentos, QStringLiteral("bExcluiDocumentosReferenciados"), QStringLiteral("E&xclui"), 88);
    cxGrid2 = devolucao_detalhe::CriaGrade(
        this, TabDocumentosReferenciados, QStringLiteral("cxGrid2"), DS_NotaSaidaDocumentos,
        {{"CODIGO", "Modelo"}, {"TIPO_DOCUMENTO", "Tipo"}, {"ESPECIE", "Espécie"}, {"SERIE", "Série"},
         {"NUMERO_DOCUMENTO", "Documento"}, {"CATEGORIA", "Categoria"}, {"DATA_EMISSAO", "Emissão"},
         {"VALOR_TOTAL", "Valor "}, {"CHAVE_ACESSO", "Chave de Acesso"}});
    cxGrid2->SetReadOnly(true);
    // Selecting whole rows shows which document the delete button will act on, the query's current
    // one.
    cxGrid2->SetOptions((cxGrid2->Options() & ~ui::dgEditing) | ui::dgRowSelect);
    bAdicionaDocumentosReferenciados->OnClick =
        ui::Method(this, &TF_Nota_Avulsa_Detalhe::bAdicionaDocumentosReferenciadosClick);
    bExcluiDocumentosReferenciados->OnClick = ui::Method(this, &TF_Nota_Avulsa_Detalhe::bExcluiDocumentosReferenciadosClick);
}

void TF_Nota_Avulsa_Detalhe::Q_NotaSaidaDocumentosAfterOpen(db::TDataSet& DataSet)
{
    devolucao_detalhe::FormataCampos(DataSet, {"VALOR_TOTAL"}, QStringLiteral("##,###,##0.00"));
    // The delete button follows the add button: when adding is disabled, or the window is only
    // consulting, its state is left alone. Otherwise it is on just when the list has rows.
    if (!consulta_ && bAdicionaDocumentosReferenciados->Enabled())
        bExcluiDocumentosReferenciados->SetEnabled(!DataSet.IsEmpty());
}

void TF_Nota_Avulsa_Detalhe::bAdicionaDocumentosReferenciadosClick(core::TObject* Sender)
{
    if (!bAdicionaDocumentosReferenciados->Enabled())
        return;
    // The picker commits rows that point at this invoice, so pending changes are stored before it
    // opens. EditaNota then puts the invoice back into editing for the user to go on. An exception
    // from Grava leaves the method before the picker exists.
    if (EmEdicao()) {
        Grava();
        EditaNota();
    }
    core::Owned<TF_Nota_Avulsa_Detalhe_Documentos_Referenciados> picker(
        core::Create<TF_Nota_Avulsa_Detalhe_Documentos_Referenciados>(this));
    // Must be set before ShowModal, since the picker's FormShow already uses it to look up the
    // invoice's customer.
    picker->vSeqeuncialNotaSaida = Chave().toDouble();
    picker->ShowModal();
    // Runs after a cancel too, as the picker's outcome is not examined here.
    ReabrePelaNota(Q_NotaSaidaDocumentos);
}

void TF_Nota_Avulsa_Detalhe::bExcluiDocumentosReferenciadosClick(core::TObject* Sender)
{
    if (!bExcluiDocumentosReferenciados->Enabled())
        return;
    if (EmEdicao()) {
        Grava();
        EditaNota();
    }
    // The tests run left to right, so the question is asked only when there is a current row to
    // delete.
    if (Q_NotaSaidaDocumentos->Active() && !Q_NotaSaidaDocumentos->IsEmpty()
        && ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) == ui::mrYes) {
        // Deleting by the reference row's own id works for both kinds of row, including those that
        // have a key and no invoice id.
        auto q = nota_avulsa::Comando(QStringLiteral(
            "BEGIN DELETE /*PRG#4486*/ FROM NORIX_MAT.NOTA_SAIDA_DOCUMENTOS WHERE ID_NOTA_SAIDA_DOCUMENTOS = :ID; END;"));
        q->ParamByName(QStringLiteral("ID"))->SetValue(
            Q_NotaSaidaDocumentos->FieldByName(QStringLiteral("ID_NOTA_SAIDA_DOCUMENTOS"))->Value());
        q->Database()->RunInTransaction([&] { q->ExecSQL(); });
    }
    // Also runs when the user answers no. After the last row is deleted, the AfterOpen handler
    // finds the list empty and can turn the delete button off.
    ReabrePelaNota(Q_NotaSaidaDocumentos);
}
