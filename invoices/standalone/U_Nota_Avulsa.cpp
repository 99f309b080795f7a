/*
 * Lists a company's manually issued outgoing invoices and starts the work done on them. Opening
 * the list query drives the window: just before it opens, the ticked situations go to a key list
 * and the company and dates to the parameters, and after each scroll the current invoice decides
 * which actions are enabled. Adding, changing and deleting pass to one reused detail window that
 * works on the same dataset; edits are cached and saved by statements built in the constructor.
 * FormCreate has to run before those actions, as it creates the detail window. Releasing for
 * reprint writes straight to the table, so the list is reopened afterwards.
 */
#include "invoices/standalone/U_Nota_Avulsa.h"
#include "invoices/standalone/U_Rel_Nota_Avulsa_Certificado_Inspecao.h"
#include "invoices/standalone/U_Nota_Avulsa_Comum.h"

#include "edoc/U_eDoc.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "invoices/load/U_nota_faturada.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe.h"
#include "core/Exceptions.h"
#include "platform/data/DisabledControls.h"
#include "platform/data/TDatabase.h"

TF_Nota_Avulsa* F_Nota_Avulsa = nullptr;

using namespace U_NORIX;
using namespace nota_avulsa;

namespace {

// Every column of the record is written on insert, all but the key on change; VALOR_ICMS_ST too,
// as the totals of the lines put it into the row.
const char* const ColunasNota[] = {
    "SEQUENCIAL_LANCAMENTO", "NOTA_SAIDA", "SEQUENCIAL_PEDIDO", "CODIGO_FORNECEDOR", "CODIGO_EMPRESA", "ESPECIE",
    "SERIE", "DATA_SAIDA", "DATA_EMISSAO", "TOTAL_PRODUTOS", "VALOR_TOTAL", "OBSERVACOES", "DESCONTO", "FRETE",
    "DESPESAS_ACESSORIAS", "OBSERVACOES_LIVROS_FISCAIS", "OBSERVACOES_CORPO", "OBSERVACOES_ADICIONAIS",
    "QUANTIDADE_VOLUMES", "ESPECIE_VOLUMES", "MARCA", "SITUACAO", "PRORROGACAO_VENCIMENTO", "SEQUENCIAL_ROMANEIO",
    "TIPO_FRETE", "SEQUENCIAL_TIPO_TRANSFERENCIA", "NUMERO_LIVROS", "CODIGO_EMPRESA_ORIGEM", "SEQUENCIAL_DISPLAY",
    "CODIGO_CLIENTE", "DATA_CANCELAMENTO", "USUARIO_CANCELAMENTO", "SEQUENCIAL_TRANSPORTADORA",
    "SEQUENCIAL_CATEGORIA_PEDIDO", "PESO_BRUTO", "PESO_LIQUIDO", "ORIGEM", "PLACA_VEICULO", "UF_PLACA",
    "ID_PROPRIEDADE_RURAL", "NOTA_MANUAL", "VALOR_IPI", "ALIQUOTA_FRETE", "ID_ESPECIE_COBRANCA",
    "SEQUENCIAL_CONDICAO_PAGAMENTO", "SELO_FISCAL", "UF", "NUMERO_COMPLEMENTO", "CODIGO_INDICE",
    "ID_NOTA_FISCAL_REFERENCIA", "SEQUENCIAL_PDV", "NUMERO_CUPOM_FISCAL", "DATA_EMISSAO_CUPOM_FISCAL",
    "CHAVE_ACESSO_NFE", "CODIGO_ATIVIDADE_SERVICO", "ID_PESAGEM", "FINALIDADE_EMISSAO", "DESCONTO_VALOR",
    "SEQUENCIAL_PORTO", "VALOR_ICMS_ST"};

// Gives the bind expression of a column, used for both the INSERT values and the UPDATE
// assignments. PRORROGACAO_VENCIMENTO and VALOR_IPI are stored as 0 when the row holds null; the
// other columns pass their null on. So FRETE gives ":FRETE", and VALOR_IPI gives "NVL(:VALOR_IPI,
// 0)".
QString ValorColuna(const char* coluna)
{
    const QString nome = QLatin1String(coluna);
    if (nome == QLatin1String("PRORROGACAO_VENCIMENTO") || nome == QLatin1String("VALOR_IPI"))
        return QStringLiteral("NVL(:") + nome + QStringLiteral(", 0)");
    return QLatin1Char(':') + nome;
}

// The list: the company's stand-alone invoices of the period, by the situations checked (key list
// 0). AbreNota switches the period and the situations off and the one invoice on.
const char* const SqlNotaSaida = R"(SELECT /*PRG #4486*/ T.*
  FROM (SELECT NOTA_SAIDA.*,
               CASE WHEN NOTA_SAIDA.SITUACAO IS NOT NULL THEN NOTA_SAIDA.SITUACAO
                    WHEN EXISTS (SELECT 1 FROM NORIX_MAT.NOTA_SAIDA_DIVERGENCIA DV
                                  WHERE DV.SEQUENCIAL_NOTA_SAIDA = NOTA_SAIDA.SEQUENCIAL_NOTA_SAIDA) THEN 'D'
                    ELSE 'P' END SITUACAO_NOTA,
               SUBSTR(NOTA_SAIDA.OBSERVACOES_CORPO, 1, 250) OBS_CORPO,
               C.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, C.CGC CGC_CLIENTE, C.UF ESTADO_CLIENTE,
               C.ENDERECO || ' ' || C.NUMERO ENDERECO_CLIENTE, CID.NOME CIDADE_CLIENTE, C.BAIRRO BAIRRO_CLIENTE,
               C.CEP CEP_CLIENTE, C.INSCRICAO_ESTADUAL INSCRICAO_CLIENTE,
               C.ENDERECO_COBRANCA || ' ' || C.NUMERO_COBRANCA ENDERECO_COBRANCA_CLIENTE,
               C.CEP_COBRANCA CEP_COBRANCA_CLIENTE, C.SUFRAMA, C.VALIDADE_SUFRAMA DATA_VALIDADE_SUFRAMA,
               C.ORGAO_PUBLICO,
               NVL(NOTA_SAIDA.ID_CUPOM, 0) NOTA_PDV,
               CP.OPERACAO, CP.DESCRICAO DESCRICAO_CATEGORIA, CP.NOTA_COMPLEMENTO, CP.NFE_PRODUTOR_RURAL,
               TR.RAZAO_SOCIAL RAZAO_SOCIAL_TRANSPORTADORA,
               PR.DESCRICAO,
               CPG.CODIGO_CONDICAO_PAGAMENTO, CPG.DESCRICAO DESCRICAO_CONDICAO_PAGAMENTO,
               EC.DESCRICAO DESCRICAO_ESPECIE_COBRANCA,
               PE.NUMERO_PEDIDO, PE.DATA_EMISSAO EMISSAO_PEDIDO,
               IX.DESCRICAO DESCRICAO_INDICE,
               CASE WHEN F.CGC IS NOT NULL THEN F.UF ELSE C.UF END UF_CLIENTE_FORNECEDOR,
               E.UF UF_EMPRESA, NVL(E.INCIDE_ISS, 0) INCIDE_ISS, E.RAMO_ATIVIDADE,
               (SELECT COUNT(*) FROM NORIX_MAT.TRANSFERENCIA TF
                 WHERE TF.SEQUENCIAL_NOTA_SAIDA = NOTA_SAIDA.SEQUENCIAL_NOTA_SAIDA) TRANSFERENCIA,
               NR.NOTA_SAIDA NUMERO_NOTA_REFERENCIADA, NR.ESPECIE ESPECIE_REFERENCIADA,
               NR.SERIE SERIE_REFERENCIADA, NR.DATA_EMISSAO DATA_EMISSAO_REFERENCIADA,
               PDV.CODIGO_PDV, PDV.NOME NOME_PDV,
               SUBSTR(CASE WHEN NFE.SITUACAO IS NOT NULL AND NFE.EMITENTE = 0
                           THEN NORIX_NFE.DESCRICAO_SITUACAO(NFE.SITUACAO, 'NF')
                           ELSE NORIX_NFE.DESCRICAO_SITUACAO(NOTA_SAIDA.SITUACAO, 'NS') END, 1, 255) DESC_SITUACAO,
               CASE WHEN NFE.SITUACAO IS NOT NULL AND NFE.EMITENTE = 0
                    THEN NORIX_NFE.DESCRICAO_FORMA_EMISSAO(NVL(NFE.FORMA_EMISSAO, 1)) END DESC_FORMA_EMISSAO,
               NVL(MDN.CODIGO, MDC.CODIGO) MODELO_DOCUMENTO,
               CASE WHEN MDN.ID_MODELO_DOCUMENTO_EFD IS NOT NULL THEN MDN.VALIDA_CFOP ELSE MDC.VALIDA_CFOP END VALIDA_CFOP,
               NFE.USUARIO_CRIACAO || ' ' || TO_CHAR(NFE.DATA_CRIACAO, 'DD/MM/YYYY HH:MI') CRIACAO,
               CA.DESCRICAO DESCRICAO_COD_ATIVIDADE,
               PO.DESCRICAO DESC_PORTO
          FROM NORIX_MAT.NOTA_SAIDA NOTA_SAIDA
          LEFT JOIN NORIX_FIN.CLIENTE C ON C.CODIGO_CLIENTE = NOTA_SAIDA.CODIGO_CLIENTE
          LEFT JOIN NORIX_FIN.CEP CE ON CE.CEP = C.CEP
          LEFT JOIN NORIX_FIN.CIDADE CID ON CID.CODIGO_CIDADE = CE.CODIGO_CIDADE
          LEFT JOIN NORIX_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = NOTA_SAIDA.SEQUENCIAL_CATEGORIA_PEDIDO
          LEFT JOIN NORIX_VEN.TRANSPORTADORA TR ON TR.SEQUENCIAL_TRANSPORTADORA = NOTA_SAIDA.SEQUENCIAL_TRANSPORTADORA
          LEFT JOIN NORIX_VEN.V_PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = NOTA_SAIDA.ID_PROPRIEDADE_RURAL
          LEFT JOIN NORIX_VEN.CONDICAO_PAGAMENTO CPG
            ON CPG.SEQUENCIAL_CONDICAO_PAGAMENTO = NOTA_SAIDA.SEQUENCIAL_CONDICAO_PAGAMENTO
          LEFT JOIN NORIX_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = NOTA_SAIDA.ID_ESPECIE_COBRANCA
          LEFT JOIN NORIX_VEN.PEDIDO PE ON PE.SEQUENCIAL_PEDIDO = NOTA_SAIDA.SEQUENCIAL_PEDIDO
          LEFT JOIN NORIX_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = NOTA_SAIDA.CODIGO_FORNECEDOR
          LEFT JOIN NORIX_FIN.PDV PDV ON PDV.SEQUENCIAL_PDV = NOTA_SAIDA.SEQUENCIAL_PDV
          LEFT JOIN NORIX_NFE.NOTA_FISCAL NFE ON NFE.ID_NOTA_FISCAL = NOTA_SAIDA.ID_NOTA_FISCAL
          LEFT JOIN NORIX_FIS.MODELO_DOCUMENTO_EFD MDN ON MDN.ID_MODELO_DOCUMENTO_EFD = NFE.ID_MODELO_DOCUMENTO_EFD
          LEFT JOIN NORIX_FIS.MODELO_DOCUMENTO_EFD MDC ON MDC.ID_MODELO_DOCUMENTO_EFD = CP.ID_MODELO_DOCUMENTO_EFD
          LEFT JOIN NORIX_MAT.NOTA_SAIDA NR ON NR.ID_NOTA_FISCAL = NOTA_SAIDA.ID_NOTA_FISCAL_REFERENCIA
          LEFT JOIN NORIX_MAT.CODIGO_ATIVIDADE CA ON CA.CODIGO = NOTA_SAIDA.CODIGO_ATIVIDADE_SERVICO
          LEFT JOIN NORIX_VEN.PORTO PO ON PO.SEQUENCIAL_PORTO = NOTA_SAIDA.SEQUENCIAL_PORTO
          JOIN NORIX_FIN.INDICE IX ON IX.CODIGO_INDICE = NOTA_SAIDA.CODIGO_INDICE
          JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = NOTA_SAIDA.CODIGO_EMPRESA
         WHERE NOTA_SAIDA.ORIGEM = 'M'
           AND NOTA_SAIDA.CODIGO_EMPRESA = :EMPRESA
/*PERIODO(I)*/
           AND NOTA_SAIDA.DATA_EMISSAO BETWEEN :DATA_INICIAL AND :DATA_FINAL
/*PERIODO(F)*/
/*NOTA(R)
           AND NOTA_SAIDA.SEQUENCIAL_NOTA_SAIDA = ::SEQUENCIAL_NOTA_SAIDA
NOTA(R)*/
       ) T
/*SITUACAO(I)*/
 WHERE T.SITUACAO_NOTA IN (SELECT CI.CARACTER FROM NORIX.CLAUSULA_IN CI WHERE CI.CHAVE = 0)
/*SITUACAO(F)*/
 ORDER BY T.DATA_EMISSAO DESC, NOTA_SAIDA DESC)";


} // namespace

