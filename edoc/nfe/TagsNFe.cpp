/*
 * Turns a stored electronic invoice into a list of name=value lines between INCLUIR and SALVAR
 * markers, and saves the joined text with the note. The SQL does most of the work: the columns
 * carry their tag name as alias, and adicionarCampos writes those that have a value. The
 * constructor prepares the queries once; montar writes the header and then calls itens, pagamentos
 * and email in that order. Payments must follow the header, because they read the intermediary
 * flag back from the list and may remove it. A refused note ends in an exception before the text
 * is saved.
 */
#include "edoc/nfe/TagsNFe.h"

#include "edoc/nfe/TagsItemExportacao.h"
#include "edoc/U_eDoc.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/data/TQuery.h"

#include <QCryptographicHash>
#include <vector>

namespace edoc {

namespace {

using Clock = std::chrono::steady_clock;

// One tag column: its alias (quoted, so the manager gets the layout's own spelling) and its
// expression in the 4.00 layout and, when it differs, in the 3.10 one (nullptr: the same).
struct Coluna {
    const char* alias;
    // The text is pasted into the SELECT as it stands, so it may use the table aliases and bind
    // names of the query it is meant for, and nothing else.
    const char* v4;
    // A nullptr and the text "NULL" mean different things: nullptr reuses v4 for the 3.x layout,
    // while "NULL" selects an SQL null there, so the tag gets no line in that layout.
    const char* v3 = nullptr;
};

// Two branches joined by UNION ALL, one per layout; `chave` is the last column (never a line).
QString consultaEmDuasVersoes(const std::vector<Coluna>& colunas, const QString& chave, const QString& origem,
                              const QString& condicao, const QString& ordem)
{
    // The company's XML version picks the branch inside the database, so one prepared text serves
    // both layouts. Since NVL turns a missing version into '4.00', the two tests are exact
    // opposites and a note passes just one of them.
    QString texto;
    // The 3.x branch has to come first, as it is the one that ends in UNION ALL. Turning the order
    // round would leave the statement with a dangling UNION ALL.
    for (const bool v3 : {true, false}) {
        QStringList exprs;
        // Both branches run over the same list, which gives them the same number and order of
        // columns, as UNION ALL demands. For vFCPST_W06a the first branch selects NULL and the
        // second the TO_CHAR expression, both under the same quoted alias.
        for (const Coluna& c : colunas)
            exprs << QStringLiteral("%1 \"%2\"")
                         .arg(QString::fromUtf8(v3 && c.v3 ? c.v3 : c.v4), QString::fromUtf8(c.alias));
        // The key goes in after the tags because adicionarCampos leaves out the last column. A tag
        // placed behind it would be lost, and the key would show up as a line.
        exprs << chave + QStringLiteral(" /* Chave - Não gera tag - Sempre deixar na ultima coluna */");
        // `condicao` is followed by AND without parentheses around it, so a condition with an OR
        // at its top level would have to bring its own.
        texto += QStringLiteral("SELECT ") + exprs.join(QStringLiteral(",\n       ")) + u'\n' + origem
                 + QStringLiteral("\n WHERE ") + condicao
                 + (v3 ? QStringLiteral("\n   AND NVL(P.VERSAO_XML, '4.00') LIKE '3%'\nUNION ALL\n")
                       : QStringLiteral("\n   AND NVL(P.VERSAO_XML, '4.00') NOT LIKE '3%'\n"));
    }
    // `ordem` applies to the whole union. It has to sort by position or by a name of the first
    // branch, and it may be empty when the query yields a single note.
    return texto + ordem;
}

// Tests whether a technical note is already in force for the company, document model and
// environment. A query that uses it needs the alias V and the binds :MODELO_DOC and :AMBIENTE.
// `nota` and `versao` must be string literals, since the preprocessor joins them to the text, and
// `versao` lands in the SQL as a bare number. If the function yields no date the comparison is not
// true, and a CASE built on it falls through.
#define EM_VIGOR(nota, versao)                                                                                   \
    "NORIX_PDV.DATAVIGENCIANOTATECNICA('" nota "', V.CODIGO_EMPRESA, NVL(:MODELO_DOC, '55'), " versao           \
    ", :AMBIENTE) <= SYSDATE"
// Two decimals without padding: 1234.5 becomes 1234.50 and 0 becomes 0.00. A null stays null, so
// the tag is left out.
#define V2(x) "TO_CHAR(" x ", 'FM9999999999990.00')"
// Same format, but a null counts as zero and gives 0.00. This is the one for tags that must go out
// even when the note has no amount.
#define V2Z(x) "TO_CHAR(NVL(" x ", 0), 'FM9999999999990.00')"
// Four decimals, for quantities: 2.5 becomes 2.5000, and a null stays null.
#define V4(x) "TO_CHAR(" x ", 'FM99999999990.0000')"
// Without an ELSE the CASE gives null for zero or missing amounts, and adicionarCampos then writes
// no line. `x` is the tested column and `expr` its formatted form.
#define NAO_ZERO(x, expr) "CASE WHEN NVL(" x ", 0) <> 0 THEN " expr " END"

// Final consumer without state registration in an interstate sale: no poverty-fund fields.
#define SEM_FCP "(NVL(V.ID_DESTINO, 1) = 2 AND NVL(V.INDICADOR_IE_DEST, 1) = 9)"
// A company without a stored tax regime counts as regime 3. The conditions below only tell regime
// 1 from the rest.
#define CRT "NVL(P.REGIME_TRIBUTARIO, 3)"
// When this holds, the ICMS base and value totals go out as '0': the note has no base, or the
// company is in regime 1 and no item has CST 900, or some item carries a single-phase CST. The two
// binds are the 0/1 answers of Q_ExisteCST, which montar must read before it opens the note. In
// regime 1 a note with a base of 100.00 therefore shows 0 until one of its items has CST 900.
#define ICMS_ZERO                                                                                               \
    "(NVL(V.BASE_ICMS, 0) = 0 OR (" CRT " = 1 AND :EXISTECST900 = 0) OR :EXISTECSTMONOFASICA = 1)"
// Vehicle and trailer go out for exports and sales inside the issuer's state, or, when the company
// sends no transport for intermunicipal operations, only inside its own city.
#define ENVIA_VEICULO                                                                                           \
    "((:NAO_ENVIA_TRANSP = 0 AND (V.UF_DEST = 'EX' OR NVL(V.ID_DESTINO, 1) = 3 OR V.UF_DEST = V.UF_EMITENTE)) "    \
    "OR (:NAO_ENVIA_TRANSP = 1 AND V.UF_DEST = V.UF_EMITENTE "                                                    \
    "AND V.CODIGO_MUNICIPIO_DEST = V.CODIGO_MUNICIPIO_EMITENTE))"
// A foreign carrier may have no Brazilian document, so its flag alone is enough to let name and
// address through.
#define TRANSP_IDENTIFICADA "(V.CPF_CNPJ_TRANS IS NOT NULL OR V.TRANSPORTADORA_ESTRANGEIRA = 1)"
// Drops hyphens, blanks and dots: 'ABC-1D23' becomes 'ABC1D23'. A null plate stays null and gives
// no line.
#define PLACA(x) "REPLACE(REPLACE(REPLACE(" x ", '-', ''), ' ', ''), '.', '')"
// The length of this result decides between the two document tags: 14 characters go to the CNPJ
// tag and fewer to the CPF tag, so at most one of them carries the number.
#define DOC_DEST "NORIX.SO_NUMERO(V.CNPJ_CPF_DEST)"
#define DOC_TRANS "NORIX.SO_NUMERO(V.CPF_CNPJ_TRANS)"
// Tells when the tax shares of the destination and origin states are written. An interstate sale
// (destination 2) needs a final consumer with indicator 9 as well as a destination amount; for
// other destinations the amount is enough. The text has no outer parentheses, so it must stand
// alone as a CASE condition or be wrapped before it is combined with OR.
#define PARTILHA                                                                                                \
    "NVL(V.VALOR_ICMS_UF_DEST, 0) > 0 AND (NVL(V.ID_DESTINO, 1) <> 2 OR (NVL(V.CONSUMIDOR_FINAL, 0) = 1 "          \
    "AND NVL(V.INDICADOR_IE_DEST, 1) = 9))"
// Gates the whole group of transport tax withheld. The six tags go out together or not at all,
// depending on the withheld value alone.
#define RETENCAO "NVL(V.VALOR_ICMS_RET, 0) <> 0"

// The header's tags, in the order in which their lines are written. Some aliases are also read
// back by name: montar uses ID_A03, tpNF_B11, serie_B07, CPF_C02a and tpAmb_B24, and
// linhaIndicadorIntermediador looks for indIntermed_b25c, so renaming one of them breaks that
// code. In the 4.00 layout the poverty-fund part leaves the ICMS total: a value of 200.00 with
// 20.00 of fund gives vICMS 180.00 there and 200.00 in 3.x.
const std::vector<Coluna>& colunasNota()
{
    // Built on the first call and kept for the life of the program. The expressions use the view
    // V, the parameters P and the binds :MODELO_DOC, :AMBIENTE, :EXISTECST900,
    // :EXISTECSTMONOFASICA, :NAO_ENVIA_TRANSP, :IMPRESSORA_EDOC and :HASHCSRT; a new bind here
    // also needs a value in montar. For a foreign or undocumented recipient CNPJ_E02 is a single
    // blank rather than null, which makes its line go out.
    static const std::vector<Coluna> c = {
        {"versao_A02", "NVL(P.VERSAO_XML, '4.00')"},
        {"ID_A03", "'NFe' || V.CHAVE_ACESSO"},
        {"cUF_B02", "SUBSTR(V.CODIGO_MUNICIPIO_EMITENTE, 1, 2)"},
        {"cNF_B03", "NVL(V.SENHA_CHAVE_ACESSO, TO_CHAR(V.ID_NOTA_FISCAL))"},
        {"natOp_B04", "V.NATUREZA_OPERACAO"},
        {"indPag_B05", "NULL", "V.FORMA_PAGAMENTO"},
        {"mod_B06", "NVL(:MODELO_DOC, '55')"},
        {"serie_B07", "TO_CHAR(TO_NUMBER(V.SERIE))"},
        {"nNF_B08", "TO_CHAR(TO_NUMBER(V.NUMERO_DOCUMENTO))"},
        {"dEmi_B09", "NULL"},
        {"dhEmi_B09", "V.DATA_EMISSAO || 'T' || V.HORA_EMISSAO || '-03:00'"},
        {"dSaiEnt_B10", "NULL"},
        {"dhSaiEnt_B10",
         "CASE WHEN V.DATA_SAIDA_ENTRADA IS NOT NULL THEN V.DATA_SAIDA_ENTRADA || 'T' || V.HORA_SAIDA_ENTRADA "
         "|| '-03:00' END"},
        {"hSaiEnt_B10a", "NULL"},
        {"tpNF_B11", "V.TIPO_DOCUMENTO"},
        {"cMunFG_B12", "V.CODIGO_MUNICIPIO_EMITENTE"},
        {"tpImp_B21", "1"},
        {"tpEmis_B22", "NVL(V.FORMA_EMISSAO, 1)"},
        {"cDV_B23", "SUBSTR(V.CHAVE_ACESSO, 44, 1)"},
        {"tpAmb_B24", "NVL(P.IDENTIFICACAO_AMBIENTE_NFE, 2)"},
        {"finNFe_B25", "NVL(V.FINALIDADE, 1)"},
        {"indFinal_B25a",
         "CASE WHEN NVL(V.CONSUMIDOR_FINAL, 0) = 1 OR NVL(V.VALOR_ICMS_INTERESTADUAL, 0) > 0 OR V.IE_DEST IS NULL "
         "OR NVL(V.INDICADOR_IE_DEST, 1) IN (9, 2) THEN 1 ELSE 0 END"},
        {"indPres_B25b", "CASE WHEN NVL(V.FINALIDADE, 1) IN (2, 3) THEN 0 ELSE 9 END"},
        {"indIntermed_b25c",
         "CASE WHEN " EM_VIGOR("2020.006", "1.10") " OR (" EM_VIGOR("2020.006", "1.00")
         " AND NVL(V.FINALIDADE, 1) NOT IN (2, 3)) THEN CASE WHEN V.TIPO_DOCUMENTO = 1 "
         "THEN NVL(V.INDICADOR_INTERMEDIADOR, 0) ELSE 0 END END"},
        {"procEmi_B26", "0"},
        {"verProc_B27", "NVL(P.VERSAO_PROCESSO, 'NORIX')"},
        {"dhCont_B28", "TO_CHAR(V.DATA_CONTINGENCIA, 'YYYY-MM-DD\"T\"HH24:MI:SS') || NVL2(V.DATA_CONTINGENCIA, '-03:00', NULL)"},
        {"xJust_B29", "V.JUSTIFICATIVA_CONTINGENCIA"},
        {"CNPJ_C02", "CASE WHEN V.TIPO_PESSOA_EMITENTE <> 'F' THEN V.CNPJ_EMIT END"},
        {"CPF_C02a", "CASE WHEN V.TIPO_PESSOA_EMITENTE = 'F' THEN V.CNPJ_EMIT END"},
        {"xNome_C03", "V.NOME_EMITENTE"},
        {"xFant_C04", "V.FANTASIA_EMITENTE"},
        {"xLgr_C06", "V.LOGRADOURO_EMITENTE"},
        {"nro_C07", "NVL(V.NUMERO_EMITENTE, 'SN')"},
        {"xCpl_C08", "V.COMPLEMENTO_EMITENTE"},
        {"xBairro_C09", "V.BAIRRO_EMITENTE"},
        {"cMun_C10", "V.CODIGO_MUNICIPIO_EMITENTE"},
        {"xMun_C11", "V.MUNICIPIO_EMITENTE"},
        {"UF_C12", "V.UF_EMITENTE"},
        {"CEP_C13", "NORIX.SO_NUMERO(V.CEP_EMITENTE)"},
        {"cPais_C14", "'1058'"},
        {"xPais_C15", "'BRASIL'"},
        {"fone_C16", "NORIX.SO_NUMERO(V.TELEFONE_EMITENTE)"},
        {"IE_C17", "NORIX.SO_NUMERO(V.IE_EMITENTE)"},
        {"IEST_C18", "NORIX.SO_NUMERO(V.IEST_EMITENTE)"},
        {"CRT_C21", CRT},
        {"CNPJ_E02",
         "CASE WHEN V.CNPJ_CPF_DEST IS NULL OR V.UF_DEST = 'EX' THEN ' ' WHEN LENGTH(" DOC_DEST ") = 14 THEN " DOC_DEST
         " END"},
        {"CPF_E03", "CASE WHEN NVL(V.UF_DEST, ' ') <> 'EX' AND LENGTH(" DOC_DEST ") < 14 THEN " DOC_DEST " END"},
        {"idEstrangeiro_E03a", "CASE WHEN V.UF_DEST = 'EX' THEN V.CNPJ_CPF_DEST END"},
        {"xNome_E04",
         "CASE WHEN NVL(P.IDENTIFICACAO_AMBIENTE_NFE, 2) = 2 THEN 'NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM "
         "VALOR FISCAL' ELSE V.NOME_DEST END"},
        {"indIEDest_E16a", "NVL(V.INDICADOR_IE_DEST, CASE WHEN V.IE_DEST IS NULL THEN 9 ELSE 1 END)"},
        {"xLgr_E06", "V.LOGRADOURO_DEST"},
        {"nro_E07", "NVL(V.NUMERO_DEST, 'SN')"},
        {"xCpl_E08", "V.COMPLEMENTO_DEST"},
        {"xBairro_E09", "V.BAIRRO_DEST"},
        {"cMun_E10", "CASE WHEN V.UF_DEST = 'EX' THEN '9999999' ELSE V.CODIGO_MUNICIPIO_DEST END"},
        {"xMun_E11", "CASE WHEN V.UF_DEST = 'EX' THEN 'EXTERIOR' ELSE V.MUNICIPIO_DEST END"},
        {"UF_E12", "V.UF_DEST"},
        {"CEP_E13", "NORIX.SO_NUMERO(V.CEP_DEST)"},
        {"cPais_E14", "NVL(V.CODIGO_PAIS_DEST, '1058')"},
        {"xPais_E15", "NVL(V.PAIS_DEST, 'BRASIL')"},
        {"fone_E16", "NORIX.SO_NUMERO(V.TELEFONE_DEST)"},
        {"IE_E17",
         "CASE WHEN V.IE_DEST IS NULL OR NVL(V.INDICADOR_IE_DEST, 1) IN (9, 2) THEN NULL "
         "ELSE NORIX.SO_NUMERO(V.IE_DEST) END"},
        {"ISUF_E18", "V.SUFRAMA_DEST"},
        {"email_E19", "SUBSTR(V.EMAIL_DEST, 1, 60)"},
        {"vBC_W03", "CASE WHEN " ICMS_ZERO " THEN '0' ELSE " V2("V.BASE_ICMS") " END"},
        {"vICMS_W04", "CASE WHEN " ICMS_ZERO " THEN '0' ELSE " V2("V.VALOR_ICMS - NVL(V.VALOR_FCP, 0)") " END",
         "CASE WHEN " ICMS_ZERO " THEN '0' ELSE " V2("V.VALOR_ICMS") " END"},
        {"vICMSDeson_W04a", V2Z("V.VALOR_ICMS_DESONERADO")},
        {"vBCST_W05", V2Z("V.BASE_ICMS_ST")},
        {"vST_W06", V2("NVL(V.VALOR_ICMS_ST, 0) - NVL(V.VALOR_FCP_ST, 0) - NVL(V.VALOR_FCP_ST_RET, 0)"),
         V2Z("V.VALOR_ICMS_ST")},
        {"vFCPST_W06a", V2Z("V.VALOR_FCP_ST"), "NULL"},
        {"vFCPSTRet_W06b", V2Z("V.VALOR_FCP_ST_RET"), "NULL"},
        // Single-phase ICMS totals: only the 4.00 layout has them, and only when an item carries them.
        {"qBCMono_W06b1", NAO_ZERO("V.QUANTIDADE_BC_MONO", V4("V.QUANTIDADE_BC_MONO")), "NULL"},
        {"vICMSMono_W06c", NAO_ZERO("V.VALOR_ICMS_MONO", V2("V.VALOR_ICMS_MONO")), "NULL"},
        {"qBCMonoReten_W06c1", NAO_ZERO("V.QUANTIDADE_BC_MONO_RETEN", V4("V.QUANTIDADE_BC_MONO_RETEN")), "NULL"},
        {"vICMSMonoReten_W06d", NAO_ZERO("V.VALOR_ICMS_MONO_RETEN", V2("V.VALOR_ICMS_MONO_RETEN")), "NULL"},
        {"qBCMonoRet_W06d1", NAO_ZERO("V.QUANTIDADE_BC_MONO_RET", V4("V.QUANTIDADE_BC_MONO_RET")), "NULL"},
        {"vICMSMonoRet_W06e", NAO_ZERO("V.VALOR_ICMS_MONO_RET", V2("V.VALOR_ICMS_MONO_RET")), "NULL"},
        {"vProd_W07", V2Z("V.VALOR_PRODUTOS")},
        {"vFrete_W08", V2Z("V.VALOR_FRETE")},
        {"vSeg_W09", V2Z("V.VALOR_SEGURO")},
        {"vDesc_W10", V2Z("V.VALOR_DESCONTO")},
        {"vII_W11", V2Z("V.VALOR_II")},
        {"vIPI_W12", V2Z("V.VALOR_IPI")},
        {"vIPIDevol_W12a", V2Z("V.VALOR_IPI_DEVOL"), "NULL"},
        {"vPIS_W13", V2Z("V.VALOR_PIS")},
        {"vCOFINS_W14", V2Z("V.VALOR_COFINS")},
        {"vOutro_W15", V2Z("V.OUTRAS_DESPESAS")},
        {"vNF_W16", V2Z("V.VALOR_TOTAL")},
        {"vTotTrib_W16a", V2Z("V.VALOR_TOTAL_TRIBUTOS")},
        {"modFrete_X02", "NVL(V.MODALIDADE_FRETE, 9)"},
        {"CNPJ_X04", "CASE WHEN V.TRANSPORTADORA_ESTRANGEIRA = 0 AND LENGTH(" DOC_TRANS ") = 14 THEN " DOC_TRANS " END"},
        {"CPF_X05", "CASE WHEN V.TRANSPORTADORA_ESTRANGEIRA = 0 AND LENGTH(" DOC_TRANS ") < 14 THEN " DOC_TRANS " END"},
        {"xNome_X06", "CASE WHEN " TRANSP_IDENTIFICADA " THEN V.XNOME_TRANS END"},
        {"IE_X07", "CASE WHEN " TRANSP_IDENTIFICADA " THEN NORIX.SO_NUMERO(V.IE_TRANS) END"},
        {"xEnder_X08", "CASE WHEN " TRANSP_IDENTIFICADA " THEN V.ENDERECO_TRANS END"},
        {"xMun_X09", "CASE WHEN " TRANSP_IDENTIFICADA " THEN V.MUNICIPIO_TRANS END"},
        {"UF_X10", "CASE WHEN " TRANSP_IDENTIFICADA " THEN V.UF_TRANS END"},
        {"placa_X19", "CASE WHEN " ENVIA_VEICULO " THEN " PLACA("V.PLACA_VEICULO") " END"},
        {"UF_X20", "CASE WHEN " ENVIA_VEICULO " AND V.PLACA_VEICULO IS NOT NULL THEN V.UF_VEICULO END"},
        {"RNTC_X21", "CASE WHEN " ENVIA_VEICULO " AND V.PLACA_VEICULO IS NOT NULL THEN V.RNTC_VEICULO END"},
        {"placa_X23", "CASE WHEN " ENVIA_VEICULO " THEN " PLACA("V.PLACA_REBOQUE") " END"},
        {"UF_X24", "CASE WHEN " ENVIA_VEICULO " AND V.PLACA_REBOQUE IS NOT NULL THEN V.UF_REBOQUE END"},
        {"qVol_X27", "V.QUANTIDADE_VOLUME"},
        {"esp_X28", "V.ESPECIE_VOLUME"},
        {"marca_X29", "V.MARCA_VOLUME"},
        {"pesoL_X31", "TO_CHAR(V.PESO_LIQUIDO, 'FM9999999999990.000')"},
        {"pesoB_X32", "TO_CHAR(V.PESO_BRUTO, 'FM9999999999990.000')"},
        {"nLacre_X34", "V.NUMERO_LACRE"},
        {"infAdFisco_Z02", "V.INFORMACOES_FISCO"},
        {"infCpl_Z03", "V.INFORMACOES_COMPLEMENTARES"},
        {"impressora", ":IMPRESSORA_EDOC"},
        {"idDest_B11a", "NVL(V.ID_DESTINO, 1)"},
        {"vFCPUFDest_W04c", "CASE WHEN " PARTILHA " THEN " V2Z("V.VALOR_FCP_UF_DEST") " END"},
        {"vICMSUFDest_W04e", "CASE WHEN " PARTILHA " THEN " V2Z("V.VALOR_ICMS_UF_DEST") " END"},
        {"vICMSUFRemet_W04g", "CASE WHEN " PARTILHA " THEN " V2Z("V.VALOR_ICMS_UF_REMET") " END"},
        {"vFCP_W04h",
         "CASE WHEN " SEM_FCP " AND NVL(V.CONSUMIDOR_FINAL, 0) = 1 THEN '0' "
         "ELSE TO_CHAR(NVL(V.VALOR_FCP, 0), 'FM999999999999990.00') END",
         "NULL"},
        {"vServ_X12", "CASE WHEN " RETENCAO " THEN " V2Z("V.VALOR_SERVICO_RET") " END"},
        {"vBCRet_X13", "CASE WHEN " RETENCAO " THEN " V2Z("V.BASE_ICMS_RET") " END"},
        {"pICMSRet_X14", "CASE WHEN " RETENCAO " THEN TO_CHAR(NVL(V.ALIQUOTA_ICMS_RET, 0), 'FM990.0000') END"},
        {"vICMSRet_X15", "CASE WHEN " RETENCAO " THEN " V2("V.VALOR_ICMS_RET") " END"},
        {"CFOP_X16", "CASE WHEN " RETENCAO " THEN V.CFOP_RET END"},
        {"cMunFG_X17", "CASE WHEN " RETENCAO " THEN V.MUNICIPIO_RET END"},
        {"CNPJ_ZD02", "P.CNPJ_RESP_TECNICO", "NULL"},
        {"XCONTATO_ZD04", "P.NOME_RESP_TECNICO", "NULL"},
        {"EMAIL_ZD05", "P.EMAIL_RESP_TECNICO", "NULL"},
        {"FONE_ZD06", "P.FONE_RESP_TECNICO", "NULL"},
        {"idCSRT_ZD08",
         "CASE WHEN NVL(P.ENVIA_HASH_RESP_TECNICO, 0) = 1 AND " EM_VIGOR("2020.005", "1.20")
         " THEN P.ID_CSRT_RESP_TECNICO END",
         "NULL"},
        {"hashCSRT_ZD09",
         "CASE WHEN NVL(P.ENVIA_HASH_RESP_TECNICO, 0) = 1 AND " EM_VIGOR("2020.005", "1.20") " THEN :HASHCSRT END",
         "NULL"},
    };
    return c;
}

// ICMS groups of the layout, keyed by the item's CST (its last two digits) or CSOSN.
#define SN CRT " = 1"
// The first digit of the stored tag is the origin of the goods and the next two are the CST: '010'
// gives '10' and '190' gives '90'.
#define CST2 "SUBSTR(I.TAG_ICMS, 2, 2)"
// Tests whether an item belongs to a group of tax tags. The company's regime decides which list
// counts: outside regime 1 the two CST digits are looked up in `csts`, in regime 1 the whole
// three-character code in `csosns`. With regime 3 and '010' the first list is searched for '10'.
// The outer parentheses let callers add AND conditions to the result.
#define GRUPO(csts, csosns)                                                                                     \
    "((" CRT " <> 1 AND " CST2 " IN (" csts ")) OR (" CRT " = 1 AND I.TAG_ICMS IN (" csosns ")))"
// Gate for the item's own ICMS: base mode, base, rate and value. The groups overlap on purpose of
// the layout: a CST '10' item is in this one and in G_ST and so gets both sets of tags, while '60'
// is in G_RET alone.
#define G_ICMS GRUPO("'00','10','20','51','70','90'", "'900'")
// Gate for tax substitution: the ST base, margin, rate and value, and the poverty fund on them.
#define G_ST GRUPO("'10','30','70','90'", "'201','202','203','900'")
// Gate for tax withheld earlier in the chain. Its amounts come from the _RET columns, apart from
// those of G_ST.
#define G_RET GRUPO("'60'", "'500'")
// The callers also ask for a relieved value above zero, so value and reason appear together or are
// both left out.
#define G_DESON GRUPO("'20','30','40','41','50','70','90'", "''")
// The reduction percentage also has to differ from zero, so an item of this group without a
// reduction gets no pRedBC line.
#define G_REDBC GRUPO("'20','51','70','90'", "'900'")
// CST '51' is in G_ICMS too. Such an item shows the full tax of the operation, the deferred
// percentage and the deferred value next to its own ICMS.
#define G_DIF GRUPO("'51'", "''")
// Single-phase ICMS (fuels): own tax (CST 02, 15, 53), withheld now (15), deferred (53), withheld
// before (61).
#define G_MONO GRUPO("'02','15','53'", "''")
// CST '15' is also in G_MONO, so the item carries both its own single-phase tax and the withheld
// one.
#define G_MONO_RETEN GRUPO("'15'", "''")
// CST '53' is also in G_MONO; these columns add the tax of the operation and the deferred part of
// it.
#define G_MONO_DIF GRUPO("'53'", "''")
// CST '61' is in none of the other single-phase groups, so an item with it shows just the
// quantity, rate and value withheld before.
#define G_MONO_RET GRUPO("'61'", "''")
// The usual wrapper of the item columns: the expression when the condition holds, otherwise null
// and so no line. The condition is pasted in as it stands.
#define QUANDO(cond, expr) "CASE WHEN " cond " THEN " expr " END"
// SEM_FCP brings its own parentheses, and NOT therefore covers the whole test and not just its
// first half.
#define FCP_ITEM "NOT " SEM_FCP
// The item counterpart of PARTILHA, stricter on the destination: here the sale must be interstate
// to a recipient with indicator 9, and the item must have a destination amount.
#define PARTILHA_ITEM "NVL(I.VALOR_ICMS_UF_DEST, 0) > 0 AND " SEM_FCP
// An item without a barcode number still needs the tag, and this text fills it.
#define GTIN "NVL(I.GTIN, 'SEM GTIN')"
// A return of type 'V' goes out with quantity '0', whatever quantity is stored; other notes get
// four decimals.
#define QTD "CASE WHEN V.TIPO_DEVOLUCAO = 'V' THEN '0' ELSE " V4("I.QUANTIDADE") " END"
#define VUN "I.VALOR_UNITARIO"   // the view's text, 10 decimals
// One customer's database invoices shipped goods per box when their package holds several units.
#define CAIXA                                                                                                     \
    "(NVL(V.TIPO_DEVOLUCAO, ' ') <> 'V' AND NVL(IP.QUANTIDADE_EXPEDIDO, 0) > 0 AND NVL(PR.QUANTIDADE_CAIXA, 0) > 1 "  \
    "AND (SELECT UPPER(MIN(NAME)) FROM NORIX.PARAMETERS) = 'ZAZIDUR')"
// Takes the highest 14-standard barcode of the product that passes the validation function. MAX
// over no rows gives null, and NVL then falls back to the unit's own number.
#define GTIN_CAIXA                                                                                                \
    "NVL((SELECT MAX(B.CODIGO_BARRA) FROM NORIX_VEN.PRODUTO_CODIGO_BARRA B WHERE B.SEQUENCIAL_PRODUTO = "          \
    "I.SEQUENCIAL_PRODUTO AND B.PADRAO = '14' AND NORIX.VALIDA_GTIN(B.CODIGO_BARRA) = 1), " GTIN ")"
// Rates with four decimals: 18 becomes 18.0000 and 0.65 becomes 0.6500. A null stays null, which
// is why many callers wrap the column in NVL first.
#define ALIQ(x) "TO_CHAR(" x ", 'FM990.0000')"

// The item's tags, in output order, with nItem_H02 first because sqlItem sorts by column 1. When
// CAIXA holds, the commercial columns change to boxes while the taxable ones keep units: 240 units
// at 2.50 in boxes of 12 go out as 20.0000 CX at 30.0000000000, next to qTrib 240.0000. As in the
// header, the poverty fund is taken out of rate and value: 20 with 2 of fund gives pICMS 18.0000.
const std::vector<Coluna>& colunasItem()
{
    static const std::vector<Coluna> c = {
        {"nItem_H02", "I.NUMERO_ITEM"},
        {"cProd_I02", "I.CODIGO_PRODUTO"},
        {"cEAN_I03", "CASE WHEN " CAIXA " THEN " GTIN_CAIXA " ELSE " GTIN " END"},
        {"cBarra_I03a", QUANDO(EM_VIGOR("2020.005", "1.20"), "I.CODIGO_BARRA")},
        {"xProd_I04", "NVL2(I.CODIGO_ITEM_CLIENTE, I.CODIGO_ITEM_CLIENTE || ' - ', NULL) || I.DESCRICAO"},
        {"NCM_I05", "I.NCM"},
        {"CEST_I05c", "I.CEST"},
        {"indEscala_I05d", QUANDO("I.CEST IS NOT NULL", "'S'")},
        {"CNPJFab_I05e", "NULL"},
        {"cBenef_I05f", "I.CODIGO_BENEFICIO", "NULL"},
        {"EXTIPI_I06", "I.EXTIPI"},
        {"CFOP_I08", "I.CFOP"},
        {"uCom_I09", "CASE WHEN " CAIXA " THEN 'CX' ELSE I.UNIDADE END"},
        {"qCom_I10", "CASE WHEN " CAIXA " THEN " V4("I.QUANTIDADE / PR.QUANTIDADE_CAIXA") " ELSE " QTD " END"},
        {"vUnCom_I10a", "CASE WHEN " CAIXA " THEN TO_CHAR(I.VALOR_UNITARIO_NUMERICO * PR.QUANTIDADE_CAIXA, "
                        "'FM99999999990.0000000000') ELSE " VUN " END"},
        {"vProd_I11", V2Z("I.VALOR_TOTAL")},
        {"cEANTrib_I12", GTIN},
        {"cBarraTrib_I71", QUANDO(EM_VIGOR("2020.005", "1.20"), "I.CODIGO_BARRA")},
        {"uTrib_I13", "I.UNIDADE"},
        {"qTrib_I14", QTD},
        {"vUnTrib_I14a", VUN},
        {"vFrete_I15", NAO_ZERO("I.VALOR_FRETE", V2("I.VALOR_FRETE"))},
        {"vSeg_I16", NAO_ZERO("I.VALOR_SEGURO", V2("I.VALOR_SEGURO"))},
        {"vDesc_I17", NAO_ZERO("I.VALOR_DESCONTO", V2("I.VALOR_DESCONTO"))},
        {"vOutro_I17a", NAO_ZERO("I.VALOR_OUTROS", V2("I.VALOR_OUTROS"))},
        {"indTot_I17b", "1"},
        {"pDevol_UA02", NAO_ZERO("I.PERCENTUAL_DEVOLUCAO", V2("I.PERCENTUAL_DEVOLUCAO"))},
        {"vIPIDevol_UA04", NAO_ZERO("I.VALOR_IPI_DEVOL", V2("I.VALOR_IPI_DEVOL"))},
        {"infAdProd_V01", "I.INFORMACOES_ADICIONAIS"},
        {"orig_N11", "CASE WHEN " SN " OR SUBSTR(I.TAG_ICMS, 1, 1) = '9' THEN '0' ELSE SUBSTR(I.TAG_ICMS, 1, 1) END"},
        {"CST_N12", QUANDO("NOT " SN, CST2)},
        {"modBC_N13", QUANDO(G_ICMS, "NVL(I.MODALIDADE_BC, 3)")},
        {"vBC_N15", QUANDO(G_ICMS, V2Z("I.BASE_ICMS"))},
        {"pICMS_N16", QUANDO(G_ICMS, ALIQ("NVL(I.ALIQUOTA_ICMS, 0) - NVL(I.ALIQUOTA_FCP, 0)"))},
        {"vICMS_N17", QUANDO(G_ICMS, V2("NVL(I.VALOR_ICMS, 0) - NVL(I.VALOR_FCP, 0)"))},
        {"vBCFCP_N17a", QUANDO(FCP_ITEM " AND NVL(I.VALOR_FCP, 0) > 0 AND " GRUPO("'10','20','51','70','90'", "''"),
                               V2Z("I.BASE_FCP")), "NULL"},
        {"pFCP_N17b", QUANDO(FCP_ITEM " AND NVL(I.VALOR_FCP, 0) > 0 AND " G_ICMS, ALIQ("I.ALIQUOTA_FCP")), "NULL"},
        {"vFCP_N17c", QUANDO(FCP_ITEM " AND NVL(I.VALOR_FCP, 0) > 0 AND " G_ICMS, V2("I.VALOR_FCP")), "NULL"},
        {"vBCFCPST_N23a", QUANDO(FCP_ITEM " AND NVL(I.VALOR_FCP_ST, 0) > 0 AND " G_ST, V2Z("I.BASE_FCP_ST")), "NULL"},
        {"pFCPST_N23b", QUANDO(FCP_ITEM " AND NVL(I.VALOR_FCP_ST, 0) > 0 AND " G_ST, ALIQ("I.ALIQUOTA_FCP_ST")),
         "NULL"},
        {"vFCPST_N23d", QUANDO(FCP_ITEM " AND NVL(I.VALOR_FCP_ST, 0) > 0 AND " G_ST, V2("I.VALOR_FCP_ST")), "NULL"},
        {"pST_N26a", QUANDO(G_RET, ALIQ("NVL(I.ALIQUOTA_ICMS_ST, 0)")), "NULL"},
        {"vICMSSubstituto_N26b", "NULL"},
        {"vBCFCPSTRet_N27a", "NULL"},
        {"pFCPSTRet_N27b", "NULL"},
        {"vFCPSTRet_N27d", "NULL"},
        {"vICMSDeson_N28a", QUANDO(G_DESON " AND NVL(I.VALOR_ICMS_DESONERADO, 0) > 0", V2("I.VALOR_ICMS_DESONERADO"))},
        {"qBCMono_N37a", QUANDO(G_MONO " AND I.QUANTIDADE_BC_MONO IS NOT NULL", V4("I.QUANTIDADE_BC_MONO")), "NULL"},
        {"adRemICMS_N38", QUANDO(G_MONO, ALIQ("NVL(I.ALIQUOTA_AD_REM_MONO, 0)")), "NULL"},
        {"vICMSMono_N39", QUANDO(G_MONO, V2Z("I.VALOR_ICMS_MONO")), "NULL"},
        {"modBCST_N18", QUANDO(G_ST, "NVL(I.MODALIDADE_BC_ST, 4)")},
        {"pMVAST_N19", QUANDO(G_ST " AND NVL(I.MVA_ST, 0) <> 0", ALIQ("I.MVA_ST"))},
        {"vBCST_N21", QUANDO(G_ST, V2Z("I.BASE_ICMS_ST"))},
        {"pICMSST_N22", QUANDO(G_ST, ALIQ("NVL(I.ALIQUOTA_ICMS_ST, 0)"))},
        {"vICMSST_N23", QUANDO(G_ST, V2("NVL(I.VALOR_ICMS_ST, 0) - NVL(I.VALOR_FCP_ST, 0)"))},
        {"qBCMonoReten_N39a", QUANDO(G_MONO_RETEN " AND I.QUANTIDADE_BC_MONO_RETEN IS NOT NULL", V4("I.QUANTIDADE_BC_MONO_RETEN")), "NULL"},
        {"adRemICMSReten_N40", QUANDO(G_MONO_RETEN, ALIQ("NVL(I.ALIQUOTA_AD_REM_MONO_RETEN, 0)")), "NULL"},
        {"vICMSMonoReten_N41", QUANDO(G_MONO_RETEN, V2Z("I.VALOR_ICMS_MONO_RETEN")), "NULL"},
        {"pRedAdRem_N47", QUANDO(G_MONO_RETEN " AND NVL(I.PERCENTUAL_RED_AD_REM, 0) <> 0", ALIQ("I.PERCENTUAL_RED_AD_REM")), "NULL"},
        {"motRedAdRem_N48", QUANDO(G_MONO_RETEN " AND NVL(I.PERCENTUAL_RED_AD_REM, 0) <> 0", "I.MOTIVO_RED_AD_REM"), "NULL"},
        {"pRedBC_N14", QUANDO(G_REDBC " AND NVL(I.REDUCAO_BC, 0) <> 0", ALIQ("I.REDUCAO_BC"))},
        {"pRedBCST_N20", QUANDO(G_ST " AND NVL(I.REDUCAO_BC_ST, 0) <> 0", ALIQ("I.REDUCAO_BC_ST"))},
        {"motDesICMS_N28", QUANDO(G_DESON " AND NVL(I.VALOR_ICMS_DESONERADO, 0) > 0", "I.MOTIVO_DESONERACAO")},
        {"indDeduzDeson_N28b", "NULL"},
        {"cBenefRBC_N14a", "NULL"},
        {"VICMSOP_N16A", QUANDO(G_DIF, V2Z("I.VALOR_ICMS_OPERACAO"))},
        {"PDIF_N16B", QUANDO(G_DIF, ALIQ("NVL(I.PERCENTUAL_DIFERIMENTO, 0)"))},
        {"VICMSDIF_N16C", QUANDO(G_DIF, V2Z("I.VALOR_ICMS_DIFERIDO"))},
        {"vICMSMonoOP_N41a", QUANDO(G_MONO_DIF, V2Z("I.VALOR_ICMS_MONO_OPERACAO")), "NULL"},
        {"pDif_n42", QUANDO(G_MONO_DIF, ALIQ("NVL(I.PERCENTUAL_DIFERIMENTO, 0)")), "NULL"},
        {"vICMSMonoDif_N43", QUANDO(G_MONO_DIF, V2Z("I.VALOR_ICMS_MONO_DIFERIDO")), "NULL"},
        {"vBCSTRet_N26", QUANDO(G_RET, V2Z("I.BASE_ICMS_ST_RET"))},
        {"vICMSSTRet_N27", QUANDO(G_RET, V2Z("I.VALOR_ICMS_ST_RET"))},
        {"vBCSTDest_N31", "NULL"},
        {"vICMSSTDest_N32", "NULL"},
        {"vICMSDeson_N27a", "NULL"},
        {"qBCMonoRet_N43a", QUANDO(G_MONO_RET " AND I.QUANTIDADE_BC_MONO_RET IS NOT NULL", V4("I.QUANTIDADE_BC_MONO_RET")), "NULL"},
        {"adRemICMSRet_N44", QUANDO(G_MONO_RET, ALIQ("NVL(I.ALIQUOTA_AD_REM_MONO_RET, 0)")), "NULL"},
        {"vICMSMonoRet_N45", QUANDO(G_MONO_RET, V2Z("I.VALOR_ICMS_MONO_RET")), "NULL"},
        {"CSOSN_N12a", QUANDO(SN, "I.TAG_ICMS")},
        {"pCredSN_N29", QUANDO(SN " AND I.TAG_ICMS IN ('101', '201', '900')", ALIQ("NVL(I.ALIQUOTA_CREDITO_SN, 0)"))},
        {"vCredICMSSN_N30", QUANDO(SN " AND I.TAG_ICMS IN ('101', '201', '900')", V2Z("I.VALOR_CREDITO_SN"))},
        {"cEnq_O06", QUANDO("I.CST_IPI IS NOT NULL", "NVL(I.ENQUADRAMENTO_IPI, '999')")},
        {"CST_O09", "I.CST_IPI"},
        {"vBC_O10", QUANDO("I.CST_IPI IN ('00', '49', '50', '99')", V2Z("I.BASE_IPI"))},
        {"pIPI_O13", QUANDO("I.CST_IPI IN ('00', '49', '50', '99')", ALIQ("NVL(I.ALIQUOTA_IPI, 0)"))},
        {"vIPI_O14", QUANDO("I.CST_IPI IN ('00', '49', '50', '99')", V2Z("I.VALOR_IPI"))},
        {"vBC_P02", QUANDO("I.BASE_II IS NOT NULL", V2("I.BASE_II"))},
        {"vDespAdu_P03", QUANDO("I.BASE_II IS NOT NULL", V2Z("I.VALOR_DESPESA_ADUANEIRA"))},
        {"vII_P04", QUANDO("I.BASE_II IS NOT NULL", V2Z("I.VALOR_II"))},
        {"vIOF_P05", QUANDO("I.BASE_II IS NOT NULL", V2Z("I.VALOR_IOF"))},
        {"CST_Q06", "I.CST_PIS"},
        {"vBC_Q07", QUANDO("I.CST_PIS IN ('01', '02')", V2Z("I.BASE_PIS"))},
        {"pPis_Q08", QUANDO("I.CST_PIS IN ('01', '02')", ALIQ("NVL(I.ALIQUOTA_PIS, 0)"))},
        {"vPIS_Q09", QUANDO("I.CST_PIS IN ('01', '02', '03')", V2Z("I.VALOR_PIS"))},
        {"qBCProd_Q10", QUANDO("I.CST_PIS = '03'", V4("I.QUANTIDADE"))},
        {"vAliqProd_Q11", QUANDO("I.CST_PIS = '03'", V4("NVL(I.ALIQUOTA_PIS, 0)"))},
        {"CST_S06", "I.CST_COFINS"},
        {"vBC_S07", QUANDO("I.CST_COFINS IN ('01', '02')", V2Z("I.BASE_COFINS"))},
        {"pcofins_S08", QUANDO("I.CST_COFINS IN ('01', '02')", ALIQ("NVL(I.ALIQUOTA_COFINS, 0)"))},
        {"vcofins_S11", QUANDO("I.CST_COFINS IN ('01', '02', '03')", V2Z("I.VALOR_COFINS"))},
        {"qBCProd_S09", QUANDO("I.CST_COFINS = '03'", V4("I.QUANTIDADE"))},
        {"vAliqProd_S10", QUANDO("I.CST_COFINS = '03'", V4("NVL(I.ALIQUOTA_COFINS, 0)"))},
        {"cProdANP_L102", "NULL", "I.CODIGO_ANP"},
        {"UFCons_L120", "NULL", QUANDO("I.CODIGO_ANP IS NOT NULL", "I.UF_CONSUMO")},
        {"vTotTrib_M02", V2Z("I.VALOR_TOTAL_TRIBUTOS")},
        {"UFCons_LA06", QUANDO("I.CODIGO_ANP IS NOT NULL", "I.UF_CONSUMO"), "NULL"},
        {"cProdANP_LA02", "I.CODIGO_ANP", "NULL"},
        {"descANP_LA03", QUANDO("I.CODIGO_ANP IS NOT NULL", "I.DESCRICAO_ANP"), "NULL"},
        {"pBio_LA17", QUANDO("NVL(I.PERCENTUAL_BIO, 0) > 0", ALIQ("I.PERCENTUAL_BIO")), "NULL"},
        {"nRECOPI_LB01", "NULL"},
        {"vBCUFDest_NA03", QUANDO(PARTILHA_ITEM, V2Z("I.BASE_ICMS_UF_DEST"))},
        {"vBCFCPUfDest_NA04", QUANDO(PARTILHA_ITEM, V2Z("I.BASE_ICMS_UF_DEST")), "NULL"},
        {"pFCPUFDest_NA05", QUANDO(PARTILHA_ITEM, ALIQ("NVL(I.ALIQUOTA_FCP_UF_DEST, 0)"))},
        {"pICMSUFDest_NA07", QUANDO(PARTILHA_ITEM, ALIQ("NVL(I.ALIQUOTA_ICMS_UF_DEST, 0)"))},
        {"pICMSInter_NA09", QUANDO(PARTILHA_ITEM, "TO_CHAR(NVL(I.ALIQUOTA_ICMS_INTER, 0), 'FM90.00')")},
        {"pICMSInterPart_NA11", QUANDO(PARTILHA_ITEM, "'100.0000'")},
        {"vFCPUFDest_NA13", QUANDO(PARTILHA_ITEM, V2Z("I.VALOR_FCP_UF_DEST"))},
        {"vICMSUFDest_NA15", QUANDO(PARTILHA_ITEM, V2Z("I.VALOR_ICMS_UF_DEST"))},
        {"vICMSUFRemet_NA17", QUANDO(PARTILHA_ITEM, V2Z("I.VALOR_ICMS_UF_REMET"))},
        {"xPED_I30", "I.PEDIDO_CLIENTE"},
        {"nItemPed_I31", "I.ITEM_PEDIDO_CLIENTE"},
        {"xPED_I60", "NULL"},
        {"nItemPed_I61", "NULL"},
    };
    // A reference to the static list, so callers must not expect a copy of their own.
    return c;
}

} // namespace

// The text of the header query, built once. A note that is missing or whose VISUALIZAR is not 1
// yields no row, and montar then refuses it for want of an access key. The outer join keeps a note
// whose company has no parameters; the NVL defaults in the columns cover that case.
const QString& TagsNFe::sqlNota()
{
    static const QString sql = QStringLiteral("/*PRG# 2101*/\n")
                               + consultaEmDuasVersoes(colunasNota(), QStringLiteral("V.ID_NOTA_FISCAL id_nota"),
                                                       QStringLiteral("  FROM NORIX_NFE.VW_NFE2 V\n"
                                                                      "  LEFT JOIN NORIX_NFE.PARAMETROS P "
                                                                      "ON P.CODIGO_EMPRESA = V.CODIGO_EMPRESA"),
                                                       QStringLiteral("V.ID_NOTA_FISCAL = :ID_NOTA AND V.VISUALIZAR = 1"),
                                                       QString());
    return sql;
}

// Selects from DUAL, so its values come entirely from the binds. It gives one row when the flag is
// the text '1' and an intermediary number is bound, and otherwise none, in which case parte writes
// nothing. The caller has to bind the flag as text, as the header wrote it.
const QString& TagsNFe::sqlParteYB()
{
    static const QString sql = QStringLiteral(R"(/*PRG# 2101*/
SELECT :CNPJ_INTERMED "CNPJ_YB02", :ID_PERFIL "idCadIntTran_YB03", 1 chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */
  FROM DUAL
 WHERE :ENVIOU_B25C = '1' AND :CNPJ_INTERMED IS NOT NULL)");
    return sql;
}

// The text of the item query. The view V is joined because macros such as CRT's companions SEM_FCP
// and QTD test header columns for each item. The parameters are found through :EMPRESA, which
// montar looks up beforehand. The key column is left out of the lines but is read by itens, under
// the name ID_ITEM_NOTA, to bind the queries of the item's parts.
const QString& TagsNFe::sqlItem()
{
    static const QString sql =
        QStringLiteral("/*PRG# 2101*/\n")
        + consultaEmDuasVersoes(colunasItem(), QStringLiteral("I.ID_ITEM_NOTA id_item_nota"),
                                QStringLiteral("  FROM NORIX_NFE.VW_ITEM_NFE2 I\n"
                                               "  JOIN NORIX_NFE.VW_NFE2 V ON V.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL\n"
                                               "  LEFT JOIN NORIX_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = :EMPRESA\n"
                                               "  LEFT JOIN NORIX_VEN.ITEM_PEDIDO IP "
                                               "ON IP.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO\n"
                                               "  LEFT JOIN NORIX_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"),
                                QStringLiteral("I.ID_NOTA_FISCAL = :ID_NOTA_FISCAL"),
                                QStringLiteral(" ORDER BY 1"));
    return sql;
}

namespace {

// Documents the invoice refers to, each kind its own query, in the order the layout lists them.
const char* const kReferencias[] = {
    // the entry invoice a complement note completes: by key, or a paper note by its data
    R"(SELECT NULL "refNFe_B13", NULL "cUF_B15", NULL "AAMM_B16", NULL "CNPJ_B17", NULL "mod_B18", NULL "serie_B19",
       NULL "nNF_B20", C.CHAVE_ACESSO "refNFe_BA02",
       CASE WHEN C.CHAVE_ACESSO IS NULL THEN SUBSTR(E.CODIGO_MUNICIPIO, 1, 2) END "cUF_BA04",
       CASE WHEN C.CHAVE_ACESSO IS NULL THEN TO_CHAR(C.DATA_EMISSAO, 'YYMM') END "AAMM_BA05",
       CASE WHEN C.CHAVE_ACESSO IS NULL THEN NORIX.SO_NUMERO(E.CGC) END "CNPJ_BA06",
       CASE WHEN C.CHAVE_ACESSO IS NULL THEN '01' END "mod_BA07",
       CASE WHEN C.CHAVE_ACESSO IS NULL THEN TO_CHAR(TO_NUMBER(C.SERIE)) END "serie_BA08",
       CASE WHEN C.CHAVE_ACESSO IS NULL THEN TO_CHAR(C.NUMERO_DOCUMENTO) END "nNF_BA09",
       NULL "cUF_BA11", NULL "AAMM_BA12", NULL "CNPJ_BA13", NULL "CPF_BA14", NULL "IE_BA15", NULL "mod_BA16",
       NULL "serie_BA17", NULL "nNF_BA18", NULL "refCTe_BA19", NULL "refECF_BA20", NULL "mod_BA21", NULL "nECF_BA22",
       NULL "nCOO_BA23",
       C.ID_NOTA_FISCAL chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */
  FROM NORIX_NFE.NOTA_FISCAL N
  JOIN NORIX_NFE.NOTA_FISCAL C ON C.ID_NOTA_FISCAL = N.ID_NOTA_COMPLEMENTADA AND C.TIPO_DOCUMENTO = 0
  JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA
 WHERE N.ID_NOTA_FISCAL = :ID_NOTA AND N.FINALIDADE = 2)",
    // indirect export: the entry invoices whose goods fill the export invoice's containers, once
    // they are closed or authorised (a normal exit invoice, not in the 2.00 layout)
    R"(SELECT E.CHAVE_ACESSO "refNFe_BA02", MIN(C.SEQUENCIA) chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */
  FROM NORIX_NFE.NOTA_FISCAL N
  JOIN NORIX_NFE.NOTA_FISCAL_CONTAINER C ON C.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
  JOIN NORIX_NFE.NOTA_FISCAL E ON E.ID_NOTA_FISCAL = C.ID_NOTA_ENTRADA
  LEFT JOIN NORIX_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA
 WHERE N.ID_NOTA_FISCAL = :ID_NOTA AND N.TIPO_DOCUMENTO = 1 AND NVL(N.FINALIDADE, 1) = 1
   AND NVL(P.VERSAO_XML, '4.00') NOT LIKE '2%' AND E.CHAVE_ACESSO IS NOT NULL
   AND (E.SITUACAO = 'A' OR EXISTS (SELECT 1 FROM NORIX_MAT.NOTA_ENTRADA X
                                     WHERE X.ID_NOTA_FISCAL = E.ID_NOTA_FISCAL AND X.SITUACAO = 'F'))
 GROUP BY E.CHAVE_ACESSO
 ORDER BY 2)",
    // returned documents: an NF-e by key, a paper note by its data, a CT-e by key
    R"(SELECT R.CHAVE_ACESSO "refNFe_BA02",
       CASE WHEN R.CHAVE_ACESSO IS NULL AND R.CHAVE_CTE IS NULL THEN R.UF_CODIGO END "cUF_BA04",
       CASE WHEN R.CHAVE_ACESSO IS NULL AND R.CHAVE_CTE IS NULL THEN R.ANO_MES END "AAMM_BA05",
       CASE WHEN R.CHAVE_ACESSO IS NULL AND R.CHAVE_CTE IS NULL THEN R.CNPJ END "CNPJ_BA06",
       CASE WHEN R.CHAVE_ACESSO IS NULL AND R.CHAVE_CTE IS NULL THEN R.MODELO END "mod_BA07",
       CASE WHEN R.CHAVE_ACESSO IS NULL AND R.CHAVE_CTE IS NULL THEN R.SERIE END "serie_BA08",
       CASE WHEN R.CHAVE_ACESSO IS NULL AND R.CHAVE_CTE IS NULL THEN R.NUMERO END "nNF_BA09",
       R.CHAVE_CTE "refCTe_BA19",
       R.SEQUENCIA chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */
  FROM NORIX_NFE.NOTA_FISCAL_REFERENCIADA R
 WHERE R.ID_NOTA_FISCAL = :ID_NOTA AND R.TIPO = 'D'
 ORDER BY R.SEQUENCIA)",
    // documents of an entry invoice, then keys stored with an exit invoice
    R"(SELECT R.CHAVE_ACESSO "refNFe_BA02", R.SEQUENCIA chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */
  FROM NORIX_NFE.NOTA_FISCAL_REFERENCIADA R
 WHERE R.ID_NOTA_FISCAL = :ID_NOTA AND R.TIPO = 'N' AND SUBSTR(R.CHAVE_ACESSO, 21, 2) = '55'
 ORDER BY R.SEQUENCIA)",
    R"(SELECT R.CHAVE_ACESSO "refNFe_BA02", R.SEQUENCIA chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */
  FROM NORIX_NFE.NOTA_FISCAL_REFERENCIADA R
 WHERE R.ID_NOTA_FISCAL = :ID_NOTA AND R.TIPO = 'E'
 ORDER BY R.SEQUENCIA)",
    // fiscal-printer coupons (models 2D, 2B), then consumer coupons (59, 65)
    R"(SELECT R.MODELO "mod_BA21", LPAD(R.NUMERO_ECF, 3, '0') "nECF_BA22", R.NUMERO_COO "nCOO_BA23",
       R.SEQUENCIA chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */
  FROM NORIX_NFE.NOTA_FISCAL_REFERENCIADA R
 WHERE R.ID_NOTA_FISCAL = :ID_NOTA AND R.TIPO = 'C' AND R.MODELO IN ('2D', '2B')
 ORDER BY R.SEQUENCIA)",
    R"(SELECT R.CHAVE_ACESSO "refNFe_BA02", R.SEQUENCIA chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */
  FROM NORIX_NFE.NOTA_FISCAL_REFERENCIADA R
 WHERE R.ID_NOTA_FISCAL = :ID_NOTA AND R.TIPO = 'K' AND R.MODELO IN ('59', '65')
 ORDER BY R.SEQUENCIA)",
    // producer invoices
    R"(SELECT CASE WHEN R.CHAVE_ACESSO IS NULL THEN R.UF_CODIGO END "cUF_BA11",
       CASE WHEN R.CHAVE_ACESSO IS NULL THEN R.ANO_MES END "AAMM_BA12",
       CASE WHEN R.CHAVE_ACESSO IS NULL THEN R.CNPJ END "CNPJ_BA13",
       CASE WHEN R.CHAVE_ACESSO IS NULL THEN R.CPF END "CPF_BA14",
       CASE WHEN R.CHAVE_ACESSO IS NULL THEN R.INSCRICAO_ESTADUAL END "IE_BA15",
       CASE WHEN R.CHAVE_ACESSO IS NULL THEN R.MODELO END "mod_BA16",
       CASE WHEN R.CHAVE_ACESSO IS NULL THEN R.SERIE END "serie_BA17",
       CASE WHEN R.CHAVE_ACESSO IS NULL THEN R.NUMERO END "nNF_BA18",
       R.CHAVE_ACESSO "REFNFE_BA02",
       R.SEQUENCIA chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */
  FROM NORIX_NFE.NOTA_FISCAL_REFERENCIADA R
 WHERE R.ID_NOTA_FISCAL = :ID_NOTA AND R.TIPO = 'R'
 ORDER BY R.SEQUENCIA)",
    // a return of goods bought for indirect export: the export invoice whose containers hold them
    R"(SELECT X.CHAVE_ACESSO "refNFe_BA02", MIN(R.SEQUENCIA) chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */
  FROM NORIX_NFE.NOTA_FISCAL N
  JOIN NORIX_NFE.NOTA_FISCAL_REFERENCIADA R ON R.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL AND R.TIPO = 'D'
  JOIN NORIX_NFE.NOTA_FISCAL E ON E.CHAVE_ACESSO = R.CHAVE_ACESSO
  JOIN NORIX_NFE.NOTA_FISCAL_CONTAINER C ON C.ID_NOTA_ENTRADA = E.ID_NOTA_FISCAL
  JOIN NORIX_NFE.NOTA_FISCAL X ON X.ID_NOTA_FISCAL = C.ID_NOTA_FISCAL
 WHERE N.ID_NOTA_FISCAL = :ID_NOTA AND N.FINALIDADE = 4 AND X.CHAVE_ACESSO IS NOT NULL AND X.SITUACAO <> 'C'
 GROUP BY X.CHAVE_ACESSO
 ORDER BY 2)",
};

} // namespace

