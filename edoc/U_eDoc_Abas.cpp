// The manager window's grid tabs (imported incoming document, cattle purchase order, load, CT-e,
// trip, NFS-e, MDF-e), the entry points of the purchase order and the load, the selection
// buttons and the refresh of the documents after an operation.
#include "edoc/U_eDoc.h"

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "platform/data/DisabledControls.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

using U_NORIX::FechaQueriesForm;
using U_NORIX::LimpaClausulaIn;

namespace {

// The situation and mode texts of an NF-e row, and its preselection: documents still to send or
// to resolve start ticked.
const char* const kColunasNota = R"(DECODE(N.SITUACAO, 'P', 1, 'D', 1, 0) SEL, N.ID_NOTA_FISCAL, N.ESPECIE, N.SERIE,
       N.NUMERO_DOCUMENTO, SUBSTR(NORIX_NFE.DESCRICAO_SITUACAO(N.SITUACAO), 1, 100) SITUACAO_NOTA,
       SUBSTR(NORIX_NFE.DESCRICAO_FORMA_EMISSAO(N.FORMA_EMISSAO), 1, 100) MODO, N.ID_DESTINATARIO,
       N.NOME_DESTINATARIO, N.DATA_EMISSAO, N.VALOR_TOTAL, N.CHAVE_ACESSO, N.SITUACAO, N.FORMA_EMISSAO,
       N.CODIGO_EMPRESA, N.TIPO_DOCUMENTO, N.SEQUENCIAL_NOTA, N.USUARIO_TRANSMISSAO)";

// Describes one grid column. campo is the dataset field and also the tail of the column's
// component name; titulo is UTF-8 text, decoded when the column is made. The struct holds bare
// pointers, so it is meant for string literals.
struct Coluna {
    const char* campo;
    const char* titulo;
    int largura;
};

// A grid filling `aba`, its table view over `fonte` and one column per field; SEL is a check box.
ui::TcxGridDBTableView* criaGrade(core::TComponent* dono, ui::TTabSheet* aba, const QString& nomeGrade,
                                  const QString& nomeVisao, db::TDataSource* fonte, std::initializer_list<Coluna> colunas,
                                  ui::TcxGrid** grade)
{
    *grade = CriaComponente<ui::TcxGrid>(dono, aba, nomeGrade);
    (*grade)->SetAlign(ui::alClient);
    // The view belongs to the form, not to the grid, and takes its own name, so the caller gets
    // both objects back: the view as the result and the grid through the last parameter.
    auto* visao = new ui::TcxGridDBTableView(dono);
    visao->SetName(nomeVisao);
    (*grade)->AddLevel()->SetGridView(visao);
    visao->DataController()->SetDataSource(fonte);
    // The view's name prefixes the column's, as in DBTVRomaneio plus SEL giving DBTVRomaneioSEL.
    // Two grids of the form can therefore show the same field without their columns sharing a
    // name.
    for (const Coluna& c : colunas) {
        ui::TcxGridColumn* coluna = CriaColunaVisao(visao, nomeVisao + QLatin1String(c.campo), QLatin1String(c.campo),
                                                    QString::fromUtf8(c.titulo), c.largura);
        // SEL is the one column left editable. The others are display only, so a user can tick a
        // document but not alter its data in the grid.
        if (qstrcmp(c.campo, "SEL") == 0)
            coluna->SetCheckBoxProperties();
        else
            coluna->Editing = false;
    }
    return visao;
}

// Builds the query behind a tick list. As the ticks are never written back, closing and opening
// the query loses them and SEL returns to whatever the SELECT computes. marcaSelecao and
// atualizarDocumentos both have to work with that.
db::TQuery* criaLista(core::TComponent* dono, const QString& nome, const QString& sql)
{
    db::TQuery* q = CriaQuery(dono, nome, sql);
    // The ticks of SEL live in the window only.
    q->CachedUpdates = true;
    q->UpdatesStayInMemory = true;
    return q;
}

// A money column declared before the query opens, so that labels bound to it show its format
// from the first row on.
void declaraValor(db::TQuery* q, const char* campo)
{
    auto* f = new db::TFloatField(q, QLatin1String(campo));
    f->DisplayFormat = QStringLiteral("#,0.00");
}

// Sets the format after each open, for a field that exists only once the query is open; a field
// the query does not return is passed over. It takes over the query's AfterOpen, so a second call
// on the same query would undo the first. The lambda keeps the two pointers themselves, so they
// must outlive the query, as literals do.
void formataValor(db::TQuery* q, const char* campo, const char* formato = "#,0.00")
{
    q->AfterOpen = [campo, formato](db::TDataSet& ds) {
        if (db::TField* f = ds.FindField(QLatin1String(campo)))
            f->DisplayFormat = QLatin1String(formato);
    };
}

} // namespace