// Builds the controls, the query texts, the save statements and the event links in code. Nothing
// is opened here, because the company and the dates that filter the list have no values until
// FormShow or AbreNota sets them.
TF_Nota_Avulsa::TF_Nota_Avulsa(core::TComponent* owner) : TF_EntryGrid2(owner)
{
    SetName(QStringLiteral("F_Nota_Avulsa"));
    SetCaption(QStringLiteral("Nota Fiscal de Saída Manual"));
    SetClientWidth(1130);
    SetClientHeight(480);

    // These controls come from the base window and are not offered here. They are hidden rather
    // than destroyed, so base code that refers to them still finds them.
    B_Print->SetVisible(false);
    Imprime1->SetVisible(false);
    Permisses1->SetVisible(false);
    ToolButton1 = CriaSeparador(this, ToolBar1, QStringLiteral("ToolButton1"));
    B_Localiza = CriaBotao(this, ToolBar1, QStringLiteral("B_Localiza"), QStringLiteral("&Localiza"),
                           QStringLiteral("Localiza um registro"), 67, 26);
    b_eDoc = CriaBotao(this, ToolBar1, QStringLiteral("b_eDoc"), QStringLiteral("e&Doc"),
                       QStringLiteral("Abrir gerenciador eDoc"), 67, 26);
    b_eDoc->Font()->SetStyle(ui::fsBold);
    b_eDoc->Font()->SetColor(ui::clNavy);
    Localiza1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("Localiza1"), QStringLiteral("Localiza"),
                             QStringLiteral("Ctrl+L"));
    eDoc1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("eDoc1"), QStringLiteral("eDoc"), QStringLiteral("Ctrl+D"));
    N4 = CriaItemMenu(this, PopupMenu1, QStringLiteral("N4"), QStringLiteral("-"));
    LiberaImpressao1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("LiberaImpressao1"),
                                    QStringLiteral("Libera para nova impressão"));

    B_Novo->OnClick = ui::Method(this, &TF_Nota_Avulsa::B_NovoClick);
    B_Localiza->OnClick = ui::Method(this, &TF_Nota_Avulsa::B_LocalizaClick);
    Localiza1->OnClick = ui::Method(this, &TF_Nota_Avulsa::Localiza1Click);
    b_eDoc->OnClick = ui::Method(this, &TF_Nota_Avulsa::b_eDocClick);
    eDoc1->OnClick = ui::Method(this, &TF_Nota_Avulsa::eDoc1Click);
    LiberaImpressao1->OnClick = ui::Method(this, &TF_Nota_Avulsa::SpeedButton1Click);
    Cancela1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("&Cancela nota"));
    Cancela1->OnClick = ui::Method(this, &TF_Nota_Avulsa::b_cancelaClick);
    Boletos1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("Boletos1"), QStringLiteral("Imprime &boletos"));
    Boletos1->OnClick = ui::Method(this, &TF_Nota_Avulsa::b_imprime_boletoClick);

    // Lists just the companies for which PERMISSAO_EMPRESA returns 1. ORDER BY 2 sorts by the
    // label, which starts with the code padded to two digits, so company 2 ("02") comes before
    // company 10.
    Q_Empresa = CriaQuery(this, QStringLiteral("Q_Empresa"), QStringLiteral(
        R"(SELECT /*PRG #4486*/ CODIGO_EMPRESA,
       '(' || TO_CHAR(CODIGO_EMPRESA, '09') || ') ' || RAZAO_SOCIAL RAZAO_SOCIAL,
       UF, CIDADE || ' - ' || UF CIDADE, RAZAO_SOCIAL NOME_EMPRESA
  FROM NORIX_FIS.EMPRESA
 WHERE NORIX.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1
 ORDER BY 2)"));
    DS_Empresa = CriaFonte(this, QStringLiteral("DS_Empresa"), Q_Empresa);

    Panel1 = CriaPainel(this, this, QStringLiteral("Panel1"), ui::alTop, 82);
    Label1 = CriaLabel(this, Panel1, QStringLiteral("Label1"), QStringLiteral("Empresa"), 10, 8);
    // The combo has no data field of its own, only a list source. The chosen company is read later
    // from the current row of Q_Empresa, not from the combo's key, so a choice takes effect by
    // moving that row.
    combo_empresas = CriaLookupCombo(this, Panel1, QStringLiteral("combo_empresas"), 10, 24, 360, nullptr, {}, DS_Empresa,
                                     QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("RAZAO_SOCIAL"));
    Label2 = CriaLabel(this, Panel1, QStringLiteral("Label2"), QStringLiteral("Período"), 10, 52);
    ADTDataInicial = CriaDateEdit<ui::TDateEdit>(this, Panel1, QStringLiteral("ADTDataInicial"), 60, 49, 100);
    Label3 = CriaLabel(this, Panel1, QStringLiteral("Label3"), QStringLiteral("a"), 168, 52);
    ADTDataFinal = CriaDateEdit<ui::TDateEdit>(this, Panel1, QStringLiteral("ADTDataFinal"), 182, 49, 100);
    Label4 = CriaLabel(this, Panel1, QStringLiteral("Label4"), QStringLiteral("Situação"), 400, 8);
    // The captions given here last until FormShow replaces them with the database's descriptions.
    // Open, divergent and in-emission invoices start ticked, so the first list shows the ones
    // still in progress.
    CkbAbertas = CriaCheckBox(this, Panel1, QStringLiteral("CkbAbertas"), QStringLiteral("* Abertas"), 400, 26, 130, true);
    CkbDivergentes = CriaCheckBox(this, Panel1, QStringLiteral("CkbDivergentes"), QStringLiteral("* Divergente"),
                                  540, 26, 130, true);
    CkbEmEmissao = CriaCheckBox(this, Panel1, QStringLiteral("CkbEmEmissao"), QStringLiteral("* Em Emissão"),
                                680, 26, 130, true);
    CkbEmitidas = CriaCheckBox(this, Panel1, QStringLiteral("CkbEmitidas"), QStringLiteral("* Emitida"), 400, 52, 130);
    CkbCanceladas = CriaCheckBox(this, Panel1, QStringLiteral("CkbCanceladas"), QStringLiteral("* Cancelada"),
                                 540, 52, 130);
    CkbDenegadas = CriaCheckBox(this, Panel1, QStringLiteral("CkbDenegadas"), QStringLiteral("* Denegada"),
                                680, 52, 130);
    Label5 = CriaLabel(this, Panel1, QStringLiteral("Label5"), QString(), 830, 52);
    Label5->Font()->SetColor(ui::clRed);
    Label5->SetVisible(false);

    Q_Nota_Saida = CriaQuery(this, QStringLiteral("Q_Nota_Saida"), QLatin1String(SqlNotaSaida));
    // The types are fixed in advance because a value may be missing when the query opens:
    // EmpresaSelecionada returns an empty variant when there is no company row, and an empty
    // variant carries no type.
    Q_Nota_Saida->ParamByName(QStringLiteral("EMPRESA"))->DataType = db::ftFloat;
    Q_Nota_Saida->ParamByName(QStringLiteral("DATA_INICIAL"))->DataType = db::ftDateTime;
    Q_Nota_Saida->ParamByName(QStringLiteral("DATA_FINAL"))->DataType = db::ftDateTime;
    // Edits stay in the dataset until they are applied, and then go through Upd_Nota_Saida. The
    // list joins many tables and computes columns, so the save statements name NOTA_SAIDA and its
    // own columns explicitly.
    Q_Nota_Saida->CachedUpdates = true;
    Upd_Nota_Saida = CriaComponente<db::TUpdateSQL>(this, nullptr, QStringLiteral("Upd_Nota_Saida"));
    {
        // ColunasNota leaves the key out, so it is put first in the INSERT lists here and stays
        // out of the UPDATE assignments. Columns and values are matched by position, so both lists
        // must grow together.
        QStringList colunas{QStringLiteral("SEQUENCIAL_NOTA_SAIDA")};
        QStringList valores{QStringLiteral(":SEQUENCIAL_NOTA_SAIDA")};
        QStringList atribuicoes;
        // Each column adds one entry to all three lists. FRETE adds "FRETE", ":FRETE" and "FRETE =
        // :FRETE"; VALOR_IPI adds "VALOR_IPI = NVL(:VALOR_IPI, 0)" to the assignments. A column
        // missing from ColunasNota is shown by the list but not saved, and a name added there must
        // also be a field of the list query.
        for (const char* c : ColunasNota) {
            colunas << QLatin1String(c);
            valores << ValorColuna(c);
            atribuicoes << QLatin1String(c) + QStringLiteral(" = ") + ValorColuna(c);
        }
        Upd_Nota_Saida->InsertSQL.SetText(QStringLiteral("INSERT /*PRG #4486*/ INTO NORIX_MAT.NOTA_SAIDA (")
                                          + colunas.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                                          + valores.join(QStringLiteral(", ")) + QLatin1Char(')'));
        // The row is found by the key as it was read, through the OLD_ parameter, and no other old
        // value is compared. All the listed columns are written, whether or not the user changed
        // them.
        Upd_Nota_Saida->ModifySQL.SetText(QStringLiteral("UPDATE /*PRG #4486*/ NORIX_MAT.NOTA_SAIDA SET ")
                                          + atribuicoes.join(QStringLiteral(", "))
                                          + QStringLiteral(" WHERE SEQUENCIAL_NOTA_SAIDA = :OLD_SEQUENCIAL_NOTA_SAIDA"));
        Upd_Nota_Saida->DeleteSQL.SetText(QStringLiteral(
            "DELETE /*PRG #4486*/ FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :OLD_SEQUENCIAL_NOTA_SAIDA"));
    }
    Q_Nota_Saida->SetUpdateObject(Upd_Nota_Saida);
    Q_Nota_Saida->BeforeOpen = [this](db::TDataSet& d) { Q_Nota_SaidaBeforeOpen(d); };
    Q_Nota_Saida->AfterOpen = [this](db::TDataSet& d) { Q_Nota_SaidaAfterOpen(d); };
    Q_Nota_Saida->AfterScroll = [this](db::TDataSet& d) { Q_Nota_SaidaAfterScroll(d); };
    Q_Nota_Saida->AfterInsert = [this](db::TDataSet& d) { Q_Nota_SaidaAfterInsert(d); };
    Q_Nota_Saida->BeforePost = [this](db::TDataSet& d) { Q_Nota_SaidaBeforePost(d); };
    Q_Nota_Saida->BeforeDelete = [this](db::TDataSet& d) { Q_Nota_SaidaBeforeDelete(d); };
    // The database's own message ends the apply and reaches the error window; the save rolls back.
    Q_Nota_Saida->OnUpdateError = [](db::TDataSet&, core::EDatabaseError& e, db::TUpdateKind, db::TUpdateAction&) {
        throw core::Exception(e.message());
    };
    DS_Nota_Saida = CriaFonte(this, QStringLiteral("DS_Nota_Saida"), Q_Nota_Saida);

    DBGrid1 = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(ui::alClient);
    DBGrid1->SetDataSource(DS_Nota_Saida);
    DBGrid1->SetReadOnly(true);
    // Invoices are not edited in the grid but in the detail window. Multiple selection is there
    // for the release for reprinting and for the eDoc manager, which both read SelectedRows.
    DBGrid1->SetOptions((DBGrid1->Options() & ~ui::dgEditing) | ui::dgRowSelect | ui::dgMultiSelect);
    struct Coluna { const char* campo; const char* titulo; int largura; };
    const Coluna colunas[] = {
        {"MODELO_DOCUMENTO", "Mod.", 34}, {"ESPECIE", "Esp.", 40}, {"SERIE", "Série", 35},
        {"NOTA_SAIDA", "Documento", 80}, {"DESC_SITUACAO", "Situação", 90}, {"DESC_FORMA_EMISSAO", "Modo", 70},
        {"SEQUENCIAL_CATEGORIA_PEDIDO", "Categoria", 60}, {"CODIGO_CLIENTE", "Destinatário", 75},
        {"RAZAO_SOCIAL_CLIENTE", "Razão Social", 230}, {"DATA_EMISSAO", "Emissão", 78},
        {"DATA_SAIDA", "Saída", 78}, {"VALOR_TOTAL", "Valor Total", 90}, {"CRIACAO", "Criação", 170}};
    for (const Coluna& c : colunas) {
        // The titles hold accented letters and are decoded as UTF-8, while the field names are
        // plain ASCII, for which Latin-1 is enough. Decoding a title such as "Série" as Latin-1
        // would show wrong characters.
        CriaColuna(DBGrid1, QLatin1String(c.campo), QString::fromUtf8(c.titulo), c.largura)->Title()->SetAlignment(ui::taCenter);
    }
    // The handler draws every cell in its situation's colour: a default drawing first would be
    // painted over whole.
    DBGrid1->DefaultDrawing = false;
    DBGrid1->OnDrawColumnCell = [this](core::TObject* s, const QRect& r, int dc, ui::TColumn* c, ui::TGridDrawState st) {
        DBGrid1DrawColumnCell(s, r, dc, c, st);
    };
    DBGrid1->OnDblClick = ui::Method(this, &TF_Nota_Avulsa::DBGrid1DblClick);
    DBGrid1->OnTitleClick = [this](ui::TColumn* c) { OrdenaColuna(DBGrid1, c); };

    SP_DESCRICAO_SITUACAO_TELAS = CriaComponente<db::TStoredProc>(this, nullptr, QStringLiteral("SP_DESCRICAO_SITUACAO_TELAS"));
    SP_DESCRICAO_SITUACAO_TELAS->DatabaseName = QStringLiteral("Data_Base");
    SP_DESCRICAO_SITUACAO_TELAS->StoredProcName = QStringLiteral("NORIX_NFE.DESCRICAO_SITUACAO_TELAS");

    Q_buscaNumeroAtual = CriaQuery(this, QStringLiteral("Q_buscaNumeroAtual"), QStringLiteral(
        "SELECT /*PRG #4486*/ NOTA_SAIDA FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA"));
    // The newest entry comes first, so reading the first row gives the client's latest TIPO. The
    // identifier settles the order of entries that share the same date.
    Q_VerificaCliente = CriaQuery(this, QStringLiteral("Q_VerificaCliente"), QStringLiteral(R"(SELECT /*PRG #4486*/ H.TIPO
  FROM NORIX_FIN.HISTORICO_BLOQUEIO_CLIENTE H
 WHERE H.CODIGO_CLIENTE = :CODIGO_CLIENTE
 ORDER BY H.DATA DESC, H.ID_HISTORICO_BLOQUEIO_CLIENTE DESC)"));
    Q_Parametros = CriaQuery(this, QStringLiteral("Q_Parametros"), QStringLiteral(
        "SELECT /*PRG #4486*/ * FROM NORIX_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA"));
    // The number comes from a function called inside the SELECT, so fetching the row is what asks
    // for it. CASE evaluates one branch: a category with UTILIZA_SERIE_ESPECIFICA null or 0 uses
    // the two-argument call, any other value adds the category's own series and species. An
    // unknown category returns no row and so no number.
    Q_NumeroNFe = CriaQuery(this, QStringLiteral("Q_NumeroNFe"), QStringLiteral(R"(SELECT /*PRG #4486*/ C.UTILIZA_SERIE_ESPECIFICA, C.SERIE_ESPECIFICA, C.ESPECIE_ESPECIFICA,
       CASE WHEN NVL(C.UTILIZA_SERIE_ESPECIFICA, 0) = 0
            THEN NORIX_MAT.GERAR_NUMERO_NFE(:CODIGO_EMPRESA, :TIPO)
            ELSE NORIX_MAT.GERAR_NUMERO_NFE(:CODIGO_EMPRESA, :TIPO, C.SERIE_ESPECIFICA, C.ESPECIE_ESPECIFICA) END NUMERO_NOTA
  FROM NORIX_VEN.CATEGORIA_PEDIDO C
 WHERE C.SEQUENCIAL_CATEGORIA_PEDIDO = :SEQUENCIAL_CATEGORIA_PEDIDO)"));

    OnClose = ui::Method(this, &TF_Nota_Avulsa::FormClose);
}

void TF_Nota_Avulsa::FormCreate(core::TObject* Sender)
{
    // The base step comes first; then this window supplies what the inherited code and the click
    // handlers work with, namely the main table and the detail window.
    TF_EntryGrid2::FormCreate(Sender);
    MainTable = Q_Nota_Saida;
    // The detail window shares DS_Nota_Saida, so it follows the list's current invoice. One
    // instance serves every opening, which is why the click handlers set its state again each
    // time. The global F_Nota_Avulsa_Detalhe is pointed at the same object.
    Detalhe = core::Create<TF_Nota_Avulsa_Detalhe>(this, DS_Nota_Saida, this);
    F_Nota_Avulsa_Detalhe = Detalhe;
    // The load invoice list lives with this one, never shown: it has no load here.
    if (!F_Nota_Faturada)
        F_Nota_Faturada = core::Create<TF_Nota_Faturada>(this);
    // A caller that never shows the list still edits invoices through it: the NF-e settings decide
    // the numbering and the table lock of a new NF-e in production.
    LeParametrosNFe();
}

void TF_Nota_Avulsa::FormDestroy(core::TObject* Sender)
{
    TF_EntryGrid2::FormDestroy(Sender);
    // The global is cleared only while it still points at this window's detail, so one set by
    // another instance survives. The comparison has to come before FreeAndNil, which sets Detalhe
    // to null.
    if (F_Nota_Avulsa_Detalhe == Detalhe)
        F_Nota_Avulsa_Detalhe = nullptr;
    core::FreeAndNil(Detalhe);
}

// Loads the three NF-e settings of the session's company, not of the one chosen in the combo. A
// company without a parameter row gets 0 in all three. The query is temporary and is released by
// its owner object on leaving.
void TF_Nota_Avulsa::LeParametrosNFe()
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_ParametrosNFe"), QStringLiteral(
        R"(SELECT /*PRG#4492*/ UTILIZA_NFE, IDENTIFICACAO_AMBIENTE_NFE, TIPO_EMISSOR
  FROM NORIX_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA)")));
    q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(EmpresaAtual());
    q->Open();
    utiliza_nfe = q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("UTILIZA_NFE"))->AsInteger();
    tipo_ambiente = q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("IDENTIFICACAO_AMBIENTE_NFE"))->AsInteger();
    tipo_emissor = q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("TIPO_EMISSOR"))->AsInteger();
}

