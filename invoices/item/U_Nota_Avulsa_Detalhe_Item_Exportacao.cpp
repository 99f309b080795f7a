// The item editor's "Exportação" page and its two reference windows. An export sale's line names
// the documents its goods came from: incoming invoices of goods received for export (natures 1501
// and 2501) or remittance invoices that formed the export batch. References are written as soon as
// their window saves; the line cannot be saved, renewed or left until they add up to its quantity.
#include "invoices/item/U_Nota_Avulsa_Detalhe_Item_Exportacao.h"

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "globals/U_NORIX.h"
#include "invoices/item/U_Nota_Avulsa_Detalhe_Item.h"
#include "invoices/standalone/U_Nota_Avulsa_Comum.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe.h"
#include "core/Exceptions.h"
#include "core/FormatFloat.h"
#include "core/TDateTime.h"
#include "platform/data/TUpdateSQL.h"
#include "returns/U_Devolucao_Nota_Entrada_Detalhe_Componentes.h"

using namespace U_NORIX;
using namespace nota_avulsa;

namespace {

// Shared by the exit handlers of both windows. It is a plain char pointer, so it has to go through
// fromUtf8 to keep its accents.
const char* const NaoEncontrada =
    "Atenção, nota não encontrada no sistema ou já foi exportado todo o saldo deste item! Por favor verifique!";

// What an incoming invoice gave to exports already: references of issued outgoing invoices and
// export rows of orders not cancelled, for the invoice (and the material, when named) at hand.
QString ExportadoDaEntrada(const QString& nota, const QString& material)
{
    // The material is an SQL expression, such as IE.CODIGO_MATERIAL, and not a typed value,
    // because it enters the text as it stands. Each subquery has its own alias for the column,
    // hence the parameter. An empty material adds no condition, and the sums then cover the whole
    // invoice.
    const auto doMaterial = [&](const char* alias) {
        return material.isEmpty() ? QString()
                                  : QStringLiteral(" AND %1.CODIGO_MATERIAL = %2").arg(QLatin1String(alias), material);
    };
    // The outer parentheses matter because btnNEClick subtracts this fragment from the purchased
    // quantity. With 100 bought, 30 on issued invoices and 20 on orders, the balance is 100 - (30
    // + 20) = 50; without them it would be 100 - 30 + 20 = 90. NVL turns a missing sum into 0,
    // since a single null would make the whole balance null.
    return QStringLiteral(R"((NVL((SELECT SUM(X.QUANTIDADE_EXPORTADA) FROM NORIX_MAT.ITEM_NOTA_EXPORTACAO X
              JOIN NORIX_MAT.ITEM_NOTA_SERVICO S ON S.SEQUENCIAL_ITEM_NOTA_SERVICO = X.SEQUENCIAL_ITEM_NOTA_SERVICO
              JOIN NORIX_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA
             WHERE X.SEQUENCIAL_NOTA_ENTRADA = %1%2 AND NS.SITUACAO = 'I'), 0)
     + NVL((SELECT SUM(PE.QUANTIDADE_EXPORTADA) FROM NORIX_VEN.ITEM_PEDIDO_EXPORTACAO PE
              JOIN NORIX_VEN.ITEM_PEDIDO IP ON IP.SEQUENCIAL_ITEM_PEDIDO = PE.SEQUENCIAL_ITEM_PEDIDO
              JOIN NORIX_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO
             WHERE PE.SEQUENCIAL_NOTA_ENTRADA = %1%3 AND NVL(P.SITUACAO, ' ') <> 'C'), 0)))")
        .arg(nota, doMaterial("X"), doMaterial("PE"));
}

// The remittance lines still free for export: NF-e lines of authorised documents of outgoing
// invoices whose nature forms an export batch, their documents not referenced by any line yet.
QString LinhasRemessa(const QString& condicao)
{
    // Gives a complete SELECT for callers to wrap in FROM (...). The condition lands at the end of
    // the WHERE clause, so it must be empty or begin with AND. The NOT EXISTS goes by fiscal
    // document: one reference takes every line of that document out of the result, even for the
    // window that is altering that same reference.
    return QStringLiteral(R"(SELECT NS.SEQUENCIAL_NOTA_SAIDA, NF.DATA_EMISSAO, NF.ESPECIE, NF.SERIE, NF.NUMERO_DOCUMENTO,
       NF.NOME_DEST, P.CODIGO_MATERIAL, IT.UNIDADE,
       NORIX_MAT.PKG_NOTA_SAIDA.SALDO_PRODUTO_NS_EXP_LOTE(NS.SEQUENCIAL_NOTA_SAIDA, P.CODIGO_MATERIAL, 0) QUANTIDADE_LOTE
  FROM NORIX_NFE.ITEM_NOTA IT
  JOIN NORIX_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = IT.ID_NOTA_FISCAL
  JOIN NORIX_MAT.NOTA_SAIDA NS ON NS.ID_NOTA_FISCAL = NF.ID_NOTA_FISCAL
  JOIN NORIX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO
 WHERE NF.SITUACAO = 'A'
   AND TRUNC(TO_NUMBER(IT.CFOP)) IN (SELECT CODIGO_NATUREZA_OPERACAO FROM NORIX_MAT.NATUREZA_OPERACAO
                                      WHERE NVL(REMESSA_FORMACAO_LOTE, 0) = 1)
   AND NORIX_MAT.PKG_NOTA_SAIDA.SALDO_PRODUTO_NS_EXP_LOTE(NS.SEQUENCIAL_NOTA_SAIDA, P.CODIGO_MATERIAL, 0) > 0
   AND NOT EXISTS (SELECT 1 FROM NORIX_MAT.ITEM_NOTA_EXPORTACAO X
                     JOIN NORIX_MAT.NOTA_SAIDA R ON R.SEQUENCIAL_NOTA_SAIDA = X.SEQUENCIAL_NOTA_SAIDA
                    WHERE R.ID_NOTA_FISCAL = NF.ID_NOTA_FISCAL)%1)")
        .arg(condicao);
}