// Writes the current row of an open data set as name=value entries and moves to no other row. The
// field name is the tag, which is why the queries quote their aliases. A row with nRE_I53 null and
// qExport_I55 '2.5000' adds the single entry qExport_I55=2.5000.
void adicionarCampos(QStringList& lista, db::TDataSet* ds)
{
    // The last column is the key by convention of these queries, so the loop stops before it. A
    // data set with one column or none adds nothing.
    const int ultima = ds->FieldCount() - 1;
    for (int i = 0; i < ultima; ++i) {
        const db::TField* f = ds->Fields(i);
        if (f->IsNull())
            continue;
        // Read once into a local, because the text is tested first and then written.
        const QString texto = f->AsString();
        if (texto.isEmpty())   // Oracle: the empty text is NULL
            continue;
        // montar joins the entries with line breaks, so an entry has to be a single line. The text
        // goes through JuntaLinhas before it is trimmed. The emptiness test above came before the
        // trim, so a value of one blank still gets its line.
        lista << f->FieldName() + u'=' + U_NORIX::JuntaLinhas(texto).trimmed();
    }
}

// Finds the intermediary flag among the entries written so far. The prefix includes the equals
// sign, so a longer tag name does not match, and case is ignored. The caller uses the position
// both to read the value and to remove the entry.
int linhaIndicadorIntermediador(const QStringList& lista)
{
    // Entry 0 is the INCLUIR marker that montar puts in first, so the search starts at 1.
    for (int i = 1; i < lista.size(); ++i)
        if (lista[i].startsWith(QStringLiteral("indIntermed_b25c="), Qt::CaseInsensitive))
            return i;
    // No flag was written: its column was null, as it is before the technical note takes effect.
    return -1;
}