// Prepares the filters for a fresh showing: captions and colours from the database, the session's
// company and the last 30 days.
void TF_Nota_Avulsa::FormShow(core::TObject* Sender)
{
    // These letters are the codes the stored procedure expects, not the situations stored on
    // invoices. The open box sends "D" here but filters by "P" in Q_Nota_SaidaBeforeOpen, and "I"
    // means divergent here but emitted there. The two tables must not be merged.
    const std::pair<ui::TCheckBox*, const char*> caixas[] = {
        {CkbAbertas, "D"}, {CkbDivergentes, "I"}, {CkbEmEmissao, "E"},
        {CkbEmitidas, "A"}, {CkbCanceladas, "C"}, {CkbDenegadas, "R"}};
    if (!SP_DESCRICAO_SITUACAO_TELAS->Prepared())
        SP_DESCRICAO_SITUACAO_TELAS->Prepare();
    for (auto [caixa, codigo] : caixas) {
        // SITUACAO carries the code in and the description out, so the call overwrites it and it
        // has to be set again for each box.
        SP_DESCRICAO_SITUACAO_TELAS->ParamByName(QStringLiteral("SITUACAO"))->SetValue(QLatin1String(codigo));
        SP_DESCRICAO_SITUACAO_TELAS->ExecProc();
        caixa->SetCaption(SP_DESCRICAO_SITUACAO_TELAS->ParamByName(QStringLiteral("SITUACAO"))->AsString());
        // This colour does more than paint the caption: DBGrid1DrawColumnCell takes the text
        // colour of the invoice rows from the same box.
        caixa->Font()->SetColor(
            ui::StringToColor(SP_DESCRICAO_SITUACAO_TELAS->ParamByName(QStringLiteral("COR_LABEL"))->AsString()));
    }
    LeParametrosNFe();
    sql_q_nota_saida = Q_Nota_Saida->SQL.Text();
    Q_Empresa->Close();
    Q_Empresa->Open();
    // The key is set after the company list is open, as the combo can find its row only in an open
    // list.
    combo_empresas->SetKeyValue(EmpresaAtual());
    // Today is taken from the server, so a wrong clock on the workstation does not shift the
    // period. The time is dropped and 30 days are subtracted: on 31 March the period runs from 1
    // March to 31 March, both ends included.
    const core::TDateTime hoje = DataHoraServidor().dateOnly();
    ADTDataInicial->SetDate(core::TDateTime(hoje.value - 30));
    ADTDataFinal->SetDate(hoje);
    // The base step comes last so that it finds the company and the dates already filled in;
    // Q_Nota_SaidaBeforeOpen reads them whenever the list is opened.
    TF_EntryGrid2::FormShow(Sender);
}

