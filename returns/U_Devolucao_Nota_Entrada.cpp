/*
 * Runs the list of purchase returns: it filters and colours them, creates, changes and deletes
 * them, and leads to printing, cancelling, the electronic document and the outbound invoice. One
 * cached query, Q_Devolucao, feeds the grid and is shared with the detail form, and its events
 * hold the defaults and the checks of a save. The company combo drives the rest: its handler sets
 * v_codigo_empresa and the invoice flags and reopens the parameter queries, so it must run before
 * a return is created. Key 0 in the combo means all companies, and v_codigo_empresa then falls
 * back to the current one.
 */
#include "returns/U_Devolucao_Nota_Entrada.h"

#include "edoc/U_eDoc.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "invoices/standalone/U_Nota_Avulsa.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "returns/U_Devolucao_Nota_Entrada_Cancela.h"
#include "returns/U_Devolucao_Nota_Entrada_Detalhe.h"
#include "returns/U_Devolucao_Nota_Entrada_Impressao.h"

#include <QFontMetrics>
#include <algorithm>

TF_Devolucao_Nota_Entrada* F_Devolucao_Nota_Entrada = nullptr;

using namespace U_NORIX;

namespace {

const QString Titulo = QStringLiteral("Devolução Nota Entrada");

// The closed states are I, C and R, which belong to the boxes for issued, cancelled and denied.
// Another value, an empty one included, counts as open. It decides whether a return may be
// deleted, both for the buttons and for the deletion itself.
bool NotaFechada(const QString& situacao)
{
    return situacao == QLatin1String("I") || situacao == QLatin1String("C") || situacao == QLatin1String("R");
}

// Every column of the return is written; the key only by insert.
const char* const ColunasDevolucao[] = {
    "DATA", "CODIGO_FORNECEDOR", "NUMERO_NOTA_SAIDA", "DATA_EMISSAO", "DATA_SAIDA", "SEQUENCIAL_NOTA_SAIDA",
    "SERIE", "ESPECIE", "TIPO_FRETE", "CODIGO_OBJETO_CUSTO", "SEQUENCIAL_TRANSPORTADORA", "OBSERVACAO",
    "CODIGO_MOTIVO_DEVOLUCAO_COMPRA", "SEQUENCIAL_CATEGORIA_PEDIDO", "OBSERVACAO_ADICIONAL",
    "ID_PROPRIEDADE_RURAL", "ESPECIE_VOLUME", "QUANTIDADE_VOLUME", "PESO_LIQUIDO", "PESO_BRUTO",
    "PLACA_VEICULO", "UF_PLACA", "VALOR_FRETE", "ALIQUOTA_FRETE", "SELO_FISCAL", "TIPO_DEVOLUCAO",
    "DESPESAS_ACESSORIAS", "DESP_ACESSORIAS_NOTA_ENTRADA", "DESCONTOS", "ID_CONTROLE_TIMBRADO",
    "DEVOLUCAO_FINANCEIRA_DEFAULT", "ID_ESPECIE_COBRANCA",
    // Kept with the others the generation gives back to the header (and unlinking the last
    // invoice zeroes): the header shows them, so the table holds them too.
    "DESCONTOS_NOTA_ENTRADA", "VALOR_ICMS_ST"};

} // namespace