// Stops a note whose payment code is 16 to 19 while those codes are not yet in force. `pagamentos`
// must be open on its first row, and the code must be its first column. With code 17 and an
// effective date of 1 September, a note on 31 August is stopped and one on 1 September passes,
// since only dates are compared. An invalid effective date counts as not in force.
void verificaMeioPagamento(db::TQuery* pagamentos, const QDateTime& vigencia, const QString& ambiente,
                           const std::function<void(const QString&)>& alerta)
{
    // An empty query and a code that is not a number both give 0, which lies outside the range and
    // passes.
    const int primeiro = pagamentos->IsEmpty() ? 0 : pagamentos->Fields(0)->AsString().toInt();
    if (primeiro < 16 || primeiro > 19 || (vigencia.isValid() && core::Date().date() >= vigencia.date()))
        return;
    // Closed before the alert and the exception, because control does not come back to the
    // caller's own Close.
    pagamentos->Close();
    // The callback is optional. Without one the note is still stopped, just without a message.
    if (alerta)
        alerta(QStringLiteral("Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão válidos a partir do dia ")
               + (vigencia.isValid() ? vigencia.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString())
               + QStringLiteral(" para o ambiente de ") + ambiente + QStringLiteral("."));
    // Nothing in this file catches it, so it leaves montar before the text is saved with the note.
    throw core::EAbort();
}