// Returns the code in the current row of the company list, or an empty variant when that list is
// closed or has no rows. Bound to the list query, the empty value matches no invoice, so the list
// comes back empty instead of showing all companies.
QVariant TF_Nota_Avulsa::EmpresaSelecionada() const
{
    return Q_Empresa->Active() && !Q_Empresa->IsEmpty() ? Q_Empresa->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value()
                                                        : QVariant();
}

// Reads the same current row as EmpresaSelecionada, so the state belongs to the company being
// filtered; without a row it is an empty string.
QString TF_Nota_Avulsa::UfEmpresaSelecionada() const
{
    return Q_Empresa->Active() && !Q_Empresa->IsEmpty() ? Q_Empresa->FieldByName(QStringLiteral("UF"))->AsString() : QString();
}

// Carries the filter controls into the query. It runs before each opening, so closing and opening
// the query is enough to apply a changed filter.
void TF_Nota_Avulsa::Q_Nota_SaidaBeforeOpen(db::TDataSet& DataSet)
{
    // The list is emptied first, or letters from the previous opening would still count. With open
    // and emitted ticked it holds "P" and "I"; with nothing ticked it stays empty and the
    // situation filter lets no invoice through. "P" and "D" are not stored values: the query
    // derives them for invoices whose SITUACAO is null, "D" when a divergence exists.
    LimpaClausulaIn(0);
    const std::pair<ui::TCheckBox*, const char*> situacoes[] = {
        {CkbAbertas, "P"}, {CkbDivergentes, "D"}, {CkbEmEmissao, "G"},
        {CkbEmitidas, "I"}, {CkbCanceladas, "C"}, {CkbDenegadas, "R"}};
    for (auto [caixa, letra] : situacoes)
        if (caixa->Checked())
            InsereClausulaIn(0, QString::fromLatin1(letra));
    Q_Nota_Saida->ParamByName(QStringLiteral("EMPRESA"))->SetValue(EmpresaSelecionada());
    // Restricted to one invoice, the query has its period block switched off and so no date
    // parameters to fill.
    if (!notaRestrita_) {
        Q_Nota_Saida->ParamByName(QStringLiteral("DATA_INICIAL"))->SetValue(QVariant::fromValue(ADTDataInicial->Date()));
        Q_Nota_Saida->ParamByName(QStringLiteral("DATA_FINAL"))->SetValue(QVariant::fromValue(ADTDataFinal->Date()));
    }
}