// Places a caption and, 16 units below it, a text bound to a field that the user cannot type into.
// The windows use it for data that follows from the invoice key: their exit handlers set the
// fields and these texts show them.
ui::TDBText* Exibe(core::TComponent* owner, ui::TWinControl* parent, db::TDataSource* fonte, const QString& nome,
                   const char* campo, const char* titulo, int left, int top, int width)
{
    CriaLabel(owner, parent, QStringLiteral("Lb") + nome, QString::fromUtf8(titulo), left, top);
    auto* t = CriaComponente<ui::TDBText>(owner, parent, nome);
    t->SetBounds(left, top + 16, width, 17);
    t->SetDataSource(fonte);
    t->SetDataField(QLatin1String(campo));
    return t;
}

} // namespace

// --- the reference windows

TF_Exportacao_Referencia::TF_Exportacao_Referencia(TF_Nota_Avulsa_Detalhe_Item* item, db::TDataSource* fonte,
                                                   const Rotulos& r)
    : TF_DetailGrid5(item), item_(item)
{
    SetCaption(QStringLiteral("Detalhes Serviços Exportação"));
    SetClientWidth(560);
    SetClientHeight(230);
    // The two windows differ in the key, document, date and partner, which r supplies as pairs of
    // field name and caption. SERIE, NUMERO_RE and QUANTIDADE_EXPORTADA are fixed, so the dataset
    // behind each window must have these three fields.
    DBEditnota = CriaCampoRotulado<ui::TDBEdit>(this, this, QStringLiteral("DBEditnota"), QString::fromUtf8(r.tituloChave),
                                                fonte, QLatin1String(r.chave), 8, 64, 100);
    // The search button gets no click handler here, nor the key edit an exit handler. Each derived
    // constructor attaches its own, which it can do because the base constructor has created both
    // controls by then.
    btnNE = CriaBotaoPesquisa(this, this, QStringLiteral("btnNE"), 110, 64);
    DBEditnota->OnKeyDown = ui::ClickOnF3(btnNE, true);
    DBTextnfe = Exibe(this, this, fonte, QStringLiteral("DBTextnfe"), r.documento, r.tituloDocumento, 150, 48, 100);
    DBTextSerie = Exibe(this, this, fonte, QStringLiteral("DBTextSerie"), "SERIE", "Série", 260, 48, 50);
    DBTextDataEntrada = Exibe(this, this, fonte, QStringLiteral("DBTextDataEntrada"), r.data, r.tituloData, 320, 48, 100);
    DBTextForn = Exibe(this, this, fonte, QStringLiteral("DBTextForn"), r.parceiro, r.tituloParceiro, 8, 96, 540);
    DBEditRE = CriaCampoRotulado<ui::TDBEdit>(this, this, QStringLiteral("DBEditRE"), QStringLiteral("Número R.E."), fonte,
                                              QStringLiteral("NUMERO_RE"), 8, 156, 160);
    DBEditqtd = CriaCampoRotulado<ui::TDBEdit>(this, this, QStringLiteral("DBEditqtd"), QStringLiteral("Quantidade Exportada"),
                                               fonte, QStringLiteral("QUANTIDADE_EXPORTADA"), 180, 156, 120);
    FirstTabField = DBEditnota;
}

// The data source is read from the item editor while the window is being built, so the editor must
// have created it already. CriaExportacao keeps to this by creating the windows last.
TF_Nota_Avulsa_Detalhe_item_exportacao::TF_Nota_Avulsa_Detalhe_item_exportacao(TF_Nota_Avulsa_Detalhe_Item* item)
    : TF_Exportacao_Referencia(item, item->DS_ItemExportacao,
                               {"SEQUENCIAL_NOTA_ENTRADA", "Chave Nota de Entrada", "NOTA_ENTRADA", "Nota de Entrada",
                                "DATA_ENTRADA", "Data de Entrada", "FORNECEDOR", "Fornecedor"})
{
    using Self = TF_Nota_Avulsa_Detalhe_item_exportacao;
    SetName(QStringLiteral("F_Nota_Avulsa_Detalhe_item_exportacao"));
    btnNE->OnClick = ui::Method(this, &Self::btnNEClick);
    DBEditnota->OnExit = ui::Method(this, &Self::DBEditnotaExit);
}

// Lets the user pick an incoming invoice that still has a balance for the line's product, and puts
// its key in the reference being edited. Nothing is touched if the search returns no choice.
void TF_Nota_Avulsa_Detalhe_item_exportacao::btnNEClick(core::TObject*)
{
    Foca(DBEditnota);
    const QString produto = item_->ProdutoDigitado();
    // The balance is worked out in the inner SELECT because Oracle does not accept a column alias
    // in the WHERE clause of the same level; the outer one can then filter on "Saldo". An entry of
    // 100 with 100 already exported has a balance of 0 and is not offered. Invoices this line
    // already references for the same material are left out too.
    const QVariant escolhido = PesquisaGlobal(
        QStringLiteral(R"(SELECT /*PRG# 4489*/ * FROM (
SELECT NE.SEQUENCIAL_NOTA_ENTRADA "Código", NE.DATA_ENTRADA "Data Entrada", NF.ESPECIE "Espécie", NF.SERIE "Série",
       NE.NOTA_ENTRADA "Documento", F.CODIGO_FORNECEDOR || ' - ' || F.RAZAO_SOCIAL "Fornecedor",
       IE.QUANTIDADE "Quantidade Compra", IE.CODIGO_UNIDADE_MEDIDA "Unidade Medida",
       IE.QUANTIDADE - %1 "Saldo"
  FROM NORIX_MAT.ITEM_ENTRADA IE
  JOIN NORIX_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = IE.SEQUENCIAL_NOTA_ENTRADA
  JOIN NORIX_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = NE.ID_NOTA_FISCAL
  LEFT JOIN NORIX_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = NE.CODIGO_FORNECEDOR
 WHERE TRUNC(IE.CODIGO_NATUREZA_OPERACAO) IN (1501, 2501)
   AND TO_CHAR(IE.CODIGO_MATERIAL) IN (SELECT TO_CHAR(P.CODIGO_MATERIAL) FROM NORIX_VEN.PRODUTO P
                                        WHERE TO_CHAR(P.CODIGO_PRODUTO) = :PRODUTO)
   AND NOT EXISTS (SELECT 1 FROM NORIX_MAT.ITEM_NOTA_EXPORTACAO R
                    WHERE R.SEQUENCIAL_ITEM_NOTA_SERVICO = :ITEM AND R.SEQUENCIAL_NOTA_ENTRADA = IE.SEQUENCIAL_NOTA_ENTRADA
                      AND R.CODIGO_MATERIAL = IE.CODIGO_MATERIAL))
 WHERE "Saldo" > 0
 ORDER BY "Data Entrada" DESC)")
            .arg(ExportadoDaEntrada(QStringLiteral("IE.SEQUENCIAL_NOTA_ENTRADA"), QStringLiteral("IE.CODIGO_MATERIAL"))),
        1, false, [&](db::TQuery& q) {
            // The query compares the product as text, character by character, which is why the
            // code was trimmed by ProdutoDigitado. Stray blanks around it would find no invoice.
            q.ParamByName(QStringLiteral("PRODUTO"))->SetValue(produto);
            q.ParamByName(QStringLiteral("ITEM"))->SetValue(item_->ChaveItem());
        });
    if (Vazio(escolhido))
        return;
    db::TDataSet* d = item_->Q_ItemExportacao;
    // Field values can be set only in edit or insert state. A new reference is already in insert
    // state and stays there; Edit() is for a record that is merely being browsed.
    if (d->State() != db::dsEdit && d->State() != db::dsInsert)
        d->Edit();
    d->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetValue(escolhido);
    // Setting the key from code does not make the user leave the edit, so the exit handler is
    // called directly. It checks the invoice and fills in its number, date, series and supplier.
    DBEditnotaExit(DBEditnota);
}