// Kept apart from the query object so that the text has one home. The parameter names must match
// those that vigenciaNotaTecnica binds, and the alias DATA_VIGENCIA is the name it reads.
const QString& sqlVigenciaNotaTecnica()
{
    static const QString sql = QStringLiteral(
        "SELECT norix_pdv.datavigencianotatecnica(:CODTECNICO, :EMPRESA, :MODELO_DOCUMENTO, :VERSAO, :AMBIENTE) "
        "AS DATA_VIGENCIA FROM DUAL");
    return sql;
}

// Asks the database from which moment a technical note applies to a company, model, version and
// environment. An invalid QDateTime stands for no date, so callers have to test isValid before
// they compare.
QDateTime vigenciaNotaTecnica(db::TQuery* q, const QString& codigo, int empresa, const QString& modelo, double versao,
                              const QString& letraAmbiente)
{
    q->ParamByName(QStringLiteral("CODTECNICO"))->SetValue(codigo);
    q->ParamByName(QStringLiteral("EMPRESA"))->SetValue(empresa);
    q->ParamByName(QStringLiteral("MODELO_DOCUMENTO"))->SetValue(modelo);
    q->ParamByName(QStringLiteral("VERSAO"))->SetValue(versao);
    q->ParamByName(QStringLiteral("AMBIENTE"))->SetValue(letraAmbiente);
    q->Open();
    // A SELECT from DUAL yields one row, so there is no test for an empty result; a missing date
    // shows as a null field.
    const db::TField* f = q->FieldByName(QStringLiteral("DATA_VIGENCIA"));
    // Converted to a value before Close, since the field belongs to the open query.
    const QDateTime vigencia = f->IsNull() ? QDateTime() : f->AsDateTime().toQDateTime();
    q->Close();
    return vigencia;
}