// Amounts show two decimals, while weights and FRETE show three. The formats belong to the fields,
// so they are set after each opening.
void TF_Nota_Avulsa::Q_Nota_SaidaAfterOpen(db::TDataSet& DataSet)
{
    for (const char* campo : {"TOTAL_PRODUTOS", "DESCONTO", "VALOR_TOTAL", "VALOR_IPI", "ALIQUOTA_FRETE",
                              "DESPESAS_ACESSORIAS", "VALOR_ICMS_ST"})
        DataSet.FieldByName(QLatin1String(campo))->DisplayFormat = QStringLiteral("##,###,##0.00");
    for (const char* campo : {"PESO_LIQUIDO", "PESO_BRUTO", "FRETE"})
        DataSet.FieldByName(QLatin1String(campo))->DisplayFormat = QStringLiteral("##,###,##0.000");
}

// Opens the list on a single invoice for a caller, whatever its date or situation, and tells
// whether it was found. The company and the manual origin still filter the query, so `empresa`
// must be the invoice's own company; with another one the result is empty and false is returned.
bool TF_Nota_Avulsa::AbreNota(const QVariant& sequencial, const QVariant& empresa)
{
    Q_Empresa->Close();
    Q_Empresa->Open();
    combo_empresas->SetKeyValue(empresa);
    Q_Nota_Saida->Close();
    AtivaBlocosSQL(*Q_Nota_Saida, {QStringLiteral("PERIODO"), QStringLiteral("SITUACAO")}, false);
    AtivaBlocosSQL(*Q_Nota_Saida, {QStringLiteral("NOTA")}, true);
    // Must be set before Open, because Q_Nota_SaidaBeforeOpen would otherwise look for the date
    // parameters just switched off. The flag and the blocks stay as set here, so a later close and
    // open, as after an eDoc visit, keeps to this invoice.
    notaRestrita_ = true;
    Q_Nota_Saida->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(sequencial);
    Q_Nota_Saida->Open();
    return !Q_Nota_Saida->IsEmpty();
}