// Serves typed and searched keys alike, so both pass the same check against what was already
// exported. An empty key ends the method with no query and no change to the other fields.
void TF_Nota_Avulsa_Detalhe_item_exportacao::DBEditnotaExit(core::TObject*)
{
    db::TDataSet* d = item_->Q_ItemExportacao;
    const QVariant nota = d->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value();
    if (Vazio(nota))
        return;
    auto q = Comando(QStringLiteral(R"(SELECT /*PRG# 4489*/ NE.NOTA_ENTRADA, NE.DATA_ENTRADA, NE.SERIE,
       F.CODIGO_FORNECEDOR || ' - ' || F.RAZAO_SOCIAL FORNECEDOR
  FROM NORIX_MAT.NOTA_ENTRADA NE
  LEFT JOIN NORIX_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = NE.CODIGO_FORNECEDOR
 WHERE NE.SEQUENCIAL_NOTA_ENTRADA = :NOTA
   AND EXISTS (SELECT 1 FROM NORIX_MAT.ITEM_ENTRADA IE
                WHERE IE.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA AND IE.QUANTIDADE > %1))")
                         .arg(ExportadoDaEntrada(QStringLiteral("NE.SEQUENCIAL_NOTA_ENTRADA"), QString())));
    q->ParamByName(QStringLiteral("NOTA"))->SetValue(nota);
    q->Open();
    // Abort() raises a silent exception, so the copy below does not run and the descriptive fields
    // are not filled from an invoice that was refused.
    if (q->IsEmpty()) {
        ui::MessageDlg(QString::fromUtf8(NaoEncontrada), ui::mtWarning, {ui::mbOK});
        core::Abort();
    }
    if (d->State() != db::dsEdit && d->State() != db::dsInsert)
        d->Edit();
    // The same names serve the query and the dataset, which is why the supplier expression carries
    // the alias FORNECEDOR. A name added to this list must exist on both sides.
    for (const char* c : {"NOTA_ENTRADA", "DATA_ENTRADA", "SERIE", "FORNECEDOR"})
        d->FieldByName(QLatin1String(c))->SetValue(q->FieldByName(QLatin1String(c))->Value());
}

TF_NotaAvulsaDetalheItemExportacaoRemessa::TF_NotaAvulsaDetalheItemExportacaoRemessa(TF_Nota_Avulsa_Detalhe_Item* item)
    : TF_Exportacao_Referencia(item, item->ds_ItemExportacaoSaida,
                               {"SEQUENCIAL_NOTA_SAIDA", "Chave Nota de Saída", "NOTA_SAIDA", "Nota de Saída",
                                "DATA_EMISSAO", "Data Emissão", "CLIENTE", "Cliente"})
{
    using Self = TF_NotaAvulsaDetalheItemExportacaoRemessa;
    SetName(QStringLiteral("F_NotaAvulsaDetalheItemExportacaoRemessa"));
    btnNE->OnClick = ui::Method(this, &Self::btnNEClick);
    DBEditnota->OnExit = ui::Method(this, &Self::DBEditnotaExit);
}

// Remembers the key the reference had when the window opened; for a new one the null key reads as
// 0. DBEditnotaExit needs it because looking up a stored key again would meet the reference itself
// in the NOT EXISTS of LinhasRemessa and refuse an invoice that is rightly there.
void TF_NotaAvulsaDetalheItemExportacaoRemessa::FormShow(core::TObject* Sender)
{
    vOldSequencialNotaSaida = item_->Q_ItemExportacaoSaida->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->AsFloat();
    TF_DetailGrid5::FormShow(Sender);
}

void TF_NotaAvulsaDetalheItemExportacaoRemessa::btnNEClick(core::TObject*)
{
    Foca(DBEditnota);
    // The remittance lines are added up per invoice and unit and are not limited to the line's own
    // material. Two materials with 30 and 20 left in the same unit show as one row of 50, while
    // different units give two rows.
    const QVariant escolhido = PesquisaGlobal(
        QStringLiteral(R"(SELECT /*PRG# 4489*/ SEQUENCIAL_NOTA_SAIDA "Chave", DATA_EMISSAO "Data Emissão", ESPECIE "Espécie",
       SERIE "Série", NUMERO_DOCUMENTO "Documento", NOME_DEST "Cliente", SUM(QUANTIDADE_LOTE) "Qtde Lote",
       UNIDADE "Unidade Medida"
  FROM (%1)
 GROUP BY SEQUENCIAL_NOTA_SAIDA, DATA_EMISSAO, ESPECIE, SERIE, NUMERO_DOCUMENTO, NOME_DEST, UNIDADE
 ORDER BY DATA_EMISSAO DESC)")
            .arg(LinhasRemessa(QString())),
        1, false);
    if (Vazio(escolhido))
        return;
    db::TDataSet* d = item_->Q_ItemExportacaoSaida;
    if (d->State() != db::dsEdit && d->State() != db::dsInsert)
        d->Edit();
    d->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(escolhido);
    DBEditnotaExit(DBEditnota);
}