// Builds the tabs one after another, in most cases as query, data source, grid view. Nothing is
// opened here: the entry points and the rest of the form bind the parameters or fill the key lists
// first. It must run before them, as they use these queries and views without a null check.
void TF_eDoc::criaAbas()
{
    declaraValor(Q_NFe, "VALOR_TOTAL");

    // Imported incoming document (DF-e): labelled fields.
    Q_NotasDestinadas = CriaQuery(this, QStringLiteral("Q_NotasDestinadas"), QStringLiteral(R"(/*PRG# 2101*/
SELECT NE.SEQUENCIAL_NOTA_ENTRADA, NE.CODIGO_EMPRESA, NVL(NE.IMPORTADA, 0) IMPORTADA, NE.ESPECIE, NE.SERIE,
       NE.NOTA_ENTRADA, NE.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL, NE.DATA_EMISSAO, NE.VALOR_TOTAL, NE.CHAVE_ACESSO_NFE,
       DECODE(NE.SITUACAO, 'A', 'Aberta', 'F', 'Fechada', 'C', 'Cancelada', 'G', 'Denegada', 'D', 'Divergencias',
              'V', 'Advertencias', 'N', 'Ag. Análise', 'S', 'Análisado', 'Desconhecida') SITUACAO_NOTA,
       'Importação DFe' MODO
  FROM NORIX_MAT.NOTA_ENTRADA NE, NORIX_MAT.FORNECEDOR F
 WHERE F.CODIGO_FORNECEDOR(+) = NE.CODIGO_FORNECEDOR
   AND NE.SEQUENCIAL_NOTA_ENTRADA = :ID_NOTA_FISCAL
   AND NORIX.PERMISSAO_EMPRESA(NE.CODIGO_EMPRESA) = 1)"));
    declaraValor(Q_NotasDestinadas, "VALOR_TOTAL");
    DS_NotasDestinadas = CriaFonte(this, QStringLiteral("DS_NotasDestinadas"), Q_NotasDestinadas);
    // One labelled value of the tab: left and top place the caption, and the value goes beneath it
    // with the given width.
    struct CampoDFe { const char* titulo; const char* campo; int left, top, width; };
    int n = 0;
    for (const CampoDFe& c : {CampoDFe{"ID", "SEQUENCIAL_NOTA_ENTRADA", 10, 10, 90}, {"Espécie", "ESPECIE", 120, 10, 60},
                              {"Série", "SERIE", 200, 10, 50}, {"Documento", "NOTA_ENTRADA", 270, 10, 100},
                              {"Fornecedor", "CODIGO_FORNECEDOR", 10, 50, 90}, {"Razão Social", "RAZAO_SOCIAL", 120, 50, 400},
                              {"Data Emissão", "DATA_EMISSAO", 540, 10, 120}, {"Valor", "VALOR_TOTAL", 680, 10, 120},
                              {"Chave de Acesso", "CHAVE_ACESSO_NFE", 10, 90, 400}, {"Situação", "SITUACAO_NOTA", 540, 50, 160},
                              {"Modo", "MODO", 720, 50, 160}}) {
        // Captions are only numbered, LblDFe1 to LblDFe11 in table order, because nothing here
        // looks them up later.
        CriaLabel(this, TabSheetDFe, QStringLiteral("LblDFe%1").arg(++n), QString::fromUtf8(c.titulo), c.left, c.top);
        // The value is named after its field, for instance DBTextDFe_ESPECIE, which is how the
        // access key's text is found again after the loop.
        auto* t = CriaComponente<ui::TDBText>(this, TabSheetDFe, QStringLiteral("DBTextDFe_") + QLatin1String(c.campo));
        // The value sits 16 below its caption. For a caption at top 10 it runs from 26 to 43,
        // which leaves room before the next row of captions at 50.
        t->SetBounds(c.left, c.top + 16, c.width, 17);
        t->SetDataSource(DS_NotasDestinadas);
        t->SetDataField(QLatin1String(c.campo));
        t->Font()->SetStyle(ui::fsBold);
    }
    // The lookup result is used unchecked, so renaming or removing the CHAVE_ACESSO_NFE entry in
    // the table above means changing this line too.
    static_cast<ui::TDBText*>(FindComponent(QStringLiteral("DBTextDFe_CHAVE_ACESSO_NFE")))->OnClick =
        ui::Method(this, &TF_eDoc::DBText4Click);

    // Cattle purchase order: the notes of its settlements.
    Q_OrdemCompra = criaLista(this, QStringLiteral("Q_OrdemCompra"), QStringLiteral(R"(/*PRG# 2101*/
SELECT 'E' TIPO, A.ID_ACERTO, %1
  FROM NORIX_PEC.ACERTO A, NORIX_PEC.ACERTO_NOTA_FISCAL AN, NORIX_NFE.NOTA_FISCAL N
 WHERE A.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
   AND AN.ID_ACERTO = A.ID_ACERTO
   AND AN.TIPO_NOTA IN ('F', 'P')
   AND N.SEQUENCIAL_NOTA = AN.SEQUENCIAL_NOTA_ENTRADA
   AND N.TIPO_DOCUMENTO = 0
   AND (A.SITUACAO = 'F' OR N.SITUACAO IN ('A', 'C', 'G'))
UNION ALL
SELECT 'S' TIPO, A.ID_ACERTO, %1
  FROM NORIX_PEC.ACERTO A, NORIX_PEC.ACERTO_NOTA_DEVOLUCAO AD, NORIX_MAT.NOTA_DEVOLUCAO D,
       NORIX_MAT.NOTA_SAIDA S, NORIX_NFE.NOTA_FISCAL N
 WHERE A.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
   AND AD.ID_ACERTO = A.ID_ACERTO
   AND D.ID_NOTA_DEVOLUCAO = AD.ID_NOTA_DEVOLUCAO
   AND S.SEQUENCIAL_NOTA_SAIDA = D.SEQUENCIAL_NOTA_SAIDA
   AND N.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL
   AND (A.SITUACAO = 'F' OR N.SITUACAO IN ('A', 'C', 'G'))
 ORDER BY 1, 7)").arg(QLatin1String(kColunasNota)));
    // The union sorts by position: column 1 is TIPO, so E rows precede S rows, and column 7 is
    // NUMERO_DOCUMENTO, the fifth field of kColunasNota after TIPO and ID_ACERTO. Adding or moving
    // a field ahead of it in either place changes the order of the list unless the 7 is adjusted.
    formataValor(Q_OrdemCompra, "VALOR_TOTAL");
    DS_OrdemCompra = CriaFonte(this, QStringLiteral("DS_OrdemCompra"), Q_OrdemCompra);
    DBTVOrdemCompra = criaGrade(this, TabSheetOrdemCompra, QStringLiteral("cxGridOrdemCompra"),
                                QStringLiteral("DBTVOrdemCompra"), DS_OrdemCompra,
                                {{"SEL", "", 24}, {"TIPO", "Tipo", 35}, {"ID_NOTA_FISCAL", "ID", 60},
                                 {"ESPECIE", "Esp", 40}, {"SERIE", "Série", 40}, {"NUMERO_DOCUMENTO", "Documento", 75},
                                 {"SITUACAO_NOTA", "Situação", 110}, {"MODO", "Modo", 80},
                                 {"ID_DESTINATARIO", "Entidade", 60}, {"NOME_DESTINATARIO", "Razão Social", 200},
                                 {"DATA_EMISSAO", "Emissão", 75}, {"VALOR_TOTAL", "Valor Total", 85},
                                 {"CHAVE_ACESSO", "Chave de Acesso", 290}},
                                &cxGridOrdemCompra);

    // Loads: the invoices of the loads in key list 14; a re-delivered order's invoice only once its
    // re-delivery is finished.
    Q_Romaneio = criaLista(this, QStringLiteral("Q_Romaneio"), QStringLiteral(R"(/*PRG# 2101*/
SELECT P.SEQUENCIAL_ROMANEIO, P.SEQUENCIAL_PEDIDO, S.SEQUENCIAL_NOTA_SAIDA, N.DATA_EMISSAO DATA_SAIDA_ENTRADA,
       DECODE(R.SEQUENCIAL_PEDIDO, NULL, 'Não', 'Sim') REENTREGA,
       (SELECT COUNT(*) FROM NORIX_VEN.PEDIDO_REENTREGA X
         WHERE X.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO AND X.FINALIZADA = 1) QTDE_REENTREGA,
       %1
  FROM NORIX_VEN.PEDIDO P, NORIX_MAT.NOTA_SAIDA S, NORIX_NFE.NOTA_FISCAL N, NORIX_VEN.PEDIDO_REENTREGA R
 WHERE P.SEQUENCIAL_ROMANEIO IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 14)
   AND S.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO
   AND N.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL
   AND R.SEQUENCIAL_PEDIDO(+) = P.SEQUENCIAL_PEDIDO
   AND R.SEQUENCIAL_ROMANEIO(+) = P.SEQUENCIAL_ROMANEIO
   AND (R.SEQUENCIAL_PEDIDO IS NULL OR R.FINALIZADA = 1)
 ORDER BY N.NUMERO_DOCUMENTO)").arg(QLatin1String(kColunasNota)));
    // The query has no parameter: it depends on key list 14 being filled before it opens. The
    // outer join matches a re-delivery on both order and load, so an order without one has R null,
    // shows 'Não' and stays listed, while one with an unfinished re-delivery is left out.
    formataValor(Q_Romaneio, "VALOR_TOTAL");
    DS_Romaneio = CriaFonte(this, QStringLiteral("DS_Romaneio"), Q_Romaneio);
    DBTVRomaneio = criaGrade(this, TabSheetRomaneio, QStringLiteral("cxGrid2"), QStringLiteral("DBTVRomaneio"),
                             DS_Romaneio,
                             {{"SEL", "", 24}, {"SEQUENCIAL_ROMANEIO", "Romaneio", 65}, {"ID_NOTA_FISCAL", "ID", 60},
                              {"ESPECIE", "Esp", 40}, {"SERIE", "Série", 40}, {"NUMERO_DOCUMENTO", "Documento", 75},
                              {"SITUACAO_NOTA", "Situação", 110}, {"MODO", "Modo", 80},
                              {"ID_DESTINATARIO", "Entidade", 60}, {"NOME_DESTINATARIO", "Razão Social", 200},
                              {"DATA_EMISSAO", "Emissão", 75}, {"VALOR_TOTAL", "Valor Total", 85},
                              {"REENTREGA", "Reentrega", 60}, {"CHAVE_ACESSO", "Chave de Acesso", 290}},
                             &cxGrid2);

    // NFS-e: the outgoing service notes listed under the key the caller passes.
    Q_NFSe = criaLista(this, QStringLiteral("Q_NFSe"), QStringLiteral(R"(/*PRG# 2101*/
SELECT DECODE(N.SITUACAO, 'P', 1, 'D', 1, 0) SEL,
       NVL(MN.CODIGO, MC.CODIGO) MODELO, N.ESPECIE, N.SERIE, S.NOTA_SAIDA NUMERO_DOCUMENTO,
       SUBSTR(NORIX_NFE.DESCRICAO_SITUACAO(N.SITUACAO), 1, 100) SITUACAO_NOTA,
       SUBSTR(NORIX_NFE.DESCRICAO_FORMA_EMISSAO(N.FORMA_EMISSAO), 1, 100) MODO, S.SEQUENCIAL_CATEGORIA_PEDIDO CATEGORIA,
       E.ID_ENTIDADE ID_ENTIDADE_DEST, E.CODIGO_ENTIDADE CODIGO_ENTIDADE_DEST, E.NOME NOME_DEST, N.DATA_EMISSAO,
       S.DATA_EMISSAO DATA_SAIDA_ENTRADA, N.VALOR_TOTAL,
       N.USUARIO_CRIACAO || ' ' || TO_CHAR(N.DATA_CRIACAO, 'dd/mm/yyyy HH24:MI:SS') CRIACAO, N.ID_NOTA_FISCAL,
       N.CHAVE_ACESSO, N.SITUACAO, N.CODIGO_EMPRESA, N.TIPO_DOCUMENTO, N.FORMA_EMISSAO, S.SEQUENCIAL_NOTA_SAIDA,
       N.USUARIO_CRIACAO,
       -- A note's first title only: a note of instalments is still one row of the list.
       (SELECT MIN(T.SEQUENCIAL_TITULO_RECEBER) FROM NORIX_FIN.TITULO_RECEBER T
         WHERE T.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA) SEQUENCIAL_TITULO_RECEBER,
       NORIX_NFE.PKG_NOTA_FISCAL.LINHA_DIGITAVEL_NOTA(S.SEQUENCIAL_NOTA_SAIDA) LINHA_DIGITAVEL
  FROM NORIX_MAT.NOTA_SAIDA S, NORIX_NFE.NOTA_FISCAL N, NORIX_FIS.MODELO_DOCUMENTO_EFD MN,
       NORIX_VEN.CATEGORIA_PEDIDO C, NORIX_FIS.MODELO_DOCUMENTO_EFD MC, NORIX_VEN.ENTIDADE E
 WHERE N.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL
   AND N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = :ID_NOTA_FISCAL)
   AND MN.ID_MODELO_DOCUMENTO_EFD(+) = N.ID_MODELO_DOCUMENTO_EFD
   AND C.SEQUENCIAL_CATEGORIA_PEDIDO(+) = S.SEQUENCIAL_CATEGORIA_PEDIDO
   AND MC.ID_MODELO_DOCUMENTO_EFD(+) = C.ID_MODELO_DOCUMENTO_EFD
   AND E.ID_ENTIDADE(+) = N.ID_DESTINATARIO
 ORDER BY N.ESPECIE, N.SERIE, S.NOTA_SAIDA)"));
    // The parameter is called ID_NOTA_FISCAL but is compared with CHAVE. The value to bind is
    // therefore the number of a key list, and the note ids are the NUMERO values stored under it.
    formataValor(Q_NFSe, "VALOR_TOTAL");
    DS_NFSe = CriaFonte(this, QStringLiteral("DS_NFSe"), Q_NFSe);
    cxGridNFSeDBTb = criaGrade(this, TabSheetNFSe, QStringLiteral("cxGridNFSe"), QStringLiteral("cxGridNFSeDBTb"), DS_NFSe,
                               {{"SEL", "", 24}, {"MODELO", "Mod", 35}, {"ESPECIE", "Esp", 40}, {"SERIE", "Série", 40},
                                {"NUMERO_DOCUMENTO", "Documento", 75}, {"SITUACAO_NOTA", "Situação", 110},
                                {"MODO", "Modo", 80}, {"CODIGO_ENTIDADE_DEST", "Destinatário", 70},
                                {"NOME_DEST", "Razão Social", 200}, {"DATA_EMISSAO", "Emissão", 75},
                                {"VALOR_TOTAL", "Valor Total", 85}, {"CRIACAO", "Usuário Criação", 150},
                                {"ID_NOTA_FISCAL", "ID", 60}, {"CHAVE_ACESSO", "Chave Acesso", 290}},
                               &cxGridNFSe);
    // The column is created and then hidden, so it has to stay in the list above: the lookup is
    // not checked for null.
    cxGridNFSeDBTb->GetColumnByFieldName(QStringLiteral("ID_NOTA_FISCAL"))->SetVisible(false);

    // CT-e: the company's freight documents; the trip: the CT-e of the trip orders whose outgoing
    // notes travel in a load. A manual document is never preselected: it is not sent.
    const QString colunasCte = QStringLiteral(R"(DECODE(C.SITUACAO, 'P', DECODE(NVL(C.DOCUMENTO_MANUAL, 0), 0, 1, 0),
              'D', DECODE(NVL(C.DOCUMENTO_MANUAL, 0), 0, 1, 0), 0) SEL,
       C.MODELO, C.ESPECIE, C.SERIE, C.NUMERO_DOCUMENTO,
       SUBSTR(NORIX_FIS.PKG_CTE.DESCRICAO_SITUACAO(C.SITUACAO), 1, 100) DESCRICAO_SITUACAO, C.CATEGORIA,
       C.ID_RECEBEDOR, C.NOME_RECEBEDOR, C.DATA_EMISSAO, C.VALOR_TOTAL_CARGA,
       NVL(C.VALOR_PRESTACAO_SERVICO_TOTAL, 0) VALOR_PRESTACAO_SERVICO_TOTAL, C.USUARIO_CRIACAO, C.FORMA_EMISSAO,
       SUBSTR(NORIX_FIS.PKG_CTE.DESCRICAO_FORMA_EMISSAO(C.FORMA_EMISSAO), 1, 100) MODO, C.EMITENTE_CNPJ CNPJ,
       C.CODIGO_EMPRESA, C.ID_CTE, C.ID_CTE_VIAGEM, C.DOCUMENTO_MANUAL, C.SITUACAO, C.CHAVE_ACESSO,
       (SELECT MIN(S.NUMERO_AVERBACAO) FROM NORIX_FIS.CTE_SEGURO S
         WHERE S.ID_CTE = C.ID_CTE AND S.RESPONSAVEL_SEGURO = 4
           AND S.ID_CTE_SEGURO = (SELECT MIN(S2.ID_CTE_SEGURO) FROM NORIX_FIS.CTE_SEGURO S2
                                   WHERE S2.ID_CTE = C.ID_CTE AND S2.RESPONSAVEL_SEGURO = 4)) NUMERO_AVERBACAO,
       (SELECT DECODE(MIN(S.SITUACAO_AVERBACAO), 'A', 'Aut', 'P', 'Proc', 'C', 'Canc') FROM NORIX_FIS.CTE_SEGURO S
         WHERE S.ID_CTE = C.ID_CTE AND S.RESPONSAVEL_SEGURO = 4
           AND S.ID_CTE_SEGURO = (SELECT MIN(S2.ID_CTE_SEGURO) FROM NORIX_FIS.CTE_SEGURO S2
                                   WHERE S2.ID_CTE = C.ID_CTE AND S2.RESPONSAVEL_SEGURO = 4)) SITUACAO_AVERBACAO)");
    // Both the CT-e and the trip grid are built from this list, which works because both queries
    // select colunasCte. A column added here needs its field there. The list is a named local, so
    // its elements live until the function ends and can be passed twice.
    const std::initializer_list<Coluna> gradeCte = {
        {"SEL", "", 24}, {"MODELO", "Mod", 35}, {"ESPECIE", "Esp", 40}, {"SERIE", "Série", 40},
        {"NUMERO_DOCUMENTO", "Documento", 75}, {"DESCRICAO_SITUACAO", "Situação", 110}, {"MODO", "Modo", 80},
        {"ID_RECEBEDOR", "Recebedor", 65}, {"NOME_RECEBEDOR", "Razão Social", 190}, {"DATA_EMISSAO", "Emissão", 75},
        {"VALOR_TOTAL_CARGA", "Valor Carga", 85}, {"VALOR_PRESTACAO_SERVICO_TOTAL", "Valor Serviço", 85},
        {"NUMERO_AVERBACAO", "Averbação", 90}, {"SITUACAO_AVERBACAO", "Sit. Averb.", 60},
        {"USUARIO_CRIACAO", "Usuário Criação", 100}, {"CHAVE_ACESSO", "Chave de Acesso", 290}, {"ID_CTE", "ID", 60}};
    // Formats two money columns in one handler, since formataValor handles a single field and a
    // second call would replace the handler of the first.
    const auto formataCte = [](db::TDataSet& ds) {
        for (const char* c : {"VALOR_TOTAL_CARGA", "VALOR_PRESTACAO_SERVICO_TOTAL"})
            if (db::TField* f = ds.FindField(QLatin1String(c)))
                f->DisplayFormat = QStringLiteral("#,0.00");
    };
    // The company comes from the database package inside the SQL, so this list can be opened
    // without binding anything.
    Q_Cte = criaLista(this, QStringLiteral("Q_Cte"), QStringLiteral(R"(/*PRG# 2101*/
SELECT %1
  FROM NORIX_FIS.CTE C
 WHERE C.CODIGO_EMPRESA = NORIX.PKG_NORIX.GET_EMPRESA
 ORDER BY C.SERIE, C.NUMERO_DOCUMENTO)").arg(colunasCte));
    Q_Cte->AfterOpen = formataCte;
    DS_Cte = CriaFonte(this, QStringLiteral("DS_Cte"), Q_Cte);
    cxGridDBTCTeAvulso = criaGrade(this, TabSheetCTe, QStringLiteral("cxGridCTe"), QStringLiteral("cxGridDBTCTeAvulso"),
                                   DS_Cte, gradeCte, &cxGridCTe);
    cxGridDBTCTeAvulso->GetColumnByFieldName(QStringLiteral("ID_CTE"))->SetVisible(false);
    // The trip tab as designed: the company's CT-e issued for trips; a load's trip replaces its
    // text (habilitaEdoc_Nfe_Cte).
    Q_Viagem = criaLista(this, QStringLiteral("Q_Viagem"), QStringLiteral(R"(/*PRG# 2101*/
SELECT %1
  FROM NORIX_FIS.CTE C
 WHERE C.CODIGO_EMPRESA = NORIX.PKG_NORIX.GET_EMPRESA
   AND C.ID_CTE_VIAGEM IS NOT NULL
 ORDER BY C.SERIE, C.NUMERO_DOCUMENTO)").arg(colunasCte));
    // Selects the same colunasCte as the designed text, so the trip grid's columns and the format
    // handler go on working after the swap. Unlike the designed text it has a parameter,
    // SEQUENCIAL_ROMANEIO, which must be bound before the query opens.
    sqlViagemCteNfe_ = QStringLiteral(R"(/*PRG# 2101*/
SELECT %1
  FROM NORIX_FIS.CTE C, NORIX_FIS.CTE_VIAGEM_PEDIDO CP, NORIX_MAT.NOTA_SAIDA NS, NORIX_VEN.PEDIDO P
 WHERE CP.ID_CTE_VIAGEM_PEDIDO = C.ID_CTE_VIAGEM_PEDIDO
   AND NS.SEQUENCIAL_NOTA_SAIDA = CP.SEQUENCIAL_NOTA_SAIDA
   AND P.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO
   AND P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
 ORDER BY C.SERIE, C.NUMERO_DOCUMENTO)").arg(colunasCte);
    Q_Viagem->AfterOpen = formataCte;
    DS_Viagem = CriaFonte(this, QStringLiteral("DS_Viagem"), Q_Viagem);
    cxGridDBTViagem = criaGrade(this, TabSheetViagem, QStringLiteral("cxGridViagem"), QStringLiteral("cxGridDBTViagem"),
                                DS_Viagem, gradeCte, &cxGridViagem);
    cxGridDBTViagem->GetColumnByFieldName(QStringLiteral("ID_CTE"))->SetVisible(false);

    // MDF-e: the manifests of key list 16 whose closing is done; all start ticked.
    Q_MDFe = criaLista(this, QStringLiteral("Q_MDFe"), QStringLiteral(R"(/*9038*/
SELECT 1 SEL, 'MDF' ESPECIE, M.*,
       SUBSTR(NORIX_FIS.PKG_MDFE.DESCRICAO_SITUACAO(M.SITUACAO_MDFE), 1, 100) DESCRICAO_SITUACAO,
       SUBSTR(NORIX_FIS.PKG_MDFE.DESCRICAO_FORMA_EMISSAO(M.FORMA_EMISSAO), 1, 100) MODO,
       SUBSTR(NORIX_FIS.PKG_MDFE.DESCRICAO_TIPO_EMITENTE(M.TIPO_EMITENTE), 1, 100) DESCRICAO_TIPO_EMITENTE,
       NVL(M.TOTAL_QUANTIDADE_CTE, 0) + NVL(M.TOTAL_QUANTIDADE_CT, 0) + NVL(M.TOTAL_QUANTIDADE_NFE, 0)
           + NVL(M.TOTAL_QUANTIDADE_NF, 0)
           TOTAL_QUANTIDADE_DOC,
       '' LINHA_DIGITAVEL
  FROM NORIX_FIS.MDFE M
 WHERE M.ID_MDFE IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 16)
   AND M.SITUACAO_FECHAMENTO = 'F'
 ORDER BY M.NUMERO_MDFE)"));
    // The merchandise value arrives through M.*, while the document total is computed in the
    // SELECT. Each count there passes through NVL because one null would make the whole sum null:
    // 3 CT-e, 2 NF-e and two empty counts give 5.
    Q_MDFe->AfterOpen = [](db::TDataSet& ds) {
        if (db::TField* f = ds.FindField(QStringLiteral("TOTAL_VALOR_MERCADORIA_TRANSP")))
            f->DisplayFormat = QStringLiteral("#,0.00");
        // A count of documents, hence no decimals.
        if (db::TField* f = ds.FindField(QStringLiteral("TOTAL_QUANTIDADE_DOC")))
            f->DisplayFormat = QStringLiteral("#,0");
    };
    DS_MDFe = CriaFonte(this, QStringLiteral("DS_MDFe"), Q_MDFe);
    cxGridDBTVMDFe = criaGrade(this, TabSheetMDFe, QStringLiteral("cxGridMDFe"), QStringLiteral("cxGridDBTVMDFe"), DS_MDFe,
                               {{"SEL", "", 24}, {"ESPECIE", "Esp", 40}, {"SERIE", "Série", 40},
                                {"NUMERO_MDFE", "Número", 75}, {"DESCRICAO_SITUACAO", "Situação", 110},
                                {"MODO", "Modo", 80}, {"DESCRICAO_TIPO_EMITENTE", "Tipo Emitente", 200},
                                {"DATA_EMISSAO", "Emissão", 125}, {"TOTAL_QUANTIDADE_DOC", "Qtd. Documentos", 95},
                                {"TOTAL_VALOR_MERCADORIA_TRANSP", "Valor Mercadoria", 100},
                                {"CHAVE_ACESSO", "Chave de Acesso", 290}, {"ID_MDFE", "ID", 60}},
                               &cxGridMDFe);
    cxGridDBTVMDFe->GetColumnByFieldName(QStringLiteral("ID_MDFE"))->SetVisible(false);

    // Finds closed manifests of a load or of a trip. A load that belongs to a master load is
    // looked up by the master: if load 812 has master 800, the manifests of 800 match; without a
    // master, 812 itself is used. A null parameter matches nothing on its side of the OR, so
    // either one can be bound alone. It holds no ticks, hence CriaQuery and not criaLista.
    Q_VerificaFatVia_MDFe = CriaQuery(this, QStringLiteral("Q_VerificaFatVia_MDFe"), QStringLiteral(R"(/*PRG# 2101*/
SELECT M.ID_MDFE
  FROM NORIX_FIS.MDFE M
 WHERE M.SITUACAO_FECHAMENTO = 'F'
   AND (M.SEQUENCIAL_ROMANEIO = (SELECT NVL(R.SEQUENCIAL_ROMANEIO_MESTRE, R.SEQUENCIAL_ROMANEIO)
                                   FROM NORIX_VEN.ROMANEIO R WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)
        OR M.ID_CTE_VIAGEM = :ID_CTE_VIAGEM))"));

    Q_VerificaControle = CriaQuery(this, QStringLiteral("Q_VerificaControle"),
                                   QStringLiteral("SELECT * FROM NORIX_VEN.CONTROLE_ICMSST_RETIDO WHERE SEQUENCIAL_NOTA_SAIDA "
                                                  "= :P_NOTA_SAIDA"));
    // The lambda only turns the event's reference into the pointer the handler takes.
    Q_VerificaControle->BeforeOpen = [this](db::TDataSet& ds) { Q_VerificaControleBeforeOpen(&ds); };

    b_SelecionarTodos->OnClick = ui::Method(this, &TF_eDoc::b_SelecionarTodosClick);
    b_DesmarcarTodos->OnClick = ui::Method(this, &TF_eDoc::b_DesmarcarTodosClick);
    b_InverterSelecao->OnClick = ui::Method(this, &TF_eDoc::b_InverterSelecaoClick);
}

// ---- entry points ------------------------------------------------------------------------------

void TF_eDoc::ocultaAbasExceto(ui::TTabSheet* visivel)
{
    // The list must name each tab of the window, as a tab left out would keep whatever visibility
    // it had. More than looks depends on it: gridAtiva and marcaSelecao decide which grid to work
    // on by asking which tab is visible.
    for (ui::TTabSheet* t : {TabSheetNFe, TabSheetDFe, TabSheetOrdemCompra, TabSheetRomaneio, TabSheetCTe, TabSheetViagem,
                             TabSheetNFSe, TabSheetMDFe})
        t->SetTabVisible(t == visivel);
    // Activated only after the loop has made the tab visible.
    PageControl1->SetActivePage(visivel);
}

// Opens the window for one purchase order: shows its tab alone, loads the notes, and only if there
// are some connects, works out the two flags and runs the window modally. The flags hold for this
// order only and are cleared on each way out once the try block is entered.
void TF_eDoc::gerenciarOrdemCompra(int id_ordem_compra)
{
    ocultaAbasExceto(TabSheetOrdemCompra);
    // These two buttons serve the load, and gerenciarRomaneio turns them on. They are hidden
    // explicitly here so that the result does not depend on how the window was used before.
    btnExportaRomaneioExcel->SetVisible(false);
    btnComprovante->SetVisible(false);
    DBTVOrdemCompra->GetColumnByFieldName(QStringLiteral("ID_NOTA_FISCAL"))->SetVisible(false);
    Q_OrdemCompra->Close();
    Q_OrdemCompra->ParamByName(QStringLiteral("ID_ORDEM_COMPRA_GADO"))->SetValue(id_ordem_compra);
    // Opened ahead of the try block: if this fails, neither flag has been set yet and there is
    // nothing to undo.
    Q_OrdemCompra->Open();
    Panel4->SetVisible(true);
    try {
        // With no notes the user gets a warning and the window is not shown; the connection and
        // the flag queries are skipped as well.
        if (Q_OrdemCompra->IsEmpty()) {
            ui::MessageDlg(QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado"), ui::mtWarning,
                           {ui::mbOK});
        } else {
            conectaManagerNFe();
            // Both flags are worked out before ShowModal, which does not return until the window
            // closes, so they are in place for whatever is done in it.
            V_ValidaSigSifApuracaoFechamentoAbate = possuiApuracaoAbateFechada(id_ordem_compra);
            // The company passed is the one recorded on the purchase order itself.
            V_ExistGuiaRecolhimento = possuiGuiaRecolhimento(
                id_ordem_compra, U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_PEC.ORDEM_COMPRA_GADO"),
                                                          QStringLiteral("CODIGO_EMPRESA"),
                                                          QStringLiteral("ID_ORDEM_COMPRA_GADO"), QString(), id_ordem_compra)
                                     .toDouble());
            ShowModal();
            // The list is checked again because it may have been reopened while the window was up,
            // and could now be closed or empty. In the VCL data model, Edit on an empty dataset
            // starts an insert.
            if (Q_OrdemCompra->Active() && !Q_OrdemCompra->IsEmpty())
                Q_OrdemCompra->Edit();
            carregarModos();
        }
    } catch (...) {
        // Cleared on failure too, before the exception goes on; otherwise the next use of the form
        // would start with this order's answers.
        V_ValidaSigSifApuracaoFechamentoAbate = false;
        V_ExistGuiaRecolhimento = false;
        throw;
    }
    // Reached both after the window closes and after the warning about an empty list.
    V_ValidaSigSifApuracaoFechamentoAbate = false;
    V_ExistGuiaRecolhimento = false;
}

// Opens the window for one or more loads. They are not passed in: the caller leaves their numbers
// in key list 14, and this method uses the list up, clearing it and closing the form's queries
// whether it succeeds or fails.
void TF_eDoc::gerenciarRomaneio()
{
    ocultaAbasExceto(TabSheetRomaneio);
    btnExportaRomaneioExcel->SetVisible(true);
    btnDesfazer->SetVisible(true);
    btnComprovante->SetVisible(true);
    Panel4->SetVisible(true);
    try {
        // Opened inside the try block, unlike the purchase order's list, because key list 14 is
        // already filled and has to be cleared even if the open fails.
        Q_Romaneio->Close();
        Q_Romaneio->Open();
        abreParametros();
        abreParametrosVenda();
        if (!Q_Romaneio->IsEmpty()) {
            escolhePainelNFe(600);
            ShowModal();
            // Same check as for the purchase order: the list may have been reopened, and left
            // empty or closed, while the window was up.
            if (Q_Romaneio->Active() && !Q_Romaneio->IsEmpty())
                Q_Romaneio->Edit();
            carregarModos();
        } else {
            ui::MessageDlg(QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado"), ui::mtWarning,
                           {ui::mbOK});
        }
    } catch (...) {
        // Cleanup comes before the rethrow, so a failed run does not leave its loads in list 14
        // for the next one to pick up.
        LimpaClausulaIn(14);
        FechaQueriesForm(*this);
        throw;
    }
    // Not to be moved up before ShowModal: Q_Romaneio reads list 14 on each open, and the
    // selection buttons reopen it while the window is showing. With the list already cleared, the
    // grid would come back empty.
    LimpaClausulaIn(14);
    FechaQueriesForm(*this);
}

// ---- selection -------------------------------------------------------------------------------

ui::TcxGridDBTableView* TF_eDoc::gridAtiva() const
{
    // Knows only the purchase order and load grids, with the purchase order first if both tabs are
    // visible.
    if (TabSheetOrdemCompra->TabVisible())
        return DBTVOrdemCompra;
    if (TabSheetRomaneio->TabVisible())
        return DBTVRomaneio;
    // With neither tab visible there is no grid, so callers must be ready for null.
    return nullptr;
}

void TF_eDoc::b_SelecionarTodosClick(core::TObject*)
{
    marcaSelecao(1, false);
}

void TF_eDoc::b_DesmarcarTodosClick(core::TObject*)
{
    marcaSelecao(0, false);
}

void TF_eDoc::b_InverterSelecaoClick(core::TObject*)
{
    // When inverting, marcaSelecao derives each new value from the row's current tick, so the 0
    // passed here has no effect.
    marcaSelecao(0, true);
}

// Ticks, unticks or inverts the rows of one grid. It picks the grid, reloads the data unless
// inverting, notes which records the grid displays, and then writes SEL in those records one at a
// time.
void TF_eDoc::marcaSelecao(int valor, bool inverter)
{
    ui::TcxGridDBTableView* visao = nullptr;
    // A load's window shows its trip and manifests beside it: the marks go to the grid in view.
    if (PageControl1->ActivePage() == TabSheetViagem && TabSheetViagem->TabVisible())
        visao = cxGridDBTViagem;
    else if (PageControl1->ActivePage() == TabSheetMDFe && TabSheetMDFe->TabVisible())
        visao = cxGridDBTVMDFe;
    else if (TabSheetOrdemCompra->TabVisible())
        visao = DBTVOrdemCompra;
    else if (TabSheetRomaneio->TabVisible())
        visao = DBTVRomaneio;
    else if (TabSheetViagem->TabVisible())
        visao = cxGridDBTViagem;
    else if (TabSheetCTe->TabVisible())
        visao = cxGridDBTCTeAvulso;
    else if (TabSheetMDFe->TabVisible())
        visao = cxGridDBTVMDFe;
    else if (TabSheetNFSe->TabVisible())
        visao = cxGridNFSeDBTb;
    // Reached with no view when only the NF-e or DF-e tab is visible, as neither has a tick list
    // here; the buttons then do nothing.
    if (!visao || !visao->DataController()->DataSet())
        return;
    db::TDataSet* ds = visao->DataController()->DataSet();
    // Selecting or clearing starts from freshly read documents, which also resets SEL to the
    // SELECT's preselection. Inverting must skip this, since it needs the ticks the user has made.
    if (!inverter) {
        ds->Close();
        ds->Open();
        ds->First();
    }
    const bool romaneio = visao == DBTVRomaneio;
    // Only the load's dataset is handed over. The guard is a local of the function, so it covers
    // the question to the user as well as both writing loops.
    db::DisabledControls semControles(romaneio ? ds : nullptr, db::DisabledControls::LeavePosition);
    ui::TcxGridViewData* linhas = visao->ViewData();
    // Rows inside a collapsed group are not counted among the view's rows, so without expanding
    // first they would be missed.
    linhas->Expand(true);
    // The rows as the grid shows them: grouping and the filter row decide what is touched.
    std::vector<int> registros;
    // Record indexes are gathered before anything is written, so the marking loop does not depend
    // on the grid's rows staying put while records are posted. Group rows carry no record and are
    // skipped.
    for (int i = 0; i < linhas->RowCount(); ++i) {
        const ui::TGridDisplayRow r = linhas->Rows(i);
        if (r.IsData)
            registros.push_back(r.RecordIndex);
    }
    std::size_t limite = registros.size();
    // Asked only when selecting in the load grid with more than 50 rows displayed; at exactly 50
    // there is no question. Answering no leaves the limit at the full count.
    if (romaneio && !inverter && valor == 1 && registros.size() > 50
        && ui::Application->MessageBox(QStringLiteral("Deseja selecionar apenas as 50 primeiras NFe´s ?"),
                                       QStringLiteral("Atenção"), ui::MB_YESNO | ui::MB_ICONQUESTION)
               == ui::IDYES) {
        // The reopened list has its preselected rows ticked again, possibly beyond the fiftieth,
        // so the whole dataset is cleared first, including rows a filter hides. With 120 notes and
        // 60 displayed, all 120 are set to 0 and then the first 50 displayed are set to 1.
        for (ds->First(); !ds->Eof(); ds->Next()) {
            ds->Edit();
            ds->FieldByName(QStringLiteral("SEL"))->SetValue(0);
            ds->Post();
        }
        limite = 50;
    }
    // Each row is marked where the grid shows it: two notes may share a document number.
    for (std::size_t i = 0; i < limite; ++i) {
        // The grid counts records from 0 and RecNo from 1, so record index 0 is RecNo 1.
        ds->SetRecNo(registros[i] + 1);
        db::TField* sel = ds->FieldByName(QStringLiteral("SEL"));
        // When inverting, only a value of 1 becomes 0; anything else, null included, becomes 1.
        const int novo = inverter ? (sel->AsInteger() == 1 && !sel->IsNull() ? 0 : 1) : valor;
        ds->Edit();
        sel->SetValue(novo);
        ds->Post();
    }
}

// Reloads the current document list after an operation and ticks again the rows held in selecao.
// The field named by campoId must exist in both datasets, as it links a row of one to the row of
// the other.
void TF_eDoc::atualizarDocumentos(db::TDataSet* selecao, const QString& campoId)
{
    try {
        db::TDataSet* doc = documentoCorrente();
        if (!doc)
            return;
        // Reopening brings in the documents' new situations but drops the ticks, which is why the
        // chosen rows have to come from selecao.
        doc->Close();
        doc->Open();
        if (!selecao || !selecao->Active())
            return;
        // Not each document dataset has a SEL field. Without one the rows are still located, for
        // the sake of the cancellation box below, but nothing is written.
        const bool marca = doc->FindField(QStringLiteral("SEL")) != nullptr;
        // Ticks are only added here. A row absent from selecao keeps the value its SELECT gave it,
        // so a note in situation P comes back ticked even if the user had unticked it.
        for (selecao->First(); !selecao->Eof(); selecao->Next()) {
            // A document that no longer meets the list's conditions after the reload is passed
            // over.
            if (!doc->Locate(campoId, selecao->FieldByName(campoId)->Value()))
                continue;
            if (marca) {
                doc->Edit();
                doc->FieldByName(QStringLiteral("SEL"))->SetValue(1);
                doc->Post();
            }
            // Evaluated for each row found, so with several rows selected the last one located
            // decides whether the box shows.
            if (TabSheetNFe->TabVisible())
                GroupBoxCancelamento->SetVisible(doc->FieldByName(QStringLiteral("SITUACAO"))->AsString() == u"C");
        }
    } catch (const std::exception& e) {
        // A failed refresh is written to the window's log and not thrown, so the caller carries on
        // after its operation. The document list may be left closed in that case, which the entry
        // points allow for by testing Active after the window closes.
        exibirLog(QString::fromUtf8(e.what()), ui::clBlack);
    }
}