void TF_Nota_Avulsa::B_LocalizaClick(core::TObject* Sender)
{
    // The grid and the detail's controls take the new list once, not the closed one first.
    db::DisabledControls quietos(Q_Nota_Saida, db::DisabledControls::LeavePosition);
    Q_Nota_Saida->Close();
    Q_Nota_Saida->Open();
}

void TF_Nota_Avulsa::Localiza1Click(core::TObject* Sender)
{
    B_Localiza->Click();
}

// Sets which actions the current invoice allows. Cancelled ("C") and denied ("R") invoices can be
// neither changed nor deleted; an emitted one ("I") can be opened but deleted only when
// NOTA_MANUAL is 1; the others allow both. With an empty list everything is off.
void TF_Nota_Avulsa::Q_Nota_SaidaAfterScroll(db::TDataSet& DataSet)
{
    const QString situacao = DataSet.IsEmpty() ? QString() : DataSet.FieldByName(QStringLiteral("SITUACAO"))->AsString();
    bool altera = !DataSet.IsEmpty();
    bool exclui = altera;
    if (situacao == QLatin1String("C") || situacao == QLatin1String("R")) {
        altera = exclui = false;
    } else if (situacao == QLatin1String("I")) {
        exclui = DataSet.FieldByName(QStringLiteral("NOTA_MANUAL"))->AsInteger() == 1;
    }
    // A missing delete right switches deletion off here, but a missing update right does not
    // switch off the change button: B_AlteraClick then opens the invoice for reading only.
    exclui = exclui && !NO_Delete;
    B_Altera->SetEnabled(altera);
    Altera1->SetEnabled(altera);
    B_Exclui->SetEnabled(exclui);
    Exclui1->SetEnabled(exclui);
    // Cancelling and printing boletos need only a current invoice that is not cancelled;
    // cancelling also needs the update right.
    Cancela1->SetEnabled(!DataSet.IsEmpty() && situacao != QLatin1String("C") && !NO_Update);
    Boletos1->SetEnabled(!DataSet.IsEmpty() && situacao != QLatin1String("C"));
    Incide_ISS = DataSet.IsEmpty() ? 0 : DataSet.FieldByName(QStringLiteral("INCIDE_ISS"))->AsFloat();
}

// Maps a computed SITUACAO_NOTA letter to the box that filters it. "C" and any letter not tested
// fall through to the cancelled box, so the result is never null and the drawing code can use it
// directly.
ui::TCheckBox* TF_Nota_Avulsa::CaixaDaSituacao(const QString& situacaoNota) const
{
    if (situacaoNota == QLatin1String("P"))
        return CkbAbertas;
    if (situacaoNota == QLatin1String("D"))
        return CkbDivergentes;
    if (situacaoNota == QLatin1String("G"))
        return CkbEmEmissao;
    if (situacaoNota == QLatin1String("I"))
        return CkbEmitidas;
    if (situacaoNota == QLatin1String("R"))
        return CkbDenegadas;
    return CkbCanceladas;
}

void TF_Nota_Avulsa::DBGrid1DrawColumnCell(core::TObject* Sender, const QRect& Rect, int DataCol, ui::TColumn* Column,
                                           ui::TGridDrawState State)
{
    // While painting, the grid makes the drawn row the current record, so the field read here
    // belongs to that row. White is used only for a selected row in a focused grid, to stay
    // readable on the highlight; otherwise the situation's colour applies.
    ui::TCanvas* canvas = DBGrid1->Canvas();
    if ((State & ui::gdSelected) && DBGrid1->Focused())
        canvas->Font()->SetColor(ui::clWhite);
    else
        canvas->Font()->SetColor(
            CaixaDaSituacao(Q_Nota_Saida->FieldByName(QStringLiteral("SITUACAO_NOTA"))->AsString())->Font()->Color());
    DBGrid1->DefaultDrawColumnCell(Rect, DataCol, Column, State);
}