// Checks the key and brings in the invoice's data together with the lot balance, which the check
// before posting relies on. It also runs straight after a search, as in the other window.
void TF_NotaAvulsaDetalheItemExportacaoRemessa::DBEditnotaExit(core::TObject*)
{
    db::TDataSet* d = item_->Q_ItemExportacaoSaida;
    const auto campo = [&](const char* c) { return d->FieldByName(QLatin1String(c)); };
    const auto edita = [&] {
        if (d->State() != db::dsEdit && d->State() != db::dsInsert)
            d->Edit();
    };
    const QVariant nota = campo("SEQUENCIAL_NOTA_SAIDA")->Value();
    // This test must come before the comparison with the remembered key. In a new reference that
    // key is 0, and an erased key also reads as 0, so the comparison would end the method and
    // leave the data of the erased invoice on show.
    if (Vazio(nota)) {
        edita();
        for (const char* c : {"NOTA_SAIDA", "DATA_EMISSAO", "SERIE", "CLIENTE"})
            campo(c)->Clear();
        return;
    }
    // An unchanged key keeps the balance as read, which leaves this reference itself out.
    if (campo("SEQUENCIAL_NOTA_SAIDA")->AsFloat() == vOldSequencialNotaSaida)
        return;
    // Of several lines, the one of the line's own material is taken first.
    auto q = Comando(QStringLiteral("SELECT /*PRG# 4489*/ * FROM (%1) ORDER BY CASE WHEN CODIGO_MATERIAL = :MATERIAL "
                                    "THEN 0 ELSE 1 END")
                         .arg(LinhasRemessa(QStringLiteral("\n   AND NS.SEQUENCIAL_NOTA_SAIDA = :NOTA"))));
    q->ParamByName(QStringLiteral("NOTA"))->SetValue(nota);
    // The material was put in the reference when it was inserted. It only sorts the result, and
    // since just the first row is read, it decides which lot balance is taken when an invoice has
    // several materials.
    q->ParamByName(QStringLiteral("MATERIAL"))->SetValue(campo("CODIGO_MATERIAL")->Value());
    q->Open();
    if (q->IsEmpty()) {
        ui::MessageDlg(QString::fromUtf8(NaoEncontrada), ui::mtWarning, {ui::mbOK});
        core::Abort();
    }
    edita();
    campo("NOTA_SAIDA")->SetValue(q->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->Value());
    campo("DATA_EMISSAO")->SetValue(q->FieldByName(QStringLiteral("DATA_EMISSAO"))->Value());
    campo("SERIE")->SetValue(q->FieldByName(QStringLiteral("SERIE"))->Value());
    campo("CLIENTE")->SetValue(q->FieldByName(QStringLiteral("NOME_DEST"))->Value());
    // BeforePost compares the exported quantity with this figure, so it has to change along with
    // the key. Otherwise the quantity would be measured against the lot of the invoice chosen
    // before.
    campo("QUANTIDADE_LOTE")->SetValue(q->FieldByName(QStringLiteral("QUANTIDADE_LOTE"))->Value());
}

// --- the item editor's page