// Hashes token and access key, in that order and without a separator, with SHA-1 and encodes the
// raw digest in Base64. The 20 bytes give 28 characters. Encoding the hexadecimal text instead, or
// swapping the two parts, would give another value.
QString hashCSRT(const QString& token, const QString& chave)
{
    return QString::fromLatin1(QCryptographicHash::hash((token + chave).toUtf8(), QCryptographicHash::Sha1).toBase64());
}

// The prepared queries, as plain pointers. They are created under dono_, which owns them, so
// nothing here deletes them. The struct is defined in this file to keep the query list out of the
// header.
struct TagsNFe::Consultas {
    db::TQuery *existeCST, *nota, *item, *fatura, *duplicatas, *exportacao, *autorizaXml, *di, *adicoes, *credito,
        *combustivel, *drawback, *exportIndireta, *obsCont, *pagamentos, *pagamentoCartao, *intermediador, *parteYB,
        *email, *categoria, *grava, *itemExportacao, *empresa, *modeloDocumento, *naoEnviaTransp, *vigencia;
    // One query for each entry of kReferencias, in the same order. montar runs them in that order,
    // and it is also the order of the Nref parts.
    std::vector<db::TQuery*> referencias;
};

// Creates the queries with their SQL and opens none, so one object can build many notes and reuse
// the prepared statements. The owner component has to exist first, as each query is created under
// it.
TagsNFe::TagsNFe() : q_(std::make_unique<Consultas>()), dono_(new core::TComponent(nullptr))
{
    core::TComponent* d = dono_.get();
    // Shortens the creation of a query under the common owner. The first argument becomes its
    // component name.
    auto cria = [d](const char* nome, const QString& sql) { return CriaQuery(d, QLatin1String(nome), sql); };
    // Two 0/1 answers about the note's items, which montar feeds into the header query. The
    // aggregates return one row even for a note without items, and NVL makes that 0 and 0, so the
    // caller can read the fields without testing for an empty result.
    q_->existeCST = cria("Q_ExisteCST", QStringLiteral(R"(/*PRG# 2101*/
SELECT NVL(MAX(CASE WHEN CST_ICMS = '900' THEN 1 END), 0) EXISTE900,
       NVL(MAX(CASE WHEN CST_ICMS IN ('002', '015', '053') THEN 1 END), 0) EXISTEMONOFASICA
  FROM NORIX_NFE.ITEM_NOTA
 WHERE ID_NOTA_FISCAL = :ID_NOTA)"));
    // The item query and the payment queries need the company as a bind, so it is read on its own.
    q_->empresa = cria("Q_EmpresaNota", QStringLiteral(
        "SELECT NVL(CODIGO_EMPRESA, 0) CODIGO_EMPRESA FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID"));
    q_->itemExportacao = CriaQueryItemExportacao(d);
    // The outer join keeps a note without a document model, and NVL gives it '55'. No row comes
    // back only when the note itself is missing.
    q_->modeloDocumento = cria("Q_ModeloDocumento", QStringLiteral(" SELECT NVL(M.CODIGO,'55') CODIGO \n"
                                                                  "   FROM NORIX_FIS.MODELO_DOCUMENTO_EFD M, NORIX_NFE.NOTA_FISCAL N \n"
                                                                  "  WHERE M.ID_MODELO_DOCUMENTO_EFD(+) = N.ID_MODELO_DOCUMENTO_EFD \n"
                                                                  "    AND N.ID_NOTA_FISCAL = :NOTA "));
    // The sales parameters say whether an intermunicipal operation sends vehicle and trailer.
    q_->naoEnviaTransp = cria("Q_NaoEnviaTransp", QStringLiteral(
        "SELECT NVL(MAX(P.NAO_ENVIAR_TRANSP_OP_INTERMUN), 0) NAO_ENVIA, MAX(T.TOKEN_CSRT_RESP_TECNICO) TOKEN, "
        "       MAX(T.ENVIA_HASH_RESP_TECNICO) ENVIA_HASH, MAX(N.CHAVE_ACESSO) CHAVE "
        "  FROM NORIX_NFE.NOTA_FISCAL N "
        "  LEFT JOIN NORIX_VEN.PARAMETROS P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA "
        "  LEFT JOIN NORIX_NFE.PARAMETROS T ON T.CODIGO_EMPRESA = N.CODIGO_EMPRESA "
        " WHERE N.ID_NOTA_FISCAL = :ID_NOTA"));
    // Used by pagamentos for the intermediary's technical note; the header and item queries make
    // the same check in their own SQL through EM_VIGOR.
    q_->vigencia = cria("Q_DataVigenciaNotaTecnica", sqlVigenciaNotaTecnica());
    q_->nota = cria("Q_TagsNFe", sqlNota());
    q_->item = cria("Q_TagsNFeItem", sqlItem());
    // The texts are UTF-8 and hold accented comments, so they are read with fromUtf8 rather than
    // as Latin-1.
    for (const char* sql : kReferencias)
        q_->referencias.push_back(cria("Q_TagsNFeReferencia", QStringLiteral("/*PRG# 2101*/\n") + QString::fromUtf8(sql)));
    // The invoice totals over all instalments with a positive value. Instalments of 500 and 480
    // with a discount of 20 give vLiq 980.00, vDesc 20.00 and vOrig 1000.00. GROUP BY matters:
    // without it the aggregates would return a row even for a note with no instalments, and montar
    // would write an empty billing block. Here :AMBIENTE is the numeric environment code, not the
    // letter the other queries take.
    q_->fatura = cria("Q_TagsNFeFatura", QStringLiteral(R"(/*PRG# 2101*/
SELECT MAX(F.NFAT) "nFat_Y03",
       TO_CHAR(SUM(F.VDUP) + NVL(SUM(F.VDESC), 0), 'FM9999999999990.00') "vOrig_Y04",
       CASE WHEN :AMBIENTE = 2 OR SYSDATE >= TO_DATE('03/09/2018', 'DD/MM/YYYY') OR NVL(SUM(F.VDESC), 0) <> 0
            THEN TO_CHAR(NVL(SUM(F.VDESC), 0), 'FM9999999999990.00') END "vDesc_Y05",
       TO_CHAR(SUM(F.VDUP), 'FM9999999999990.00') "vLiq_Y06",
       F.ID_NOTA_FISCAL chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */
  FROM NORIX_NFE.VW_FATURA2 F
 WHERE F.ID_NOTA_FISCAL = :ID_NOTA AND F.VDUP > 0
 GROUP BY F.ID_NOTA_FISCAL)"));
    // Numbers the instalments 001, 002 and so on by due date and then by instalment, whatever
    // numbers they have in the table. The zero padding makes the text sort of column 1 follow that
    // order. The filter on VDUP is the same as in the invoice query, so both look at the same
    // instalments.
    q_->duplicatas = cria("Q_TagsNFeDuplicatas", QStringLiteral(R"(/*PRG# 2101*/
SELECT TO_CHAR(ROW_NUMBER() OVER (ORDER BY F.DVENC, F.PARCELA), 'FM000') "nDup_Y08", F.DVENC "dVenc_Y09",
       TO_CHAR(F.VDUP, 'FM9999999999990.00') "vDup_Y10",
       F.PARCELA chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */
  FROM NORIX_NFE.VW_FATURA2 F
 WHERE F.ID_NOTA_FISCAL = :ID_NOTA AND F.VDUP > 0
 ORDER BY 1, 2, 3)"));
    // The place of shipment, which exists as a row only when the state of shipment is filled in.
    // The first two tags are older names kept null, so they produce no line.
    q_->exportacao = cria("Q_TagsNFeExportacao", QStringLiteral(R"(/*PRG# 2101*/
SELECT NULL "UFEmbarq_ZA02", NULL "xLocEmbarq_ZA03", V.UF_EMBARQUE "UFSaidaPais_ZA02", V.LOCAL_EMBARQUE "xLocExporta_ZA03",
       V.ID_NOTA_FISCAL chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */
  FROM NORIX_NFE.VW_NFE2 V
 WHERE V.ID_NOTA_FISCAL = :ID_NOTA AND V.UF_EMBARQUE IS NOT NULL)"));
    // Sends each authorised document to the CNPJ or the CPF tag by its length: 14 characters or
    // fewer. The other column is null and gives no line.
    q_->autorizaXml = cria("Q_TagsNFeAutorizaXML", QStringLiteral(R"(/*PRG# 2101*/
SELECT CASE WHEN LENGTH(A.CPF_CNPJ) = 14 THEN A.CPF_CNPJ END "CNPJ_GA02",
       CASE WHEN LENGTH(A.CPF_CNPJ) < 14 THEN A.CPF_CNPJ END "CPF_GA03",
       A.CPF_CNPJ chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */
  FROM NORIX_NFE.NOTA_FISCAL_AUTORIZA_XML A
 WHERE A.ID_NOTA_FISCAL = :ID_NOTA
 ORDER BY A.CPF_CNPJ)"));
    // The import declaration of an item. Its last column is more than a sort key: itens reads it
    // as CHAVE to bind the query of the additions.
    q_->di = cria("Q_TagsNFeItemDI", QStringLiteral(R"(/*PRG# 2101*/
SELECT D.NUMERO_DI "nDI_I19", TO_CHAR(D.DATA_DI, 'YYYY-MM-DD') "dDI_I20", D.LOCAL_DESEMBARACO "xLocDesemb_I21",
       D.UF_DESEMBARACO "UFDesemb_I22", D.UF_TERCEIRO "ufTerceiro_I23e",
       TO_CHAR(D.DATA_DESEMBARACO, 'YYYY-MM-DD') "dDesemb_I23", D.VIA_TRANSPORTE "tpViaTransp_I23a",
       TO_CHAR(D.VALOR_AFRMM, 'FM9999999999990.00') "vAFRMM_I23b", D.FORMA_INTERMEDIO "tpIntermedio_I23c",
       D.CNPJ_ADQUIRENTE "cnpj_I23d", D.CPF_ADQUIRENTE "CPF_I23d1", D.CODIGO_EXPORTADOR "cExportador_I24",
       D.ID_ITEM_NOTA_DI chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */
  FROM NORIX_NFE.ITEM_NOTA_DI D
 WHERE D.ID_ITEM_NOTA = :ID_ITEM_NOTA
 ORDER BY D.ID_ITEM_NOTA_DI)"));
    // The sequence is counted within one declaration, because the query sees just the one bound to
    // it, and it starts again at 1 for the next.
    q_->adicoes = cria("Q_TagsNFeItemDIAdicoes", QStringLiteral(R"(/*PRG# 2101*/
SELECT A.NUMERO_ADICAO "nAdicao_I26", ROW_NUMBER() OVER (ORDER BY A.NUMERO_ADICAO) "nSeqAdic_I27",
       A.CODIGO_FABRICANTE "cFabricante_I28",
       CASE WHEN NVL(A.VALOR_DESCONTO, 0) <> 0 THEN TO_CHAR(A.VALOR_DESCONTO, 'FM9999999999990.00') END "vDescDI_I29",
       A.NUMERO_DRAWBACK "nDraw_I29a",
       A.NUMERO_ADICAO chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */
  FROM NORIX_NFE.ITEM_NOTA_DI_ADICAO A
 WHERE A.ID_ITEM_NOTA_DI = :ID_ITEM_NOTA_DI
 ORDER BY A.NUMERO_ADICAO)"));
    // Presumed credit of the item. The row disappears when there is no credit code, so parte then
    // writes no I05G block instead of an empty one.
    q_->credito = cria("Q_TagsNFeItemCredPresumido", QStringLiteral(R"(/*PRG# 2101*/
SELECT I.CODIGO_CREDITO_PRESUMIDO "cCredPresumido_I05h",
       TO_CHAR(I.PERCENTUAL_CREDITO_PRESUMIDO, 'FM990.0000') "pCredPresumido_I05i",
       TO_CHAR(I.VALOR_CREDITO_PRESUMIDO, 'FM9999999999990.00') "vCredPresumido_I05j",
       I.ID_ITEM_NOTA chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */
  FROM NORIX_NFE.VW_ITEM_NFE2 I
 WHERE I.ID_ITEM_NOTA = :ID_ITEM_NOTA AND I.CODIGO_CREDITO_PRESUMIDO IS NOT NULL)"));
    // One row for each origin of the fuel; parte gives each its own LA18 block.
    q_->combustivel = cria("Q_TagsNFeItemIndicadorOrigemCombustivel", QStringLiteral(R"(/*PRG# 2101*/
SELECT O.INDICADOR_IMPORTACAO "indImport_LA19", O.CODIGO_UF_ORIGEM "cUFOrig_LA20",
       TO_CHAR(O.PERCENTUAL_ORIGEM, 'FM990.0000') "pOrig_LA21",
       O.SEQUENCIA chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */
  FROM NORIX_NFE.ITEM_NOTA_ORIGEM_COMBUSTIVEL O
 WHERE O.ID_ITEM_NOTA = :ID_ITEM_NOTA
 ORDER BY O.SEQUENCIA)"));
    // A plain value, not a tag query: itens places the number itself, inside each detExport block
    // or alone.
    q_->drawback = cria("Q_buscaDrawBack", QStringLiteral(
        "SELECT I.NUMERO_DRAWBACK FROM NORIX_NFE.ITEM_NOTA I WHERE I.ID_ITEM_NOTA = :ID_ITEM_NOTA"));
    // The drawback number is not selected here, since it belongs to the item and not to the entry
    // row; itens adds it in front of these fields.
    q_->exportIndireta = cria("Q_DetExportIndireta", QStringLiteral(R"(/*PRG# 2101*/
SELECT SUBSTR(X.NUMERO_REGISTRO_EXPORTACAO, 1, 12) "nRE_I53", X.CHAVE_ACESSO_NFE "chNFe_I54",
       TO_CHAR(X.QUANTIDADE, 'FM99999999990.0000') "qExport_I55",
       X.SEQUENCIA chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */
  FROM NORIX_NFE.ITEM_NOTA_EXPORTACAO_INDIRETA X
 WHERE X.ID_ITEM_NOTA = :ID_ITEM_NOTA
 ORDER BY X.SEQUENCIA)"));
    // One observation: a transfer order's note to the branch, else the settlement's early-slaughter
    // map, else the containers' coverage when the export parameters ask for it.
    q_->obsCont = cria("Q_ObsCont", QStringLiteral(R"(/*PRG# 2101*/
SELECT O.XCAMPO "xCampo_Z05", O.XTEXTO "xTexto_Z06", O.ORDEM chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */
  FROM (SELECT 'Filial' XCAMPO, SUBSTR(P.OBSERVACAO, 1, 60) XTEXTO, 1 ORDEM
          FROM NORIX_MAT.NOTA_SAIDA S
          JOIN NORIX_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
          JOIN NORIX_VEN.CATEGORIA_PEDIDO C ON C.SEQUENCIAL_CATEGORIA_PEDIDO = P.SEQUENCIAL_CATEGORIA_PEDIDO
         WHERE S.ID_NOTA_FISCAL = :ID_NOTA AND NVL(C.NOTA_TRANSFERENCIA_ICMS, 0) = 1 AND P.OBSERVACAO IS NOT NULL
        UNION ALL
        SELECT 'Precoce_MS', A.NUMERO_MAPA_PRECOCE, 2
          FROM NORIX_NFE.NOTA_FISCAL N
          JOIN NORIX_PEC.ACERTO_NOTA_FISCAL AN ON AN.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA
          JOIN NORIX_PEC.ACERTO A ON A.ID_ACERTO = AN.ID_ACERTO
         WHERE N.ID_NOTA_FISCAL = :ID_NOTA AND N.TIPO_DOCUMENTO = 0 AND A.NUMERO_MAPA_PRECOCE IS NOT NULL
        UNION ALL
        SELECT 'ValorContainer', TO_CHAR(SUM(C.VALOR_COBERTURA), 'FM9999999999990.00'), 3
          FROM NORIX_NFE.NOTA_FISCAL N
          JOIN NORIX_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA AND NVL(P.INFORMA_VALOR_CONTAINER, 0) = 1
          JOIN NORIX_NFE.NOTA_FISCAL_CONTAINER C ON C.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
         WHERE N.ID_NOTA_FISCAL = :ID_NOTA
        HAVING SUM(C.VALOR_COBERTURA) > 0) O
 ORDER BY O.ORDEM)"));
    // The intermediary of the note's order category.
    q_->intermediador = cria("Q_IntermediadorNFe", QStringLiteral(R"(/*PRG# 2101*/
SELECT MAX(C.CNPJ_INTERMEDIADOR) CNPJ_INTERMEDIADOR, MAX(C.IDENTIFICACAO_PERFIL) IDENTIFICACAO_PERFIL
  FROM NORIX_MAT.NOTA_SAIDA S
  JOIN NORIX_VEN.CATEGORIA_PEDIDO C ON C.SEQUENCIAL_CATEGORIA_PEDIDO = S.SEQUENCIAL_CATEGORIA_PEDIDO
 WHERE S.ID_NOTA_FISCAL = :ID_NOTA)"));
    // Shared by both ways through pagamentos, which bind the flag at different points.
    q_->parteYB = cria("Q_Parte_YB", sqlParteYB());
    // For cash the amount paid includes the change: a value of 100 with 20 of change gives vPag
    // 120.00 and vTroco 20.00. Other kinds show the value alone and no change. The payment code
    // must stay the first column, because verificaMeioPagamento reads it by position.
    q_->pagamentos = cria("Q_ParteNFe", QStringLiteral(R"(/*PRG# 2101*/
SELECT P.FORMA_PGTO_SEFAZ "tPag_YA02",
       CASE WHEN P.FORMA_PGTO_SEFAZ = '99' THEN P.DESCRICAO_PAGAMENTO END "xPag_YA02a",
       TO_CHAR(P.VALOR + CASE WHEN P.FORMA_PGTO_SEFAZ = '01' THEN NVL(P.VALOR_TROCO, 0) ELSE 0 END,
               'FM9999999999990.00') "vPag_YA03",
       CASE WHEN P.FORMA_PGTO_SEFAZ IN ('03', '04') THEN 2 END "tpIntegra_YA04a",
       CASE WHEN :ENVIOU_B25C = '1' THEN :CNPJ_INTERMED END "CNPJ_YA05",
       CASE WHEN P.FORMA_PGTO_SEFAZ = '01' THEN TO_CHAR(NVL(P.VALOR_TROCO, 0), 'FM9999999999990.00') END "vTroco_YA09",
       P.SEQUENCIA chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */
  FROM NORIX_NFE.NOTA_FISCAL_PAGAMENTO P
 WHERE P.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
 ORDER BY P.SEQUENCIA)"));
    // The card the order was paid by through the acquirer's payment link: its newest
    // pre-authorisation. The YB columns stay empty here; the YB part carries the intermediary.
    q_->pagamentoCartao = cria("Q_TagsNFePagamentoCartao", QStringLiteral(R"(/*PRG# 2101*/
SELECT NVL(E.FORMA_PGTO_SEFAZ, '03') "TPAG_YA02",
       CASE WHEN NVL(E.FORMA_PGTO_SEFAZ, '03') = '99' THEN E.DESCRICAO END "xPag_YA02a",
       TO_CHAR(N.VALOR_TOTAL, 'FM9999999999990.00') "VPAG_YA03",
       CASE WHEN N.TIPO_DOCUMENTO <> 0 THEN '1' END "TPINTEGRA_YA04A",
       CASE WHEN :ENVIOU_B25C = '1' THEN :CNPJ_INTERMED ELSE NORIX.SO_NUMERO(EC.CPF_CNPJ) END "CNPJ_YA05",
       DECODE(UPPER(H.BANDEIRA), 'VISA', '01', 'MASTERCARD', '02', 'AMERICAN EXPRESS', '03', 'SOROCRED', '04',
              'DINERS CLUB', '05', 'ELO', '06', 'HIPERCARD', '07', 'AURA', '08', 'CABAL', '09', 'ALELO', '10',
              'BANES CARD', '11', 'CALCARD', '12', 'CREDZ', '13', 'DISCOVER', '14', 'GOODCARD', '15',
              'GREENCARD', '16', 'HIPER', '17', 'JCB', '18', 'MAIS', '19', 'MAXVAN', '20', 'POLICARD', '21',
              'REDECOMPRAS', '22', 'SODEXO', '23', 'VALECARD', '24', 'VEROCHEQUE', '25', 'VR', '26', 'TICKET', '27',
              '99') "TBAND_YA06",
       H.CODIGO_AUTORIZACAO "CAUT_YA07",
       '0.00' "VTROCO_YA09",
       NULL "CNPJ_YB02",
       NULL "idCadIntTran_YB02",
       CASE WHEN TRUNC(SYSDATE) >= NORIX_PDV.DATAVIGENCIANOTATECNICA('2023.004', :EMPRESA, :MODELO_DOC, 1.11, :AMBIENTE)
            THEN NORIX.SO_NUMERO(EC.CPF_CNPJ) END "CNPJPag_YA03c",
       CASE WHEN TRUNC(SYSDATE) >= NORIX_PDV.DATAVIGENCIANOTATECNICA('2023.004', :EMPRESA, :MODELO_DOC, 1.11, :AMBIENTE)
            THEN EC.UF END "UFPag_YA03d",
       CASE WHEN TRUNC(SYSDATE) >= NORIX_PDV.DATAVIGENCIANOTATECNICA('2023.004', :EMPRESA, :MODELO_DOC, 1.11, :AMBIENTE)
             AND NVL(EMP.TIPO_PESSOA, 'J') <> 'F' THEN LPAD(NORIX.SO_NUMERO(EMP.CGC), 14, '0') END "CNPJReceb_YA07a",
       H.ID_HISTORICO_TRANSACAO_CARTAO chave /* Chave - Não gera tag - Sempre deixar na ultima coluna */
  FROM NORIX_NFE.NOTA_FISCAL N
  JOIN NORIX_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = N.CODIGO_EMPRESA
  JOIN NORIX_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
  JOIN NORIX_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
  JOIN NORIX_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA
                                   AND E.TIPO = 'CT' AND E.TIPO_INTEGRACAO_API = 1
  JOIN NORIX_VEN.HISTORICO_TRANSACAO_CARTAO H ON H.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND H.OPERACAO = 'F'
  LEFT JOIN NORIX_FIN.CREDENCIADORA_CARTAO C ON C.ID_CREDENCIADORA_CARTAO = E.ID_CREDENCIADORA_CARTAO
  LEFT JOIN NORIX_VEN.ENTIDADE EC ON EC.ID_ENTIDADE = C.ID_ENTIDADE
 WHERE N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
   AND H.ID_HISTORICO_TRANSACAO_CARTAO =
       (SELECT MAX(H2.ID_HISTORICO_TRANSACAO_CARTAO)
          FROM NORIX_VEN.HISTORICO_TRANSACAO_CARTAO H2
         WHERE H2.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND H2.OPERACAO = 'F'
           AND H2.DATA = (SELECT MAX(H3.DATA) FROM NORIX_VEN.HISTORICO_TRANSACAO_CARTAO H3
                           WHERE H3.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND H3.OPERACAO = 'F')))"));
    // The text sits in a function of its own, and the rows are read by destinatariosEmail, which
    // takes the query as a parameter.
    q_->email = cria("Q_DestinatariosEmail", sqlDestinatariosEmail());
    // Gives a row only for a note of origin 'ES' that has an entry with a category. Other entry
    // notes come back empty and pass validarCategoriaNotaEntrada.
    q_->categoria = cria("Q_CategoriaNotaEntrada", QStringLiteral(R"(/*PRG# 2101*/
SELECT C.SEQUENCIAL_CATEGORIA_ENTRADA, C.DESCRICAO, C.ATUALIZA_ESTOQUE_ENTRADA, C.TIPO_MOVIMENTACAO_CANCELAMENTO
  FROM NORIX_NFE.NOTA_FISCAL N, NORIX_MAT.NOTA_ENTRADA E, NORIX_MAT.CATEGORIA_NOTA_ENTRADA C
 WHERE E.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL AND C.SEQUENCIAL_CATEGORIA_ENTRADA = E.SEQUENCIAL_CATEGORIA_ENTRADA
   AND N.ORIGEM = 'ES' AND N.ID_NOTA_FISCAL = :ID_NOTA)"));
    // Stores the finished text in the note's row. montar runs it last.
    q_->grava = cria("Q_GravaTX2", QStringLiteral(
                                       "update norix_nfe.nota_fiscal set arquivo_tx2 = :tx2 where id_nota_fiscal = :id_nota_fiscal"));
}

// Defined here and not in the header because unique_ptr can destroy Consultas only where the
// struct is complete.
TagsNFe::~TagsNFe() = default;

// The way this class calls adicionarCampos: the time spent is added to tempoFormatacao. Opening
// and stepping through the queries happens outside the measured span.
void TagsNFe::campos(QStringList& lista, db::TDataSet* ds)
{
    const auto inicio = Clock::now();
    adicionarCampos(lista, ds);
    tempoFormatacao += Clock::now() - inicio;
}

// Runs a query whose parameters are already bound and writes one block per row, between
// INCLUIRPARTE and SALVARPARTE with the given name. Two rows for LA18 give two complete blocks; no
// rows give no line at all. The query is closed again, ready for other parameters.
void TagsNFe::parte(QStringList& lista, db::TQuery* q, const QString& nome)
{
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) {
        lista << QStringLiteral("INCLUIRPARTE=") + nome;
        campos(lista, q);
        lista << QStringLiteral("SALVARPARTE=") + nome;
    }
    q->Close();
}

QString TagsNFe::modeloDocumentoNota(int id_nota)
{
    db::TQuery* q = q_->modeloDocumento;
    q->ParamByName(QStringLiteral("NOTA"))->SetValue(id_nota);
    q->Open();
    // Copied out before Close, as the field is readable only while the query is open.
    const QString codigo = q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("CODIGO"))->AsString();
    q->Close();
    // Covers the missing note and the empty code alike, so callers get a usable model in either
    // case.
    return codigo.isEmpty() ? QStringLiteral("55") : codigo;
}

// Refuses an entry note when its category does not update stock (ATUALIZA_ESTOQUE_ENTRADA 'N') and
// names no movement type for cancellation. Both have to hold; a category with the movement type
// filled in passes, and so does a note without a category row. montar calls this before it writes
// the note's header fields.
void TagsNFe::validarCategoriaNotaEntrada(int id_nota, const ContextoTagsNFe& contexto)
{
    if (contexto.log)
        contexto.log(QStringLiteral("Validando Categoria da Nota de Entrada"));
    db::TQuery* q = q_->categoria;
    q->ParamByName(QStringLiteral("ID_NOTA"))->SetValue(id_nota);
    q->Open();
    // The empty test comes first, so the fields are not read without a row.
    const bool semEstorno = !q->IsEmpty() && q->FieldByName(QStringLiteral("ATUALIZA_ESTOQUE_ENTRADA"))->AsString() == u"N"
                            && q->FieldByName(QStringLiteral("TIPO_MOVIMENTACAO_CANCELAMENTO"))->IsNull();
    // Put together while the query is still open, for the message below: code and description
    // joined by a hyphen.
    const QString categoria = q->IsEmpty() ? QString()
                                           : q->FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"))->AsString()
                                                 + u'-' + q->FieldByName(QStringLiteral("DESCRICAO"))->AsString();
    // Closed before the possible exception, so the query is not left open for the next note.
    q->Close();
    if (semEstorno)
        throw core::Exception(QStringLiteral("Atenção! Operação não permitida! É necessário parametrizar o Tipo de "
                                             "Movimentação de Estorno(Saída) na Categoria da Nota!\rCategoria de "
                                             "Entrada: ")
                              + categoria);
    if (contexto.log)
        contexto.log(QStringLiteral("Categoria da Nota de Entrada Validada!!"));
}

// Builds the whole text of one note and returns it as entries. The order of the steps matters: the
// questions to the database that feed the header's binds, the header and its blocks, the items,
// the payments, the e-mail lines, the closing marker, and last the update of the note. An
// exception on the way leaves the stored text as it was.
QStringList TagsNFe::montar(int id_nota, const ContextoTagsNFe& contexto)
{
    // The opening marker has to be entry 0; linhaIndicadorIntermediador skips that position.
    QStringList lista{QStringLiteral("INCLUIR")};
    const QString modelo = modeloDocumentoNota(id_nota);
    // The database function takes a single letter: 'Homologação' gives 'H', and a blank
    // environment counts as 'P'.
    const QString letra = contexto.ambiente.trimmed().isEmpty() ? QStringLiteral("P") : contexto.ambiente.trimmed().left(1);

    db::TQuery* existe = q_->existeCST;
    existe->ParamByName(QStringLiteral("ID_NOTA"))->SetValue(id_nota);
    existe->Open();
    // Copied into variants so that they outlive the query, which is closed before the header
    // opens.
    const QVariant cst900 = existe->FieldByName(QStringLiteral("EXISTE900"))->Value();
    const QVariant monofasica = existe->FieldByName(QStringLiteral("EXISTEMONOFASICA"))->Value();
    existe->Close();

    db::TQuery* nota = q_->nota;
    nota->ParamByName(QStringLiteral("ID_NOTA"))->SetValue(id_nota);
    nota->ParamByName(QStringLiteral("EXISTECST900"))->SetValue(cst900);
    nota->ParamByName(QStringLiteral("EXISTECSTMONOFASICA"))->SetValue(monofasica);
    nota->ParamByName(QStringLiteral("IMPRESSORA_EDOC"))->SetValue(contexto.impressora);
    nota->ParamByName(QStringLiteral("AMBIENTE"))->SetValue(letra.toUpper());
    nota->ParamByName(QStringLiteral("MODELO_DOC"))->SetValue(modelo);
    // Starting values for two binds that the block below replaces. HASHCSRT stays null unless the
    // company asks for the hash, and hashCSRT_ZD09 then gets no line.
    nota->ParamByName(QStringLiteral("NAO_ENVIA_TRANSP"))->SetValue(0);
    nota->ParamByName(QStringLiteral("HASHCSRT"))->SetValue(QVariant());
    {
        db::TQuery* pv = q_->naoEnviaTransp;
        pv->ParamByName(QStringLiteral("ID_NOTA"))->SetValue(id_nota);
        // The aggregates return a row even when nothing matches, so the fields below are read
        // without an empty test.
        pv->Open();
        nota->ParamByName(QStringLiteral("NAO_ENVIA_TRANSP"))->SetValue(pv->FieldByName(QStringLiteral("NAO_ENVIA"))->AsInteger());
        // Token and key are hashed only when the company has the option on. The column applies its
        // own test of option and effective date, so a bound hash can still stay out of the text.
        if (pv->FieldByName(QStringLiteral("ENVIA_HASH"))->AsInteger() == 1) {
            nota->ParamByName(QStringLiteral("HASHCSRT"))
                ->SetValue(hashCSRT(pv->FieldByName(QStringLiteral("TOKEN"))->AsString(),
                                    pv->FieldByName(QStringLiteral("CHAVE"))->AsString()));
        }
        pv->Close();
    }
    nota->Open();
    // Closes the header query however the function ends. The checks below and the calls to itens
    // and pagamentos can throw, and a query left open would disturb the next note.
    struct Fecha { db::TQuery* q; ~Fecha() { q->Close(); } } fecha{nota};
    // ID_A03 is 'NFe' followed by the access key, so the 44 characters after position 3 are the
    // key. If the note has no key Oracle yields just 'NFe', the slice is empty, and the note is
    // refused below together with one that was not found.
    chave_ = nota->IsEmpty() ? QString() : nota->FieldByName(QStringLiteral("ID_A03"))->AsString().mid(3, 44);
    if (chave_.trimmed().isEmpty())
        throw core::Exception(QStringLiteral("Atenção! A Chave de acesso não foi gerada corretamente!"));

    int empresa = 0;
    for (nota->First(); !nota->Eof(); nota->Next()) {
        // Kept in the object because pagamentos needs it later: the intermediary's part is written
        // for type 1 only.
        tipoDocumento_ = nota->FieldByName(QStringLiteral("tpNF_B11"))->AsInteger();
        if (tipoDocumento_ == 0)
            validarCategoriaNotaEntrada(id_nota, contexto);
        // The second argument tells whether the issuer is a natural person, which shows in
        // CPF_C02a being filled. The check stands before the first header line is written.
        TF_eDoc::verificarSerieEmitentePF(nota->FieldByName(QStringLiteral("serie_B07"))->AsInteger(),
                                          !nota->FieldByName(QStringLiteral("CPF_C02a"))->IsNull());
        campos(lista, nota);

        // Each kind of referred document has its own query, and all of them write the same Nref
        // part. Most notes match few of the kinds, and a query without rows leaves no trace.
        for (db::TQuery* r : q_->referencias) {
            r->ParamByName(QStringLiteral("ID_NOTA"))->SetValue(id_nota);
            parte(lista, r, QStringLiteral("Nref"));
        }

        db::TQuery* fatura = q_->fatura;
        fatura->ParamByName(QStringLiteral("ID_NOTA"))->SetValue(id_nota);
        // Takes the code the header selected, 2 when the company has none stored, because the
        // invoice query compares it with a number.
        fatura->ParamByName(QStringLiteral("AMBIENTE"))->SetValue(nota->FieldByName(QStringLiteral("tpAmb_B24"))->Value());
        fatura->Open();
        // Remembered before the query is closed, since it also decides whether the instalments are
        // read.
        const bool temFatura = !fatura->IsEmpty();
        if (temFatura) {
            lista << QStringLiteral("INCLUIRCOBRANCA");
            campos(lista, fatura);
            lista << QStringLiteral("SALVARCOBRANCA");
        }
        fatura->Close();
        if (temFatura) {
            db::TQuery* dup = q_->duplicatas;
            dup->ParamByName(QStringLiteral("ID_NOTA"))->SetValue(id_nota);
            dup->Open();
            // Each instalment gets its own billing block, after the one that holds the totals.
            // With two instalments the list has three INCLUIRCOBRANCA blocks.
            for (dup->First(); !dup->Eof(); dup->Next()) {
                lista << QStringLiteral("INCLUIRCOBRANCA");
                campos(lista, dup);
                lista << QStringLiteral("SALVARCOBRANCA");
            }
            dup->Close();
        }

        db::TQuery* exp = q_->exportacao;
        exp->ParamByName(QStringLiteral("ID_NOTA"))->SetValue(id_nota);
        exp->Open();
        // These fields belong to the header, so they are written without part markers.
        if (!exp->IsEmpty())
            campos(lista, exp);
        exp->Close();

        db::TQuery* obs = q_->obsCont;
        obs->ParamByName(QStringLiteral("ID_NOTA"))->SetValue(id_nota);
        obs->Open();
        // The row with the lowest ORDEM comes first, and only that row is written. A note with
        // both a branch remark and a container value shows the remark.
        if (!obs->IsEmpty())
            campos(lista, obs);
        obs->Close();

        q_->autorizaXml->ParamByName(QStringLiteral("ID_NOTA"))->SetValue(id_nota);
        parte(lista, q_->autorizaXml, QStringLiteral("AUTXML"));
    }
    {
        db::TQuery* e = q_->empresa;
        e->ParamByName(QStringLiteral("ID"))->SetValue(id_nota);
        e->Open();
        // Read after the header but before the items, which join the company's parameters through
        // it.
        empresa = e->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsInteger();
        e->Close();
    }
    // Items go before payments. pagamentos may take out the header's flag entry, which lies in
    // front of the item lines and shifts them by one; nothing here keeps positions across the
    // call.
    itens(lista, id_nota, empresa, modelo, letra);
    pagamentos(lista, id_nota, empresa, modelo, contexto);
    email(lista, id_nota);
    lista << QStringLiteral("SALVAR");

    // Reached only when the checks, the items and the payments went through. The entries are
    // joined with CR LF, which is why an entry may not contain a line break.
    db::TQuery* grava = q_->grava;
    grava->ParamByName(QStringLiteral("tx2"))->SetValue(lista.join(QStringLiteral("\r\n")));
    grava->ParamByName(QStringLiteral("id_nota_fiscal"))->SetValue(id_nota);
    grava->ExecSQL();
    return lista;
}

// Writes one INCLUIRITEM to SALVARITEM block per item, in item order, with the item's own tags
// first and its parts after them. The queries of the parts are rebound to the item on every pass
// and closed before the next one.
void TagsNFe::itens(QStringList& lista, int id_nota, int empresa, const QString& modelo, const QString& ambiente)
{
    db::TQuery* item = q_->item;
    item->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetValue(id_nota);
    item->ParamByName(QStringLiteral("MODELO_DOC"))->SetValue(modelo);
    item->ParamByName(QStringLiteral("AMBIENTE"))->SetValue(ambiente);
    item->ParamByName(QStringLiteral("EMPRESA"))->SetValue(empresa);
    item->Open();
    // Closes the item query on every way out, also when a query of one of the parts throws.
    struct Fecha { db::TQuery* q; ~Fecha() { q->Close(); } } fecha{item};
    for (item->First(); !item->Eof(); item->Next()) {
        // The key is the last column, so campos leaves it out of the lines; here it links the item
        // to its parts.
        const QVariant idItem = item->FieldByName(QStringLiteral("ID_ITEM_NOTA"))->Value();
        lista << QStringLiteral("INCLUIRITEM");
        campos(lista, item);

        db::TQuery* di = q_->di;
        di->ParamByName(QStringLiteral("ID_ITEM_NOTA"))->SetValue(idItem);
        di->Open();
        if (!di->IsEmpty()) {
            lista << QStringLiteral("INCLUIRPARTE=DI");
            campos(lista, di);
            // Has to be bound while the declaration is still open, as the value comes from its
            // current row. The ADI blocks are written before the closing marker so that they end
            // up nested in the DI part.
            q_->adicoes->ParamByName(QStringLiteral("ID_ITEM_NOTA_DI"))->SetValue(di->FieldByName(QStringLiteral("CHAVE"))->Value());
            parte(lista, q_->adicoes, QStringLiteral("ADI"));
            lista << QStringLiteral("SALVARPARTE=DI");
        }
        di->Close();

        // The part query tests for a credit code itself, so it can be run for every item.
        q_->credito->ParamByName(QStringLiteral("ID_ITEM_NOTA"))->SetValue(idItem);
        parte(lista, q_->credito, QStringLiteral("I05G"));

        // These tags go straight into the item without part markers, unlike those of the indirect
        // export below.
        tagsItemExportacao(lista, *q_->itemExportacao, idItem.toInt());

        // Indirect export: one detExport per entry row, each with the item's drawback number;
        // without rows, the drawback number alone.
        db::TQuery* draw = q_->drawback;
        draw->ParamByName(QStringLiteral("ID_ITEM_NOTA"))->SetValue(idItem);
        draw->Open();
        // An absent row and a null number both end up as empty text, which the steps below treat
        // as no drawback.
        const QString drawback = draw->IsEmpty() ? QString() : draw->FieldByName(QStringLiteral("NUMERO_DRAWBACK"))->AsString();
        draw->Close();
        db::TQuery* indireta = q_->exportIndireta;
        indireta->ParamByName(QStringLiteral("ID_ITEM_NOTA"))->SetValue(idItem);
        indireta->Open();
        // Noted before the loop and the Close, because the drawback-only case further down depends
        // on it.
        const bool temIndireta = !indireta->IsEmpty();
        // The two parts are nested and close in reverse order. With drawback number 123 and one
        // entry row the lines are INCLUIRPARTE=detExport, nDraw_I51=123, INCLUIRPARTE=ExportInd,
        // the row's fields, SALVARPARTE=ExportInd, SALVARPARTE=detExport. Without a number the
        // nDraw line is left out.
        for (indireta->First(); !indireta->Eof(); indireta->Next()) {
            lista << QStringLiteral("INCLUIRPARTE=detExport");
            if (!drawback.isEmpty())
                lista << QStringLiteral("nDraw_I51=") + drawback;
            lista << QStringLiteral("INCLUIRPARTE=ExportInd");
            campos(lista, indireta);
            lista << QStringLiteral("SALVARPARTE=ExportInd") << QStringLiteral("SALVARPARTE=detExport");
        }
        indireta->Close();
        // Runs only when the loop wrote nothing, so the number does not appear a second time. With
        // neither rows nor number the item gets no detExport part here.
        if (!temIndireta && !drawback.isEmpty())
            lista << QStringLiteral("INCLUIRPARTE=detExport") << QStringLiteral("nDraw_I51=") + drawback
                  << QStringLiteral("SALVARPARTE=detExport");

        q_->combustivel->ParamByName(QStringLiteral("ID_ITEM_NOTA"))->SetValue(idItem);
        parte(lista, q_->combustivel, QStringLiteral("LA18"));
        lista << QStringLiteral("SALVARITEM");
    }
}

// Writes the payment parts and, for a sale through an intermediary, the YB part. There are two
// ways through: a payment by card link writes that card and returns early; otherwise the stored
// payments are written. Only the second way may remove the header's flag. The header must already
// be in the list and tipoDocumento_ set, so montar calls this after its header loop.
void TagsNFe::pagamentos(QStringList& lista, int id_nota, int empresa, const QString& modelo,
                         const ContextoTagsNFe& contexto)
{
    // The whole text is kept for the message to the user; the database gets the letter alone.
    const QString ambiente = contexto.ambiente.trimmed();
    const QString letra = ambiente.isEmpty() ? QStringLiteral("P") : ambiente.left(1);

    // The intermediary flag as the header wrote it.
    const int linhaIntermed = linhaIndicadorIntermediador(lista);
    // Takes what follows the equals sign: indIntermed_b25c=1 gives "1". A missing entry or another
    // value gives "0". It stays text because the queries compare it with '1'.
    QString indIntermed = linhaIntermed >= 0 && lista[linhaIntermed].section(u'=', 1) == u"1" ? QStringLiteral("1")
                                                                                               : QStringLiteral("0");
    const QDateTime vigencia = vigenciaIntermediador(empresa, modelo, letra);
    // The server's clock and not the workstation's, so the answer does not depend on where the
    // program runs.
    const QDateTime agora = U_NORIX::DataHoraServidor().toQDateTime();
    // Needs a date after 1 January 2021 that has been reached. A missing date, or 1 January 2021
    // itself, counts as not in force, and the flag is then removed on the second way.
    const bool emVigor = vigencia.isValid() && vigencia.date() > QDate(2021, 1, 1) && agora >= vigencia;

    db::TQuery* inter = q_->intermediador;
    inter->ParamByName(QStringLiteral("ID_NOTA"))->SetValue(id_nota);
    inter->Open();
    // The query takes MAX without grouping, so it has a row even when the note has no order
    // category. Both values are then null, and the YB query returns nothing.
    const QVariant cnpj = inter->FieldByName(QStringLiteral("CNPJ_INTERMEDIADOR"))->Value();
    const QVariant perfil = inter->FieldByName(QStringLiteral("IDENTIFICACAO_PERFIL"))->Value();
    inter->Close();

    // Binds the date, environment and alert once, as both ways have to make the same check on
    // their own query.
    auto verificaMeio = [&](db::TQuery* q) { verificaMeioPagamento(q, vigencia, ambiente, contexto.alerta); };
    db::TQuery* yb = q_->parteYB;
    yb->ParamByName(QStringLiteral("CNPJ_INTERMED"))->SetValue(cnpj);
    yb->ParamByName(QStringLiteral("ID_PERFIL"))->SetValue(perfil);

    // A note paid by card through the acquirer's link declares that card, and keeps the
    // intermediary flag as the header wrote it.
    db::TQuery* cartao = q_->pagamentoCartao;
    cartao->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetValue(id_nota);
    // Bound with the flag as it stands in the header, before any removal. With '1' the CNPJ of the
    // payment is the intermediary's, otherwise the card acquirer's.
    cartao->ParamByName(QStringLiteral("ENVIOU_B25C"))->SetValue(indIntermed);
    cartao->ParamByName(QStringLiteral("CNPJ_INTERMED"))->SetValue(cnpj);
    cartao->ParamByName(QStringLiteral("EMPRESA"))->SetValue(empresa);
    cartao->ParamByName(QStringLiteral("MODELO_DOC"))->SetValue(modelo);
    cartao->ParamByName(QStringLiteral("AMBIENTE"))->SetValue(letra);
    cartao->Open();
    if (!cartao->IsEmpty()) {
        // Checked before the first YA line. It may throw, and it closes the query itself in that
        // case.
        verificaMeio(cartao);
        // Written out here instead of through parte, since the query is already open for the
        // check.
        for (cartao->First(); !cartao->Eof(); cartao->Next()) {
            lista << QStringLiteral("INCLUIRPARTE=YA");
            campos(lista, cartao);
            lista << QStringLiteral("SALVARPARTE=YA");
        }
        cartao->Close();
        yb->ParamByName(QStringLiteral("ENVIOU_B25C"))->SetValue(indIntermed);
        // The removal step is not reached on this way, so the date is tested here: type 1, flag
        // set and the technical note in force today.
        if (indIntermed == u"1" && tipoDocumento_ == 1 && vigencia.isValid() && core::Date().date() >= vigencia.date())
            parte(lista, yb, QStringLiteral("YB"));
        // The stored payments are not read, so the note does not declare the same money twice.
        return;
    }
    cartao->Close();

    // The flag is dropped again while its technical note is not in force.
    if (!emVigor && linhaIntermed >= 0) {
        // The position is spent after this, as later entries move up by one. The flag variable
        // follows the list, so the CNPJ in the payments and the YB part disappear together with
        // the entry.
        lista.removeAt(linhaIntermed);
        indIntermed = QStringLiteral("0");
    }
    db::TQuery* q = q_->pagamentos;
    q->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetValue(id_nota);
    q->ParamByName(QStringLiteral("ENVIOU_B25C"))->SetValue(indIntermed);
    q->ParamByName(QStringLiteral("CNPJ_INTERMED"))->SetValue(cnpj);
    q->Open();
    // Needs the query open, whereas parte opens it itself; hence the Close and the second run with
    // the same binds.
    verificaMeio(q);
    q->Close();
    parte(lista, q, QStringLiteral("YA"));

    yb->ParamByName(QStringLiteral("ENVIOU_B25C"))->SetValue(indIntermed);
    // No date test is needed here: while the note is not in force the flag has already been set to
    // "0".
    if (indIntermed == u"1" && tipoDocumento_ == 1)
        parte(lista, yb, QStringLiteral("YB"));
}

// The effective date of technical note 2020.006 in version 1, the one that governs the
// intermediary fields. An invalid result means that the database gave no date.
QDateTime TagsNFe::vigenciaIntermediador(int empresa, const QString& modelo, const QString& letra)
{
    return vigenciaNotaTecnica(q_->vigencia, QStringLiteral("2020.006"), empresa, modelo, 1, letra);
}

// Recipients of type 'FA' for the note's addressee ('D') and its carrier ('T'). UNION ALL keeps an
// address that both of them have, so each list is complete on its own.
const QString& sqlDestinatariosEmail()
{
    static const QString sql = QStringLiteral(R"(/*PRG# 2101*/
SELECT 'D' TIPO, E.EMAIL, N.NUMERO_DOCUMENTO
  FROM NORIX_NFE.NOTA_FISCAL N, NORIX_VEN.ENTIDADE_EMAIL E
 WHERE E.ID_ENTIDADE = N.ID_ENTIDADE_DEST AND E.TIPO_MAIL = 'FA' AND N.ID_NOTA_FISCAL = :ID_NOTA
UNION ALL
SELECT 'T' TIPO, E.EMAIL, N.NUMERO_DOCUMENTO
  FROM NORIX_NFE.NOTA_FISCAL N, NORIX_VEN.TRANSPORTADORA T, NORIX_VEN.ENTIDADE_EMAIL E
 WHERE T.SEQUENCIAL_TRANSPORTADORA = N.SEQUENCIAL_TRANSPORTADORA AND E.ID_ENTIDADE = T.ID_ENTIDADE
   AND E.TIPO_MAIL = 'FA' AND N.ID_NOTA_FISCAL = :ID_NOTA)");
    return sql;
}

// Sorts the addresses into recipient and carrier and takes the document number along. Without rows
// both lists and the number are empty, which email treats as nothing to send.
DestinatariosEmail destinatariosEmail(db::TQuery* q, int id_nota)
{
    DestinatariosEmail d;
    // The query comes from the caller and may still be open; closing it first makes sure the new
    // parameter is used.
    q->Close();
    q->ParamByName(QStringLiteral("ID_NOTA"))->SetValue(id_nota);
    q->Open();
    // Rows of type 'D' go to the recipient, the others to the carrier. The number comes from the
    // same note in every row, so overwriting it changes nothing.
    for (q->First(); !q->Eof(); q->Next()) {
        (q->FieldByName(QStringLiteral("TIPO"))->AsString() == u"D" ? d.destinatario : d.transportadora)
            << q->FieldByName(QStringLiteral("EMAIL"))->AsString();
        d.numero = q->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString();
    }
    q->Close();
    return d;
}

// Adds the lines for mailing the invoice. With addresses on both sides the recipient's go to
// EmailDestinatario and the carrier's to EmailCCo. With one side only, that side becomes the main
// addressee, since a mail needs one: a carrier alone moves up from the copy line.
void TagsNFe::email(QStringList& lista, int id_nota)
{
    const DestinatariosEmail d = destinatariosEmail(q_->email, id_nota);
    if (!d.destinatario.isEmpty() && !d.transportadora.isEmpty()) {
        lista << QStringLiteral("EmailDestinatario=") + d.destinatario.join(u',')
              << QStringLiteral("EmailCCo=") + d.transportadora.join(u',');
    } else if (!d.destinatario.isEmpty() || !d.transportadora.isEmpty()) {
        lista << QStringLiteral("EmailDestinatario=") + (d.destinatario.isEmpty() ? d.transportadora : d.destinatario).join(u',');
    } else {
        // With no address at all, subject, text and attachment flag are left out too.
        return;
    }
    // Common to both cases above; the number is the one that came with the address rows.
    lista << QStringLiteral("Assunto=NOTA FISCAL ELETRÔNICA : ") + d.numero
          << QStringLiteral("Texto=Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica ")
          << QStringLiteral("AnexaPDF=1");
}

} // namespace edoc