void TF_Nota_Avulsa::DBGrid1DblClick(core::TObject* Sender)
{
    // Going through the button keeps the rules of Q_Nota_SaidaAfterScroll: a double click on a
    // cancelled invoice does nothing.
    if (B_Altera->Enabled())
        B_Altera->Click();
}

namespace {

// What a new invoice (or an invoice that opens editable) may use of the detail window.
void HabilitaMenusDetalhe(TF_Nota_Avulsa_Detalhe* d, bool habilita)
{
    for (ui::TMenuItem* item : {d->Novo1, d->Grava1, d->Adiciona1, d->Modifica1, d->Exclui1})
        item->SetEnabled(habilita);
}

} // namespace

// The detail window may still be locked from an emitted invoice or a transfer opened earlier, so
// its controls, menus and read-only flag are reset before the new record starts.
void TF_Nota_Avulsa::B_NovoClick(core::TObject* Sender)
{
    TF_Nota_Avulsa_Detalhe* d = Detalhe;
    HabilitaControles(*d, true);
    HabilitaMenusDetalhe(d, true);
    d->SomenteConsulta = false;
    d->NovoRegistro(Q_Nota_Saida);
}

// Opens the current invoice with as much freedom as its state allows: locked when emitted, saving
// only when it belongs to a transfer, fully open otherwise. Without the update right it is shown
// for reading.
void TF_Nota_Avulsa::B_AlteraClick(core::TObject* Sender)
{
    TF_EntryGrid2::B_AlteraClick(Sender);
    if (Q_Nota_Saida->IsEmpty())
        return;
    TF_Nota_Avulsa_Detalhe* d = Detalhe;
    // Clears both flags however the method is left, by a return or by an exception. The detail
    // window is reused, so a flag left set would apply to the next invoice opened.
    struct Libera {
        TF_Nota_Avulsa_Detalhe* d;
        ~Libera()
        {
            d->SomenteConsulta = false;
            d->Transferencia = false;
        }
    } libera{d};
    const QString situacao = Q_Nota_Saida->FieldByName(QStringLiteral("SITUACAO"))->AsString();
    if (situacao == QLatin1String("I")) {
        HabilitaControles(*d, false);
        // Locking the controls also covers the exit button, so it is enabled again to let the user
        // leave.
        d->B_Sair->SetEnabled(true);
        HabilitaMenusDetalhe(d, false);
        d->SomenteConsulta = NO_Update;
        // This branch shows the window directly instead of through AlteraRegistro or
        // ConsultaRegistro, so the table is assigned by hand.
        d->MainTable = Q_Nota_Saida;
        d->ShowModal();
        return;
    }
    // TRANSFERENCIA is not a flag but the query's count of transfers pointing at this invoice.
    // With a count of 1 everything is locked except leaving and saving, by button and by menu.
    if (Q_Nota_Saida->FieldByName(QStringLiteral("TRANSFERENCIA"))->AsInteger() != 1) {
        HabilitaControles(*d, true);
        HabilitaMenusDetalhe(d, true);
    } else {
        HabilitaControles(*d, false);
        d->B_Sair->SetEnabled(true);
        d->B_Grava->SetEnabled(true);
        HabilitaMenusDetalhe(d, false);
        d->Grava1->SetEnabled(true);
        d->Transferencia = true;
    }
    if (B_Altera->Enabled() && !NO_Update) {
        d->AlteraRegistro(Q_Nota_Saida);
    } else {
        d->SomenteConsulta = true;
        d->ConsultaRegistro(Q_Nota_Saida);
    }
}

// Deletes the current invoice only after two checks on dependent records. Each refusal shows its
// message and then calls Abort, which leaves by an exception, so ExcluiRegistro at the end is
// reached only when both checks pass.
void TF_Nota_Avulsa::B_ExcluiClick(core::TObject* Sender)
{
    TF_EntryGrid2::B_ExcluiClick(Sender);
    if (Q_Nota_Saida->IsEmpty())
        return;
    const QVariant chave = Q_Nota_Saida->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value();
    if (BuscaValorCampo(QStringLiteral("NORIX_MAT.ITEM_NOTA_SERVICO"), QStringLiteral("COUNT(1)"),
                        QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), QString(), chave).toInt() > 0) {
        ui::MessageDlg(QStringLiteral("Atenção. A nota possui item(ns), é necessário excluir ele(s) primeiro e depois "
                                      "excluir a nota."),
                       ui::mtInformation, {ui::mbOK});
        core::Abort();
    }
    // The EXISTS condition counts a relation only if its title is still there. An invoice with two
    // relation rows whose titles are gone counts 0 and can be deleted; with one title left it
    // counts 1 and is refused.
    if (BuscaValorCampo(QStringLiteral("NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R"), QStringLiteral("COUNT(1)"),
                        QStringLiteral("R.SEQUENCIAL_NOTA_SAIDA"),
                        QStringLiteral("EXISTS (SELECT 1 FROM NORIX_FIN.TITULO_RECEBER T "
                                       "WHERE T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER)"),
                        chave).toInt() > 0) {
        ui::MessageDlg(QStringLiteral("Atenção. A nota possui Título(s) a Receber, é necessário excluir ele(s) primeiro "
                                      "e depois excluir a nota."),
                       ui::mtInformation, {ui::mbOK});
        core::Abort();
    }
    Detalhe->ExcluiRegistro(Q_Nota_Saida);
}