void TF_Nota_Avulsa_Detalhe_Item::CriaExportacao()
{
    using Self = TF_Nota_Avulsa_Detalhe_Item;
    namespace dd = devolucao_detalhe;
    // The building order matters: queries come before the data sources that the grids and windows
    // are tied to, and the windows come last. No list is opened here; that is left to
    // AbreExportacao, once the line's key can be given.
    db::TDataSource* f = detalhe_->DS_Item_Servico;
    TabSheetExport = CriaAba(this, PageControl1, QStringLiteral("TabSheetExport"), QStringLiteral("Exportação"));
    auto* topo = CriaPainel(this, TabSheetExport, QStringLiteral("PanelDrawnback"), ui::alTop, 48);
    DBEditdrAWN = CriaCampoRotulado<ui::TDBEdit>(this, topo, QStringLiteral("DBEditdrAWN"), QStringLiteral("Drawnback"), f,
                                                 QStringLiteral("NUMERO_DRAWNBACK"), 8, 22, 160);
    pgExportacao = CriaPaginas(this, TabSheetExport, QStringLiteral("pgExportacao"));
    tbNotaEntrada = CriaAba(this, pgExportacao, QStringLiteral("tbNotaEntrada"),
                            QStringLiteral("Nota Entrada Referênciada(Exportação Indireta)"));
    tbNotaSaidaRef = CriaAba(this, pgExportacao, QStringLiteral("tbNotaSaidaRef"),
                             QStringLiteral("Nota Saída Referênciada (Remessa Formação Lote)"));

    // Both lists read the same table and share these columns. What separates them is
    // SEQUENCIAL_NOTA_SAIDA: null for a reference to an incoming invoice, filled for one to a
    // remittance.
    const char* const comuns = R"(X.ID_ITEM_NOTA_EXPORTACAO, X.SEQUENCIAL_ITEM_NOTA_SERVICO, X.CODIGO_MATERIAL,
       X.QUANTIDADE_EXPORTADA, X.NUMERO_RE)";
    Q_ItemExportacao = CriaQuery(this, QStringLiteral("Q_ItemExportacao"), QStringLiteral(R"(SELECT /*PRG# 4489*/ %1,
       X.SEQUENCIAL_NOTA_ENTRADA, NE.NOTA_ENTRADA, NE.ESPECIE, NE.SERIE, NE.DATA_ENTRADA, NE.DATA_EMISSAO,
       F.CODIGO_FORNECEDOR || ' - ' || F.RAZAO_SOCIAL FORNECEDOR,
       (SELECT SUM(IE.QUANTIDADE) FROM NORIX_MAT.ITEM_ENTRADA IE
         WHERE IE.SEQUENCIAL_NOTA_ENTRADA = X.SEQUENCIAL_NOTA_ENTRADA AND IE.CODIGO_MATERIAL = X.CODIGO_MATERIAL) QUANTIDADE
  FROM NORIX_MAT.ITEM_NOTA_EXPORTACAO X
  LEFT JOIN NORIX_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = X.SEQUENCIAL_NOTA_ENTRADA
  LEFT JOIN NORIX_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = NE.CODIGO_FORNECEDOR
 WHERE X.SEQUENCIAL_ITEM_NOTA_SERVICO = :SEQUENCIAL_ITEM_NOTA_SERVICO AND X.SEQUENCIAL_NOTA_SAIDA IS NULL
 ORDER BY X.ID_ITEM_NOTA_EXPORTACAO)").arg(QLatin1String(comuns)));
    // The balance function receives the reference's own ID here, where LinhasRemessa passes 0. An
    // existing reference can therefore be altered against a lot that does not count its own
    // quantity as used.
    Q_ItemExportacaoSaida = CriaQuery(this, QStringLiteral("Q_ItemExportacaoSaida"), QStringLiteral(R"(SELECT /*PRG# 4489*/ %1,
       X.SEQUENCIAL_NOTA_SAIDA, N.NOTA_SAIDA, N.ESPECIE, N.SERIE, N.DATA_SAIDA, N.DATA_EMISSAO,
       C.CODIGO_CLIENTE || ' - ' || C.RAZAO_SOCIAL CLIENTE, IT.QUANTIDADE,
       NORIX_MAT.PKG_NOTA_SAIDA.SALDO_PRODUTO_NS_EXP_LOTE(X.SEQUENCIAL_NOTA_SAIDA, X.CODIGO_MATERIAL,
                                                          X.ID_ITEM_NOTA_EXPORTACAO) QUANTIDADE_LOTE
  FROM NORIX_MAT.ITEM_NOTA_EXPORTACAO X
  JOIN NORIX_MAT.ITEM_NOTA_SERVICO IT ON IT.SEQUENCIAL_ITEM_NOTA_SERVICO = X.SEQUENCIAL_ITEM_NOTA_SERVICO
  LEFT JOIN NORIX_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = X.SEQUENCIAL_NOTA_SAIDA
  LEFT JOIN NORIX_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE
 WHERE X.SEQUENCIAL_ITEM_NOTA_SERVICO = :SEQUENCIAL_ITEM_NOTA_SERVICO AND X.SEQUENCIAL_NOTA_SAIDA IS NOT NULL
 ORDER BY N.DATA_EMISSAO)").arg(QLatin1String(comuns)));
    // Only the table's own columns are listed for writing. Joined or calculated ones, such as
    // FORNECEDOR and QUANTIDADE_LOTE, are for display and do not belong to ITEM_NOTA_EXPORTACAO.
    // The two lists differ only in the column that holds the invoice key.
    const std::initializer_list<dd::Coluna> entrada = {{"ID_ITEM_NOTA_EXPORTACAO"}, {"SEQUENCIAL_NOTA_ENTRADA"},
                                                       {"CODIGO_MATERIAL"},         {"SEQUENCIAL_ITEM_NOTA_SERVICO"},
                                                       {"QUANTIDADE_EXPORTADA"},    {"NUMERO_RE"}};
    const std::initializer_list<dd::Coluna> saida = {{"ID_ITEM_NOTA_EXPORTACAO"}, {"SEQUENCIAL_NOTA_SAIDA"},
                                                     {"CODIGO_MATERIAL"},         {"SEQUENCIAL_ITEM_NOTA_SERVICO"},
                                                     {"QUANTIDADE_EXPORTADA"},    {"NUMERO_RE"}};
    Upd_ItemExportacao = dd::CriaAtualizacao(this, Q_ItemExportacao, QStringLiteral("Upd_ItemExportacao"),
                                             QStringLiteral("NORIX_MAT.ITEM_NOTA_EXPORTACAO"),
                                             QStringLiteral("ID_ITEM_NOTA_EXPORTACAO"), entrada, entrada,
                                             QStringLiteral("/*PRG# 4489*/ "));
    upt_ItemExportacaoSaida = dd::CriaAtualizacao(this, Q_ItemExportacaoSaida, QStringLiteral("upt_ItemExportacaoSaida"),
                                                  QStringLiteral("NORIX_MAT.ITEM_NOTA_EXPORTACAO"),
                                                  QStringLiteral("ID_ITEM_NOTA_EXPORTACAO"), saida, saida,
                                                  QStringLiteral("/*PRG# 4489*/ "));
    DS_ItemExportacao = CriaFonte(this, QStringLiteral("DS_ItemExportacao"), Q_ItemExportacao);
    ds_ItemExportacaoSaida = CriaFonte(this, QStringLiteral("ds_ItemExportacaoSaida"), Q_ItemExportacaoSaida);

    for (db::TQuery* q : {Q_ItemExportacao, Q_ItemExportacaoSaida}) {
        // Posted changes stay in memory until they are applied, and the update components created
        // above supply the SQL for that. The queries join several tables and are not themselves
        // the target of the writing.
        q->CachedUpdates = true;
        // The footer: what the list holds is what is stored, as references are written at once.
        q->AfterOpen = [this, q](db::TDataSet& d) {
            dd::FormataCampos(d, {"QUANTIDADE_EXPORTADA", "QUANTIDADE"}, QStringLiteral("###,###0.000"));
            const bool lote = q == Q_ItemExportacaoSaida;
            // The placeholder becomes "NOT " for the remittance list, giving IS NOT NULL, and
            // nothing for the other, giving IS NULL, so each footer counts its own kind. The
            // labels it fills are assigned further down, so neither list may be opened before this
            // method has finished.
            auto soma = Comando(QStringLiteral("SELECT /*PRG# 4489*/ NVL(SUM(QUANTIDADE_EXPORTADA), 0) "
                                               "FROM NORIX_MAT.ITEM_NOTA_EXPORTACAO WHERE SEQUENCIAL_ITEM_NOTA_SERVICO = :ITEM "
                                               "AND SEQUENCIAL_NOTA_SAIDA IS %1NULL")
                                    .arg(lote ? QStringLiteral("NOT ") : QString()));
            soma->ParamByName(QStringLiteral("ITEM"))->SetValue(ChaveItem());
            soma->Open();
            (lote ? lblTotalExportadoSaida : lblTotalExportadoEntrada)
                ->SetCaption(core::FormatFloat(QStringLiteral(" ,0.000;- ,0.000"), soma->Fields(0)->AsFloat()));
        };
        q->AfterInsert = [this](db::TDataSet& d) {
            // The key is drawn from the sequence as soon as the record is inserted, so it is known
            // before anything is written. A reference that is then cancelled leaves a gap in the
            // numbering.
            d.FieldByName(QStringLiteral("ID_ITEM_NOTA_EXPORTACAO"))
                ->SetValue(ProximaSequencia(QStringLiteral("norix_mat.sq_item_nota_exportacao")));
            d.FieldByName(QStringLiteral("SEQUENCIAL_ITEM_NOTA_SERVICO"))->SetValue(ChaveItem());
            // The material is derived from the line's product and not asked of the user. It is
            // stored with the reference and later picks the remittance line whose balance applies.
            d.FieldByName(QStringLiteral("CODIGO_MATERIAL"))
                ->SetValue(BuscaValorCampo(QStringLiteral("NORIX_VEN.PRODUTO"), QStringLiteral("CODIGO_MATERIAL"),
                                           QStringLiteral("CODIGO_PRODUTO"), QString(), Texto("CODIGO_PRODUTO")));
        };
        // Taken by value into the handler below, because the loop variables no longer exist when
        // the event fires.
        const bool lote = q == Q_ItemExportacaoSaida;
        q->BeforePost = [this, lote](db::TDataSet& d) {
            // Shows the message, moves the focus if a control was named, and always ends in
            // Abort(), so the record is not posted and the checks after the failed one do not run.
            // The focus moves only in the window for incoming invoices; a remittance reference
            // gets the message alone.
            const auto recusa = [&](const char* texto, ui::TDBEdit* TF_Exportacao_Referencia::*controle) {
                ui::MessageDlg(QString::fromUtf8(texto), ui::mtError, {ui::mbOK});
                if (!lote && controle)
                    Foca(F_Nota_Avulsa_Detalhe_item_exportacao->*controle);
                core::Abort();
            };
            if (d.FieldByName(QStringLiteral("NUMERO_RE"))->AsString().trimmed().isEmpty())
                recusa("Atenção! É obrigatório informar o Número Registro de Exportação (R.E.)! Por favor verifique!",
                       &TF_Exportacao_Referencia::DBEditRE);
            const double exportada = d.FieldByName(QStringLiteral("QUANTIDADE_EXPORTADA"))->AsFloat();
            // An empty quantity reads as 0 and is refused here as well, together with negative
            // ones.
            if (exportada <= 0)
                recusa("Atenção! A quantidade exportada deve ser maior que zero! Por favor verifique!",
                       &TF_Exportacao_Referencia::DBEditqtd);
            // Using up the lot exactly is allowed: with 50 available, 50 passes and 50.001 is
            // refused. The limit is the figure held in the record, as read by the list or set when
            // the invoice key was changed.
            if (lote && exportada > d.FieldByName(QStringLiteral("QUANTIDADE_LOTE"))->AsFloat())
                recusa("Atenção! A quantidade exportada não poderá ser maior que a quantidade disponível no lote! Por favor "
                       "verifique!",
                       nullptr);
        };
    }

    // Builds the button bar and the footer of one page. The buttons are reference parameters, so
    // the caller's members are set directly, while the footer's empty total label is returned for
    // the caller to keep, as AfterOpen writes to it.
    const auto barra = [&](ui::TTabSheet* aba, const char* nome, ui::TSpeedButton*& inclui, const char* nInclui,
                           const char* hInclui, ui::TSpeedButton*& altera, const char* nAltera, const char* hAltera,
                           ui::TSpeedButton*& exclui, const char* nExclui, const char* hExclui) {
        auto* p = CriaPainel(this, aba, QLatin1String(nome), ui::alTop, 34);
        inclui = dd::CriaBotaoBarra(this, p, QLatin1String(nInclui), QStringLiteral("&Inclui"), 4);
        inclui->SetHint(QString::fromUtf8(hInclui));
        altera = dd::CriaBotaoBarra(this, p, QLatin1String(nAltera), QStringLiteral("A&ltera"), 88);
        altera->SetHint(QString::fromUtf8(hAltera));
        exclui = dd::CriaBotaoBarra(this, p, QLatin1String(nExclui), QStringLiteral("E&xclui"), 172);
        exclui->SetHint(QString::fromUtf8(hExclui));
        auto* pe = CriaPainel(this, aba, QLatin1String(nome) + QStringLiteral("Rodape"), ui::alBottom, 22);
        CriaLabel(this, pe, QLatin1String(nome) + QStringLiteral("Titulo"), QStringLiteral("Qtd. Exportada:"), 8, 3);
        return CriaLabel(this, pe, QLatin1String(nome) + QStringLiteral("Total"), QString(), 110, 3);
    };
    lblTotalExportadoEntrada =
        barra(tbNotaEntrada, "PanelNotaEntrada", btnincluiNEEXP, "btnincluiNEEXP", "Inclui Nota Referenciada",
              btnAlteraItemExp, "btnAlteraItemExp", "Altera Nota Relacionada de exportação", btnexcluiItemExp,
              "btnexcluiItemExp", "Exclui Nota Relacionada de Exportação");
    lblTotalExportadoSaida =
        barra(tbNotaSaidaRef, "PanelNotaSaida", btnAddNFRemessaLote, "btnAddNFRemessaLote",
              "Inclui Nota Referenciada de Remessa", btnAlterarSaidaRef, "btnAlterarSaidaRef",
              "Altera Nota Relacionada de Remessa", btnExcluirRemessaLote, "btnExcluirRemessaLote",
              "Exclui Nota Relacionada de Remessa");
    cxGridExportacaoDBTableView1 = dd::CriaGrade(this, tbNotaEntrada, QStringLiteral("cxGridExportacaoDBTableView1"),
                                                 DS_ItemExportacao,
                                                 {{"ESPECIE", "Espécie"},
                                                  {"SERIE", "Série"},
                                                  {"NOTA_ENTRADA", "Documento"},
                                                  {"FORNECEDOR", "Fornecedor"},
                                                  {"DATA_ENTRADA", "Emissão"},
                                                  {"QUANTIDADE", "Qtd. Compra"},
                                                  {"QUANTIDADE_EXPORTADA", "Qtd. Exportada"},
                                                  {"NUMERO_RE", "Nro. RE"}});
    grdNotaSaida = dd::CriaGrade(this, tbNotaSaidaRef, QStringLiteral("grdNotaSaida"), ds_ItemExportacaoSaida,
                                 {{"ESPECIE", "Espécie"},
                                  {"SERIE", "Série"},
                                  {"NOTA_SAIDA", "Documento"},
                                  {"CLIENTE", "Cliente"},
                                  {"DATA_EMISSAO", "Emissão"},
                                  {"QUANTIDADE_LOTE", "Qtde Lote"},
                                  {"QUANTIDADE_EXPORTADA", "Qtde Exportada"},
                                  {"NUMERO_RE", "Nro. RE"}});
    // References are changed through the buttons and their windows, not by typing in the grid.
    for (ui::TDBGrid* g : {cxGridExportacaoDBTableView1, grdNotaSaida})
        g->SetReadOnly(true);

    btnincluiNEEXP->OnClick = ui::Method(this, &Self::btnincluiNEEXPClick);
    btnAlteraItemExp->OnClick = ui::Method(this, &Self::btnAlteraItemExpClick);
    btnexcluiItemExp->OnClick = ui::Method(this, &Self::btnexcluiItemExpClick);
    btnAddNFRemessaLote->OnClick = ui::Method(this, &Self::btnAddNFRemessaLoteClick);
    btnAlterarSaidaRef->OnClick = ui::Method(this, &Self::btnAlterarSaidaRefClick);
    // A double click on a remittance does the same as its alter button, including saving the line
    // first.
    grdNotaSaida->OnDblClick = ui::Method(this, &Self::btnAlterarSaidaRefClick);
    btnExcluirRemessaLote->OnClick = ui::Method(this, &Self::btnExcluirRemessaLoteClick);
    pgExportacao->OnChange = ui::Method(this, &Self::pgExportacaoChange);

    // Created last because their constructors read DS_ItemExportacao and ds_ItemExportacaoSaida
    // from this editor. The editor is also passed as their owner.
    F_Nota_Avulsa_Detalhe_item_exportacao = core::Create<TF_Nota_Avulsa_Detalhe_item_exportacao>(this);
    F_NotaAvulsaDetalheItemExportacaoRemessa = core::Create<TF_NotaAvulsaDetalheItemExportacaoRemessa>(this);
}

// The link between the line and its references: it selects the lists, feeds the totals and is
// stamped on each new reference. It is read from the current row at every call, so moving to
// another line needs the lists to be reopened.
QVariant TF_Nota_Avulsa_Detalhe_Item::ChaveItem() const
{
    return Campo("SEQUENCIAL_ITEM_NOTA_SERVICO")->Value();
}

QString TF_Nota_Avulsa_Detalhe_Item::ProdutoDigitado() const
{
    return Texto("CODIGO_PRODUTO").trimmed();
}

// The list is closed before its parameter changes, since an open query would go on showing the
// rows of the earlier key. Opening it again also fires AfterOpen, which brings the footer up to
// date.
void TF_Nota_Avulsa_Detalhe_Item::AbreExportacao(db::TQuery* q)
{
    q->Close();
    q->ParamByName(QStringLiteral("SEQUENCIAL_ITEM_NOTA_SERVICO"))->SetValue(ChaveItem());
    devolucao_detalhe::AbreFormatada(q);
}

void TF_Nota_Avulsa_Detalhe_Item::ConfiguraAbaExportacao()
{
    if (LeConfiguracao(QStringLiteral("utiliza_exportacao")).toInt() != 0) {
        TabSheetExport->SetTabVisible(false);
        return;
    }
    const auto categoria = BuscaRegistroCampos(
        QStringLiteral("NORIX_VEN.CATEGORIA_PEDIDO"), QStringLiteral("VENDA_EXPORTACAO_INDIRETA, VENDA_EXPORTACAO_LOTE, SUB_OPERACAO"),
        QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), QString(),
        Cabecalho()->FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"))->Value());
    // A category that was not found gives a null value for every column. The SUB_OPERACAO test
    // below then reads an empty text, which is not "EXP", and the page is hidden.
    const auto valor = [&](const char* c) { return categoria ? categoria->ParamByName(QLatin1String(c))->Value() : QVariant(); };
    if (valor("SUB_OPERACAO").toString() != QLatin1String("EXP")) {
        TabSheetExport->SetTabVisible(false);
        return;
    }
    TabSheetExport->SetTabVisible(true);
    const bool indireta = valor("VENDA_EXPORTACAO_INDIRETA").toInt() == 1;
    const bool lote = valor("VENDA_EXPORTACAO_LOTE").toInt() == 1;
    // An export category with neither flag keeps the page for the drawback number but loses the
    // reference lists. VerificaQuantidadeExportada looks at this same visibility, so such a line
    // is not asked for references.
    pgExportacao->SetVisible(indireta || lote);
    if (!indireta && !lote)
        return;
    tbNotaEntrada->SetTabVisible(indireta);
    tbNotaSaidaRef->SetTabVisible(lote);
    // Only the lists on show are opened, each with the key of the current line.
    if (indireta)
        AbreExportacao(Q_ItemExportacao);
    if (lote)
        AbreExportacao(Q_ItemExportacaoSaida);
    // When both kinds apply, the page of incoming invoices comes first.
    pgExportacao->SetActivePage(indireta ? tbNotaEntrada : tbNotaSaidaRef);
}

// Reads the list again each time the user changes page, so its rows and footer reflect what is
// stored at that moment.
void TF_Nota_Avulsa_Detalhe_Item::pgExportacaoChange(core::TObject*)
{
    AbreExportacao(pgExportacao->ActivePage() == tbNotaEntrada ? Q_ItemExportacao : Q_ItemExportacaoSaida);
}

void TF_Nota_Avulsa_Detalhe_Item::VerificaQuantidadeExportada()
{
    // Both conditions are set by ConfiguraAbaExportacao, so it must have run for the current
    // category before this check means anything.
    if (!TabSheetExport->TabVisible() || !pgExportacao->Visible())
        return;
    // The references have to add up in the measure the line is sold by: the weight for a unit by
    // weight, the quantity for the others.
    const double medida = nota_item::PorPeso(Texto("CODIGO_UNIDADE_MEDIDA")) ? Numero("PESO") : Numero("QUANTIDADE");
    // There is no filter on the kind of reference, unlike in the footers: 60 from incoming
    // invoices and 40 from remittances together satisfy a line of 100. The sum comes from the
    // table and not from the open lists.
    auto q = Comando(QStringLiteral("SELECT /*PRG# 4489*/ ROUND(NVL(SUM(QUANTIDADE_EXPORTADA), 0), 3) "
                                    "FROM NORIX_MAT.ITEM_NOTA_EXPORTACAO WHERE SEQUENCIAL_ITEM_NOTA_SERVICO = :ITEM"));
    q->ParamByName(QStringLiteral("ITEM"))->SetValue(ChaveItem());
    q->Open();
    const double total = q->Fields(0)->AsFloat();
    // Only an exact match passes. A stored total of 99.999 against a line of 100 gives a negative
    // difference and is reported as "menor", while 101 is reported as "maior".
    const double diferenca = total - medida;
    if (diferenca == 0)
        return;
    ui::MessageDlg(QStringLiteral("Atenção! Na aba exportação, a quantidade informada que será exportada está %1 que a "
                                  "quantidade do item da Nota! Quantidade exportada:%2, Quantidade do item:%3.  Por Favor "
                                  "verifique!")
                       .arg(diferenca > 0 ? QStringLiteral("maior") : QStringLiteral("menor"), core::FloatToStr(total),
                            core::FloatToStr(medida)),
                   ui::mtError, {ui::mbOK});
    // The exception also ends whatever operation called this check, so a caller must run it before
    // the steps it is meant to hold back.
    core::Abort();
}

// Called first by each button of the page. References are written at once and carry the line's
// key, so the line itself has to be saved before them. Outside editing there is nothing to save
// and the method returns.
void TF_Nota_Avulsa_Detalhe_Item::GuardaItem()
{
    if (!Editando())
        return;
    Grava();
    // Saving ends the edit state, so the line is put back into it and the user can go on changing
    // it after the reference window closes.
    Linha()->Edit();
}

// The three steps are the pattern for all six buttons: save the line, work on the reference, read
// the list again. The last runs whether the window saved or was cancelled, so the grid and total
// show what is stored.
void TF_Nota_Avulsa_Detalhe_Item::btnincluiNEEXPClick(core::TObject*)
{
    GuardaItem();
    F_Nota_Avulsa_Detalhe_item_exportacao->NovoRegistro(Q_ItemExportacao);
    AbreExportacao(Q_ItemExportacao);
}

// With an empty list there is no record to alter, so the window does not open, but the line is
// still saved and the list read again.
void TF_Nota_Avulsa_Detalhe_Item::btnAlteraItemExpClick(core::TObject*)
{
    GuardaItem();
    if (!Q_ItemExportacao->IsEmpty())
        F_Nota_Avulsa_Detalhe_item_exportacao->AlteraRegistro(Q_ItemExportacao);
    AbreExportacao(Q_ItemExportacao);
}

// An empty list has nothing to delete, so the deletion is skipped. Rereading the list afterwards
// takes the deleted quantity out of the footer.
void TF_Nota_Avulsa_Detalhe_Item::btnexcluiItemExpClick(core::TObject*)
{
    GuardaItem();
    if (!Q_ItemExportacao->IsEmpty())
        F_Nota_Avulsa_Detalhe_item_exportacao->ExcluiRegistro(Q_ItemExportacao, true, 0);
    AbreExportacao(Q_ItemExportacao);
}

// The new remittance reference gets its key, line and material from AfterInsert on this query. The
// line must be saved by then, because its key is copied into the reference.
void TF_Nota_Avulsa_Detalhe_Item::btnAddNFRemessaLoteClick(core::TObject*)
{
    GuardaItem();
    F_NotaAvulsaDetalheItemExportacaoRemessa->NovoRegistro(Q_ItemExportacaoSaida);
    AbreExportacao(Q_ItemExportacaoSaida);
}

// Reached from the button and from a double click in the grid, so it has to cope with an empty
// list. Reopening also has the lot balance calculated again for every reference shown.
void TF_Nota_Avulsa_Detalhe_Item::btnAlterarSaidaRefClick(core::TObject*)
{
    GuardaItem();
    if (!Q_ItemExportacaoSaida->IsEmpty())
        F_NotaAvulsaDetalheItemExportacaoRemessa->AlteraRegistro(Q_ItemExportacaoSaida);
    AbreExportacao(Q_ItemExportacaoSaida);
}

// Deleting a remittance reference makes its document available to LinhasRemessa again, provided no
// other reference names that document.
void TF_Nota_Avulsa_Detalhe_Item::btnExcluirRemessaLoteClick(core::TObject*)
{
    GuardaItem();
    if (!Q_ItemExportacaoSaida->IsEmpty())
        F_NotaAvulsaDetalheItemExportacaoRemessa->ExcluiRegistro(Q_ItemExportacaoSaida, true, 0);
    AbreExportacao(Q_ItemExportacaoSaida);
}
