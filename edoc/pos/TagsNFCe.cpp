/*
 * Builds the text lines that describe one coupon to the document manager as an NFC-e or NF-e. The
 * SQL does most of the mapping: its columns are the document's fields, and rows go through
 * campos() into the list. gerarTagsNFCe drives the work: company and model first, because the
 * version tests in the SQL need them, then header, totals, items, payments and e-mail between
 * "INCLUIR" and "SALVAR". Payments come after the header since they look up, and may remove, a
 * line the header wrote. The queries are made once in the constructor and reused with new
 * parameters, and `empresa_` and `modelo_` belong to the current coupon, so an object handles one
 * coupon at a time.
 */
#include "edoc/pos/TagsNFCe.h"

#include "edoc/nfe/TagsNFe.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TQuery.h"

namespace edoc {

namespace {

using RelogioNFCe = std::chrono::steady_clock;

// The ICMS codes of the layout: origin digit and tax situation, and the Simples Nacional codes.
#define CST_TRIBUTADOS "'000','010','020','030','040','041','050','051','060','070','090'," \
                       "'100','110','120','130','140','141','150','151','160','170','190'," \
                       "'200','210','220','230','240','241','250','251','260','270','290'"
// For these codes the item query sends the code itself as CSOSN, while the three-digit codes above
// are split into origin and the last two digits.
#define CST_SIMPLES "'101','102','201','202','500','900'"
// Codes whose own ICMS base and value are sent. Totals and items filter by this same list, so the
// header's sums cover just the items that show these values; a code added here changes both
// queries. '900' is the one Simples code in it.
#define CST_BASE "'000','010','020','051','070','090','100','110','120','151','170','190','200','210','220','251','270','290','900'"
// Used by the totals for the tax-substitution base and value. The document's total adds the same
// filtered value, so the two places must keep using one list.
#define CST_ST "'010','030','070','090','110','130','170','190','201','202','210','230','270','290','900'"
#define CST_ST2 "'010','030','070','110','130','170','190','201','202','210','230','270','290','900'"
// Pastes SQL text together by joining adjacent string literals, so `x` has to be a literal, not a
// variable. It fixes two decimals; the quantities that need four call the function directly.
#define VALOR(x) "NORIX_PDV.FORMAT_VALOR_NFCE(" x ", 2)"
// True from the day a technical note takes effect for this company, model and environment. A
// statement that uses it needs the parameters EMPRESA, MODELO_DOC and AMBIENTE bound before it
// opens. If the function gives null, the comparison is unknown and the CASE around it takes its
// other branch.
#define VIGENTE(nota, versao) "TRUNC(SYSDATE) >= NORIX_PDV.DATAVIGENCIANOTATECNICA('" nota "', :EMPRESA, :MODELO_DOC, " versao ", :AMBIENTE)"

// "NFCE" and the new layout of the header's table.
#define NFCE ":PTIPO_ENVIO = 'NFCE'"
// The outer parentheses matter, because the macro is used after NOT and AND. An NFC-e counts as
// new layout whatever its version; an NF-e only with a version in this list, so a further version
// has to be added here.
#define LAYOUT_NOVO "(:PTIPO_ENVIO = 'NFCE' OR :PVERSAO_XML_NFE IN ('3.10', '4.00'))"
// NVL keeps the test true or false. With a null CPF a plain comparison would be unknown, and so
// would its NOT, and the columns guarded by NOT would come out null.
#define SEM_CPF "NVL(C.CPF, ' ') = '00000000000'"
// No recipient address: the consumer did not identify, or the coupon has neither customer nor farm.
#define SEM_DEST "(" SEM_CPF " OR (PR.ID_PROPRIEDADE_RURAL IS NULL AND CLI.ID_CLIENTE IS NULL))"
// The registration typed on the coupon wins over the one in the customer's record.
#define IE_DEST "NVL(C.INSCRICAO_ESTADUAL, CLI.INSCRICAO_ESTADUAL)"
// Blank, 'ISENTO' and 'ISENTA' in any case count as having no state registration: the number is
// then left out, and a taxpayer customer is marked '2' instead of '1'.
#define IE_VAZIA "(TRIM(" IE_DEST ") IS NULL OR UPPER(TRIM(" IE_DEST ")) IN ('ISENTO', 'ISENTA'))"

// The header row. The operation's name comes from the item code with the largest gross sum, the
// lowest code on a tie: 80.00 under 5102 and 20.00 under 5405 give 5102. The ordering sits in an
// inner query because ROWNUM is applied before ORDER BY at the same level. Left joins keep the row
// when the coupon has no items or no customer. A 14-character C.CPF goes out as CNPJ and a shorter
// one as CPF. Phones are padded to twelve digits and lose the first, so a ten-digit number becomes
// eleven with a leading zero. The coupon's key must stay the last column.
const QString kCabecalho = QStringLiteral("/*PRG# 9065*/\n") + QStringLiteral(
"SELECT :PTIPO_ENVIO || C.CHAVE_ACESSO ID_A03,\n"
"       CASE WHEN :PTIPO_ENVIO = 'NFE' THEN :PVERSAO_XML_NFE ELSE :PVERSAO_XML END VERSAO_A02,\n"
"       SUBSTR(CE.CODIGO_MUNICIPIO_IBGE, 1, 2) CUF_B02,\n"
"       NVL(C.SENHA_CHAVE_ACESSO, TO_CHAR(C.ID_CUPOM)) CNF_B03,\n"
"       SUBSTR(NAT.CODIGO_NATUREZA_OPERACAO || ' ' || NAT.NOME, 1, 60) NATOP_B04,\n"
"       CASE WHEN :PVERSAO_XML_NFE = '3.10' THEN NORIX_PDV.RETORNA_FORMA_PGTO_NFCE(C.ID_CUPOM) END INDPAG_B05,\n"
"       NVL(M.CODIGO, '65') MOD_B06,\n"
"       CASE WHEN " NFCE " THEN C.SERIE ELSE C.SERIE_NFE END SERIE_B07,\n"
"       CASE WHEN " NFCE " THEN C.NUMERO_CUPOM ELSE C.NUMERO_DOCUMENTO END NNF_B08,\n"
"       CASE WHEN " LAYOUT_NOVO " THEN NORIX_PDV.FORMAT_DATE_NFCE(C.DATA_EMISSAO) END DHEMI_B09,\n"
"       CASE WHEN NOT " LAYOUT_NOVO " THEN TO_CHAR(C.DATA_EMISSAO, 'YYYY-MM-DD') || 'T' || TO_CHAR(C.DATA_EMISSAO, 'HH24:MI:SS') END DEMI_B09,\n"
"       1 TPNF_B11,\n"
"       CASE WHEN " LAYOUT_NOVO " THEN 1 END IDDEST_B11A,\n"
"       CE.CODIGO_MUNICIPIO_IBGE CMUNFG_B12,\n"
"       CASE WHEN " NFCE " THEN 4 ELSE 1 END TPIMP_B21,\n"
"       C.TIPO_EMISSAO_NFCE TPEMIS_B22,\n"
"       SUBSTR(C.CHAVE_ACESSO, 44, 1) CDV_B23,\n"
"       PAR.IDENTIFICACAO_AMBIENTE_NFCE TPAMB_B24,\n"
"       '1' FINNFE_B25,\n"
"       CASE WHEN " LAYOUT_NOVO " THEN '1' END INDFINAL_B25A,\n"
"       CASE WHEN " LAYOUT_NOVO " THEN '1' END INDPRES_B25B,\n"
"       CASE WHEN " VIGENTE("2020.006", "1.10") " AND " LAYOUT_NOVO " THEN NVL(CAT.UTILIZA_INTERMEDIADOR, 0) END INDINTERMED_B25C,\n"
"       0 PROCEMI_B26,\n"
"       000 VERPROC_B27,\n"
"       LPAD(NORIX_PDV.SO_NUMERO(E.CGC), 14, '0') CNPJ_C02,\n"
"       E.RAZAO_SOCIAL XNOME_C03,\n"
"       E.NOME_FANTASIA XFANT_C04,\n"
"       TRIM(E.ENDERECO) XLGR_C06,\n"
"       NVL(TRIM(E.NUMERO), 'SN') NRO_C07,\n"
"       E.BAIRRO XBAIRRO_C09,\n"
"       CE.CODIGO_MUNICIPIO_IBGE CMUN_C10,\n"
"       TRIM(E.CIDADE) XMUN_C11,\n"
"       E.UF UF_C12,\n"
"       REPLACE(E.CEP, '-', '') CEP_C13,\n"
"       '1058' CPAIS_C14,\n"
"       'BRASIL' XPAIS_C15,\n"
"       SUBSTR(LPAD(NORIX_PDV.SO_NUMERO(E.TELEFONE), 12, '0'), 2) FONE_C16,\n"
"       NORIX_PDV.SO_NUMERO(E.INSCRICAO_ESTADUAL) IE_C17,\n"
"       E.REGIME_TRIBUTARIO CRT_C21,\n"
"       CASE WHEN PR.CNPJ_PROPRIEDADE IS NULL THEN\n"
"                 CASE WHEN LENGTH(C.CPF) = 14 AND NVL(CLI.UF, ' ') <> 'EX' THEN C.CPF END\n"
"            WHEN C.CPF IS NOT NULL THEN NORIX_PDV.SO_NUMERO(PR.CNPJ_PROPRIEDADE) END CNPJ_E02,\n"
"       CASE WHEN PR.CNPJ_PROPRIEDADE IS NULL AND LENGTH(C.CPF) < 14 AND NOT " SEM_CPF " AND NVL(CLI.UF, ' ') <> 'EX'\n"
"            THEN C.CPF END CPF_E03,\n"
"       CASE WHEN " SEM_CPF " THEN NULL\n"
"            WHEN PAR.IDENTIFICACAO_AMBIENTE_NFCE = 2 THEN 'NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL'\n"
"            ELSE CLI.RAZAO_SOCIAL END XNOME_E04,\n"
"       CASE WHEN NOT " SEM_DEST " THEN TRIM(NVL2(PR.ID_PROPRIEDADE_RURAL, PR.ENDERECO, CLI.ENDERECO)) END XLGR_E06,\n"
"       CASE WHEN NOT " SEM_DEST " THEN NVL(TRIM(NVL2(PR.ID_PROPRIEDADE_RURAL, PR.NUMERO, CLI.NUMERO)), 'S/N') END NRO_E07,\n"
"       CASE WHEN NOT " SEM_DEST " THEN NVL2(PR.ID_PROPRIEDADE_RURAL, PR.BAIRRO, CLI.BAIRRO) END XBAIRRO_E08,\n"
"       CASE WHEN NOT " SEM_DEST " THEN CD.CODIGO_MUNICIPIO_IBGE END CMUN_E10,\n"
"       CASE WHEN NOT " SEM_DEST " THEN INITCAP(CD.NOME) END XMUN_E11,\n"
"       CASE WHEN NOT " SEM_DEST " THEN NVL2(PR.ID_PROPRIEDADE_RURAL, PR.UF, CLI.UF) END UF_E12,\n"
"       CASE WHEN NOT " SEM_DEST " THEN REPLACE(NVL2(PR.ID_PROPRIEDADE_RURAL, PR.CEP, CLI.CEP), '-', '') END CEP_E13,\n"
"       CASE WHEN NOT " SEM_DEST " THEN '1058' END CPAIS_E14,\n"
"       CASE WHEN NOT " SEM_DEST " THEN 'BRASIL' END XPAIS_E15,\n"
"       CASE WHEN NOT " SEM_DEST " THEN SUBSTR(LPAD(NORIX_PDV.SO_NUMERO(NVL2(PR.ID_PROPRIEDADE_RURAL, PR.TELEFONE, CLI.TELEFONE)), 12, '0'), 2) END FONE_E16,\n"
"       CASE WHEN NOT " NFCE " AND NOT " IE_VAZIA " THEN NORIX_PDV.SO_NUMERO(" IE_DEST ") END IE_E17,\n"
"       CASE WHEN " NFCE " THEN CASE WHEN :PVERSAO_XML <> '3.00' THEN '9' END\n"
"            WHEN " LAYOUT_NOVO " THEN CASE WHEN CLI.TIPO_PESSOA IN ('E', 'F') OR NVL(CLI.NAO_CONTRIBUINTE_ICMS, 0) = 1 THEN '9'\n"
"                                           WHEN " IE_VAZIA " THEN '2' ELSE '1' END END INDIEDEST_E16A,\n"
"       CASE WHEN NOT " SEM_DEST " THEN TRIM(CLI.SUFRAMA) END ISUF_E18,\n"
"       C.OBSERVACOES INFCPL_Z03,\n"
"       CASE WHEN " NFCE " AND :PVERSAO_XML <> '3.10' THEN\n"
"            NORIX_PDV.FORMAT_VALOR_NFCE((SELECT NVL(SUM(I.VALOR_DESONERACAO_BENEFICIO), 0) FROM NORIX_PDV.CUPOM_ITEM I WHERE I.ID_CUPOM = C.ID_CUPOM), 2) END VICMSDESON_W04A,\n"
"       CASE WHEN :PVERSAO_XML <> '3.10' THEN '0.00' END VFCP_W04H,\n"
"       PAR.CNPJ_RESP_TECNICO CNPJ_ZD02,\n"
"       PAR.NOME_RESP_TECNICO XCONTATO_ZD04,\n"
"       PAR.EMAIL_RESP_TECNICO EMAIL_ZD05,\n"
"       PAR.FONE_RESP_TECNICO FONE_ZD06,\n"
"       NULL MOD_B06,\n"
"       C.ID_CUPOM /* campo chave sempre na ultima posicao */\n"
"  FROM NORIX_PDV.CUPOM C\n"
"  JOIN NORIX_PDV.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
"  LEFT JOIN NORIX_PDV.PARAMETROS PAR ON PAR.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
"  LEFT JOIN NORIX_PDV.CIDADE CE ON CE.CEP = E.CEP\n"
"  LEFT JOIN NORIX_PDV.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = C.ID_MODELO_DOCUMENTO_EFD\n"
"  LEFT JOIN NORIX_PDV.CATEGORIA_PEDIDO CAT ON CAT.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO\n"
"  LEFT JOIN NORIX_PDV.CLIENTE CLI ON CLI.ID_CLIENTE = C.ID_CLIENTE\n"
"  LEFT JOIN NORIX_PDV.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = C.ID_PROPRIEDADE_RURAL\n"
"  LEFT JOIN NORIX_PDV.CIDADE CD ON CD.CEP = NVL2(PR.ID_PROPRIEDADE_RURAL, PR.CEP, CLI.CEP)\n"
"  LEFT JOIN (SELECT T.CODIGO_NATUREZA_OPERACAO\n"
"               FROM (SELECT I.CODIGO_NATUREZA_OPERACAO, SUM(I.VALOR_BRUTO) TOTAL\n"
"                       FROM NORIX_PDV.CUPOM_ITEM I\n"
"                      WHERE I.ID_CUPOM = :P_ID_CUPOM\n"
"                      GROUP BY I.CODIGO_NATUREZA_OPERACAO\n"
"                      ORDER BY 2 DESC, 1) T\n"
"              WHERE ROWNUM = 1) NI ON 1 = 1\n"
"  LEFT JOIN NORIX_MAT.NATUREZA_OPERACAO NAT ON NAT.CODIGO_NATUREZA_OPERACAO = NI.CODIGO_NATUREZA_OPERACAO\n"
" WHERE C.ID_CUPOM = :P_ID_CUPOM");

const QString kTotais = QStringLiteral("/*PRG# 9065*/\n") + QStringLiteral(
"SELECT CASE WHEN NVL(SUM(I.ICMS_BASE), 0) = 0 OR (MAX(E.REGIME_TRIBUTARIO) = 1 AND :PEXISTECST900 = 0) THEN '0.00'\n"
"            ELSE " VALOR("NVL(SUM(CASE WHEN I.ICMS_CST IN (" CST_BASE ") THEN I.ICMS_BASE END), 0)") " END VBC_W03,\n"
"       " VALOR("NVL(SUM(CASE WHEN I.ICMS_CST IN (" CST_BASE ") THEN I.ICMS_VALOR END), 0)") " VICMS_W04,\n"
"       " VALOR("NVL(SUM(CASE WHEN I.ICMS_CST IN (" CST_ST ") THEN I.ICMS_ST_BASE END), 0)") " VBCST_W05,\n"
"       " VALOR("NVL(SUM(CASE WHEN I.ICMS_CST IN (" CST_ST ") THEN I.ICMS_ST_VALOR END), 0)") " VST_W06,\n"
"       CASE WHEN :PVERSAO_XML_NFE <> '3.10' THEN '0.00' END VFCPST_W06A,\n"
"       CASE WHEN :PVERSAO_XML_NFE <> '3.10' THEN '0.00' END VFCPSTRET_W06B,\n"
"       " VALOR("NVL(SUM(I.VALOR_BRUTO), 0)") " VPROD_W07,\n"
// a coupon carries no import tax: the IPI sum here would fail the authority's total check
"       '0.00' VII_W11,\n"
"       " VALOR("NVL(SUM(I.IPI_VALOR), 0)") " VIPI_W12,\n"
"       CASE WHEN :PVERSAO_XML_NFE <> '3.10' THEN '0.00' END VIPIDEVOL_W12A,\n"
"       " VALOR("NVL(SUM(I.PIS_VALOR), 0)") " VPIS_W13,\n"
"       " VALOR("NVL(SUM(I.COFINS_VALOR), 0)") " VCOFINS_W14,\n"
"       " VALOR("NVL(SUM(NVL(I.VALOR_ACRESCIMO, 0) + NVL(I.VALOR_ACRESCIMO_VENDA, 0)), 0)") " VOUTRO_W15,\n"
"       " VALOR("NVL(SUM(NVL(I.VALOR_DESCONTO, 0) + NVL(I.VALOR_DESCONTO_VENDA, 0)), 0)") " VDESC_W10,\n"
"       " VALOR("NVL(SUM(I.VALOR_BRUTO), 0) - NVL(SUM(NVL(I.VALOR_DESCONTO, 0) + NVL(I.VALOR_DESCONTO_VENDA, 0)), 0)"
              " + NVL(SUM(CASE WHEN I.ICMS_CST IN (" CST_ST ") THEN I.ICMS_ST_VALOR END), 0)"
              " + NVL(SUM(NVL(I.VALOR_ACRESCIMO, 0) + NVL(I.VALOR_ACRESCIMO_VENDA, 0)), 0) + NVL(SUM(I.IPI_VALOR), 0)") " VNF_W16,\n"
"       " VALOR("CASE WHEN NVL(SUM(I.VALOR_APROXIMADO_TRIBUTOS), 0) > 0 THEN SUM(I.VALOR_APROXIMADO_TRIBUTOS) ELSE NVL(SUM(I.VALOR_TOTAL_TRIBUTOS), 0) END") " VTOTTRIB_W16A,\n"
"       " VALOR("NVL(SUM(I.VALOR_DESONERACAO_BENEFICIO), 0)") " VICMSDESON_W04A,\n"
"       CASE WHEN :PVERSAO_XML_NFE <> '3.10' THEN '0.00' END VFCP_W04H,\n"
"       '0.00' VFRETE_W08,\n"
"       '0.00' VSEG_W09,\n"
"       9 MODFRETE_X02,\n"
"       C.ID_CUPOM /* campo chave sempre na ultima posicao */\n"
"  FROM NORIX_PDV.CUPOM C\n"
"  JOIN NORIX_PDV.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
"  LEFT JOIN NORIX_PDV.CUPOM_ITEM I ON I.ID_CUPOM = C.ID_CUPOM\n"
" WHERE C.ID_CUPOM = :P_ID_CUPOM\n"
" GROUP BY C.ID_CUPOM");

// One branch of the items: `v4` the layouts after 3 (barcodes, ICMS benefit and its relief).
QString ramoItens(bool v4)
{
    // The blank in NVL matters: with a null version neither LIKE '3%' nor NOT LIKE '3%' would
    // hold, and the items would vanish from both branches. The blank sends them to the newer one.
    const QString versao = QStringLiteral("NVL(CASE WHEN C.TIPO_CUPOM = 'NFE' THEN PAR.VERSAO_XML ELSE PAR.VERSAO_XML_NFCE END, ' ')");
    // A column the older layout lacks becomes NULL instead of being dropped, so both branches keep
    // the same number and order of columns, as UNION ALL demands.
    auto so4 = [v4](const char* expr) { return v4 ? QString::fromUtf8(expr) : QStringLiteral("NULL"); };
    // Placeholders %1 to %6 are filled by one arg() call at the end, so a literal percent sign
    // followed by a digit must not be added to this text. Items are numbered from 1 by insertion
    // order, with the key deciding ties. Tax codes lose their dots and are padded on the left:
    // "101.21.00" becomes "01012100", though an NCM of '99' stays. In environment 2 the first
    // item's description is replaced by the homologation text. Origin 9 is sent as 0, and '020'
    // yields the situation '20'.
    return QStringLiteral(
"SELECT ROW_NUMBER() OVER (ORDER BY I.SEQUENCIAL_INS, I.ID_CUPOM_ITEM) NITEM_H02,\n"
"       %1 CEAN_I03,\n"
"       I.CODIGO_PRODUTO CPROD_I02,\n"
"       CASE WHEN PAR.IDENTIFICACAO_AMBIENTE_NFCE = 2 AND I.SEQUENCIAL_INS =\n"
"                 (SELECT MIN(I2.SEQUENCIAL_INS) FROM NORIX_PDV.CUPOM_ITEM I2 WHERE I2.ID_CUPOM = I.ID_CUPOM)\n"
"            THEN 'NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL' ELSE I.DESCRICAO_PRODUTO END XPROD_I04,\n"
"       CASE WHEN I.NCM = '99' THEN I.NCM ELSE LPAD(REPLACE(I.NCM, '.', ''), 8, '0') END NCM_I05,\n"
"       LPAD(REPLACE(I.CEST, '.', ''), 7, '0') CEST_I05C,\n"
"       NULL INDESCALA_I05D,\n"
"       NULL CNPJFAB_I05E,\n"
"       %2 CBENEF_I05F,\n"
"       NULL EXTIPI_I06,\n"
"       I.CODIGO_NATUREZA_OPERACAO CFOP_I08,\n"
"       I.UNIDADE_MEDIDA UCOM_I09,\n"
"       NORIX_PDV.FORMAT_VALOR_NFCE(I.QUANTIDADE, 4) QCOM_I10,\n"
"       " VALOR("I.VALOR_UNITARIO") " VUNCOM_I10A,\n"
"       " VALOR("I.VALOR_BRUTO") " VPROD_I11,\n"
"       %3 CEANTRIB_I12,\n"
"       I.UNIDADE_MEDIDA UTRIB_I13,\n"
"       NORIX_PDV.FORMAT_VALOR_NFCE(I.QUANTIDADE, 4) QTRIB_I14,\n"
"       " VALOR("I.VALOR_UNITARIO") " VUNTRIB_I14A,\n"
"       CASE WHEN I.ICMS_CST IN (" CST_TRIBUTADOS "," CST_SIMPLES ") THEN DECODE(I.ORIGEM, 9, 0, I.ORIGEM) END ORIG_N11,\n"
"       CASE WHEN I.ICMS_CST IN (" CST_TRIBUTADOS ") THEN SUBSTR(I.ICMS_CST, 2, 2) END CST_N12,\n"
// the base's modality (0 to 3): the item's origin here would be refused from origin 4 on
"       CASE WHEN I.ICMS_CST IN (" CST_BASE ") THEN I.ICMS_MODALIDADE END MODBC_N13,\n"
"       CASE WHEN I.ICMS_CST IN (" CST_BASE ") THEN " VALOR("I.ICMS_BASE") " END VBC_N15,\n"
"       CASE WHEN I.ICMS_CST IN (" CST_BASE ") THEN " VALOR("I.ICMS_ALIQUOTA") " END PICMS_N16,\n"
"       CASE WHEN I.ICMS_CST IN (" CST_BASE ") THEN " VALOR("I.ICMS_VALOR") " END VICMS_N17,\n"
"       NULL VBCFCP_N17A, NULL PFCP_N17B, NULL VFCP_N17C, NULL VBCFCPST_N23A, NULL PFCPST_N23B, NULL VFCPST_N23D,\n"
"       NULL VBCFCPSTRET_N27A, NULL PFCPSTRET_N27B, NULL VFCPSTRET_N27D,\n"
"       %4 VICMSDESON_N28A,\n"
"       %5 MOTDESICMS_N28,\n"
"       CASE WHEN I.ICMS_CST IN (" CST_ST2 ") THEN I.ICMS_MODALIDADE END MODBCST_N18,\n"
"       CASE WHEN I.ICMS_CST IN ('201', '202') THEN " VALOR("I.ICMS_ST_MARGEM_LUCRO") " END PMVAST_N19,\n"
"       CASE WHEN I.ICMS_CST IN (" CST_ST2 ") THEN " VALOR("I.ICMS_ST_BASE") " END VBCST_N21,\n"
"       CASE WHEN I.ICMS_CST IN (" CST_ST2 ") THEN " VALOR("I.ICMS_ALIQUOTA") " END PICMSST_N22,\n"
"       CASE WHEN I.ICMS_CST IN (" CST_ST2 ") THEN " VALOR("I.ICMS_ST_VALOR") " END VICMSST_N23,\n"
"       NULL PST_N26A,\n"
"       NULL VICMSSUBSTITUTO_N26B,\n"
"       CASE WHEN I.ICMS_CST IN ('020','051','070','090','120','151','170','190','220','251','270','290','900')\n"
"             AND NVL(I.ICMS_ALIQUOTA_REDUCAO, 0) <> 0 THEN " VALOR("I.ICMS_ALIQUOTA_REDUCAO") " END PREDBC_N14,\n"
"       CASE WHEN I.ICMS_CST IN (" CST_SIMPLES ") THEN I.ICMS_CST END CSOSN_N12A,\n"
"       CASE WHEN I.ICMS_CST IN ('101', '201', '900') AND NVL(I.ICMS_ALIQUOTA, 0) <> 0 THEN " VALOR("I.ICMS_ALIQUOTA") " END PCREDSN_N29,\n"
"       CASE WHEN I.ICMS_CST IN ('101', '201', '900') AND NVL(I.ICMS_VALOR, 0) <> 0 THEN " VALOR("I.ICMS_VALOR") " END VCREDICMSSN_N30,\n"
"       CASE WHEN NVL(C.TIPO_CUPOM, 'NFCE') <> 'NFCE' THEN '999' END CENQ_O06,\n"
"       CASE WHEN NVL(C.TIPO_CUPOM, 'NFCE') <> 'NFCE' AND NVL(I.IPI_VALOR, 0) > 0 THEN SUBSTR(I.IPI_CST, -2) END CST_O09,\n"
"       CASE WHEN NVL(C.TIPO_CUPOM, 'NFCE') <> 'NFCE' THEN " VALOR("I.IPI_BASE") " END VBC_O10,\n"
"       CASE WHEN NVL(C.TIPO_CUPOM, 'NFCE') <> 'NFCE' THEN " VALOR("I.IPI_ALIQUOTA") " END PIPI_O13,\n"
"       CASE WHEN NVL(C.TIPO_CUPOM, 'NFCE') <> 'NFCE' THEN " VALOR("I.IPI_VALOR") " END VIPI_O14,\n"
"       I.PIS_CST CST_Q06,\n"
"       CASE WHEN I.PIS_CST IN ('01', '02') OR I.PIS_CST NOT IN ('01','02','03','04','06','07','08','09') THEN " VALOR("I.PIS_BASE") " END VBC_Q07,\n"
"       CASE WHEN I.PIS_CST IN ('01', '02') OR I.PIS_CST NOT IN ('01','02','03','04','06','07','08','09') THEN " VALOR("I.PIS_ALIQUOTA") " END PPIS_Q08,\n"
"       CASE WHEN I.PIS_CST IN ('01', '02', '03') OR I.PIS_CST NOT IN ('01','02','03','04','06','07','08','09') THEN " VALOR("I.PIS_VALOR") " END VPIS_Q09,\n"
"       CASE WHEN I.PIS_CST = '03' THEN NORIX_PDV.FORMAT_VALOR_NFCE(I.QUANTIDADE, 4) END QBCPROD_Q10,\n"
"       CASE WHEN I.PIS_CST = '03' THEN " VALOR("I.PIS_VALOR") " END VALIQPROD_Q11,\n"
"       I.COFINS_CST CST_S06,\n"
"       CASE WHEN I.COFINS_CST IN ('01', '02') OR I.COFINS_CST NOT IN ('01','02','03','04','06','07','08','09') THEN " VALOR("I.COFINS_BASE") " END VBC_S07,\n"
"       CASE WHEN I.COFINS_CST IN ('01', '02') OR I.COFINS_CST NOT IN ('01','02','03','04','06','07','08','09') THEN " VALOR("I.COFINS_ALIQUOTA") " END PCOFINS_S08,\n"
"       CASE WHEN I.COFINS_CST IN ('01', '02', '03') OR I.COFINS_CST NOT IN ('01','02','03','04','06','07','08','09') THEN " VALOR("I.COFINS_VALOR") " END VCOFINS_S11,\n"
"       CASE WHEN I.COFINS_CST = '03' THEN " VALOR("I.QUANTIDADE") " END QBCPROD_S09,\n"
"       CASE WHEN I.COFINS_CST = '03' THEN " VALOR("I.COFINS_VALOR") " END VALIQPROD_S10,\n"
"       CASE WHEN NVL(I.VALOR_DESCONTO, 0) <> 0 OR NVL(I.VALOR_DESCONTO_VENDA, 0) <> 0\n"
"            THEN " VALOR("NVL(I.VALOR_DESCONTO, 0) + NVL(I.VALOR_DESCONTO_VENDA, 0)") " END VDESC_I17,\n"
"       CASE WHEN NVL(I.VALOR_ACRESCIMO, 0) <> 0 OR NVL(I.VALOR_ACRESCIMO_VENDA, 0) <> 0\n"
"            THEN " VALOR("NVL(I.VALOR_ACRESCIMO, 0) + NVL(I.VALOR_ACRESCIMO_VENDA, 0)") " END VOUTRO_I17A,\n"
"       1 INDTOT_I17B,\n"
"       " VALOR("CASE WHEN NVL(I.VALOR_APROXIMADO_TRIBUTOS, 0) > 0 THEN I.VALOR_APROXIMADO_TRIBUTOS ELSE NVL(I.VALOR_TOTAL_TRIBUTOS, 0) END") " VTOTTRIB_M02,\n"
"       I.ID_CUPOM_ITEM /* campo chave sempre na ultima posicao */\n"
"  FROM NORIX_PDV.CUPOM_ITEM I\n"
"  JOIN NORIX_PDV.CUPOM C ON C.ID_CUPOM = I.ID_CUPOM\n"
"  LEFT JOIN NORIX_PDV.PARAMETROS PAR ON PAR.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
" WHERE I.ID_CUPOM = :P_ID_CUPOM\n"
"   AND %6")
        .arg(v4 ? QStringLiteral("I.CODIGO_BARRA") : QStringLiteral("' '"), so4("I.CODIGO_BENEFICIO_ICMS"),
             so4("I.CODIGO_BARRA"),
             so4("CASE WHEN I.ICMS_CST IN ('020','030','040','041','050','070','090','120','130','140','141','150','170',"
                 "'190','220','230','240','241','250','270','290') AND NVL(I.VALOR_DESONERACAO_BENEFICIO, 0) > 0 THEN "
                 "NORIX_PDV.FORMAT_VALOR_NFCE(I.VALOR_DESONERACAO_BENEFICIO, 2) END"),
             so4("CASE WHEN (SUBSTR(I.ICMS_CST, 2, 2) IN ('30', '40', '41', '51') AND I.VALOR_DESONERACAO_BENEFICIO IS "
                 "NOT NULL) OR (I.CODIGO_BENEFICIO_ICMS IS NOT NULL AND I.VALOR_DESONERACAO_BENEFICIO IS NOT NULL AND "
                 "I.ICMS_MODALIDADE IS NOT NULL) THEN I.ICMS_MODALIDADE END"),
             versao + (v4 ? QStringLiteral(" NOT LIKE '3%'") : QStringLiteral(" LIKE '3%'")));
}

// The two branches test opposite conditions on the coupon's version, so one of them returns all
// its items and the other none, and the numbering does not restart midway. Position 1 in the ORDER
// BY is the item number, which must therefore stay the first column.
const QString kItens = QStringLiteral("/*PRG# 9065*/\n") + ramoItens(false) + QStringLiteral("\nUNION ALL\n") +
                       ramoItens(true) + QStringLiteral("\n ORDER BY 1");

// The card operator's entity: the receipt's operator's, else the newest of an operator of the
// receipt's network whose description holds the card administrator's name, else that of the
// network's newest operator.
#define ENTIDADE_OPERADORA                                                                                             \
    "COALESCE(O.ID_ENTIDADE,\n"                                                                                        \
    "         (SELECT MAX(O2.ID_ENTIDADE) FROM NORIX_PDV.OPERADORA_CARTAO O2\n"                                       \
    "           WHERE O2.REDE_CARTAO = R.REDE_CARTAO AND R.NOME_ADM_CARTAO IS NOT NULL AND O2.DESCRICAO LIKE '%' || R.NOME_ADM_CARTAO || '%'),\n"      \
    "         (SELECT MAX(O3.ID_ENTIDADE) FROM NORIX_PDV.OPERADORA_CARTAO O3 WHERE O3.ID_OPERADORA_CARTAO =\n"  \
    "                 (SELECT MAX(O4.ID_OPERADORA_CARTAO) FROM NORIX_PDV.OPERADORA_CARTAO O4 WHERE O4.REDE_CARTAO = R.REDE_CARTAO)))"

// A payment (YA part): `tef` a card paid through the TEF, else a receipt typed at the till.
QString ramoPagamentos(bool tef)
{
    // With layouts other than 3, cash ('01') is sent as the receipt plus the change: a receipt of
    // 50.00 with 10.00 change gives 60.00 paid and 10.00 of change. The card brand is the first
    // pattern that matches, so HIPERCARD must stay before HIPER, or '07' would turn into '17'. The
    // TEF branch takes receipts of origin 'T' that have a 'CRT' operation and no 'CNC' one; the
    // other takes origin 'M' or null. No receipt can fall into both.
    return QStringLiteral(
"SELECT F.CODIGO_FORMA_PGTO_SEFAZ TPAG_YA02,\n"
"       CASE WHEN " VIGENTE("2020.006", "1.20") " AND F.CODIGO_FORMA_PGTO_SEFAZ = '99'\n"
"            THEN C.DESC_MEIO_PAGAMENTO_SEFAZ ELSE F.DESC_MEIO_PAGAMENTO_SEFAZ END XPAG_YA02A,\n"
"       " VALOR("CASE WHEN :PVERSAO_XML NOT LIKE '3%' AND F.CODIGO_FORMA_PGTO_SEFAZ = '01' THEN R.VALOR + NVL(C.VALOR_TROCO, 0) ELSE R.VALOR END") " VPAG_YA03,\n"
"       %1 TPINTEGRA_YA04A,\n"
"       CASE WHEN " VIGENTE("2020.006", "1.10") " THEN %2 END CNPJ_YA05,\n"
"       %3 TBAND_YA06,\n"
"       %4 CAUT_YA07,\n"
"       CASE WHEN :PVERSAO_XML NOT LIKE '3%' AND F.CODIGO_FORMA_PGTO_SEFAZ = '01' THEN " VALOR("NVL(C.VALOR_TROCO, 0)") " END VTROCO_YA09,\n"
"       CASE WHEN " VIGENTE("2023.004", "1.11") " AND EO.ID_ENTIDADE IS NOT NULL THEN NORIX_PDV.SO_NUMERO(EO.CPF_CNPJ) END CNPJPAG_YA03C,\n"
"       CASE WHEN " VIGENTE("2023.004", "1.11") " AND EO.ID_ENTIDADE IS NOT NULL THEN EO.UF END UFPAG_YA03D,\n"
"       CASE WHEN " VIGENTE("2023.004", "1.11") " AND NVL(EF.TIPO_PESSOA, 'J') <> 'F'\n"
"            THEN LPAD(NORIX_PDV.SO_NUMERO(EF.CGC), 14, '0') END CNPJRECEB_YA07A,\n"
"       R.ID_CUPOM_RECEBIMENTO /* campo chave sempre na ultima posicao */\n"
"  FROM NORIX_PDV.CUPOM_RECEBIMENTO R\n"
"  JOIN NORIX_PDV.CUPOM C ON C.ID_CUPOM = R.ID_CUPOM\n"
"  JOIN NORIX_PDV.FORMA_PAGAMENTO F ON F.ID_FORMA_PAGAMENTO = R.ID_FORMA_PAGAMENTO\n"
"  LEFT JOIN NORIX_PDV.OPERADORA_CARTAO O ON O.ID_OPERADORA_CARTAO = R.ID_OPERADORA_CARTAO\n"
"  LEFT JOIN NORIX_VEN.ENTIDADE EO ON EO.ID_ENTIDADE = O.ID_ENTIDADE\n"
"  LEFT JOIN NORIX_FIS.EMPRESA EF ON EF.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
" WHERE R.ID_CUPOM = :P_ID_CUPOM\n"
"   AND %5")
        .arg(tef ? QStringLiteral("1") : QStringLiteral("CASE WHEN F.CODIGO_FORMA_PGTO_SEFAZ IN ('03', '04') THEN 2 END"),
             tef ? QStringLiteral("CASE WHEN :ENVIOU_B25C = '1' THEN :CNPJ_INTERMED ELSE (SELECT NORIX_PDV.SO_NUMERO(EC.CPF_CNPJ) "
                                  "FROM NORIX_VEN.ENTIDADE EC WHERE EC.ID_ENTIDADE = " ENTIDADE_OPERADORA ") END")
                 : QStringLiteral("CASE WHEN :ENVIOU_B25C = '1' THEN :CNPJ_INTERMED END"),
             tef ? QStringLiteral(
                       "CASE\n"
                       "  WHEN UPPER(NVL(O.DESCRICAO, R.NOME_ADM_CARTAO)) LIKE '%VISA%' THEN '01'\n"
                       "  WHEN UPPER(NVL(O.DESCRICAO, R.NOME_ADM_CARTAO)) LIKE '%MASTERCARD%' THEN '02'\n"
                       "  WHEN UPPER(NVL(O.DESCRICAO, R.NOME_ADM_CARTAO)) LIKE '%AMERICAN%EXPRESS%' THEN '03'\n"
                       "  WHEN UPPER(NVL(O.DESCRICAO, R.NOME_ADM_CARTAO)) LIKE '%SOROCRED%' THEN '04'\n"
                       "  WHEN UPPER(NVL(O.DESCRICAO, R.NOME_ADM_CARTAO)) LIKE '%DINERS%CLUB%' THEN '05'\n"
                       "  WHEN UPPER(NVL(O.DESCRICAO, R.NOME_ADM_CARTAO)) LIKE '%ELO%' THEN '06'\n"
                       "  WHEN UPPER(NVL(O.DESCRICAO, R.NOME_ADM_CARTAO)) LIKE '%HIPERCARD%' THEN '07'\n"
                       "  WHEN UPPER(NVL(O.DESCRICAO, R.NOME_ADM_CARTAO)) LIKE '%AURA%' THEN '08'\n"
                       "  WHEN UPPER(NVL(O.DESCRICAO, R.NOME_ADM_CARTAO)) LIKE '%CABAL%' THEN '09'\n"
                       "  WHEN UPPER(NVL(O.DESCRICAO, R.NOME_ADM_CARTAO)) LIKE '%ALELO%' THEN '10'\n"
                       "  WHEN UPPER(NVL(O.DESCRICAO, R.NOME_ADM_CARTAO)) LIKE '%BANES CARD%' THEN '11'\n"
                       "  WHEN UPPER(NVL(O.DESCRICAO, R.NOME_ADM_CARTAO)) LIKE '%CALCARD%' THEN '12'\n"
                       "  WHEN UPPER(NVL(O.DESCRICAO, R.NOME_ADM_CARTAO)) LIKE '%CREDZ%' THEN '13'\n"
                       "  WHEN UPPER(NVL(O.DESCRICAO, R.NOME_ADM_CARTAO)) LIKE '%DISCOVER%' THEN '14'\n"
                       "  WHEN UPPER(NVL(O.DESCRICAO, R.NOME_ADM_CARTAO)) LIKE '%GOODCARD%' THEN '15'\n"
                       "  WHEN UPPER(NVL(O.DESCRICAO, R.NOME_ADM_CARTAO)) LIKE '%GREENCARD%' THEN '16'\n"
                       "  WHEN UPPER(NVL(O.DESCRICAO, R.NOME_ADM_CARTAO)) LIKE '%HIPER%' THEN '17'\n"
                       "  WHEN UPPER(NVL(O.DESCRICAO, R.NOME_ADM_CARTAO)) LIKE '%JCB%' THEN '18'\n"
                       "  WHEN UPPER(NVL(O.DESCRICAO, R.NOME_ADM_CARTAO)) LIKE '%MAIS%' THEN '19'\n"
                       "  WHEN UPPER(NVL(O.DESCRICAO, R.NOME_ADM_CARTAO)) LIKE '%MAXVAN%' THEN '20'\n"
                       "  WHEN UPPER(NVL(O.DESCRICAO, R.NOME_ADM_CARTAO)) LIKE '%POLICARD%' THEN '21'\n"
                       "  WHEN UPPER(NVL(O.DESCRICAO, R.NOME_ADM_CARTAO)) LIKE '%REDECOMPRAS%' THEN '22'\n"
                       "  WHEN UPPER(NVL(O.DESCRICAO, R.NOME_ADM_CARTAO)) LIKE '%SODEXO%' THEN '23'\n"
                       "  WHEN UPPER(NVL(O.DESCRICAO, R.NOME_ADM_CARTAO)) LIKE '%VALECARD%' THEN '24'\n"
                       "  WHEN UPPER(NVL(O.DESCRICAO, R.NOME_ADM_CARTAO)) LIKE '%VEROCHEQUE%' THEN '25'\n"
                       "  WHEN UPPER(NVL(O.DESCRICAO, R.NOME_ADM_CARTAO)) LIKE '%VR%' THEN '26'\n"
                       "  WHEN UPPER(NVL(O.DESCRICAO, R.NOME_ADM_CARTAO)) LIKE '%TICKET%' THEN '27'\n"
                       "  ELSE '99' END")
                 : QStringLiteral("NULL"),
             tef ? QStringLiteral("R.PROTOCOLO_AUTORIZACAO") : QStringLiteral("NULL"),
             tef ? QStringLiteral("R.ORIGEM = 'T'\n"
                                  "   AND EXISTS (SELECT 1 FROM NORIX_PDV.TEF_OPERACAO T WHERE T.ID_CUPOM_RECEBIMENTO = R.ID_CUPOM_RECEBIMENTO AND T.TIPO = 'CRT')\n"
                                  "   AND NOT EXISTS (SELECT 1 FROM NORIX_PDV.TEF_OPERACAO T WHERE T.ID_CUPOM_RECEBIMENTO = R.ID_CUPOM_RECEBIMENTO AND T.TIPO = 'CNC')")
                 : QStringLiteral("NVL(R.ORIGEM, 'M') = 'M'"));
}

// Position 12 is the receipt's key, the last column, so payments of both branches mix in the order
// of their keys. A column added to the branch has to raise this number.
const QString kPagamentos = QStringLiteral("/*PRG# 9065*/\n") + ramoPagamentos(true) + QStringLiteral("\nUNION ALL\n") +
                            ramoPagamentos(false) + QStringLiteral("\n ORDER BY 12");

} // namespace

// These accessors return references to constants built while the program starts. Code that runs
// during the static initialisation of another source file must not use them, since they may not be
// built yet.
const QString& TagsNFCe::sqlCabecalho() { return kCabecalho; }
const QString& TagsNFCe::sqlTotais() { return kTotais; }
const QString& TagsNFCe::sqlItens() { return kItens; }
const QString& TagsNFCe::sqlPagamentos() { return kPagamentos; }

// Holds plain pointers and deletes none of them: the queries are created with `dono_` as their
// owner. The type is complete only in this source file, which keeps the query classes out of the
// header's interface.
struct TagsNFCe::Consultas {
    db::TQuery *existeCST900, *cabecalho, *totais, *itens, *pagamentos, *parteYB, *extra, *email, *empresaModelo,
        *categoria, *vigencia;
};

// Creates the queries once, without opening them; the methods bind parameters, open and close them
// for each coupon. An exception is the version-date query, which is handed to vigenciaNotaTecnica.
TagsNFCe::TagsNFCe(db::TDatabase* pdv) : q_(std::make_unique<Consultas>()), dono_(new core::TComponent(nullptr))
{
    core::TComponent* d = dono_.get();
    // The point of sale's queries run on its own connection; the intermediary's on the shared one.
    auto cria = [d, pdv](const char* nome, const QString& sql) {
        db::TQuery* q = CriaQuery(d, QLatin1String(nome), sql);
        // Without a point-of-sale database the query stays on the connection CriaQuery gave it.
        if (pdv)
            q->SetDatabase(pdv);
        return q;
    };
    auto criaBDE = [d](const char* nome, const QString& sql) { return CriaQuery(d, QLatin1String(nome), sql); };
    // MAX without GROUP BY returns exactly one row, null when no item has code 900, so the reader
    // can test the field for null and needs no check for an empty result.
    q_->existeCST900 = cria("Q_existeCST900_NFCe", QStringLiteral(R"(/*PRG# 9065*/
SELECT MAX(I.ID_CUPOM) EXISTE
  FROM NORIX_PDV.CUPOM_ITEM I
 WHERE I.ID_CUPOM = :P_ID_CUPOM AND I.ICMS_CST = '900')"));
    q_->cabecalho = cria("Q_TagsNFCe", kCabecalho);
    q_->totais = cria("Q_TagsNFCe_Soma_Totais", kTotais);
    q_->itens = cria("Q_TagsNFCeItem", kItens);
    q_->pagamentos = cria("Q_ParteNFCe", kPagamentos);
    // The intermediary's part uses the NF-e's own SQL, so a change to that text reaches coupons as
    // well.
    q_->parteYB = criaBDE("Q_Parte_YB", TagsNFe::sqlParteYB());
    q_->extra = cria("Q_TagsNFCeExtra", QStringLiteral(R"(/*PRG# 9065*/
SELECT NORIX_PDV.FORMAT_VALOR_NFCE(NVL(C.VALOR_TROCO, 0), 2) ValorTroco, C.ID_CUPOM
  FROM NORIX_PDV.CUPOM C
 WHERE C.ID_CUPOM = :P_ID_CUPOM)"));
    q_->email = cria("Q_EmailNFCe", QStringLiteral("SELECT EMAIL  FROM NORIX_PDV.CUPOM  WHERE ID_CUPOM = :ID_CUPOM"));
    q_->empresaModelo = cria("Q_EmpresaModeloCupom", QStringLiteral(R"(/*PRG# 9065*/
SELECT C.CODIGO_EMPRESA, M.CODIGO
  FROM NORIX_PDV.CUPOM C
  LEFT JOIN NORIX_PDV.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = C.ID_MODELO_DOCUMENTO_EFD
 WHERE C.ID_CUPOM = :CUPOM)"));
    // Reads the coupon through the shared connection. When that is a different session from the
    // point of sale's, it sees the coupon only after it was committed; until then the result is
    // empty and the intermediary's data stays null.
    q_->categoria = criaBDE("Q_CategoriaCupom", QStringLiteral(R"(/*PRG# 9065*/
SELECT CAT.CNPJ_INTERMEDIADOR, CAT.IDENTIFICACAO_PERFIL
  FROM NORIX_PDV.CUPOM C, NORIX_PDV.CATEGORIA_PEDIDO CAT
 WHERE CAT.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO
   AND C.ID_CUPOM = :CUPOM)"));
    q_->vigencia = cria("Q_DataVigenciaNotaTecnica", sqlVigenciaNotaTecnica());
}

// Defined here and not in the header because destroying the unique_ptr needs the full Consultas
// type, which only this file has.
TagsNFCe::~TagsNFCe() = default;

// Adds the time spent turning a row into lines to `tempoFormatacao`. The total grows over calls
// and is not reset here; running and fetching the queries is not counted, as they are opened
// outside this method.
void TagsNFCe::campos(QStringList& lista, db::TDataSet* ds)
{
    const auto inicio = RelogioNFCe::now();
    adicionarCampos(lista, ds);
    tempoFormatacao += RelogioNFCe::now() - inicio;
}

// The version-date function takes a single capital letter: "homologacao" gives "H", and a blank
// environment counts as "P".
QString TagsNFCe::letraAmbiente(const QString& ambiente)
{
    const QString texto = ambiente.trimmed();
    return texto.isEmpty() ? QStringLiteral("P") : texto.left(1).toUpper();
}

// Sets `empresa_` and `modelo_`, which the header and the payments bind to their version tests. A
// coupon that is not found gives company 0, and a missing model code gives "65", the same default
// the header's SQL uses. After this call `modelo_` is not empty.
void TagsNFCe::lerEmpresaModelo(double id_cupom)
{
    db::TQuery* q = q_->empresaModelo;
    q->ParamByName(QStringLiteral("CUPOM"))->SetValue(id_cupom);
    q->Open();
    empresa_ = q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsInteger();
    const QString codigo = q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("CODIGO"))->AsString();
    q->Close();
    modelo_ = codigo.isEmpty() ? QStringLiteral("65") : codigo;
}

void TagsNFCe::gerarTagsNFCe(TNFCe& nfce, const ContextoTagsNFCe& contexto)
{
    const ParametrosNFCe& par = contexto.parametros;
    const double id = nfce.id_NFCe;
    const QString letra = letraAmbiente(contexto.ambiente);
    // Must come before the header is opened, and on each coupon, since the object may still hold
    // the company and model of the previous one.
    lerEmpresaModelo(id);

    QStringList lista{QStringLiteral("INCLUIR")};

    db::TQuery* existe = q_->existeCST900;
    existe->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetValue(id);
    existe->Open();
    const int existeCST900 = existe->FieldByName(QStringLiteral("EXISTE"))->IsNull() ? 0 : 1;
    existe->Close();

    // Only TeNFE selects the NF-e rules; any other type is passed to the SQL as 'NFCE'.
    const bool nfe = nfce.TipoEnvio == TTipoEnvioNFCe::TeNFE;
    db::TQuery* cab = q_->cabecalho;
    cab->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetValue(id);
    cab->ParamByName(QStringLiteral("PVERSAO_XML"))->SetValue(par.VERSAO_XML_NFCE);
    cab->ParamByName(QStringLiteral("PVERSAO_XML_NFE"))->SetValue(par.VERSAO_XML);
    cab->ParamByName(QStringLiteral("PTIPO_ENVIO"))->SetValue(nfe ? QStringLiteral("NFE") : QStringLiteral("NFCE"));
    cab->ParamByName(QStringLiteral("EMPRESA"))->SetValue(empresa_);
    cab->ParamByName(QStringLiteral("MODELO_DOC"))->SetValue(modelo_);
    cab->ParamByName(QStringLiteral("AMBIENTE"))->SetValue(letra);
    cab->Open();
    // Closes the query on every way out, exceptions included, so the next coupon can bind new
    // values and open it again.
    struct Fecha { db::TQuery* q; ~Fecha() { q->Close(); } } fecha{cab};

    db::TQuery* tot = q_->totais;
    tot->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetValue(id);
    tot->ParamByName(QStringLiteral("PVERSAO_XML_NFE"))->SetValue(par.VERSAO_XML);
    // The totals need this answer as a parameter, hence the separate query before them.
    tot->ParamByName(QStringLiteral("PEXISTECST900"))->SetValue(existeCST900);
    tot->Open();
    struct Fecha fechaTotais{tot};
    const bool versao310 = par.VERSAO_XML == u"3.10";
    db::TQuery* extra = q_->extra;
    if (versao310) {
        extra->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetValue(id);
        extra->Open();
    }
    // Declared outside the `if` so that the query stays open until its row is used at the end of
    // the method; a guard inside the block would close it straight away.
    struct Fecha fechaExtra{extra};

    if (!cab->IsEmpty())
        campos(lista, cab);
    if (!tot->IsEmpty())
        campos(lista, tot);
    // The list is ordered: header and totals, then items, then payments. The header has to be in
    // it by now, because gerarPagamentosNFCe searches it for the intermediary flag.
    gerarItensNFCe(lista, id);
    // The NF-e takes payments from its layout 4.00 on; the CF-e never from here.
    if (nfce.TipoEnvio == TTipoEnvioNFCe::teNFCE || (nfe && par.VERSAO_XML == u"4.00"))
        gerarPagamentosNFCe(lista, id, contexto);
    // A printer line is sent only for an NFC-e, with print form "E" and a printer name that is not
    // blank.
    if (nfce.TipoEnvio == TTipoEnvioNFCe::teNFCE && par.FORMA_IMPRESSAO == u"E" && !par.NFCE_IMPRESSORA.trimmed().isEmpty())
        lista << QStringLiteral("Impressora=") + par.NFCE_IMPRESSORA;
    gerarEmailNFCe(lista, nfce.TipoEnvio, id);
    lista << QStringLiteral("SALVAR");
    // Layout 3.10 sends the change as a line after "SALVAR"; the payments' SQL carries it in newer
    // layouts. Testing the version first also avoids asking a query that was not opened whether it
    // is empty.
    if (versao310 && !extra->IsEmpty())
        campos(lista, extra);
    // Stored as the last step, so an exception on the way leaves the coupon's previous list
    // untouched instead of half a document.
    nfce.NFCe = lista;
}

void TagsNFCe::gerarItensNFCe(QStringList& lista, double id_cupom)
{
    db::TQuery* q = q_->itens;
    q->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetValue(id_cupom);
    q->Open();
    struct Fecha { db::TQuery* q; ~Fecha() { q->Close(); } } fecha{q};
    // Each row is enclosed in its own pair of marks, which tells the manager where an item begins
    // and ends, as the field names repeat from item to item. A coupon without items adds no lines.
    for (q->First(); !q->Eof(); q->Next()) {
        lista << QStringLiteral("INCLUIRITEM");
        campos(lista, q);
        lista << QStringLiteral("SALVARITEM");
    }
}

void TagsNFCe::gerarPagamentosNFCe(QStringList& lista, double id_cupom, const ContextoTagsNFCe& contexto)
{
    // Covers a call made before any coupon was read. After gerarTagsNFCe the model is already set,
    // so nothing is read twice.
    if (modelo_.isEmpty())
        lerEmpresaModelo(id_cupom);
    // Two forms of the environment are kept: the trimmed text for verificaMeioPagamento, and its
    // capital letter for the SQL and the version date.
    const QString ambiente = contexto.ambiente.trimmed().isEmpty() ? QStringLiteral("P") : contexto.ambiente.trimmed();
    const QString letra = letraAmbiente(ambiente);

    const int linhaIntermed = linhaIndicadorIntermediador(lista);
    // The flag is the text after the first "=" of the line the header wrote. A missing line, or a
    // value other than "1", counts as "0".
    QString indIntermed = linhaIntermed >= 0 && lista[linhaIntermed].section(u'=', 1) == u"1" ? QStringLiteral("1")
                                                                                               : QStringLiteral("0");
    const QDateTime vigencia = vigenciaNotaTecnica(q_->vigencia, QStringLiteral("2020.006"), empresa_, modelo_, 1, letra);
    // All three conditions must hold: a date was found, it is later than 1 January 2021 (that day
    // itself does not count), and the database server's clock has reached it. Using the server's
    // time keeps a wrong clock at the till from deciding the layout.
    const bool emVigor = vigencia.isValid() && vigencia.date() > QDate(2021, 1, 1) &&
                         U_NORIX::DataHoraServidor().toQDateTime() >= vigencia;
    // Before the note is in force the intermediary flag is not sent at all.
    if (!emVigor && linhaIntermed >= 0) {
        // The index is still right because nothing was added to or removed from the list since the
        // search. The line goes from the caller's list, and the flag is cleared with it so that
        // the payments and the intermediary's part below agree with what the header now says.
        lista.removeAt(linhaIntermed);
        indIntermed = QStringLiteral("0");
    }

    db::TQuery* cat = q_->categoria;
    cat->ParamByName(QStringLiteral("CUPOM"))->SetValue(id_cupom);
    cat->Open();
    // Both values are copied out before the query is closed. A coupon without a category leaves
    // them null, and they are bound as null further down.
    const QVariant cnpj = cat->IsEmpty() ? QVariant() : cat->FieldByName(QStringLiteral("CNPJ_INTERMEDIADOR"))->Value();
    const QVariant perfil = cat->IsEmpty() ? QVariant() : cat->FieldByName(QStringLiteral("IDENTIFICACAO_PERFIL"))->Value();
    cat->Close();

    db::TQuery* q = q_->pagamentos;
    q->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetValue(id_cupom);
    q->ParamByName(QStringLiteral("PVERSAO_XML"))->SetValue(contexto.parametros.VERSAO_XML_NFCE);
    // Bound as text because the SQL compares it with '1'. With that value the payment takes the
    // intermediary's CNPJ; otherwise a TEF payment takes the card operator's and a typed one gets
    // none.
    q->ParamByName(QStringLiteral("ENVIOU_B25C"))->SetValue(indIntermed);
    q->ParamByName(QStringLiteral("CNPJ_INTERMED"))->SetValue(cnpj);
    q->ParamByName(QStringLiteral("EMPRESA"))->SetValue(empresa_);
    q->ParamByName(QStringLiteral("MODELO_DOC"))->SetValue(modelo_);
    q->ParamByName(QStringLiteral("AMBIENTE"))->SetValue(letra);
    q->Open();
    struct Fecha { db::TQuery* q; ~Fecha() { q->Close(); } } fecha{q};

    // Runs on the open query before any payment line is written. The loop below starts with
    // First(), so it does not depend on the row this check leaves current.
    verificaMeioPagamento(q, vigencia, ambiente, contexto.alerta);

    db::TQuery* yb = q_->parteYB;
    yb->ParamByName(QStringLiteral("ENVIOU_B25C"))->SetValue(indIntermed);
    yb->ParamByName(QStringLiteral("CNPJ_INTERMED"))->SetValue(cnpj);
    yb->ParamByName(QStringLiteral("ID_PERFIL"))->SetValue(perfil);
    yb->Open();
    struct Fecha fechaYB{yb};

    for (q->First(); !q->Eof(); q->Next()) {
        lista << QStringLiteral("INCLUIRPARTE=YA");
        campos(lista, q);
        lista << QStringLiteral("SALVARPARTE=YA");
    }
    // At most one intermediary part is written, after all payments. It needs both the flag, as it
    // stands after the version check, and a row from the query, which is opened in either case.
    if (indIntermed == u"1" && !yb->IsEmpty()) {
        lista << QStringLiteral("INCLUIRPARTE=YB");
        campos(lista, yb);
        lista << QStringLiteral("SALVARPARTE=YB");
    }
}

// Adds the lines that ask the manager to mail the document. Without an address on the coupon
// nothing is added, not even the subject or the PDF option. gerarTagsNFCe calls it before writing
// "SALVAR", so the lines fall inside the document's record.
void TagsNFCe::gerarEmailNFCe(QStringList& lista, TTipoEnvioNFCe tipo, double id_cupom)
{
    db::TQuery* q = q_->email;
    q->ParamByName(QStringLiteral("ID_CUPOM"))->SetValue(id_cupom);
    q->Open();
    const QString email = q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("EMAIL"))->AsString();
    q->Close();
    if (email.trimmed().isEmpty())
        return;
    lista << QStringLiteral("EmailDestinatario=") + email;
    // Subject and body depend on the type alone: TeNFE gets the NF-e wording and any other type
    // the NFC-e one.
    if (tipo == TTipoEnvioNFCe::TeNFE)
        lista << QStringLiteral("Assunto= Você recebeu uma NF-e!") << QStringLiteral("Texto=Segue em anexo o XML e o PDF da NF-e");
    else
        lista << QStringLiteral("Assunto= Você recebeu uma NFC-e!") << QStringLiteral("Texto=Segue em anexo o XML e o PDF da NFC-e");
    lista << QStringLiteral("AnexaPDF=1");
}

} // namespace edoc