void TF_Nota_Avulsa::b_eDocClick(core::TObject* Sender)
{
    // The manager works by ID_NOTA_FISCAL, so an invoice without one has nothing to open. This
    // check and the category check below look at the current row only, even when several rows are
    // selected.
    if (Q_Nota_Saida->IsEmpty() || Q_Nota_Saida->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->IsNull()) {
        ui::MessageDlg(QStringLiteral("Nenhum Documento Selecionado ou Documento Não Possui Uma NFe Correspondente!"),
                       ui::mtInformation, {ui::mbOK});
        core::Abort();
    }
    if (BuscaValorCampo(QStringLiteral("NORIX_VEN.CATEGORIA_PEDIDO"), QStringLiteral("NFE_TRANSMITIDA_FORA_SISTEMA"),
                        QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), QString(),
                        Q_Nota_Saida->FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"))->Value())
            .toInt() == 1) {
        ui::MessageDlg(QStringLiteral("ATENÇÃO: Essa Nota Fiscal pertence a uma categoria que não transmite pelo Emissor "
                                      "Quorvane (eDoc)."),
                       ui::mtInformation, {ui::mbOK});
        core::Abort();
    }
    ui::Application->CreateForm(F_eDoc);
    // Frees the manager window on every way out, exceptions included, and sets the global F_eDoc
    // back to null.
    struct Libera {
        ~Libera() { core::FreeAndNil(F_eDoc); }
    } libera;
    // The species as numbering and the parameters write it, in any case: "NFE" is an NF-e.
    if (Q_Nota_Saida->FieldByName(QStringLiteral("ESPECIE"))->AsString().compare(QLatin1String("NFe"), Qt::CaseInsensitive)
        != 0) {
        // Documents that are not NF-e go to the manager as key list 10, kept apart from list 0 of
        // the situation filter. Without a selection the current invoice is sent; otherwise the
        // selected ones, skipping those without an ID_NOTA_FISCAL. Three selected with one lacking
        // it give two entries. The current row's species picks this branch for the whole
        // selection.
        LimpaClausulaIn(10);
        ui::TBookmarkList& selecionadas = DBGrid1->SelectedRows();
        if (selecionadas.Count() == 0) {
            InsereClausulaIn(10, Q_Nota_Saida->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsInteger());
        } else {
            for (int i = 0; i < selecionadas.Count(); ++i) {
                Q_Nota_Saida->GotoBookmark(selecionadas[i]);
                if (!Q_Nota_Saida->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->IsNull())
                    InsereClausulaIn(10, Q_Nota_Saida->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsInteger());
            }
        }
        F_eDoc->gerenciarNFSe(10);
    } else {
        // Tells the manager how to show the inspection certificate. It is assigned before
        // gerenciarNFe so that it is in place while the manager works. It captures nothing from
        // this window and takes its data from the row passed in, which must have these four
        // fields.
        F_eDoc->AbreCertificado = [](db::TQuery& selecionada) {
            const TDocumentoCertificado documento{selecionada.FieldByName(QStringLiteral("SEQUENCIAL_NOTA"))->Value(),
                                                  selecionada.FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value(),
                                                  selecionada.FieldByName(QStringLiteral("CIDADE"))->AsString(),
                                                  selecionada.FieldByName(QStringLiteral("EMPRESA"))->AsString()};
            core::Owned<TF_Rel_Nota_Avulsa_Certificado_Inspecao> certificado(
                core::Create<TF_Rel_Nota_Avulsa_Certificado_Inspecao>(nullptr, documento));
            certificado->ShowModal();
        };
        // An NF-e is managed singly: only the current invoice is passed, even when several rows
        // are selected.
        F_eDoc->gerenciarNFe(Q_Nota_Saida->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsInteger());
    }
    // The manager may have changed the documents, and the situation and emission mode shown in the
    // list come from them, so the list is read again.
    Q_Nota_Saida->Close();
    Q_Nota_Saida->Open();
}

void TF_Nota_Avulsa::eDoc1Click(core::TObject* Sender)
{
    b_eDoc->Click();
}

void TF_Nota_Avulsa::SpeedButton1Click(core::TObject* Sender)
{
    // Releasing writes the invoices: it needs the update right, and only an invoice already closed
    // or emitted is printed again (an open one is closed through its checks, a cancelled or denied
    // one is never reissued).
    if (NO_Update) {
        ui::MessageDlg(QStringLiteral("Usuário sem permissão para alterar o registro!"), ui::mtWarning, {ui::mbOK});
        core::Abort();
    }
    if (Q_Nota_Saida->IsEmpty())
        return;
    // The bookmarks are copied before the loop below starts moving the current row. Without a
    // selection the current invoice is taken, so the list has at least one entry from here on.
    std::vector<db::TBookmark> notas;
    ui::TBookmarkList& selecionadas = DBGrid1->SelectedRows();
    for (int i = 0; i < selecionadas.Count(); ++i)
        notas.push_back(selecionadas[i]);
    if (notas.empty())
        notas.push_back(Q_Nota_Saida->GetBookmark());
    QList<QVariant> chaves;
    // All invoices are checked before any is written. If "G", "I" and an open one are selected,
    // the open one stops the release and the first two stay untouched. The keys are collected here
    // because the update works by key, not by grid position.
    for (const db::TBookmark& b : notas) {
        Q_Nota_Saida->GotoBookmark(b);
        const QString situacao = Q_Nota_Saida->FieldByName(QStringLiteral("SITUACAO"))->AsString();
        if (situacao != QLatin1String("G") && situacao != QLatin1String("I")) {
            ui::MessageDlg(QStringLiteral("Somente notas em emissão ou emitidas podem ser liberadas para uma nova "
                                          "impressão! Verifique a nota ")
                               + Q_Nota_Saida->FieldByName(QStringLiteral("NOTA_SAIDA"))->AsString()
                               + QLatin1Char('.'),
                           ui::mtWarning, {ui::mbOK});
            core::Abort();
        }
        chaves << Q_Nota_Saida->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value();
    }
    if (ui::MessageDlg(QStringLiteral("Deseja liberar as Notas Selecionadas para uma nova impressão? "),
                       ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // The first invoice is where the list is placed after reopening; the key list cannot be empty
    // here.
    const QVariant atual = chaves.first();
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Libera"), QStringLiteral(
        "UPDATE /*PRG #4486*/ NORIX_MAT.NOTA_SAIDA SET SITUACAO = 'G' WHERE SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA")));
    // One transaction covers all the updates, so the invoices are released together. They go
    // straight to the table, past the cached updates, and the open list shows the new situation
    // only once it is reopened.
    q->Database()->RunInTransaction([&] {
        for (const QVariant& chave : chaves) {
            q->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(chave);
            q->ExecSQL();
        }
    });
    ui::MessageDlg(QStringLiteral("Processo concluído com sucesso!"), ui::mtInformation, {ui::mbOK});
    ReabreNaNota(atual);
}

// Reads the list again and returns to the given invoice. If the filters no longer include it, for
// example when it became "G" and the in-emission box is unticked, Locate finds nothing and its
// result is ignored.
void TF_Nota_Avulsa::ReabreNaNota(const QVariant& sequencial)
{
    Q_Nota_Saida->Close();
    Q_Nota_Saida->Open();
    Q_Nota_Saida->Locate(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), sequencial);
}

// On closing, makes sure the current invoice has its taxation rows. Only the invoice under the
// cursor is handled, and an empty list needs nothing. The queries belong to the detail window,
// which therefore must still exist.
void TF_Nota_Avulsa::FormClose(core::TObject* Sender, ui::TCloseAction& Action)
{
    if (Q_Nota_Saida->IsEmpty())
        return;
    TF_Nota_Avulsa_Detalhe* d = Detalhe;
    const QVariant chave = Q_Nota_Saida->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value();
    // The query may still hold the rows of another invoice, so it is closed and opened again with
    // this key before its emptiness is tested.
    d->Q_Tributacao->Close();
    d->Q_Tributacao->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(chave);
    d->Q_Tributacao->Open();
    const QString pais = nota_avulsa::PaisEmpresa(Q_Nota_Saida->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    // Generation runs only for companies whose country is "55" and only when no rows exist, so
    // closing the window again does not generate them twice. It has its own transaction, as no
    // save is in progress here.
    if (pais == QLatin1String("55") && d->Q_Tributacao->IsEmpty()) {
        d->Q_Gera_Tributacao->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(chave);
        d->Q_Gera_Tributacao->Database()->RunInTransaction([&] { d->Q_Gera_Tributacao->ExecSQL(); });
    }
}