// Builds the controls, queries and event links in code. Sources are made before the controls that
// use them, as the combo needs DS_Empresa and the grid DS_Devolucao. The detail form is not
// created yet; that waits for FormCreate.
TF_Devolucao_Nota_Entrada::TF_Devolucao_Nota_Entrada(core::TComponent* owner) : TF_EntryGrid2(owner)
{
    SetName(QStringLiteral("F_Devolucao_Nota_Entrada"));
    SetCaption(QStringLiteral("Devoluções Notas Entrada"));
    SetClientWidth(1125);
    SetClientHeight(450);

    ToolButton1 = CriaSeparador(this, ToolBar1, QStringLiteral("ToolButton1"));
    b_eDoc = CriaBotao(this, ToolBar1, QStringLiteral("b_eDoc"), QStringLiteral("e&Doc"),
                       QStringLiteral("Abrir gerenciador eDoc"), 67, 26);
    b_eDoc->Font()->SetStyle(ui::fsBold);
    b_eDoc->Font()->SetColor(ui::clNavy);
    b_eDoc->OnClick = ui::Method(this, &TF_Devolucao_Nota_Entrada::b_eDocClick);
    eDoc1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("eDoc1"), QStringLiteral("e&Doc"), QStringLiteral("Ctrl+D"));
    eDoc1->OnClick = ui::Method(this, &TF_Devolucao_Nota_Entrada::eDoc1Click);
    Permisses1->SetVisible(false);
    ImprimeNota1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("ImprimeNota1"), QStringLiteral("Imprime &Nota"));
    // The handlers with button-like names for printing, cancelling and opening the invoice are
    // attached to items of the popup menu here.
    ImprimeNota1->OnClick = ui::Method(this, &TF_Devolucao_Nota_Entrada::b_imprime_notaClick);
    CancelaNota1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("CancelaNota1"), QStringLiteral("&Cancela Nota"));
    CancelaNota1->OnClick = ui::Method(this, &TF_Devolucao_Nota_Entrada::b_cancelaClick);
    AbreNota1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("AbreNota1"), QStringLiteral("&Abre Nota Fiscal"));
    AbreNota1->OnClick = ui::Method(this, &TF_Devolucao_Nota_Entrada::SpeedButton1Click);
    B_Novo->OnClick = ui::Method(this, &TF_Devolucao_Nota_Entrada::B_NovoClick);

    Panel1 = new ui::TPanel(this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetParent(this);
    Panel1->SetCaption(QString());
    Panel1->SetAlign(ui::alTop);
    Panel1->SetHeight(88);

    // Lists only the companies the permission function allows and adds the row "<Todas>" with key
    // 0, the value that the DECODE in Q_Devolucao takes as no restriction.
    Q_Empresa = CriaQuery(this, QStringLiteral("Q_Empresa"), QStringLiteral(
        R"(SELECT CODIGO_EMPRESA, '(' || TO_CHAR(CODIGO_EMPRESA, 'FM09') || ') ' || RAZAO_SOCIAL RAZAO_SOCIAL
  FROM NORIX_FIS.EMPRESA
 WHERE NORIX.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA) = 1
UNION
SELECT 0, '<Todas>' FROM DUAL
 ORDER BY 2)"));
    DS_Empresa = CriaFonte(this, QStringLiteral("DS_Empresa"), Q_Empresa);

    LbEmpresa = CriaLabel(this, Panel1, QStringLiteral("LbEmpresa"), QStringLiteral("Empresa"), 10, 8);
    // No data source and no field are given for storing, so the combo holds a choice and does not
    // edit a record.
    CmbEmpresa = CriaLookupCombo(this, Panel1, QStringLiteral("CmbEmpresa"), 10, 24, 330, nullptr, {}, DS_Empresa,
                                 QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("RAZAO_SOCIAL"));
    // The same handler runs when the list closes and when the focus leaves, so a choice made with
    // the keyboard takes effect too.
    CmbEmpresa->OnCloseUp = ui::Method(this, &TF_Devolucao_Nota_Entrada::CmbEmpresaExit);
    CmbEmpresa->OnExit = ui::Method(this, &TF_Devolucao_Nota_Entrada::CmbEmpresaExit);

    CkBPeriodo = CriaCheckBox(this, Panel1, QStringLiteral("CkBPeriodo"), QStringLiteral("Período"), 10, 52, 70, true);
    CkBPeriodo->OnClick = ui::Method(this, &TF_Devolucao_Nota_Entrada::CkBPeriodoClick);
    cxDtEdtIni = CriaDateEdit<ui::TcxDateEdit>(this, Panel1, QStringLiteral("cxDtEdtIni"), 82, 50, 110);
    LBPeriodoA = CriaLabel(this, Panel1, QStringLiteral("LBPeriodoA"), QStringLiteral("a"), 200, 53);
    cxDtEdtFin = CriaDateEdit<ui::TcxDateEdit>(this, Panel1, QStringLiteral("cxDtEdtFin"), 214, 50, 110);

    LbSituacao = CriaLabel(this, Panel1, QStringLiteral("LbSituacao"), QStringLiteral("Situação"), 370, 8);
    CkbNaoEmitidas = CriaCheckBox(this, Panel1, QStringLiteral("CkbNaoEmitidas"), QStringLiteral("* Não Emitidas"),
                                  370, 26, 120, true);
    CkbEmitidas = CriaCheckBox(this, Panel1, QStringLiteral("CkbEmitidas"), QStringLiteral("* Emitidas"),
                               500, 26, 110, true);
    CkbCanceladas = CriaCheckBox(this, Panel1, QStringLiteral("CkbCanceladas"), QStringLiteral("* Canceladas"),
                                 370, 52, 120, false);
    CkbDenegadas = CriaCheckBox(this, Panel1, QStringLiteral("CkbDenegadas"), QStringLiteral("* Denegadas"),
                                500, 52, 110, false);
    b_executa = CriaSpeedButton(this, Panel1, QStringLiteral("b_executa"), QStringLiteral("Atualizar"), 630, 46, 80, 28);
    b_executa->SetHint(QStringLiteral("Atualiza os dados da grid"));
    b_executa->SetShowHint(true);
    b_executa->OnClick = ui::Method(this, &TF_Devolucao_Nota_Entrada::b_executaClick);

    // SITUACAO is the number of items in the return, not a status; the invoice's status is
    // SITUACAO_NOTA_SAIDA. The company join and the filters all test columns of the outbound
    // invoice, so a return without one is not listed despite the outer join. With PARAMETRO_DATA
    // at 0 the period is ignored, and each of the four letters S or N lets one group of states in.
    Q_Devolucao = CriaQuery(this, QStringLiteral("Q_Devolucao"), QStringLiteral(R"(SELECT /*PRG# 1610*/ * FROM (
SELECT D.*,
       F.CGC CGC_FORNECEDOR, F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR, F.ID_ENTIDADE,
       CL.CGC CGC_CLIENTE, CL.CODIGO_CLIENTE,
       O.NOME DESCRICAO_NATUREZA_OPERACAO,
       NVL(N.VALOR_TOTAL, 0) VALOR_TOTAL_NOTA_SAIDA, NVL(N.TOTAL_PRODUTOS, 0) TOTAL_PRODUTOS,
       N.CODIGO_EMPRESA, N.SITUACAO SITUACAO_NOTA_SAIDA,
       J.DESCRICAO DESCRICAO_OBJETO_CUSTO,
       T.RAZAO_SOCIAL RAZAO_SOCIAL_TRANSPORTADORA,
       (SELECT COUNT(*) FROM NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO END_, NORIX_MAT.ITEM_NOTA_DEVOLUCAO I
         WHERE END_.ID_NOTA_DEVOLUCAO = D.ID_NOTA_DEVOLUCAO
           AND I.ID_ENTRADA_NOTA_DEVOLUCAO = END_.ID_ENTRADA_NOTA_DEVOLUCAO) SITUACAO,
       M.DESCRICAO DESCRICAO_MOTIVO_DEVOLUCAO,
       CP.DESCRICAO DESC_CATEGORIA, NVL(CP.GERA_ESTORNO_DEB_IND_DEVOLUCAO, 0) GERA_ESTORNO_DEB_IND_DEVOLUCAO,
       DECODE(F.CGC, NULL, CL.UF, F.UF) UF_CLIENTE_FORNECEDOR,
       E.UF UF_EMPRESA,
       PR.DESCRICAO DESC_PROPRIEDADE_RURAL,
       NVL(MDE.CODIGO, MD.CODIGO) MODELO_DOCUMENTO,
       SUBSTR(NORIX_NFE.DESCRICAO_SITUACAO(NVL(NFE.SITUACAO, N.SITUACAO),
                                           DECODE(NFE.ID_NOTA_FISCAL, NULL, 'NS', 'NF')), 1, 255) DESC_SITUCAO,
       TRIM(SUBSTR(NORIX_NFE.DESCRICAO_FORMA_EMISSAO(NFE.FORMA_EMISSAO), 1, 255)) DESCRICAO_FORMA_EMISSAO,
       NFE.USUARIO_CRIACAO || ' ' || TO_CHAR(NFE.DATA_CRIACAO, 'DD/MM/YYYY HH24:MI:SS') CRIACAO,
       NFE.ID_NOTA_FISCAL,
       CT.NUMERO_TIMBRADO, CT.DATA_VALIDADE,
       (SELECT CODIGO_PAIS_EMPRESA FROM NORIX.CONFIG_NORIX) CODIGO_PAIS_EMPRESA
  FROM NORIX_MAT.NOTA_DEVOLUCAO D
  JOIN NORIX_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = D.CODIGO_FORNECEDOR
  LEFT JOIN NORIX_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = D.SEQUENCIAL_NOTA_SAIDA
  LEFT JOIN NORIX_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = N.CODIGO_CLIENTE
  LEFT JOIN NORIX_MAT.NATUREZA_OPERACAO O ON O.CODIGO_NATUREZA_OPERACAO = D.CODIGO_NATUREZA_OPERACAO
  JOIN NORIX_GER.OBJETO_CUSTO J ON J.CODIGO_OBJETO_CUSTO = D.CODIGO_OBJETO_CUSTO
  LEFT JOIN NORIX_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = D.SEQUENCIAL_TRANSPORTADORA
  LEFT JOIN NORIX_MAT.MOTIVO_DEVOLUCAO_COMPRA M ON M.CODIGO_MOTIVO_DEVOLUCAO_COMPRA = D.CODIGO_MOTIVO_DEVOLUCAO_COMPRA
  LEFT JOIN NORIX_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = D.SEQUENCIAL_CATEGORIA_PEDIDO
  JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA
  LEFT JOIN NORIX_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = D.ID_PROPRIEDADE_RURAL
  LEFT JOIN NORIX_NFE.NOTA_FISCAL NFE ON NFE.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
  LEFT JOIN NORIX_FIS.MODELO_DOCUMENTO_EFD MDE ON MDE.ID_MODELO_DOCUMENTO_EFD = NFE.ID_MODELO_DOCUMENTO_EFD
  LEFT JOIN NORIX_FIS.MODELO_DOCUMENTO_EFD MD ON MD.ID_MODELO_DOCUMENTO_EFD = CP.ID_MODELO_DOCUMENTO_EFD
  LEFT JOIN NORIX_FIS.CONTROLE_TIMBRADO CT ON CT.ID_CONTROLE_TIMBRADO = D.ID_CONTROLE_TIMBRADO
 WHERE N.CODIGO_EMPRESA = DECODE(:CODIGO_EMPRESA, 0, N.CODIGO_EMPRESA, :CODIGO_EMPRESA)
   AND ((:PARAMETRO_DATA = 0) OR ((:PARAMETRO_DATA = 1) AND (N.DATA_EMISSAO BETWEEN :DATA_INICIAL AND :DATA_FINAL)))
   AND ((:NEMITIDA = 'S' AND N.SITUACAO NOT IN ('I', 'C', 'R'))
     OR (:EMITIDA = 'S' AND N.SITUACAO = 'I')
     OR (:CANCELADA = 'S' AND N.SITUACAO = 'C')
     OR (:DENEGADA = 'S' AND N.SITUACAO = 'R'))
))"));
    // Posts stay in memory until they are applied. The joined select can't be written back as
    // such, so the update object supplies the statements for the one table behind it.
    Q_Devolucao->CachedUpdates = true;
    Upd_Devolucao = new db::TUpdateSQL(this);
    Upd_Devolucao->SetName(QStringLiteral("Upd_Devolucao"));
    {
        // All column texts come from one list, so a new column has to be added only there. DATA,
        // for example, gives the column DATA, the value :DATA and the assignment DATA = :DATA. The
        // key is put in front by hand and is missing from the assignments.
        QStringList colunas, valores, atribuicoes;
        colunas << QStringLiteral("ID_NOTA_DEVOLUCAO");
        valores << QStringLiteral(":ID_NOTA_DEVOLUCAO");
        for (const char* c : ColunasDevolucao) {
            colunas << QLatin1String(c);
            valores << QLatin1Char(':') + QLatin1String(c);
            atribuicoes << QLatin1String(c) + QStringLiteral(" = :") + QLatin1String(c);
        }
        Upd_Devolucao->InsertSQL.SetText(QStringLiteral("INSERT /*PRG# 1610*/ INTO NORIX_MAT.NOTA_DEVOLUCAO (")
                                         + colunas.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                                         + valores.join(QStringLiteral(", ")) + QLatin1Char(')'));
        // The row is found by the key it had when it was read, which is what the OLD_ prefix asks
        // for.
        Upd_Devolucao->ModifySQL.SetText(QStringLiteral("UPDATE /*PRG# 1610*/ NORIX_MAT.NOTA_DEVOLUCAO SET ")
                                         + atribuicoes.join(QStringLiteral(", "))
                                         + QStringLiteral(" WHERE ID_NOTA_DEVOLUCAO = :OLD_ID_NOTA_DEVOLUCAO"));
        Upd_Devolucao->DeleteSQL.SetText(QStringLiteral(
            "DELETE /*PRG# 1610*/ FROM NORIX_MAT.NOTA_DEVOLUCAO WHERE ID_NOTA_DEVOLUCAO = :OLD_ID_NOTA_DEVOLUCAO"));
    }
    Q_Devolucao->SetUpdateObject(Upd_Devolucao);
    Q_Devolucao->AfterOpen = [this](db::TDataSet& d) { Q_DevolucaoAfterOpen(d); };
    Q_Devolucao->AfterInsert = [this](db::TDataSet& d) { Q_DevolucaoAfterInsert(d); };
    Q_Devolucao->BeforePost = [this](db::TDataSet& d) { Q_DevolucaoBeforePost(d); };
    Q_Devolucao->AfterPost = [this](db::TDataSet& d) { Q_DevolucaoAfterPost(d); };
    Q_Devolucao->BeforeDelete = [this](db::TDataSet& d) { Q_DevolucaoBeforeDelete(d); };
    Q_Devolucao->AfterScroll = [this](db::TDataSet& d) { Q_DevolucaoAfterScroll(d); };
    // The database's own message ends the apply and reaches the error window.
    Q_Devolucao->OnUpdateError = [](db::TDataSet&, core::EDatabaseError& e, db::TUpdateKind, db::TUpdateAction&) {
        throw core::Exception(e.message());
    };
    DS_Devolucao = CriaFonte(this, QStringLiteral("DS_Devolucao"), Q_Devolucao);

    DBGrid1 = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(ui::alClient);
    DBGrid1->SetDataSource(DS_Devolucao);
    // Records are changed in the detail form only; a double click on the grid leads there.
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetOptions(DBGrid1->Options() & ~ui::dgEditing);
    // A largura of -1 leaves the width open: it is passed on as 0 and the column takes no part in
    // widening the window.
    struct Coluna { const char* campo; const char* titulo; int largura; };
    const Coluna colunas[] = {
        {"MODELO_DOCUMENTO", "Mod.", 34}, {"ESPECIE", "Esp.", 40}, {"SERIE", "Série", 35},
        {"NUMERO_NOTA_SAIDA", "Documento", 98}, {"DESC_SITUCAO", "Situação", 79},
        {"DESCRICAO_FORMA_EMISSAO", "Modo", 65}, {"SEQUENCIAL_CATEGORIA_PEDIDO", "Categoria", 54},
        {"CODIGO_FORNECEDOR", "Destinatário", -1}, {"RAZAO_SOCIAL_FORNECEDOR", "Razão Social", 239},
        {"DATA_EMISSAO", "Emissão", 78}, {"DATA_SAIDA", "Saída", 74},
        {"VALOR_TOTAL_NOTA_SAIDA", "Valor Total", 72}, {"CRIACAO", "Criação", 139}};
    // The creation shows a user and a date and time whole; what our fonts add to the widths widens the window.
    const int larguraCriacao = QFontMetrics(DBGrid1->Widget()->font())
                                   .horizontalAdvance(QStringLiteral("USUARIO_NOME 00/00/0000 00:00:00")) + 8;
    // Collects how much wider the columns came out than planned. If the creation column, planned
    // at 139, ends up at 180, the window grows by 41, from 1125 to 1166.
    int acrescimo = 0;
    for (const Coluna& c : colunas) {
        const int largura = qstrcmp(c.campo, "CRIACAO") == 0 ? std::max(c.largura, larguraCriacao) : c.largura;
        ui::TColumn* col = CriaColuna(DBGrid1, QLatin1String(c.campo), QString::fromUtf8(c.titulo), std::max(largura, 0));
        col->Title()->SetAlignment(ui::taCenter);
        // Columns without a planned width have nothing to be compared with.
        if (c.largura > 0)
            acrescimo += col->Width() - c.largura;
    }
    SetClientWidth(ClientWidth() + acrescimo);
    DBGrid1->OnDrawColumnCell = [this](core::TObject* s, const QRect& r, int dc, ui::TColumn* c, ui::TGridDrawState st) {
        DBGrid1DrawColumnCell(s, r, dc, c, st);
    };
    DBGrid1->OnDblClick = ui::Method(this, &TF_Devolucao_Nota_Entrada::DBGrid1DblClick);
    DBGrid1->OnTitleClick = [this](ui::TColumn* c) { DBGrid1TitleClick(c); };

    Q_Parametros = CriaQuery(this, QStringLiteral("Q_Parametros"), QStringLiteral(
        R"(SELECT /*PRG# 1610*/ P.*, PA.CODIGO_PAIS
  FROM NORIX_VEN.PARAMETROS P
  LEFT JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA
  LEFT JOIN NORIX_FIS.PAIS PA ON PA.ID_PAIS = E.ID_PAIS
 WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA)"));
    // The flags are turned from null into 0 here, so later tests only have to compare with zero,
    // and a missing financial default becomes 'SD'.
    Q_ParametrosMateriais = CriaQuery(this, QStringLiteral("Q_ParametrosMateriais"), QStringLiteral(
        R"(SELECT NVL(ABATIMENTO_TITULO_DEVOLUCAO, 0) ABATIMENTO_TITULO_DEVOLUCAO,
       NVL(GERA_ADIANTAMENTO_DEVOLUCAO, 0) GERA_ADIANTAMENTO_DEVOLUCAO,
       NVL(GERAR_TITULO_RECEBER, 0) GERAR_TITULO_RECEBER,
       NVL(DEVOLUCAO_ENTRADA_BOLETO, 0) DEVOLUCAO_ENTRADA_BOLETO,
       NVL(DEVOLUCAO_FINANCEIRA_DEFAULT, 'SD') DEVOLUCAO_FINANCEIRA_DEFAULT
  FROM NORIX_MAT.PARAMETRO_MATERIAIS
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA)"));
    // The outer join keeps the row of the general settings even when the company has no
    // parameters; the country can then still be read and the mask is null.
    Q_NotaEntradaParametro = CriaQuery(this, QStringLiteral("Q_NotaEntradaParametro"), QStringLiteral(
        R"(SELECT P.MASCARA_NUMERO_DOCUMENTO, C.CODIGO_PAIS_EMPRESA
  FROM NORIX.CONFIG_NORIX C
  LEFT JOIN NORIX_MAT.NOTA_ENTRADA_PARAMETROS P ON P.CODIGO_EMPRESA = :CODIGO_EMPRESA)"));
    Q_NumeroNFe = CriaQuery(this, QStringLiteral("Q_NumeroNFe"), QStringLiteral(
        "SELECT /*PRG #4486*/ NORIX_MAT.GERAR_NUMERO_NFE(:CODIGO_EMPRESA, :TIPO) NUMERO_NOTA FROM DUAL"));
    // The two halves exclude each other: each one yields rows only when the other one's code is 0.
    // A caller therefore sets one code and passes 0 for the other, never null, since a comparison
    // with null would switch a half off.
    Q_cliente_fornecedor = CriaQuery(this, QStringLiteral("Q_cliente_fornecedor"), QStringLiteral(
        R"(SELECT E.TIPO_ENTIDADE FROM NORIX_VEN.ENTIDADE E, NORIX_FIN.CLIENTE C
 WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE AND E.CODIGO_ENTIDADE = C.CODIGO_CLIENTE AND :CODIGO_FORNECEDOR = 0
UNION
SELECT E.TIPO_ENTIDADE FROM NORIX_VEN.ENTIDADE E, NORIX_MAT.FORNECEDOR F
 WHERE F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND E.ID_ENTIDADE = F.ID_ENTIDADE AND :CODIGO_CLIENTE = 0)"));
    // Finds the items of a return that have a lot of validity. Printing only asks whether it is
    // empty.
    Q_Lote = CriaQuery(this, QStringLiteral("Q_Lote"), QStringLiteral(
        R"(SELECT /*PRG# 1610*/ DISTINCT E.ID_NOTA_DEVOLUCAO, I.ID_ITEM_NOTA_DEVOLUCAO
  FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO_LOTE L, NORIX_MAT.LOTE_VALIDADE LV,
       NORIX_MAT.ITEM_NOTA_DEVOLUCAO I, NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E
 WHERE LV.ID_LOTE_VALIDADE = L.ID_LOTE_VALIDADE
   AND I.ID_ITEM_NOTA_DEVOLUCAO = L.ID_ITEM_NOTA_DEVOLUCAO
   AND E.ID_ENTRADA_NOTA_DEVOLUCAO = I.ID_ENTRADA_NOTA_DEVOLUCAO
   AND E.ID_NOTA_DEVOLUCAO = :id_nota_devolucao)"));
    SP_DESCRICAO_SITUACAO_TELAS = new db::TStoredProc(this);
    SP_DESCRICAO_SITUACAO_TELAS->SetName(QStringLiteral("SP_DESCRICAO_SITUACAO_TELAS"));
    SP_DESCRICAO_SITUACAO_TELAS->DatabaseName = QStringLiteral("Data_Base");
    SP_DESCRICAO_SITUACAO_TELAS->StoredProcName = QStringLiteral("NORIX_NFE.DESCRICAO_SITUACAO_TELAS");
}

// MainTable must be set before FormShow, where the base opens it. The detail form receives this
// form's data source, so both work on the same record, and the save events of Q_Devolucao rely on
// Detalhe being there.
void TF_Devolucao_Nota_Entrada::FormCreate(core::TObject* Sender)
{
    TF_EntryGrid2::FormCreate(Sender);
    MainTable = Q_Devolucao;
    Detalhe = core::Create<TF_Devolucao_Nota_Entrada_Detalhe>(this, DS_Devolucao, this);
    F_Devolucao_Nota_Entrada_Detalhe = Detalhe;
}

// The detail form uses this form's data source, so it is freed here, while that source still
// exists, and its pointer is cleared.
void TF_Devolucao_Nota_Entrada::FormDestroy(core::TObject* Sender)
{
    TF_EntryGrid2::FormDestroy(Sender);
    core::FreeAndNil(Detalhe);
}

void TF_Devolucao_Nota_Entrada::FormShow(core::TObject* Sender)
{
    // The list opens on the filter of the boxes below, so its parameters are bound first: the
    // base opens MainTable and the refresh at the end reopens it with the shown company.
    Q_Devolucao->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(0);
    Q_Devolucao->ParamByName(QStringLiteral("PARAMETRO_DATA"))->SetValue(0);
    // With "N" in all four places no state passes the filter, so the opening done by the base
    // brings no rows; the real list comes from the click at the end.
    for (const char* p : {"NEMITIDA", "EMITIDA", "CANCELADA", "DENEGADA"})
        Q_Devolucao->ParamByName(QLatin1String(p))->SetValue(QStringLiteral("N"));
    // These two have no value yet, so their type is declared for the opening. PARAMETRO_DATA at 0
    // keeps them from being used.
    for (const char* p : {"DATA_INICIAL", "DATA_FINAL"})
        Q_Devolucao->ParamByName(QLatin1String(p))->DataType = db::ftDateTime;
    TF_EntryGrid2::FormShow(Sender);

    Q_Empresa->Close();
    Q_Empresa->Open();
    CmbEmpresa->SetKeyValue(EmpresaAtual());

    // The period ends on the server's date, not the workstation's, and starts 60 days before,
    // because the value counts in days: 1 March 2024 gives 1 January 2024.
    const core::TDateTime hoje = DataHoraServidor().dateOnly();
    cxDtEdtIni->SetDate(core::TDateTime(hoje.value - 60));
    cxDtEdtFin->SetDate(hoje);

    // The codes are those of the status procedure and differ from the invoice's own: the box for
    // issued returns asks with "A", although such invoices carry "I".
    const std::pair<ui::TCheckBox*, const char*> caixas[] = {
        {CkbNaoEmitidas, "D"}, {CkbEmitidas, "A"}, {CkbCanceladas, "C"}, {CkbDenegadas, "R"}};
    if (!SP_DESCRICAO_SITUACAO_TELAS->Prepared())
        SP_DESCRICAO_SITUACAO_TELAS->Prepare();
    for (auto [caixa, situacao] : caixas) {
        // The parameter SITUACAO works both ways: the code goes in and the caption comes back in
        // it, so it has to be set again before each call.
        SP_DESCRICAO_SITUACAO_TELAS->ParamByName(QStringLiteral("SITUACAO"))->SetValue(QLatin1String(situacao));
        SP_DESCRICAO_SITUACAO_TELAS->ExecProc();
        caixa->SetCaption(SP_DESCRICAO_SITUACAO_TELAS->ParamByName(QStringLiteral("SITUACAO"))->AsString());
        // This colour does more than mark the box: the grid reads it from here to draw the rows of
        // that state.
        caixa->Font()->SetColor(
            ui::StringToColor(SP_DESCRICAO_SITUACAO_TELAS->ParamByName(QStringLiteral("COR_LABEL"))->AsString()));
    }

    // Must run before the click below: opening the list calls Q_DevolucaoAfterOpen, which looks up
    // the number mask with the company set here.
    CmbEmpresaExit(Sender);
    b_executa->Click();
}

// Turns the combo's key into a real company for everything that can't work with all of them. With
// key 0 and current company 3, v_codigo_empresa becomes 3 while the combo still shows all.
void TF_Devolucao_Nota_Entrada::CmbEmpresaExit(core::TObject* Sender)
{
    const double escolhida = CmbEmpresa->KeyValue().toDouble();
    v_codigo_empresa = escolhida > 0 ? escolhida : EmpresaAtual().toDouble();

    core::Owned<db::TQuery> q(new db::TQuery(nullptr));
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL.SetText(QStringLiteral("SELECT /*PRG# 1610*/ NVL(UTILIZA_NFE, 0) UTILIZA_NFE, "
                                  "NVL(IDENTIFICACAO_AMBIENTE_NFE, 0) IDENTIFICACAO_AMBIENTE_NFE, "
                                  "NVL(TIPO_EMISSOR, 0) TIPO_EMISSOR "
                                  "FROM NORIX_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(v_codigo_empresa);
    q->Open();
    // The three flags are kept until the next change of company. utiliza_nfe decides how a new
    // return is numbered and whether the tables are locked on saving; all three together decide
    // whether cancelling is allowed here.
    utiliza_nfe = int(q->FieldByName(QStringLiteral("UTILIZA_NFE"))->AsFloat());
    tipo_ambiente = int(q->FieldByName(QStringLiteral("IDENTIFICACAO_AMBIENTE_NFE"))->AsFloat());
    tipo_emissor = int(q->FieldByName(QStringLiteral("TIPO_EMISSOR"))->AsFloat());

    // A query keeps the rows of its last opening, so it is closed, given the new company and
    // opened again.
    for (db::TQuery* p : {Q_Parametros, Q_ParametrosMateriais}) {
        p->Close();
        p->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(v_codigo_empresa);
        p->Open();
    }
}

// Switching the period off only disables the editors; their dates stay and are used again when the
// box is checked.
void TF_Devolucao_Nota_Entrada::CkBPeriodoClick(core::TObject* Sender)
{
    cxDtEdtIni->SetEnabled(CkBPeriodo->Checked());
    cxDtEdtFin->SetEnabled(CkBPeriodo->Checked());
}

// Opens the list with the present state of the filter panel. Changing a box or a date has no
// effect on the rows until this runs.
void TF_Devolucao_Nota_Entrada::b_executaClick(core::TObject* Sender)
{
    const auto sn = [](ui::TCheckBox* c) { return c->Checked() ? QStringLiteral("S") : QStringLiteral("N"); };
    Q_Devolucao->Close();
    // Here the combo's own key is passed, 0 included, and not v_codigo_empresa, or "<Todas>" would
    // list a single company.
    Q_Devolucao->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(CmbEmpresa->KeyValue().toDouble());
    Q_Devolucao->ParamByName(QStringLiteral("PARAMETRO_DATA"))->SetValue(CkBPeriodo->Checked() ? 1 : 0);
    Q_Devolucao->ParamByName(QStringLiteral("DATA_INICIAL"))->SetValue(QVariant::fromValue(cxDtEdtIni->Date()));
    Q_Devolucao->ParamByName(QStringLiteral("DATA_FINAL"))->SetValue(QVariant::fromValue(cxDtEdtFin->Date()));
    Q_Devolucao->ParamByName(QStringLiteral("NEMITIDA"))->SetValue(sn(CkbNaoEmitidas));
    Q_Devolucao->ParamByName(QStringLiteral("EMITIDA"))->SetValue(sn(CkbEmitidas));
    Q_Devolucao->ParamByName(QStringLiteral("CANCELADA"))->SetValue(sn(CkbCanceladas));
    Q_Devolucao->ParamByName(QStringLiteral("DENEGADA"))->SetValue(sn(CkbDenegadas));
    Q_Devolucao->Open();
}

// Runs the query again with the parameters it already has and goes back by row number, not by key.
// After row 5 of 10 is deleted, the former row 6 is current; after the last one, position 10
// exceeds the 9 rows left and the cursor stays where the opening put it.
void TF_Devolucao_Nota_Entrada::AtualizaQuery()
{
    const int posicao = Q_Devolucao->RecNo();
    Q_Devolucao->Close();
    Q_Devolucao->Open();
    if (posicao > 0 && posicao <= Q_Devolucao->RecordCount())
        Q_Devolucao->SetRecNo(posicao);
}

void TF_Devolucao_Nota_Entrada::Q_DevolucaoAfterOpen(db::TDataSet& DataSet)
{
    // The listing prints what the grid shows: there is something to print once rows are listed.
    B_Print->SetEnabled(!DataSet.IsEmpty());
    // A column that the query doesn't return is passed over, because FindField gives null where
    // FieldByName would fail.
    const auto formata = [&](std::initializer_list<const char*> campos, const QString& formato) {
        for (const char* c : campos)
            if (db::TField* f = DataSet.FindField(QLatin1String(c)))
                f->DisplayFormat = formato;
    };
    formata({"VALOR_TOTAL_NOTA_SAIDA", "VALOR_FRETE", "ALIQUOTA_FRETE"}, QStringLiteral(",0.00"));
    formata({"PESO_LIQUIDO", "PESO_BRUTO"}, QStringLiteral("###,###,##0.000"));
    formata({"DESPESAS_ACESSORIAS", "DESCONTOS", "VALOR_ICMS_ST"}, QStringLiteral("###,###,##0.00"));

    Q_NotaEntradaParametro->Close();
    Q_NotaEntradaParametro->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(v_codigo_empresa);
    Q_NotaEntradaParametro->Open();
    // Only under this country code does the document number follow the company's mask, for showing
    // and for typing alike. In the other cases the field keeps its default format.
    if (Q_NotaEntradaParametro->FieldByName(QStringLiteral("CODIGO_PAIS_EMPRESA"))->AsFloat() == 5860) {
        const QString mascara = Q_NotaEntradaParametro->FieldByName(QStringLiteral("MASCARA_NUMERO_DOCUMENTO"))->AsString();
        db::TField* numero = DataSet.FieldByName(QStringLiteral("NUMERO_NOTA_SAIDA"));
        numero->DisplayFormat = mascara;
        numero->EditMask = mascara;
    }
}

// The delete button and its menu item follow the current row: both need the user's right and an
// invoice that is still open. This is for display; B_ExcluiClick checks again on its own.
void TF_Devolucao_Nota_Entrada::Q_DevolucaoAfterScroll(db::TDataSet& DataSet)
{
    const bool pode = !NO_Delete && !NotaFechada(DataSet.FieldByName(QStringLiteral("SITUACAO_NOTA_SAIDA"))->AsString());
    B_Exclui->SetEnabled(pode);
    Exclui1->SetEnabled(pode);
}

void TF_Devolucao_Nota_Entrada::DBGrid1DrawColumnCell(core::TObject* Sender, const QRect& Rect, int DataCol,
                                                      ui::TColumn* Column, ui::TGridDrawState State)
{
    ui::TCanvas* canvas = DBGrid1->Canvas();
    // The row is white on the selection only while the grid has the focus. A selected row in an
    // unfocused grid keeps the colour of its state.
    if ((State & ui::gdSelected) && DBGrid1->Focused()) {
        canvas->Font()->SetColor(ui::clWhite);
    } else {
        const QString situacao = Q_Devolucao->FieldByName(QStringLiteral("SITUACAO_NOTA_SAIDA"))->AsString();
        // The same split as in the query's filter: I, C and R have their own box, and whatever
        // else occurs falls to the not issued ones.
        ui::TCheckBox* caixa = situacao == QLatin1String("I")   ? CkbEmitidas
                               : situacao == QLatin1String("C") ? CkbCanceladas
                               : situacao == QLatin1String("R") ? CkbDenegadas
                                                                : CkbNaoEmitidas;
        canvas->Font()->SetColor(caixa->Font()->Color());
    }
    // The colour must be on the canvas before this call, since it draws the text.
    DBGrid1->DefaultDrawColumnCell(Rect, DataCol, Column, State);
}

void TF_Devolucao_Nota_Entrada::DBGrid1DblClick(core::TObject* Sender)
{
    B_Altera->Click();
}

void TF_Devolucao_Nota_Entrada::DBGrid1TitleClick(ui::TColumn* Column)
{
    OrdenaColuna(DBGrid1, Column);
}

// The base prints from Grid, so that has to point to this form's grid first.
void TF_Devolucao_Nota_Entrada::B_PrintClick(core::TObject* Sender)
{
    Grid = DBGrid1;
    TF_EntryGrid2::B_PrintClick(Sender);
}

// True when at least one of the three financial options is on for the company in the combo;
// otherwise it shows the message itself, and callers just stop. It reads the combo and not
// v_codigo_empresa, so with key 0 the caller must put a real company there first. It also leaves
// Q_ParametrosMateriais open on that company, from which a new return takes its financial default.
bool TF_Devolucao_Nota_Entrada::VerificaParametrosDevolucaoFinanceira()
{
    Q_ParametrosMateriais->Close();
    Q_ParametrosMateriais->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(CmbEmpresa->KeyValue().toDouble());
    Q_ParametrosMateriais->Open();
    const auto ativo = [&](const char* c) { return Q_ParametrosMateriais->FieldByName(QLatin1String(c))->AsFloat() != 0; };
    if (!Q_ParametrosMateriais->IsEmpty()
        && (ativo("ABATIMENTO_TITULO_DEVOLUCAO") || ativo("GERA_ADIANTAMENTO_DEVOLUCAO") || ativo("GERAR_TITULO_RECEBER")))
        return true;
    ui::MessageDlg(QStringLiteral("Não existe configuração para Devolução financeira nos Parâmetros Materiais, aba "
                                  "Devolução. Verifique para poder continuar!"),
                   ui::mtError, {ui::mbOK});
    return false;
}

// The combo is changed only for the check. With "<Todas>" shown and current company 3 it goes from
// 0 to 3 and back to 0, and the detail form opens after that. The insert event then finds key 0
// again and arrives at the same company by its own fallback.
void TF_Devolucao_Nota_Entrada::B_NovoClick(core::TObject* Sender)
{
    CmbEmpresaExit(Sender);
    // With "<Todas>" the new return belongs to the connection's current company, so that is the
    // company whose financial settings must allow it (key 0 has no settings of its own).
    const QVariant mostrada = CmbEmpresa->KeyValue();
    const bool todas = mostrada.toDouble() <= 0;
    if (todas)
        CmbEmpresa->SetKeyValue(v_codigo_empresa);
    bool passa = false;
    try {
        passa = VerificaParametrosDevolucaoFinanceira();
    } catch (...) {
        // Also after an error the combo must show what the user chose, or the next refresh would
        // list one company only.
        if (todas)
            CmbEmpresa->SetKeyValue(mostrada);
        throw;
    }
    if (todas)
        CmbEmpresa->SetKeyValue(mostrada);
    if (passa)
        Detalhe->NovoRegistro(Q_Devolucao);
}

// Unlike for a new return, the combo keeps the row's company until AlteraRegistro is done. The
// save event takes the company from the combo, and under "<Todas>" it would otherwise check the
// return against the current company's settings.
void TF_Devolucao_Nota_Entrada::B_AlteraClick(core::TObject* Sender)
{
    TF_EntryGrid2::B_AlteraClick(Sender);
    if (Q_Devolucao->IsEmpty())
        return;
    // The former key is put back both after an error and after a normal end, even if it was not
    // replaced.
    const QVariant lembrada = CmbEmpresa->KeyValue();
    if (lembrada.toDouble() == 0)
        CmbEmpresa->SetKeyValue(Q_Devolucao->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    try {
        if (VerificaParametrosDevolucaoFinanceira())
            Detalhe->AlteraRegistro(Q_Devolucao);
    } catch (...) {
        CmbEmpresa->SetKeyValue(lembrada);
        throw;
    }
    CmbEmpresa->SetKeyValue(lembrada);
}

// Proposes the highest number found plus one, or 1 when there is none yet. It looks at both
// outbound and entry invoices, since the two share the numbering. Without controlled numbering it
// counts over the species NF and entries of origin D; with it, over the company's own species and
// series.
double TF_Devolucao_Nota_Entrada::ProximoNumeroNota()
{
    core::Owned<db::TQuery> q(new db::TQuery(nullptr));
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    const bool controlada = Q_Parametros->FieldByName(QStringLiteral("CONTROLA_NUMERACAO_NOTA"))->AsFloat() != 0;
    if (!controlada) {
        q->SQL.SetText(QStringLiteral(
            R"(SELECT /*PRG# 1610*/ NVL(MAX(NOTA_SAIDA), 0) + 1 NUMERO FROM (
 SELECT MAX(NOTA_SAIDA) NOTA_SAIDA FROM NORIX_MAT.NOTA_SAIDA
  WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND ESPECIE = 'NF'
 UNION
 SELECT MAX(NOTA_ENTRADA) FROM NORIX_MAT.NOTA_ENTRADA
  WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND ORIGEM = 'D'))"));
        q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(v_codigo_empresa);
    } else {
        const QString serie = Q_Parametros->FieldByName(QStringLiteral("SERIE_DEVOLUCAO_ENTRADA"))->AsString();
        // The condition is appended behind the second half of the union, so it limits only the
        // entry invoices. For series "6" it is left out and entries of all origins count.
        const QString origem = serie == QLatin1String("6") ? QString()
                                                           : QStringLiteral("   AND ORIGEM IN ('D', 'F')\n");
        q->SQL.SetText(QStringLiteral(
            R"(SELECT /*PRG# 1610*/ NVL(MAX(NOTA_SAIDA), 0) + 1 NUMERO FROM (
 SELECT MAX(NOTA_SAIDA) NOTA_SAIDA FROM NORIX_MAT.NOTA_SAIDA
  WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND ESPECIE = :ESPECIE AND SERIE = :SERIE
 UNION
 SELECT MAX(NOTA_ENTRADA) FROM NORIX_MAT.NOTA_ENTRADA
  WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND ESPECIE = :ESPECIE AND SERIE = :SERIE
)")
                       + origem + QStringLiteral(")"));
        q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(v_codigo_empresa);
        q->ParamByName(QStringLiteral("ESPECIE"))->SetValue(
            Q_Parametros->FieldByName(QStringLiteral("ESPECIE_DEVOLUCAO_ENTRADA"))->AsString());
        q->ParamByName(QStringLiteral("SERIE"))->SetValue(serie);
    }
    q->Open();
    double numero = q->FieldByName(QStringLiteral("NUMERO"))->AsFloat();
    // Under controlled numbering (the series of country 55) a number whose last six digits are
    // zero (1000000) is skipped.
    const QString texto = QString::number(qint64(numero));
    // If 999999 is the highest number, the next would be 1000000; its last six digits are zero, so
    // 1000001 is returned. The length test leaves numbers of up to six digits alone.
    if (controlada && texto.length() > 6 && texto.right(6).toLongLong() == 0)
        numero += 1;
    return numero;
}

// Fills a new return before the user sees it. The company is worked out again from the combo,
// because the number, the state and the series all depend on it.
void TF_Devolucao_Nota_Entrada::Q_DevolucaoAfterInsert(db::TDataSet& DataSet)
{
    const double escolhida = CmbEmpresa->KeyValue().toDouble();
    v_codigo_empresa = escolhida > 0 ? escolhida : EmpresaAtual().toDouble();
    const auto campo = [&](const char* nome) { return DataSet.FieldByName(QLatin1String(nome)); };
    for (const char* c : {"NUMERO_NOTA_SAIDA", "DATA_SAIDA", "TIPO_DEVOLUCAO"})
        campo(c)->ReadOnly = false;

    // The number has three sources. With electronic invoices the server function gives it; without
    // controlled numbering, or for country 55, it is calculated here; in the remaining case the
    // field is left as it is.
    if (utiliza_nfe == 1) {
        Q_NumeroNFe->Close();
        Q_NumeroNFe->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(v_codigo_empresa);
        Q_NumeroNFe->ParamByName(QStringLiteral("TIPO"))->SetValue(QStringLiteral("DE"));
        Q_NumeroNFe->Open();
        campo("NUMERO_NOTA_SAIDA")->SetValue(Q_NumeroNFe->FieldByName(QStringLiteral("NUMERO_NOTA"))->Value());
    } else if (Q_Parametros->FieldByName(QStringLiteral("CONTROLA_NUMERACAO_NOTA"))->AsFloat() == 0
               || Q_Parametros->FieldByName(QStringLiteral("CODIGO_PAIS"))->AsFloat() == 55) {
        campo("NUMERO_NOTA_SAIDA")->SetAsFloat(ProximoNumeroNota());
    }

    for (const char* c : {"NUMERO_NOTA_SAIDA", "DATA_SAIDA", "CODIGO_NATUREZA_OPERACAO", "TIPO_DEVOLUCAO",
                          "DESPESAS_ACESSORIAS"})
        campo(c)->ReadOnly = false;

    const core::TDateTime hoje = core::Date();
    // The key is drawn from the sequence at once, so it is known before the record is saved.
    campo("ID_NOTA_DEVOLUCAO")->SetAsFloat(ProximaSequencia(QStringLiteral("NORIX_MAT.SQ_NOTA_DEVOLUCAO")));
    campo("SEQUENCIAL_NOTA_SAIDA")->Clear();
    for (const char* c : {"DATA", "DATA_EMISSAO", "DATA_SAIDA"})
        campo(c)->SetAsDateTime(hoje);
    campo("SERIE")->SetValue(Q_Parametros->FieldByName(QStringLiteral("SERIE_DEVOLUCAO_ENTRADA"))->Value());
    campo("ESPECIE")->SetValue(Q_Parametros->FieldByName(QStringLiteral("ESPECIE_DEVOLUCAO_ENTRADA"))->Value());
    campo("TIPO_FRETE")->SetAsString(QStringLiteral("C"));
    // The company and its state are columns of the joined tables and not of the return. They are
    // filled so that they can be read before the next query, and the insert statement doesn't
    // write them.
    campo("CODIGO_EMPRESA")->SetAsFloat(v_codigo_empresa);
    campo("UF_EMPRESA")->SetValue(BuscaValorCampo(QStringLiteral("NORIX_FIS.EMPRESA"), QStringLiteral("UF"),
                                                  QStringLiteral("CODIGO_EMPRESA"), QString(), v_codigo_empresa));
    // "S" marks a return of materials; on deletion it selects the matching server procedure.
    campo("TIPO_DEVOLUCAO")->SetAsString(QStringLiteral("S"));
    campo("DESPESAS_ACESSORIAS")->SetAsFloat(0);
    campo("DESCONTOS")->SetAsFloat(0);
    campo("DEVOLUCAO_FINANCEIRA_DEFAULT")->SetValue(
        Q_ParametrosMateriais->FieldByName(QStringLiteral("DEVOLUCAO_FINANCEIRA_DEFAULT"))->Value());
}

// The gate for each save. A failed check shows its message and calls core::Abort, which leaves the
// method by exception, so the post does not take place and the record remains open for correction.
// The company is determined anew, since the combo may have changed since the insert.
void TF_Devolucao_Nota_Entrada::Q_DevolucaoBeforePost(db::TDataSet& DataSet)
{
    const auto campo = [&](const char* nome) { return DataSet.FieldByName(QLatin1String(nome)); };
    const auto foca = [](ui::TWinControl* c) {
        if (c->CanFocus())
            c->SetFocus();
    };
    const double escolhida = CmbEmpresa->KeyValue().toDouble();
    v_codigo_empresa = escolhida > 0 ? escolhida : EmpresaAtual().toDouble();
    Q_NotaEntradaParametro->Close();
    Q_NotaEntradaParametro->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(v_codigo_empresa);
    Q_NotaEntradaParametro->Open();

    if (Q_NotaEntradaParametro->FieldByName(QStringLiteral("CODIGO_PAIS_EMPRESA"))->AsFloat() == 5860) {
        // The recipient of a purchase return is its supplier: the fiscal stamp depends on the
        // supplier's entity kind ("E" needs none).
        Q_cliente_fornecedor->Close();
        // The client is passed as 0 to switch the query to its supplier half.
        Q_cliente_fornecedor->ParamByName(QStringLiteral("CODIGO_CLIENTE"))->SetValue(0);
        Q_cliente_fornecedor->ParamByName(QStringLiteral("CODIGO_FORNECEDOR"))->SetValue(campo("CODIGO_FORNECEDOR")->Value());
        Q_cliente_fornecedor->Open();
        if (Q_cliente_fornecedor->FieldByName(QStringLiteral("TIPO_ENTIDADE"))->AsString() != QLatin1String("E")) {
            if (campo("ID_CONTROLE_TIMBRADO")->IsNull()) {
                ui::MessageDlg(QStringLiteral("O Número do Timbrado não foi informado. Por Favor Verifique!"),
                               ui::mtWarning, {ui::mbOK});
                foca(Detalhe->DBETimbrado);
                core::Abort();
            }
            // A missing validity date passes. Otherwise the issue date may not lie after it: valid
            // until 10 March, a return of 10 March is accepted and one of 11 March refused.
            if (!campo("DATA_VALIDADE")->IsNull()
                && campo("DATA_VALIDADE")->AsDateTime() < campo("DATA_EMISSAO")->AsDateTime()) {
                ui::MessageDlg(QStringLiteral("A Data de Emissão da Nota é Maior que a Data de Validade do Número do "
                                              "Timbrado. Por Favor Verifique!"),
                               ui::mtWarning, {ui::mbOK});
                core::Abort();
            }
        }
    }

    const bool nova = DataSet.State() == db::dsInsert;
    // CategoriaPedidoAtiva is asked only for a new return or a changed category. The lookup
    // further down, which checks the kind of category, runs on each save.
    if (nova || campo("SEQUENCIAL_CATEGORIA_PEDIDO")->Value() != campo("SEQUENCIAL_CATEGORIA_PEDIDO")->OldValue()) {
        if (!CategoriaPedidoAtiva(campo("SEQUENCIAL_CATEGORIA_PEDIDO")->AsFloat())) {
            foca(Detalhe->DBEdit7);
            core::Abort();
        }
    }
    // The name comes with the supplier's code from another table, so an empty name means that the
    // code found no supplier.
    if (campo("RAZAO_SOCIAL_FORNECEDOR")->AsString().isEmpty()) {
        ui::MessageDlg(QStringLiteral("Fornecedor inexistente ou inativo!"), ui::mtError, {ui::mbOK});
        core::Abort();
    }
    if (campo("CODIGO_MOTIVO_DEVOLUCAO_COMPRA")->IsNull()) {
        ui::MessageDlg(QStringLiteral("É necessário informar o motivo. Verifique por favor!"), ui::mtError, {ui::mbOK});
        core::Abort();
    }
    // An exclusive lock holds back other sessions that want to write to these tables, while
    // reading goes on. It is therefore taken only where a number could clash: for a new return
    // under electronic invoicing.
    if (utiliza_nfe == 1 && nova) {
        // Held until the save transaction ends: the number from GERAR_NUMERO_NFE stays unique.
        core::Owned<db::TQuery> trava(new db::TQuery(nullptr));
        trava->SetDatabaseName(QStringLiteral("Data_Base"));
        trava->SQL.Add(QStringLiteral("begin"));
        trava->SQL.Add(QStringLiteral("  lock table /*PRG #1610*/ norix_mat.nota_entrada, norix_mat.nota_saida in exclusive mode;"));
        trava->SQL.Add(QStringLiteral("end;"));
        trava->ExecSQL();
    }
    // The lookup is used as a test: an invalid variant means that no row met the conditions.
    // Allowed are active categories with operation D, and those with operation O that are marked
    // as a shipment for storage.
    if (!BuscaValorCampo(QStringLiteral("norix_ven.categoria_pedido"), QStringLiteral("descricao"),
                         QStringLiteral("sequencial_categoria_pedido"),
                         QStringLiteral("ativa = 1 and ((operacao = 'D') or ((operacao = 'O') and "
                                        "(nvl(remessa_armazenagem,0) = 1))) "),
                         campo("SEQUENCIAL_CATEGORIA_PEDIDO")->Value()).isValid()) {
        ui::Application->MessageBox(QStringLiteral("A categoria informada não é uma categoria de devolução!"), Titulo,
                                    ui::MB_OK | ui::MB_ICONERROR);
        core::Abort();
    }
    // The financial field is required from this issue date on. A return of 31 December 2017 may be
    // saved without it, one of 1 January 2018 may not.
    const core::TDateTime corte = core::TDateTime::fromDate(2018, 1, 1);
    if (campo("DEVOLUCAO_FINANCEIRA_DEFAULT")->AsString().isEmpty()
        && campo("DATA_EMISSAO")->AsDateTime() >= corte) {
        ui::Application->MessageBox(QStringLiteral("Atenção! É obrigatório informar o campo Financeiro. Por favor verifique!"),
                                    Titulo, ui::MB_OK | ui::MB_ICONERROR);
        core::Abort();
    }
    // Comes after all the checks, so a refused record is not recalculated.
    Detalhe->RecalculaIcms(false);
}

void TF_Devolucao_Nota_Entrada::Q_DevolucaoAfterPost(db::TDataSet& DataSet)
{
    // A changed item still being edited is posted along with its header, so the edit isn't left
    // open. Only the edit state is handled; an item being inserted is left alone.
    if (Detalhe->Q_Item->State() == db::dsEdit)
        Detalhe->Q_Item->Post();
    // After a post, DBEdit1 and the supplier button are closed to changes.
    Detalhe->DBEdit1->SetReadOnly(true);
    Detalhe->b_fornecedor->SetEnabled(false);
}

// Runs when the dataset itself deletes a row. The server procedure is executed at once, while the
// row's own DELETE waits with the cached updates. B_ExcluiClick doesn't come through here; it
// calls another procedure directly.
void TF_Devolucao_Nota_Entrada::Q_DevolucaoBeforeDelete(db::TDataSet& DataSet)
{
    core::Owned<db::TQuery> q(new db::TQuery(nullptr));
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL.SetText(QStringLiteral(
        "BEGIN NORIX_MAT.PKG_ENTRADA_NOTA_DEVOLUCAO.EXCLUIR_PEDIDO_DEVOLUCAO(:ID_NOTA_DEVOLUCAO); END;"));
    q->ParamByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->SetValue(DataSet.FieldByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->Value());
    q->ExecSQL();
}

void TF_Devolucao_Nota_Entrada::B_ExcluiClick(core::TObject* Sender)
{
    if (Q_Devolucao->IsEmpty())
        return;
    // The disabled button is not the check: the rights and the invoice's status are read again
    // here, so no other path (shortcut, a stale row) deletes a fiscal document.
    if (LeDireitosUsuario().NO_Delete) {
        ui::MessageDlg(QStringLiteral("Usuário sem permissão para excluir o registro!"), ui::mtWarning, {ui::mbOK});
        core::Abort();
    }
    const QVariant notaSaida = Q_Devolucao->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value();
    // The status is read from the table and not from the listed row, which may be older than the
    // last change to the invoice.
    const QString situacao = BuscaValorCampo(QStringLiteral("NORIX_MAT.NOTA_SAIDA"), QStringLiteral("SITUACAO"),
                                             QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), QString(), notaSaida).toString();
    if (NotaFechada(situacao)) {
        ui::MessageDlg(QStringLiteral("Devolução com nota emitida, cancelada ou denegada não pode ser excluída!"),
                       ui::mtWarning, {ui::mbOK});
        core::Abort();
    }
    if (ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // The type of the return chooses between the two server procedures; what is not "S" goes to
    // the one for cattle.
    const bool materiais = Q_Devolucao->FieldByName(QStringLiteral("TIPO_DEVOLUCAO"))->AsString() == QLatin1String("S");
    core::Owned<db::TQuery> q(new db::TQuery(nullptr));
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL.Add(QStringLiteral("BEGIN"));
    q->SQL.Add(materiais
                   ? QStringLiteral("NORIX_MAT.PKG_NOTA_DEVOLUCAO.CANCELAR_DEVOLUCAO( :sequencial_nota_saida, :id_nota_devolucao  );")
                   : QStringLiteral("NORIX_MAT.PKG_NOTA_DEVOLUCAO.CANCELAR_DEVOLUCAO_GADO( :sequencial_nota_saida, :id_nota_devolucao  );"));
    // The commit belongs to the block itself, so the deletion is final as soon as the call
    // returns. If the procedure raises an error, the commit is not reached.
    q->SQL.Add(QStringLiteral("Commit; "));
    q->SQL.Add(QStringLiteral("END;"));
    q->ParamByName(QStringLiteral("sequencial_nota_saida"))->SetValue(notaSaida);
    q->ParamByName(QStringLiteral("id_nota_devolucao"))->SetValue(
        Q_Devolucao->FieldByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->Value());
    q->ExecSQL();
    // The row was removed on the server, behind the dataset's back, so the list has to be read
    // again.
    AtualizaQuery();
}

// Compares the outbound invoice with its sales order, product by product, and stops at the first
// problem with a message. An invoice without an order gives no rows and passes. Products without a
// material code are left out by the query. The invoice's quantity is the plain one for unit type
// 'P' and the number of boxes for the others.
bool TF_Devolucao_Nota_Entrada::VerificaExpedicaoPedido()
{
    core::Owned<db::TQuery> q(new db::TQuery(nullptr));
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL.SetText(QStringLiteral(
        R"(SELECT /*PRG# 1610*/ PR.CODIGO_PRODUTO, IP.QUANTIDADE QTDE_PEDIDO,
       DECODE(PR.TIPO_UNIDADE_MEDIDA, 'P', ITS.QUANTIDADE, ITS.QUANTIDADE_CAIXA) QTDE_NOTA,
       P.EXPEDIDO, P.SEQUENCIAL_PEDIDO, NS.NOTA_SAIDA, P.DATA_EMISSAO, P.SEQUENCIAL_ROMANEIO
  FROM NORIX_MAT.NOTA_SAIDA NS, NORIX_VEN.PEDIDO P, NORIX_MAT.ITEM_SAIDA ITS,
       NORIX_VEN.ITEM_PEDIDO IP, NORIX_VEN.PRODUTO PR
 WHERE NS.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA
   AND P.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO
   AND ITS.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA
   AND IP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO
   AND IP.SEQUENCIAL_PRODUTO = ITS.SEQUENCIAL_PRODUTO
   AND PR.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO
   AND PR.CODIGO_MATERIAL IS NOT NULL)"));
    q->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(
        Q_Devolucao->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value());
    q->Open();
    const auto texto = [&](const char* c) { return q->FieldByName(QLatin1String(c))->AsString(); };
    for (q->First(); !q->Eof(); q->Next()) {
        // The shipment has to be closed before quantities are compared, as they could still
        // change.
        if (q->FieldByName(QStringLiteral("EXPEDIDO"))->AsFloat() != 1) {
            ui::MessageDlg(QStringLiteral("É necessário encerrar a Expedição do Pedido ") + texto("SEQUENCIAL_PEDIDO")
                               + QStringLiteral("/ NF ") + texto("NOTA_SAIDA") + QStringLiteral(" Romaneio ")
                               + texto("SEQUENCIAL_ROMANEIO") + QStringLiteral("."),
                           ui::mtWarning, {ui::mbOK});
            return false;
        }
        // The two must be equal in both directions: 10 ordered against 8 on the invoice stops it,
        // and so does 8 against 10.
        if (q->FieldByName(QStringLiteral("QTDE_NOTA"))->AsFloat() != q->FieldByName(QStringLiteral("QTDE_PEDIDO"))->AsFloat()) {
            ui::MessageDlg(QStringLiteral("Existe diferena entre a quantidade devolvida e a quantidade expedida para o produto ")
                               + texto("CODIGO_PRODUTO") + QLatin1Char('\r') + QStringLiteral("Quantidade Expedida: ")
                               + texto("QTDE_PEDIDO") + QStringLiteral(" Quantidade Devolvida: ") + texto("QTDE_NOTA")
                               + QStringLiteral(".") + QLatin1Char('\r')
                               + QStringLiteral("Para continuar é preciso ajustar a expedição do Romaneio ")
                               + texto("SEQUENCIAL_ROMANEIO") + QStringLiteral(" da Data ") + texto("DATA_EMISSAO")
                               + QStringLiteral("."),
                           ui::mtWarning, {ui::mbOK});
            return false;
        }
    }
    return true;
}

// Needs a row with an electronic invoice and a passed shipment check. The keys are read beforehand
// because the list is queried again after the manager closes.
void TF_Devolucao_Nota_Entrada::b_eDocClick(core::TObject* Sender)
{
    if (Q_Devolucao->IsEmpty() || Q_Devolucao->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->IsNull()) {
        ui::MessageDlg(QStringLiteral("Nenhum Documento Selecionado ou Documento Não Possui Uma NFe Correspondente!"),
                       ui::mtInformation, {ui::mbOK});
        core::Abort();
    }
    if (!VerificaExpedicaoPedido())
        return;
    const QVariant id = Q_Devolucao->FieldByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->Value();
    const QVariant nota = Q_Devolucao->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->Value();
    // The list waits, untouchable, while the manager works on its row.
    const auto habilita = [this](bool sim) {
        for (ui::TControl* c : std::initializer_list<ui::TControl*>{ToolBar1, Panel1, DBGrid1})
            c->SetEnabled(sim);
    };
    // Goes back to the row by its key, not its position, since the new query may return it
    // elsewhere or in another order. The controls are enabled only after that.
    const auto reabilita = [&] {
        Q_Devolucao->Locate(QStringLiteral("ID_NOTA_DEVOLUCAO"), id);
        habilita(true);
    };
    habilita(false);
    try {
        ui::Application->CreateForm(F_eDoc);
        // Frees the manager's form at the end of the try block, by return or by exception, so it
        // is gone before the controls are enabled again and the list is reopened.
        struct Libera {
            ~Libera() { core::FreeAndNil(F_eDoc); }
        } libera;
        F_eDoc->gerenciarNFe(nota.toInt());
    } catch (...) {
        reabilita();
        throw;
    }
    // The manager may have changed the invoice's state, on which the row's colour and its place in
    // the filter depend.
    Q_Devolucao->Close();
    Q_Devolucao->Open();
    reabilita();
}

void TF_Devolucao_Nota_Entrada::eDoc1Click(core::TObject* Sender)
{
    b_eDoc->Click();
}

// Lets the invoice be printed only if materials that work with lots of validity have one entered.
// The check looks at the current row; the range in the dialog can then be changed by the user.
void TF_Devolucao_Nota_Entrada::b_imprime_notaClick(core::TObject* Sender)
{
    const QVariant id = Q_Devolucao->FieldByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->Value();
    core::Owned<db::TQuery> q(new db::TQuery(nullptr));
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL.SetText(QStringLiteral(
        R"(SELECT /*PRG# 1610*/ DISTINCT M.UTILIZA_LOTE_VALIDADE
  FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO I, NORIX_MAT.MATERIAL M,
       NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E, NORIX_MAT.NOTA_DEVOLUCAO D
 WHERE M.CODIGO_MATERIAL = I.CODIGO_MATERIAL
   AND E.ID_ENTRADA_NOTA_DEVOLUCAO = I.ID_ENTRADA_NOTA_DEVOLUCAO
   AND D.ID_NOTA_DEVOLUCAO = E.ID_NOTA_DEVOLUCAO
   AND D.ID_NOTA_DEVOLUCAO = :ID_NOTA_DEVOLUCAO)"));
    q->ParamByName(QStringLiteral("ID_NOTA_DEVOLUCAO"))->SetValue(id);
    q->Open();
    bool usaLote = false;
    // The query returns each distinct setting once, so a return with mixed materials gives several
    // rows; a single "S" among them is enough.
    for (q->First(); !q->Eof(); q->Next())
        usaLote = usaLote || q->FieldByName(QStringLiteral("UTILIZA_LOTE_VALIDADE"))->AsString() == QLatin1String("S");
    if (usaLote) {
        Q_Lote->Close();
        Q_Lote->ParamByName(QStringLiteral("id_nota_devolucao"))->SetValue(id);
        Q_Lote->Open();
        // The test passes as soon as one item of the return has a lot.
        if (Q_Lote->IsEmpty()) {
            ui::MessageDlg(QStringLiteral("Informe o lote de validade antes de Imprimir!!"), ui::mtWarning, {ui::mbOK});
            core::Abort();
        }
    }
    {
        ui::Application->CreateForm(F_Devolucao_Nota_Entrada_Impressao);
        // The destructor frees the dialog at the end of this block, also after an exception, and
        // thus before the list is read again.
        struct Libera {
            ~Libera() { core::FreeAndNil(F_Devolucao_Nota_Entrada_Impressao); }
        } libera;
        // The range starts on the note the user right-clicked.
        const double numero = Q_Devolucao->FieldByName(QStringLiteral("NUMERO_NOTA_SAIDA"))->AsFloat();
        // Both ends of the range get the same number, so without a change exactly that one number
        // is covered.
        F_Devolucao_Nota_Entrada_Impressao->CurrencyEdit1->SetValue(numero);
        F_Devolucao_Nota_Entrada_Impressao->CurrencyEdit2->SetValue(numero);
        F_Devolucao_Nota_Entrada_Impressao->ShowModal();
    }
    Q_Devolucao->Close();
    Q_Devolucao->Open();
}

// The three flags come from the last run of CmbEmpresaExit. Only when all of them are 1 is
// cancelling refused here and the user sent to the separate issuer.
void TF_Devolucao_Nota_Entrada::b_cancelaClick(core::TObject* Sender)
{
    if (utiliza_nfe == 1 && tipo_ambiente == 1 && tipo_emissor == 1) {
        ui::MessageDlg(QStringLiteral("Para cancelar a(s) nota(s) selecionada(s) utilize o Emissor Norix."),
                       ui::mtInformation, {ui::mbOK});
        return;
    }
    // The dialog receives this form's query and grid and so works on the live list. It is modal,
    // and the local object below frees it when the method ends.
    F_Devolucao_Nota_Entrada_Cancela =
        core::Create<TF_Devolucao_Nota_Entrada_Cancela>(ui::Application, Q_Devolucao, DBGrid1);
    struct Libera {
        ~Libera() { core::FreeAndNil(F_Devolucao_Nota_Entrada_Cancela); }
    } libera;
    F_Devolucao_Nota_Entrada_Cancela->ShowModal();
}

// Shows the return's outbound invoice by driving the list form for loose invoices: it loads the
// one invoice and then presses that form's own button for changing.
void TF_Devolucao_Nota_Entrada::SpeedButton1Click(core::TObject* Sender)
{
    core::Owned<TF_Nota_Avulsa> lista(core::Create<TF_Nota_Avulsa>(this));
    F_Nota_Avulsa = lista.get();
    // Locals are destroyed in reverse order, so the global pointer is cleared first and the form
    // freed after that. The pointer thus never refers to a form that is gone.
    struct Esquece {
        ~Esquece() { F_Nota_Avulsa = nullptr; }
    } esquece;
    if (!lista->AbreNota(Q_Devolucao->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value(),
                         Q_Devolucao->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value()))
        return;
    // Creating another invoice is taken off the detail form, button and menu item alike, since it
    // was opened for this one document.
    lista->Detalhe->B_Novo->SetVisible(false);
    lista->Detalhe->Novo1->SetVisible(false);
    lista->B_Altera->Click();
}
