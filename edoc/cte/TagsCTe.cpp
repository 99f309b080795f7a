/*
 * Builds the tag list of one CT-e from Oracle queries and checks its data for missing values. A
 * table of header fields becomes one SQL text with a select per layout version, and a list of
 * block queries supplies the repeating groups. An object creates its queries once and reopens them
 * with new parameter values for each CT-e. Generation writes the header first and then the groups
 * in a fixed order, each row between an opening and a closing tag. Validation reads the vehicle
 * and header queries of the same set, so column names must agree on both sides.
 */
#include "edoc/cte/TagsCTe.h"

#include "edoc/nfe/TagsNFe.h"
#include "framework/Componentes.h"
#include "platform/data/TQuery.h"

namespace edoc {

namespace {

#define DINHEIRO(x) "REPLACE(TO_CHAR(" x ", 'FM99999999990.00'), ',', '.')"
#define DATA(x) "TO_CHAR(" x ", 'YYYY-MM-DD')"
// The NVL makes a null flag count as outside Simples Nacional; without it the comparison would be
// unknown and every ICMS group would stay empty.
#define SEM_SN "NVL(V.ICMS_SIMPLES_NACIONAL, 0) <> 1"
// A null type fails this IN, so fields guarded by it stay null, whereas the block queries wrap the
// type in NVL and read null as 0.
#define NORMAL_OU_SUBSTITUTO "V.TIPO_CTE IN (0, 3)"

// One header field: its expression in the older layouts, in 3.00 and in 4.00 (nullptr: NULL).
struct CampoCTe {
    // Becomes the quoted column alias, so its case is kept. Some of these names are also looked up
    // in gerarTX2CTe and validarTagsCTe; renaming one means changing those lookups too.
    const char* nome;
    // Used when the version is null or any text other than 3.00 and 4.00. The members are filled
    // by position in the table below, so their order here must not change.
    const char* outra;
    const char* v300;
    const char* v400;
};

// A field that reads the same in every layout.
constexpr CampoCTe todas(const char* nome, const char* expr)
{
    // The same pointer goes into all three slots. That is enough because the expressions are
    // string literals, which live as long as the program.
    return {nome, expr, expr, expr};
}

// The taker's fields exist only for another taker (role 4).
#define TOMADOR(nome, coluna) todas(nome, "CASE WHEN V.TOMADOR_PAPEL = 4 THEN V.TOMADOR_" coluna " END")
// Outside production the names read the environment's text (4.00: the sender's name).
#define HOMOLOGACAO "'CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL'"
// A null TIPO_AMBIENTE makes the test unknown and falls to the ELSE, so the real name is written;
// only a known value other than 1 replaces it.
#define NOME(nome, coluna)                                                                                         \
    CampoCTe{nome, "CASE WHEN V.TIPO_AMBIENTE <> 1 THEN " HOMOLOGACAO " ELSE V." coluna " END",                   \
             "CASE WHEN V.TIPO_AMBIENTE <> 1 THEN " HOMOLOGACAO " ELSE V." coluna " END",                         \
             "CASE WHEN V.TIPO_AMBIENTE <> 1 THEN V.REMETENTE_RAZAO_SOCIAL ELSE V." coluna " END"}
// The shipper and the receiver exist only with a CNPJ or CPF.
#define NOME_COM_DOCUMENTO(nome, prefixo)                                                                          \
    CampoCTe{nome,                                                                                                 \
             "CASE WHEN V." prefixo "CNPJ IS NULL AND V." prefixo "CPF IS NULL THEN NULL WHEN V.TIPO_AMBIENTE <> 1 " \
             "THEN " HOMOLOGACAO " ELSE V." prefixo "RAZAO_SOCIAL END",                                            \
             "CASE WHEN V." prefixo "CNPJ IS NULL AND V." prefixo "CPF IS NULL THEN NULL WHEN V.TIPO_AMBIENTE <> 1 " \
             "THEN " HOMOLOGACAO " ELSE V." prefixo "RAZAO_SOCIAL END",                                            \
             "CASE WHEN V." prefixo "CNPJ IS NULL AND V." prefixo "CPF IS NULL THEN NULL WHEN V.TIPO_AMBIENTE <> 1 " \
             "THEN V.REMETENTE_RAZAO_SOCIAL ELSE V." prefixo "RAZAO_SOCIAL END"}
// ICMS of one tax situation (`cst`: the condition on V.ICMS_CST), never under Simples Nacional.
#define ICMS(nome, cst, valor) todas(nome, "CASE WHEN " SEM_SN " AND " cst " THEN " valor " END")
// A tax situation of 90 is split by comparing the state where the trip begins with the issuer's:
// SP and SP fill this group, SP and RJ the other one.
#define CST_90_UF "V.ICMS_CST = '90' AND V.CIDADE_INI_UF = V.EMITENTE_UF"
// The NVLs let a single missing state count as a difference: null against SP becomes ' ' against
// SP, which selects this group. A plain comparison would be unknown and select neither.
#define CST_90_OUTRA_UF "V.ICMS_CST = '90' AND NVL(V.CIDADE_INI_UF, ' ') <> NVL(V.EMITENTE_UF, ' ')"
// The ICMS relief of a tax situation, 3.00 and 4.00 only.
#define DESONERACAO(nome, cst, coluna)                                                                             \
    CampoCTe{nome, nullptr, "CASE WHEN " SEM_SN " AND " cst " THEN " coluna " END",                                \
             "CASE WHEN " SEM_SN " AND " cst " THEN " coluna " END"}
// Normal and substitute CT-e only.
#define NORMAL(nome, valor) todas(nome, "CASE WHEN " NORMAL_OU_SUBSTITUTO " THEN " valor " END")
// The two nullptr entries still produce a column, written as NULL, because all three selects must
// have the same columns in the same positions.
#define SO_OUTRA(nome, valor) CampoCTe{nome, valor, nullptr, nullptr}
// The substitute's references to the taker's documents.
#define SUBSTITUTO "V.TIPO_CTE = 3 AND V.CTESUB_TOMADOR_ICMS = 1"
// Needs three things at once: a substitute CT-e, a taker flagged for ICMS, and the flag saying
// that the referenced document is given by its numbers and not by a key.
#define DOC_TOMADOR(nome, valor) todas(nome, "CASE WHEN " SUBSTITUTO " AND V.CTESUB_INF_NFE_CTE_TOMADOR = 1 THEN " valor " END")
// The destination state's rate decides for the whole group. With a null or zero rate every field
// of it is null, even when other DIFA columns hold amounts.
#define DIFAL(nome, coluna) todas(nome, "CASE WHEN NVL(V.DIFA_ALIQUOTA_UF_DESTINO, 0) > 0 THEN " coluna " END")

// The non-contributor flag and state registration of the party that takes the service.
#define PAPEL(rem, exp, rec, dest, tom)                                                                            \
    "DECODE(V.TOMADOR_PAPEL, 0, " rem ", 1, " exp ", 2, " rec ", 3, " dest ", 4, " tom ")"
// The order of the tests matters: the non-contributor flag gives 9 before the registration is
// looked at. For role 3 with flag 0 and registration ISENTO the result is 2. A missing
// registration makes the ISENTO comparison unknown and so falls through to 1, while a null role
// gives null.
#define IND_IE_TOMA                                                                                                \
    "CASE WHEN V.TOMADOR_PAPEL IS NULL THEN NULL "                                                                 \
    "WHEN NVL(" PAPEL("V.REM_NAOCONTRIBUINTE_ICMS", "V.EXP_NAOCONTRIBUINTE_ICMS", "V.REC_NAOCONTRIBUINTE_ICMS",    \
                      "V.DEST_NAOCONTRIBUINTE_ICMS", "V.TOM_NAOCONTRIBUINTE_ICMS") ", 0) = 1 THEN 9 "              \
    "WHEN TRIM(" PAPEL("V.REMETENTE_INSCRICAO_ESTADUAL", "V.EXPEDIDOR_INSCRICAO_ESTADUAL",                        \
                       "V.RECEBEDOR_INSCRICAO_ESTADUAL", "V.DESTINATARIO_INSCRI_ESTADUAL",                        \
                       "V.TOMADOR_INSCRICAO_ESTADUAL") ") = 'ISENTO' THEN 2 ELSE 1 END"

// The header fields in the layout's order; the key column follows them.
const CampoCTe kCabecalhoCTe[] = {
    {"versao_2", "'2.00'", "V.VERSAO_MODAL", "V.VERSAO_MODAL"},
    todas("id_3", "'CTe' || V.CHAVE_ACESSO"),
    todas("cUF_5", "V.EMITENTE_UF_CODIGO_IBGE"),
    todas("cCT_6", "V.CCT"),
    todas("CFOP_7", "V.CFOP"),
    todas("natOp_8", "V.CFOP_DESCRICAO"),
    SO_OUTRA("forpag_9", "V.FORMA_PAGAMENTO"),
    todas("mod_10", "V.MODELO_DOCUMENTO_FISCAL"),
    todas("serie_11", "V.SERIE"),
    todas("nCT_12", "V.NUMERO_DOCUMENTO"),
    {"dhEmi_13", "V.DATA_EMISSAO_FORMATADA", "V.DATA_EMISSAO_FORMATADA || V.FUSO_HORARIO",
     "V.DATA_EMISSAO_FORMATADA || V.FUSO_HORARIO"},
    todas("tpImp_14", "V.TIPO_IMPRESSAO"),
    todas("tpEmis_15", "V.FORMA_EMISSAO"),
    todas("cDV_16", "V.CHAVE_ACESSO_DV"),
    todas("tpAmb_17", "V.TIPO_AMBIENTE"),
    todas("tpCTE_18", "V.TIPO_CTE"),
    {"chCTE_1414", nullptr, "CASE WHEN V.TIPO_CTE = 1 THEN V.CHAVE_ACESSO_COMPLEMENTO END", nullptr},
    todas("procEmi_19", "V.PROCESSO_EMISSAO_CTE"),
    todas("verProc_20", "V.PROCESSO_EMISSAO_CTE_VERSAO"),
    SO_OUTRA("RefCTE_21", "V.CHAVE_ACESSO_REFERENCIADO"),
    todas("cMunEnv_672", "V.EMITENTE_CIDADE_CODIGO_IBGE"),
    todas("xMunEnv_673", "V.EMITENTE_CIDADE"),
    todas("UFEnv_674", "V.EMITENTE_UF"),
    todas("modal_25", "V.MODAL"),
    todas("tpServ_26", "V.TIPO_SERVICO"),
    todas("cMunIni_27", "V.CIDADE_INI_CMUN"),
    todas("xMunIni_28", "V.CIDADE_INI_XMUN"),
    todas("UFini_29", "V.CIDADE_INI_UF"),
    todas("cMunFim_30", "V.CIDADE_FIM_CMUN"),
    todas("xMunFim_31", "V.CIDADE_FIM_XMUN"),
    todas("UFFim_32", "V.CIDADE_FIM_UF"),
    todas("retira_33", "V.RETIRA"),
    {"indIEToma_1406", nullptr, IND_IE_TOMA, IND_IE_TOMA},
    todas("toma_36", "CASE WHEN V.TOMADOR_PAPEL BETWEEN 0 AND 3 THEN V.TOMADOR_PAPEL END"),
    todas("toma_38", "CASE WHEN V.TOMADOR_PAPEL = 4 THEN V.TOMADOR_PAPEL END"),
    TOMADOR("cnpj_39", "CNPJ"),
    TOMADOR("cpf_40", "CPF"),
    TOMADOR("IE_41", "INSCRICAO_ESTADUAL"),
    TOMADOR("xNome_42", "RAZAO_SOCIAL"),
    TOMADOR("xFant_43", "NOME_FANTASIA"),
    TOMADOR("fone_44", "TELEFONE"),
    TOMADOR("xlgr_46", "LOGRADOURO"),
    TOMADOR("nro_47", "NUMERO"),
    TOMADOR("xcpl_48", "COMPLEMENTO"),
    TOMADOR("xBairro_49", "BAIRRO"),
    TOMADOR("cMun_50", "CIDADE_CODIGO_IBGE"),
    TOMADOR("xMun_51", "CIDADE"),
    TOMADOR("cep_52", "CEP"),
    TOMADOR("uf_53", "UF"),
    TOMADOR("cPais_54", "PAIS_CODIGO_IBGE"),
    TOMADOR("xPais_55", "PAIS"),
    TOMADOR("Email_601", "EMAIL"),
    todas("dhCont_602", "V.CONTINGENCIA_DATA"),
    todas("xJust_603", "V.CONTINGENCIA_JUSTIFICATIVA"),
    todas("xObs_87", "V.OBSERVACOES_GERAIS"),
    todas("cnpj_95", "V.EMITENTE_CNPJ"),
    todas("ie_96", "V.EMITENTE_INSCRICAO_ESTADUAL"),
    NOME("xNome_97", "EMITENTE_RAZAO_SOCIAL"),
    todas("xFant_98", "V.EMITENTE_NOME_FANTASIA"),
    todas("xLgr_100", "V.EMITENTE_LOGRADOURO"),
    todas("nro_101", "V.EMITENTE_NUMERO"),
    todas("xCpl_102", "V.EMITENTE_COMPLEMENTO"),
    todas("xBairro_103", "V.EMITENTE_BAIRRO"),
    todas("cMun_104", "V.EMITENTE_CIDADE_CODIGO_IBGE"),
    todas("xMun_105", "V.EMITENTE_CIDADE"),
    todas("cep_106", "V.EMITENTE_CEP"),
    todas("uf_107", "V.EMITENTE_UF"),
    todas("fone_110", "V.EMITENTE_FONE"),
    {"CRT_1573", nullptr, nullptr, "V.REGIME_TRIBUTARIO"},
    todas("cnpj_112", "V.REMETENTE_CNPJ"),
    todas("cpf_113", "V.REMETENTE_CPF"),
    todas("ie_114", "V.REMETENTE_INSCRICAO_ESTADUAL"),
    NOME("xNome_115", "REMETENTE_RAZAO_SOCIAL"),
    todas("xFant_116", "V.REMETENTE_NOME_FANTASIA"),
    todas("fone_117", "V.REMETENTE_FONE"),
    todas("xLgr_119", "V.REMETENTE_LOGRADOURO"),
    todas("nro_120", "V.REMETENTE_NUMERO"),
    todas("xCpl_121", "V.REMETENTE_COMPLEMENTO"),
    todas("xBairro_122", "V.REMETENTE_BAIRRO"),
    todas("cMun_123", "V.REMETENTE_CIDADE_CODIGO_IBGE"),
    todas("xMun_124", "V.REMETENTE_CIDADE"),
    todas("cep_125", "V.REMETENTE_CEP"),
    todas("uf_126", "V.REMETENTE_UF"),
    todas("cPais_127", "V.REMETENTE_PAIS_CODIGO_IBGE"),
    todas("xPais_128", "V.REMETENTE_PAIS"),
    todas("email_604", "V.REMETENTE_EMAIL"),
    todas("cnpj_165", "V.EXPEDIDOR_CNPJ"),
    todas("cpf_166", "V.EXPEDIDOR_CPF"),
    todas("ie_167", "V.EXPEDIDOR_INSCRICAO_ESTADUAL"),
    NOME_COM_DOCUMENTO("xNome_168", "EXPEDIDOR_"),
    todas("fone_169", "V.EXPEDIDOR_FONE"),
    todas("xLgr_171", "V.EXPEDIDOR_ENDERECO"),
    todas("nro_172", "V.EXPEDIDOR_NUMERO"),
    todas("xCpl_173", "V.EXPEDIDOR_COMPLEMENTO"),
    todas("xBairro_174", "V.EXPEDIDOR_BAIRRO"),
    todas("cMun_175", "V.EXPEDIDOR_CIDADE_CODIGO_IBGE"),
    todas("xMun_176", "V.EXPEDIDOR_CIDADE"),
    todas("CEP_177", "V.EXPEDIDOR_CEP"),
    todas("UF_178", "V.EXPEDIDOR_UF"),
    todas("cpais_179", "V.EXPEDIDOR_PAIS_CODIGO_IBGE"),
    todas("xPais_180", "V.EXPEDIDOR_PAIS"),
    todas("cnpj_182", "V.RECEBEDOR_CNPJ"),
    todas("cpf_183", "V.RECEBEDOR_CPF"),
    todas("ie_184", "V.RECEBEDOR_INSCRICAO_ESTADUAL"),
    NOME_COM_DOCUMENTO("xNome_185", "RECEBEDOR_"),
    todas("fone_186", "V.RECEBEDOR_FONE"),
    todas("xLgr_188", "V.RECEBEDOR_ENDERECO"),
    todas("nro_189", "V.RECEBEDOR_NUMERO"),
    todas("xCpl_190", "V.RECEBEDOR_COMPLEMENTO"),
    todas("xBairro_191", "V.RECEBEDOR_BAIRRO"),
    todas("cMun_192", "V.RECEBEDOR_CIDADE_CODIGO_IBGE"),
    todas("xMun_193", "V.RECEBEDOR_CIDADE"),
    todas("CEP_194", "V.RECEBEDOR_CEP"),
    todas("UF_195", "V.RECEBEDOR_UF"),
    todas("cpais_196", "V.RECEBEDOR_PAIS_CODIGO_IBGE"),
    todas("xPais_197", "V.RECEBEDOR_PAIS"),
    todas("cnpj_199", "V.DESTINATARIO_CNPJ"),
    todas("cpf_200", "V.DESTINATARIO_CPF"),
    todas("ie_201", "V.DESTINATARIO_INSCRI_ESTADUAL"),
    NOME("xNome_202", "DESTINATARIO_RAZAO_SOCIAL"),
    todas("fone_203", "V.DESTINATARIO_FONE"),
    todas("isuf_204", "V.DESTINATARIO_ISUF"),
    todas("xLgr_206", "V.DESTINATARIO_LOGRADOURO"),
    todas("nro_207", "V.DESTINATARIO_NUMERO"),
    todas("xCpl_208", "V.DESTINATARIO_COMPLEMENTO"),
    todas("xBairro_209", "V.DESTINATARIO_BAIRRO"),
    todas("cMun_210", "V.DESTINATARIO_CIDADE_COD_IBGE"),
    todas("xMun_211", "V.DESTINATARIO_CIDADE"),
    todas("cep_212", "V.DESTINATARIO_CEP"),
    todas("uf_213", "V.DESTINATARIO_UF"),
    todas("cPais_214", "V.DESTINATARIO_PAIS_CODIGO_IBGE"),
    todas("xPais_215", "V.DESTINATARIO_PAIS"),
    todas("email_608", "V.DESTINATARIO_EMAIL"),
    SO_OUTRA("cnpj_217", "CASE WHEN V.RETIRADA_DIFERENTE = 1 THEN V.RETIRADA_CNPJ END"),
    SO_OUTRA("xNome_219", "CASE WHEN V.RETIRADA_DIFERENTE = 1 THEN V.RETIRADA_RAZAO_SOCIAL END"),
    SO_OUTRA("xLgr_220", "CASE WHEN V.RETIRADA_DIFERENTE = 1 THEN V.RETIRADA_LOGRADOURO END"),
    SO_OUTRA("nro_221", "CASE WHEN V.RETIRADA_DIFERENTE = 1 THEN V.RETIRADA_NUMERO END"),
    SO_OUTRA("xBairro_223", "CASE WHEN V.RETIRADA_DIFERENTE = 1 THEN V.RETIRADA_BAIRRO END"),
    SO_OUTRA("cMun_224", "CASE WHEN V.RETIRADA_DIFERENTE = 1 THEN V.RETIRADA_CIDADE_COD_IBGE END"),
    SO_OUTRA("xMun_225", "CASE WHEN V.RETIRADA_DIFERENTE = 1 THEN V.RETIRADA_CIDADE END"),
    SO_OUTRA("uf_226", "CASE WHEN V.RETIRADA_DIFERENTE = 1 THEN V.RETIRADA_UF END"),
    todas("vTPrest_228", DINHEIRO("V.VALOR_PRESTACAO_SERVICO_TOTAL")),
    todas("vRec_229", DINHEIRO("V.VALOR_PRESTACAO_SERV_RECEBER")),
    ICMS("cst_609", "V.ICMS_CST = '00'", "V.ICMS_CST"),
    ICMS("vBC_610", "V.ICMS_CST = '00'", DINHEIRO("V.ICMS_BASE_CALCULO")),
    ICMS("pICMS_611", "V.ICMS_CST = '00'", DINHEIRO("V.ICMS_ALIQUOTA")),
    ICMS("vICMS_612", "V.ICMS_CST = '00'", DINHEIRO("V.ICMS_VALOR")),
    ICMS("cst_613", "V.ICMS_CST = '20'", "V.ICMS_CST"),
    ICMS("pRedBC_614", "V.ICMS_CST = '20'", DINHEIRO("NVL(V.ICMS_ALIQUOTA_REDUCAO, 0)")),
    ICMS("vBC_615", "V.ICMS_CST = '20'", DINHEIRO("V.ICMS_BASE_CALCULO")),
    ICMS("pICMS_616", "V.ICMS_CST = '20'", DINHEIRO("V.ICMS_ALIQUOTA")),
    ICMS("vICMS_617", "V.ICMS_CST = '20'", DINHEIRO("V.ICMS_VALOR")),
    DESONERACAO("vICMSDeson_522", "V.ICMS_CST = '20'", DINHEIRO("V.VALOR_DESONERACAO_ICMS")),
    DESONERACAO("cBenef_523", "V.ICMS_CST = '20'", "V.CODIGO_BENEFICIO_ICMS"),
    ICMS("cst_618", "V.ICMS_CST IN ('40', '41', '51')", "V.ICMS_CST"),
    DESONERACAO("vICMSDeson_524", "V.ICMS_CST IN ('40', '41', '51', '45')", DINHEIRO("V.VALOR_DESONERACAO_ICMS")),
    DESONERACAO("cBenef_525", "V.ICMS_CST IN ('40', '41', '51', '45')", "V.CODIGO_BENEFICIO_ICMS"),
    ICMS("cst_619", "V.ICMS_CST = '60'", "V.ICMS_CST"),
    ICMS("vBCSTRet_620", "V.ICMS_CST = '60'", DINHEIRO("V.ICMS_BASE_CALCULO")),
    ICMS("vICMSSTRet_621", "V.ICMS_CST = '60'", DINHEIRO("V.ICMS_VALOR")),
    ICMS("pICMSSTRet_622", "V.ICMS_CST = '60'", DINHEIRO("V.ICMS_ALIQUOTA")),
    DESONERACAO("vICMSDeson_526", "V.ICMS_CST = '60'", DINHEIRO("V.VALOR_DESONERACAO_ICMS")),
    DESONERACAO("cBenef_527", "V.ICMS_CST = '60'", "V.CODIGO_BENEFICIO_ICMS"),
    ICMS("cst_624", CST_90_UF, "V.ICMS_CST"),
    ICMS("pRedBC_625", CST_90_UF, DINHEIRO("V.ICMS_ALIQUOTA_REDUCAO")),
    ICMS("vBC_626", CST_90_UF, DINHEIRO("V.ICMS_BASE_CALCULO")),
    ICMS("pICMS_627", CST_90_UF, DINHEIRO("V.ICMS_ALIQUOTA")),
    ICMS("vICMS_628", CST_90_UF, DINHEIRO("V.ICMS_VALOR")),
    DESONERACAO("vICMSDeson_528", CST_90_UF, DINHEIRO("V.VALOR_DESONERACAO_ICMS")),
    DESONERACAO("cBenef_529", CST_90_UF, "V.CODIGO_BENEFICIO_ICMS"),
    ICMS("cst_630", CST_90_OUTRA_UF, "V.ICMS_CST"),
    ICMS("pRedBCOutraUF_631", CST_90_OUTRA_UF, DINHEIRO("V.ICMS_ALIQUOTA_REDUCAO")),
    ICMS("vBCOutraUF_632", CST_90_OUTRA_UF, DINHEIRO("V.ICMS_BASE_CALCULO")),
    ICMS("pICMSOutraUF_633", CST_90_OUTRA_UF, DINHEIRO("V.ICMS_ALIQUOTA")),
    ICMS("vICMSOutraUF_634", CST_90_OUTRA_UF, DINHEIRO("V.ICMS_VALOR")),
    DESONERACAO("vICMSDeson_530", CST_90_OUTRA_UF, DINHEIRO("V.VALOR_DESONERACAO_ICMS")),
    DESONERACAO("cBenef_531", CST_90_OUTRA_UF, "V.CODIGO_BENEFICIO_ICMS"),
    todas("indSN_635", "CASE WHEN NVL(V.ICMS_SIMPLES_NACIONAL, 0) = 1 THEN 1 END"),
    todas("infAdFisco_267", "V.OBSERVACOES_FISCO"),
    NORMAL("vCarga_671", DINHEIRO("V.VALOR_TOTAL_CARGA")),
    NORMAL("proPred_271", "V.PRODUTO_PREDOMINANTE"),
    NORMAL("versaoModal_636", "V.VERSAO_MODAL"),
    NORMAL("nfat_637", "V.NUMERO_DOCUMENTO"),
    NORMAL("vOrig_638", DINHEIRO("V.VALOR_PRESTACAO_SERVICO_TOTAL")),
    todas("vDesc_639", "NULL"),
    NORMAL("vLiq_640", DINHEIRO("V.VALOR_PRESTACAO_SERVICO_TOTAL")),
    todas("chcte_452", "CASE WHEN V.TIPO_CTE = 3 THEN V.CTESUB_CH_ACESSO_CTE_ORIGINAL END"),
    {"indAlteraToma_1412", nullptr, nullptr,
     "CASE WHEN V.TIPO_CTE = 3 AND EXISTS (SELECT 1 FROM NORIX_FIS.CTE S WHERE S.ID_CTE = V.ID_CTE_SUBSTITUIDO "
     "AND (NVL(S.TOMADOR_PAPEL, 0) <> NVL(V.TOMADOR_PAPEL, 0) "
     "OR NVL(S.TOMADOR_ID_ENTIDADE, 0) <> NVL(V.TOMADOR_ID_ENTIDADE, 0))) THEN 1 END"},
    todas("refNFe_454", "CASE WHEN " SUBSTITUTO " AND V.CTESUB_CHV_NFE_EMITIDO_TOMADOR = 1 THEN V.CTESUB_CH_ACESSO_NFE END"),
    {"refCTe_463", "CASE WHEN " SUBSTITUTO " AND V.CTESUB_CHV_CTE_EMITIDO_TOMADOR = 1 THEN V.CTESUB_CH_ACESSO_CTE END",
     "CASE WHEN " SUBSTITUTO " AND V.CTESUB_CHV_CTE_EMITIDO_TOMADOR = 1 THEN V.CTESUB_CH_ACESSO_CTE END", nullptr},
    DOC_TOMADOR("cnpj_456", "V.CTESUB_CNPJ"),
    DOC_TOMADOR("mod_457", "V.CTESUB_MODELO_DOCUMENTO"),
    DOC_TOMADOR("serie_458", "V.CTESUB_SERIE"),
    DOC_TOMADOR("nro_460", "V.CTESUB_NUMERO_DOCUMENTO"),
    DOC_TOMADOR("valor_461", DINHEIRO("V.CTESUB_VALOR_DOCUMENTO")),
    DOC_TOMADOR("dEmi_462", DATA("V.CTESUB_DATA_EMISSAO")),
    SO_OUTRA("refCTeAnu_465", "CASE WHEN V.TIPO_CTE = 3 AND V.CTESUB_TOMADOR_ICMS = 0 THEN V.CTESUB_CH_ACESSO_ANULACAO END"),
    {"chCTe_509", "CASE WHEN V.TIPO_CTE = 2 THEN V.CTEANU_CH_ACESSO_ANULADA END",
     "CASE WHEN V.TIPO_CTE = 2 THEN V.CTEANU_CH_ACESSO_ANULADA END", nullptr},
    {"dEmi_510", "CASE WHEN V.TIPO_CTE = 2 THEN " DATA("V.CTEANU_DATA_DECLARA_NAO_ICMS") " END",
     "CASE WHEN V.TIPO_CTE = 2 THEN " DATA("V.CTEANU_DATA_DECLARA_NAO_ICMS") " END", nullptr},
    NORMAL("rntrc_305", "V.MRODO_RNTRC"),
    SO_OUTRA("dPrev_306", "CASE WHEN " NORMAL_OU_SUBSTITUTO " THEN " DATA("V.MRODO_DATA_PREVISAO_ENTREGA") " END"),
    SO_OUTRA("lota_307", "CASE WHEN " NORMAL_OU_SUBSTITUTO " THEN V.MRODO_LOTACAO END"),
    SO_OUTRA("CIOT_1001", "V.REGISTRO_CIOT"),
    todas("xNome_354", "V.MRODO_MOTORISTA_NOME"),
    todas("cpf_355", "V.MRODO_CPF"),
    SO_OUTRA("chave_467", "V.CHAVE_ACESSO_COMPLEMENTO"),
    DIFAL("vBCUFFim_676", DINHEIRO("V.DIFA_BASE_CALC_UF_DESTINO")),
    DIFAL("pICMSUFFim_677", DINHEIRO("V.DIFA_ALIQUOTA_UF_DESTINO")),
    DIFAL("pICMSInter_678", DINHEIRO("V.DIFA_ALIQUOTA_INTERESTADUAL")),
    DIFAL("pICMSInterPart_679", DINHEIRO("V.DIFA_PERCENTUAL_PARTILHA")),
    DIFAL("vICMSUFFim_680", DINHEIRO("V.DIFA_VALOR_ICMS_UF_DESTINO")),
    DIFAL("vICMSUFIni_681", DINHEIRO("V.DIFA_VALOR_ICMS_UF_INICIO")),
    DIFAL("pFCPUFFim_682", DINHEIRO("V.DIFA_PERCENTUAL_COMBATE_POBRE")),
    DIFAL("vFCPUFFim_683", DINHEIRO("V.DIFA_VALOR_COMBATE_POBREZA")),
    todas("CNPJ_471", "PNFE.CNPJ_RESP_TECNICO"),
    todas("xContato_472", "PNFE.NOME_RESP_TECNICO"),
    todas("email_473", "PNFE.EMAIL_RESP_TECNICO"),
    todas("fone_474", "PNFE.FONE_RESP_TECNICO"),
    todas("idCSRT_475", "CASE WHEN NVL(PNFE.ENVIA_HASH_RESP_TECNICO, 0) = 1 THEN PNFE.ID_CSRT_RESP_TECNICO END"),
    todas("hashCSRT_476", "CASE WHEN NVL(PNFE.ENVIA_HASH_RESP_TECNICO, 0) = 1 THEN :HASHCSRT END"),
};

// The three selects, one per layout, of the same columns.
QString criaCabecalho()
{
    // One select of the union: which expression column of the table it takes and which versions it
    // answers for.
    struct Ramo {
        // A pointer to member, so a single loop can build all three selects from the same table
        // and their columns cannot drift apart.
        const char* CampoCTe::*expr;
        const char* condicao;
    };
    // The conditions exclude each other and together cover every version, null included thanks to
    // the NVL, so a CT-e is answered by exactly one branch. A new layout needs a new member in
    // CampoCTe, a branch here, and its version added to the NOT IN list; otherwise its rows would
    // come back twice.
    const Ramo ramos[] = {
        {&CampoCTe::v300, "V.VERSAO_MODAL = '3.00'"},
        {&CampoCTe::v400, "V.VERSAO_MODAL = '4.00'"},
        {&CampoCTe::outra, "NVL(V.VERSAO_MODAL, ' ') NOT IN ('3.00', '4.00')"},
    };
    QStringList selects;
    // Every pass walks the whole table in the same order. Oracle matches the columns of a union by
    // position and takes their names from the first select, so a skipped entry would shift all the
    // later values.
    for (const Ramo& r : ramos) {
        QStringList colunas;
        for (const CampoCTe& c : kCabecalhoCTe) {
            // Reads the member chosen by the branch. For indIEToma_1406 it is nullptr in the older
            // layouts and the IND_IE_TOMA expression in the other two.
            const char* e = c.*(r.expr);
            // A missing expression is spelled NULL to keep its position. Where a field has
            // different expressions per layout, they must have compatible types, since Oracle
            // rejects a union whose matching columns differ in type.
            colunas << QStringLiteral("%1 \"%2\"").arg(QLatin1String(e ? e : "NULL"), QLatin1String(c.nome));
        }
        // The row key has no layout alias and must stay the last column. The block queries and the
        // nested ones follow the same rule.
        colunas << QStringLiteral("V.ID_CTE /* campo chave sempre na ultima posicao */");
        // The outer join keeps a CT-e whose company has no parameters row; its technical
        // responsible fields are then null. Both binds appear in each of the three selects.
        selects << QStringLiteral("SELECT ") + colunas.join(QStringLiteral(",\n       "))
                       + QStringLiteral("\n  FROM NORIX_FIS.V_CTE V, NORIX_NFE.PARAMETROS PNFE\n"
                                        " WHERE PNFE.CODIGO_EMPRESA(+) = V.CODIGO_EMPRESA\n"
                                        "   AND V.ID_CTE = :ID_CTE\n   AND ")
                       + QLatin1String(r.condicao);
    }
    // UNION ALL suffices because the branches cannot return the same CT-e, and it spares the sort
    // or hash that a plain UNION would use to remove duplicates.
    return QStringLiteral("/*PRG# 2101*/\n") + selects.join(QStringLiteral("\nUNION ALL\n"));
}

// The layout of the CT-e a block query reads, as its conditions name it.
#define OUTRA_VERSAO "NVL(C.VERSAO_MODAL, ' ') NOT IN ('3.00', '4.00')"
// Begins with a space so that it can follow AND or WHERE directly. The query around it must give
// NORIX_FIS.CTE the alias C.
#define CTE_DO_BLOCO " C.ID_CTE = :ID_CTE"
// The previous documents' keys: the trip order's, else the CT-e's own.
#define CHAVES_ANTERIORES                                                                                          \
    "SELECT A.CHAVE_ACESSO, A.ID_VIAGEM_PEDIDO_DOCANTERIOR ORDEM FROM NORIX_FIS.VIAGEM_PEDIDO_DOCANTERIOR A, "      \
    "NORIX_FIS.CTE C WHERE A.ID_CTE_VIAGEM_PEDIDO = C.ID_CTE_VIAGEM_PEDIDO AND" CTE_DO_BLOCO                      \
    " UNION ALL "                                                                                                   \
    "SELECT A.CHAVE_ACESSO, A.ID_CTE_DOCANTERIOR FROM NORIX_FIS.CTE_DOCANTERIOR A, NORIX_FIS.CTE C "               \
    "WHERE A.ID_CTE = C.ID_CTE AND C.ID_CTE_VIAGEM_PEDIDO IS NULL AND" CTE_DO_BLOCO
// The party the role names, one column of it.
#define PARTE_DO_PAPEL(rem, exp, rec, dest, tom)                                                                   \
    "DECODE(C.EMISSOR_DOC_ANTERIOR_PAPEL, 0, C.REMETENTE_" rem ", 1, C.EXPEDIDOR_" exp ", 2, C.RECEBEDOR_" rec      \
    ", 3, C.DESTINATARIO_" dest ", 4, C.TOMADOR_" tom ")"

// Pairs each block query with the tags that open and close its group. The entries are found by
// position through IndiceBloco, so one may be added, removed or moved only together with its
// enumerator. The SQL macros are expanded here at compile time, which is why they can be undefined
// further down.
std::vector<TagsCTe::Bloco> criaBlocos()
{
    // The conditions in the SQL decide which groups a CT-e gets, so the C++ side simply writes
    // whatever rows come back. Tests that wrap TIPO_CTE or TIPO_SERVICO in NVL read null as 0, a
    // normal CT-e or service; the plain tests for type 1 and service 4 reject null. Insurance and
    // toll vouchers return rows in the older layouts only, while vehicles and drivers return rows
    // in every layout but fill different columns.
    return {
        // InfNFe (model 55, by key) or InfNF (paper models 1 and 4), by the model column.
        {"Q_TagsCTeInfNFe", "incluirInfNFe", "salvarInfNFe", QStringLiteral(R"(/*PRG# 2101*/
SELECT CASE WHEN TO_NUMBER(D.MODELO) <> 55 THEN LPAD(D.MODELO, 2, '0') END "mod_605",
       CASE WHEN TO_NUMBER(D.MODELO) <> 55 THEN D.SERIE END "serie_132",
       CASE WHEN TO_NUMBER(D.MODELO) <> 55 THEN D.NUMERO_DOCUMENTO END "nDoc_133",
       CASE WHEN TO_NUMBER(D.MODELO) <> 55 THEN )" DATA("D.DATA_EMISSAO") R"( END "dEmi_134",
       CASE WHEN TO_NUMBER(D.MODELO) <> 55 THEN )" DINHEIRO("D.VALOR_BASE_CALCULO") R"( END "vBC_135",
       CASE WHEN TO_NUMBER(D.MODELO) <> 55 THEN )" DINHEIRO("D.VALOR_ICMS") R"( END "vICMS_136",
       CASE WHEN TO_NUMBER(D.MODELO) <> 55 THEN )" DINHEIRO("D.VALOR_BASE_CALCULO_ST") R"( END "vBCST_137",
       CASE WHEN TO_NUMBER(D.MODELO) <> 55 THEN )" DINHEIRO("D.VALOR_ST") R"( END "vST_138",
       CASE WHEN TO_NUMBER(D.MODELO) <> 55 THEN )" DINHEIRO("D.VALOR_PRODUTOS") R"( END "vProd_139",
       CASE WHEN TO_NUMBER(D.MODELO) <> 55 THEN )" DINHEIRO("D.VALOR_DOCUMENTO") R"( END "vNF_140",
       CASE WHEN TO_NUMBER(D.MODELO) <> 55 THEN D.CFOP END "nCFOP_141",
       CASE WHEN TO_NUMBER(D.MODELO) <> 55 AND )" OUTRA_VERSAO R"( AND D.RETIRADA_DIFERENTE = 1 THEN D.RETIRADA_CNPJ END "cnpj_145",
       CASE WHEN TO_NUMBER(D.MODELO) <> 55 AND )" OUTRA_VERSAO R"( AND D.RETIRADA_DIFERENTE = 1 THEN D.RETIRADA_RAZAO_SOCIAL END "xNome_147",
       CASE WHEN TO_NUMBER(D.MODELO) <> 55 AND )" OUTRA_VERSAO R"( AND D.RETIRADA_DIFERENTE = 1 THEN D.RETIRADA_LOGRADOURO END "xLgr_148",
       CASE WHEN TO_NUMBER(D.MODELO) <> 55 AND )" OUTRA_VERSAO R"( AND D.RETIRADA_DIFERENTE = 1 THEN D.RETIRADA_NUMERO END "nro_149",
       CASE WHEN TO_NUMBER(D.MODELO) <> 55 AND )" OUTRA_VERSAO R"( AND D.RETIRADA_DIFERENTE = 1 THEN D.RETIRADA_BAIRRO END "xBairro_151",
       CASE WHEN TO_NUMBER(D.MODELO) <> 55 AND )" OUTRA_VERSAO R"( AND D.RETIRADA_DIFERENTE = 1 THEN D.RETIRADA_CIDADE_COD_IBGE END "cMun_152",
       CASE WHEN TO_NUMBER(D.MODELO) <> 55 AND )" OUTRA_VERSAO R"( AND D.RETIRADA_DIFERENTE = 1 THEN D.RETIRADA_CIDADE END "xMun_153",
       CASE WHEN TO_NUMBER(D.MODELO) <> 55 AND )" OUTRA_VERSAO R"( AND D.RETIRADA_DIFERENTE = 1 THEN D.RETIRADA_UF END "uf_154",
       CASE WHEN TO_NUMBER(D.MODELO) = 55 THEN D.CHAVE_ACESSO_NFE END "chave_156",
       CASE WHEN TO_NUMBER(D.MODELO) = 55 THEN D.PIN_SUFRAMA END "pin_157",
       D.ID_CTE_DOCUMENTO
  FROM NORIX_FIS.CTE_DOCUMENTO D, NORIX_FIS.CTE C
 WHERE D.ID_CTE = C.ID_CTE
   AND)" CTE_DO_BLOCO R"(
   AND TO_NUMBER(D.MODELO) IN (1, 4, 55)
   AND NVL(C.TIPO_CTE, 0) NOT IN (1, 2)
   AND NVL(C.TIPO_SERVICO, 0) NOT IN (3, 4)
 ORDER BY D.ID_CTE_DOCUMENTO)")},
        {"Q_TagsCTeInfOutros", "incluirInfOutros", "salvarInfOutros", QStringLiteral(R"(/*PRG# 2101*/
SELECT LPAD(D.MODELO, 2, '0') "tpDoc_159",
       CASE WHEN TO_NUMBER(D.MODELO) = 99 THEN 'Outros' END "descOutros_160",
       D.NUMERO_DOCUMENTO "nDoc_161",
       )" DATA("D.DATA_EMISSAO") R"( "dEmi_162",
       )" DINHEIRO("D.VALOR_DOCUMENTO") R"( "vDocFisc_163",
       )" DATA("D.DATA_PREVISAO_ENTREGA") R"( "dPrev_801",
       D.ID_CTE_DOCUMENTO
  FROM NORIX_FIS.CTE_DOCUMENTO D, NORIX_FIS.CTE C
 WHERE D.ID_CTE = C.ID_CTE
   AND)" CTE_DO_BLOCO R"(
   AND TO_NUMBER(D.MODELO) IN (0, 10, 99)
   AND NVL(C.TIPO_CTE, 0) <> 1
   AND NVL(C.TIPO_SERVICO, 0) NOT IN (3, 4)
 ORDER BY D.ID_CTE_DOCUMENTO)")},
        {"Q_TagsCTeCompPrest", "incluirComp", "salvarComp", QStringLiteral(R"(/*PRG# 2101*/
SELECT SUBSTR(M.NOME, 1, 15) "xNome_231",
       )" DINHEIRO("S.VALOR") R"( "vComp_232",
       S.ID_CTE_SERVICO_COMPONENTE
  FROM NORIX_FIS.CTE_SERVICO_COMPONENTE S, NORIX_MAT.MATERIAL M, NORIX_FIS.CTE C
 WHERE M.CODIGO_MATERIAL(+) = S.CODIGO_MATERIAL
   AND S.ID_CTE = C.ID_CTE
   AND)" CTE_DO_BLOCO R"(
   AND NVL(C.TIPO_CTE, 0) <> 1
 ORDER BY S.ID_CTE_SERVICO_COMPONENTE)")},
        {"Q_TagsCTeCarga", "incluirinfQ", "salvarinfQ", QStringLiteral(R"(/*PRG# 2101*/
SELECT Q.UNIDADE "cUnid_274",
       NVL(T.TIPO_MEDIDA, Q.TIPO_MEDIDA) "tpMed_275",
       REPLACE(TO_CHAR(Q.QUANTIDADE, 'FM99999999990.0000'), ',', '.') "qCarga_276",
       Q.ID_CTE_CARGA
  FROM NORIX_FIS.CTE_CARGA Q, NORIX_FIS.V_CTE_TIPO_MEDIDA T, NORIX_FIS.CTE C
 WHERE T.UNIDADE(+) = Q.UNIDADE
   AND Q.ID_CTE = C.ID_CTE
   AND)" CTE_DO_BLOCO R"(
   AND )" "NVL(C.TIPO_CTE, 0) IN (0, 3)" R"(
 ORDER BY Q.ID_CTE_CARGA)")},
        {"Q_TagsCTeSeguro", "incluirseg", "salvarseg", QStringLiteral(R"(/*PRG# 2101*/
SELECT S.RESPONSAVEL_SEGURO "respSeg_299",
       S.NOME_SEGURADORA "xSeg_300",
       S.NUMERO_APOLICE "nApol_301",
       CASE WHEN NVL(C.TIPO_CTE, 0) = 0 THEN S.NUMERO_AVERBACAO END "nAver_302",
       CASE WHEN NVL(S.VALOR_CARGA_AVERBACAO, 0) <> 0 THEN )" DINHEIRO("S.VALOR_CARGA_AVERBACAO") R"( END "vCarga_675",
       S.ID_CTE_SEGURO
  FROM NORIX_FIS.CTE_SEGURO S, NORIX_FIS.CTE C
 WHERE S.ID_CTE = C.ID_CTE
   AND)" CTE_DO_BLOCO R"(
   AND NVL(C.TIPO_CTE, 0) IN (0, 3)
   AND )" OUTRA_VERSAO R"(
 ORDER BY S.ID_CTE_SEGURO)")},
        // The issuer of the previous documents: the party its role names, else the entity whose
        // CNPJ the first previous key carries.
        {"Q_CTeDocAnteeriorEmissor", "incluiremiDocAnt", "salvaremiDocAnt", QStringLiteral(R"(/*PRG# 2101*/
SELECT DISTINCT
       CASE WHEN C.EMISSOR_DOC_ANTERIOR_PAPEL IS NOT NULL
            THEN )" PARTE_DO_PAPEL("CNPJ", "CNPJ", "CNPJ", "CNPJ", "CNPJ") R"( ELSE NORIX.SO_NUMERO(E.CPF_CNPJ) END "CNPJ_284",
       CASE WHEN C.EMISSOR_DOC_ANTERIOR_PAPEL IS NOT NULL
            THEN )" PARTE_DO_PAPEL("INSCRICAO_ESTADUAL", "INSCRICAO_ESTADUAL", "INSCRICAO_ESTADUAL",
                                   "INSCRI_ESTADUAL", "INSCRICAO_ESTADUAL") R"( ELSE E.RG_INSCRICAO END "IE_286",
       CASE WHEN C.EMISSOR_DOC_ANTERIOR_PAPEL IS NOT NULL
            THEN )" PARTE_DO_PAPEL("UF", "UF", "UF", "UF", "UF") R"( ELSE E.UF END "UF_287",
       CASE WHEN C.EMISSOR_DOC_ANTERIOR_PAPEL IS NOT NULL
            THEN )" PARTE_DO_PAPEL("RAZAO_SOCIAL", "RAZAO_SOCIAL", "RAZAO_SOCIAL", "RAZAO_SOCIAL", "RAZAO_SOCIAL") R"(
            ELSE E.NOME END "xNome_288",
       C.ID_CTE
  FROM NORIX_FIS.CTE C,
       (SELECT MIN(K.CHAVE_ACESSO) CHAVE FROM ()" CHAVES_ANTERIORES R"() K WHERE K.CHAVE_ACESSO IS NOT NULL) A,
       NORIX_VEN.ENTIDADE E
 WHERE NORIX.SO_NUMERO(E.CPF_CNPJ(+)) = SUBSTR(A.CHAVE, 7, 14)
   AND A.CHAVE IS NOT NULL
   AND)" CTE_DO_BLOCO R"(
   AND NVL(C.TIPO_SERVICO, 0) NOT IN (3, 4))")},
        {"Q_TagsCTeDocMultimodal", "incluirinfCTeMultimodal", "salvarinfCTeMultimodal", QStringLiteral(R"(/*PRG# 2101*/
SELECT K.CHAVE_ACESSO "ChCTeMultimodal_1415", K.ORDEM
  FROM ()" CHAVES_ANTERIORES R"() K, NORIX_FIS.CTE C
 WHERE K.CHAVE_ACESSO IS NOT NULL
   AND)" CTE_DO_BLOCO R"(
   AND C.TIPO_SERVICO = 4
 ORDER BY K.ORDEM)")},
        // Each complemented CT-e; from layout 4 on, one more row with the CT-e's own reference.
        {"Q_TagsCTeComplemento", "incluirinfCTeComp", "salvarinfCTeComp", QStringLiteral(R"(/*PRG# 2101*/
SELECT X."chave_467", X."chCTE_1414", X.ID_CTE_COMPLEMENTO
  FROM (SELECT P.CHAVE_ACESSO_COMPLEMENTADO "chave_467", NULL "chCTE_1414", P.ID_CTE_COMPLEMENTO
          FROM NORIX_FIS.CTE_COMPLEMENTO P, NORIX_FIS.CTE C
         WHERE P.ID_CTE = C.ID_CTE
           AND)" CTE_DO_BLOCO R"(
           AND C.TIPO_CTE = 1
        UNION ALL
        SELECT NULL, C.CHAVE_ACESSO_COMPLEMENTO, 0
          FROM NORIX_FIS.CTE C
         WHERE)" CTE_DO_BLOCO R"(
           AND C.TIPO_CTE = 1
           AND TO_NUMBER(SUBSTR(NVL(C.VERSAO_MODAL, '0'), 1, 1)) >= 4) X
 ORDER BY CASE WHEN X.ID_CTE_COMPLEMENTO = 0 THEN 1 ELSE 0 END, X.ID_CTE_COMPLEMENTO)")},
        {"Q_TagsCTeValePedagio", "incluirvalePed", "salvarvalePed", QStringLiteral(R"(/*PRG# 2101*/
SELECT P.CNPJ_FORNECEDOR "CNPJForn_1002",
       P.NUMERO_COMPRA "nCompra_1003",
       LPAD(NORIX.SO_NUMERO(P.CNPJ_PAGADOR), 14, ' ') "CNPJPg_1004",
       P.ID_CTE_VALE_PEDAGIO
  FROM NORIX_FIS.CTE_VALE_PEDAGIO P, NORIX_FIS.CTE C
 WHERE P.ID_CTE = C.ID_CTE
   AND)" CTE_DO_BLOCO R"(
   AND NVL(C.TIPO_CTE, 0) IN (0, 3)
   AND )" OUTRA_VERSAO R"(
 ORDER BY P.ID_CTE_VALE_PEDAGIO)")},
        // The vehicles (the first four): whole in the older layouts, each plate an observation in
        // 3.00 and 4.00.
        {"Q_TagsCTeVeiculos", "incluirveic", "salvarveic", QStringLiteral(R"(/*PRG# 2101*/
SELECT CASE WHEN X.OUTRA = 1 THEN X.CODIGO_EQUIPAMENTO END "cInt_332",
       CASE WHEN X.OUTRA = 1 THEN LPAD(X.RENAVAM, 9, '0') END "renavam_333",
       CASE WHEN X.OUTRA = 1 THEN X.PLACA END "placa_334",
       CASE WHEN X.OUTRA = 1 THEN X.TARA END "tara_335",
       CASE WHEN X.OUTRA = 1 THEN X.CAPACIDADE_KG END "capKG_336",
       CASE WHEN X.OUTRA = 1 THEN NVL(X.CAPACIDADE_M3, 0) END "capM3_337",
       CASE WHEN X.OUTRA = 1 THEN X.TIPO_PROPRIEDADE_VEICULO END "tpProp_338",
       CASE WHEN X.OUTRA = 1 THEN X.TP_VEIC END "tpVeic_339",
       CASE WHEN X.OUTRA = 1 THEN NVL(X.TIPO_RODADO, '00') END "tpRod_340",
       CASE WHEN X.OUTRA = 1 THEN NVL(X.TIPO_CARROCERIA, '00') END "tpCar_341",
       CASE WHEN X.OUTRA = 1 THEN X.UF END "uf_342",
       CASE WHEN X.OUTRA = 1 AND X.TERCEIRO = 1 AND X.PROPRIETARIO_TIPO = 'F'
            THEN LPAD(NORIX.SO_NUMERO(X.PROPRIETARIO_CPF_CNPJ), 11, '0') END "CPF_344",
       CASE WHEN X.OUTRA = 1 AND X.TERCEIRO = 1 AND X.PROPRIETARIO_TIPO = 'J'
            THEN LPAD(NORIX.SO_NUMERO(X.PROPRIETARIO_CPF_CNPJ), 14, '0') END "CNPJ_345",
       CASE WHEN X.OUTRA = 1 AND X.TERCEIRO = 1 THEN LPAD(X.PROPRIETARIO_RNTRC, 8, '0') END "RNTRC_346",
       CASE WHEN X.OUTRA = 1 AND X.TERCEIRO = 1 THEN X.PROPRIETARIO_NOME END "xNome_347",
       CASE WHEN X.OUTRA = 1 AND X.TERCEIRO = 1
            THEN CASE WHEN TRIM(X.PROPRIETARIO_IE) = 'ISENTO' THEN 'ISENTO' ELSE NORIX.SO_NUMERO(X.PROPRIETARIO_IE) END
        END "IE_348",
       CASE WHEN X.OUTRA = 1 AND X.TERCEIRO = 1 THEN X.PROPRIETARIO_UF END "UF_349",
       CASE WHEN X.OUTRA = 1 AND X.TERCEIRO = 1 THEN 2 END "tpProp_350",
       CASE WHEN X.OUTRA = 0 THEN 'PLACA' END "xCampo_89",
       CASE WHEN X.OUTRA = 0 THEN X.PLACA END "xTexto_90",
       X.ID_CTE_VEICULO
  FROM (SELECT V.*,
               CASE WHEN )" OUTRA_VERSAO R"( THEN 1 ELSE 0 END OUTRA,
               CASE WHEN V.TIPO_PROPRIEDADE_VEICULO = 'T' THEN 1 ELSE 0 END TERCEIRO,
               CASE WHEN NVL(V.TIPO_RODADO, '00') = '00' THEN 1 ELSE 0 END TP_VEIC
          FROM (SELECT V.* FROM NORIX_FIS.CTE_VEICULO V WHERE V.ID_CTE = :ID_CTE ORDER BY V.ID_CTE_VEICULO) V,
               NORIX_FIS.CTE C
         WHERE V.ID_CTE = C.ID_CTE
           AND)" CTE_DO_BLOCO R"(
           AND NVL(C.TIPO_CTE, 0) IN (0, 3)
           AND ROWNUM <= 4) X
 ORDER BY X.TP_VEIC DESC, X.ID_CTE_VEICULO)")},
        // The drivers: whole in the older layouts, each name an observation in 3.00 and 4.00.
        {"Q_TagsCTeMotoristas", "incluirmoto", "salvarmoto", QStringLiteral(R"(/*PRG# 2101*/
SELECT CASE WHEN )" OUTRA_VERSAO R"( THEN M.NOME END "xNome_354",
       CASE WHEN )" OUTRA_VERSAO R"( THEN LPAD(NORIX.SO_NUMERO(M.CPF), 11, '0') END "CPF_355",
       CASE WHEN NOT )" OUTRA_VERSAO R"( THEN 'MOTORISTA' END "xCampo_89",
       CASE WHEN NOT )" OUTRA_VERSAO R"( THEN M.NOME END "xTexto_90",
       M.ID_CTE_MOTORISTA
  FROM NORIX_FIS.CTE_MOTORISTA M, NORIX_FIS.CTE C
 WHERE M.ID_CTE = C.ID_CTE
   AND)" CTE_DO_BLOCO R"(
   AND NVL(C.TIPO_CTE, 0) IN (0, 3)
 ORDER BY M.ID_CTE_MOTORISTA)")},
    };
}

// Positions in the list made by criaBlocos, and so also in Consultas::blocos: InfNFe is 0 and
// Veiculos is 9. The vectors are indexed without a range check, so the enumerators and the list
// must change together.
enum IndiceBloco { InfNFe, InfOutros, Comp, InfQ, Seg, EmiDocAnt, Multimodal, Complemento, ValePed, Veiculos, Motoristas };

// The key source has two halves that exclude each other: the trip order's documents when the CT-e
// has such an order, its own when ID_CTE_VIAGEM_PEDIDO is null. An order without documents
// therefore does not fall back to the CT-e's own. Service types 3 and 4 return nothing here; type
// 4 gets its keys through the multimodal block instead.
const char* const kChavesAnteriores = "/*PRG# 2101*/\nSELECT K.CHAVE_ACESSO \"chCTe_1410\", K.ORDEM FROM (" CHAVES_ANTERIORES
                                      ") K WHERE K.CHAVE_ACESSO IS NOT NULL AND NVL((SELECT C.TIPO_SERVICO FROM "
                                      "NORIX_FIS.CTE C WHERE" CTE_DO_BLOCO "), 0) NOT IN (3, 4) ORDER BY K.ORDEM";

// Bound to one complemented CT-e, not to the CT-e being issued, and so opened again for each of
// them. The outer join keeps a component whose material is not found, with a null name.
const char* const kComponentesComplemento = R"(/*PRG# 2101*/
SELECT M.NOME "xNome_471", )" DINHEIRO("K.VALOR") R"( "vComp_472", K.ID_CTE_COMPLEMENTO_COMPONENTE
  FROM NORIX_FIS.CTE_COMPLEMENTO_COMPONENTE K, NORIX_MAT.MATERIAL M
 WHERE M.CODIGO_MATERIAL(+) = K.CODIGO_MATERIAL
   AND K.ID_CTE_COMPLEMENTO = :ID_CTE_COMPLEMENTO
 ORDER BY K.ID_CTE_COMPLEMENTO_COMPONENTE)";

#undef DINHEIRO
#undef DATA
#undef SEM_SN
#undef NORMAL_OU_SUBSTITUTO
#undef TOMADOR
#undef HOMOLOGACAO
#undef NOME
#undef NOME_COM_DOCUMENTO
#undef ICMS
#undef CST_90_UF
#undef CST_90_OUTRA_UF
#undef DESONERACAO
#undef NORMAL
#undef SO_OUTRA
#undef SUBSTITUTO
#undef DOC_TOMADOR
#undef DIFAL
#undef PAPEL
#undef IND_IE_TOMA
#undef OUTRA_VERSAO
#undef CTE_DO_BLOCO
#undef CHAVES_ANTERIORES
#undef PARTE_DO_PAPEL

} // namespace

// Checks a two-letter state code against a packed list, ignoring case.
bool UFValida(const QString& uf)
{
    // An absent state is not an error: the vehicle query leaves it null in 3.00 and 4.00, and the
    // owner's state is null unless the vehicle belongs to a third party.
    if (uf.isEmpty())
        return true;
    // Codes stand side by side without separators, so each one starts at an even index. A code
    // added here must not create the same pair of letters earlier at an odd index, because only
    // the first match is looked at.
    static const QString estados = QStringLiteral("SPMGRJRSSCPRESDFMTMSGOTOBASEALPBPEMARNCEPIPAAMAPFNACRRRO");
    const qsizetype p = estados.indexOf(uf.toUpper());
    // RJ is found at 4 and accepted. PM is found at 1, across the end of SP and the start of MG,
    // and the odd index rejects it. A code that does not occur gives -1.
    return p >= 0 && p % 2 == 0;   // position p + 1, counted from 1, odd
}

// Turns a reply from the tax service into a message when it reports a stoppage. An empty result
// means that no such stoppage was recognised.
QString servicoParalisado(const QString& retorno)
{
    // Only the word is compared without regard to case. The number alone is not enough, since the
    // same digits may occur elsewhere in a reply.
    const bool paralisado = retorno.toUpper().contains(QLatin1String("PARALISADO"));
    // Tested first, so a reply that holds both numbers is reported as a momentary stoppage.
    if (paralisado && retorno.contains(QLatin1String("108")))
        return QStringLiteral("SEFAZ: Serviço paralizado Momentaneamente");
    if (paralisado && retorno.contains(QLatin1String("109")))
        return QStringLiteral("SEFAZ: Serviço paralizado sem Previsão");
    // Also reached when the word is present but neither number is, so a caller cannot take an
    // empty result as proof that the service is running.
    return {};
}

// The text is the same for every CT-e, since only the bind values differ. It is built on the first
// call and shared by all objects; initialising a local static is thread-safe in C++, and the
// reference stays valid until the program ends.
const QString& TagsCTe::sqlCabecalho()
{
    static const QString sql = criaCabecalho();
    return sql;
}

// Built once like the header text. The constructor reads the names and SQL from it, and
// gerarTX2CTe the tags, so both see the same order.
const std::vector<TagsCTe::Bloco>& TagsCTe::blocos()
{
    static const std::vector<Bloco> lista = criaBlocos();
    return lista;
}

// Holds plain pointers and deletes nothing; the queries are created with dono_ as their owner, so
// they must not be used after it is gone.
struct TagsCTe::Consultas {
    db::TQuery* cabecalho = nullptr;
    db::TQuery* chave = nullptr;
    // Serves as the inner query of the previous documents' issuer block and is reopened for each
    // issuer row.
    db::TQuery* chavesAnteriores = nullptr;
    db::TQuery* componentesComplemento = nullptr;
    // Entry i runs the SQL of blocos()[i]; the constructor fills it in that order.
    std::vector<db::TQuery*> blocos;
};

// Creates every query with its SQL but opens none; each method opens what it needs through abre.
TagsCTe::TagsCTe() : q_(std::make_unique<Consultas>()), dono_(new core::TComponent(nullptr))
{
    q_->cabecalho = CriaQuery(dono_.get(), QStringLiteral("Q_TagsCTe"), sqlCabecalho());
    // The token and the stored key are read apart from the header because the hash must be known
    // before the header opens, where it is a bind value. This query never goes through campos, so
    // its columns do not become tags.
    q_->chave = CriaQuery(dono_.get(), QStringLiteral("Q_ChaveCTe"), QStringLiteral(R"(/*PRG# 2101*/
SELECT C.CHAVE_ACESSO, P.TOKEN_CSRT_RESP_TECNICO TOKEN, NVL(P.ENVIA_HASH_RESP_TECNICO, 0) ENVIA_HASH
  FROM NORIX_FIS.CTE C, NORIX_NFE.PARAMETROS P
 WHERE P.CODIGO_EMPRESA(+) = C.CODIGO_EMPRESA
   AND C.ID_CTE = :ID_CTE)"));
    q_->chavesAnteriores = CriaQuery(dono_.get(), QStringLiteral("Q_CteDocAnterior"), QString::fromUtf8(kChavesAnteriores));
    q_->componentesComplemento = CriaQuery(dono_.get(), QStringLiteral("Q_TagsCTeComplementoCompPrest"),
                                           QString::fromUtf8(kComponentesComplemento));
    // Pushing in list order is what makes the IndiceBloco positions valid for the queries too.
    for (const Bloco& b : blocos())
        q_->blocos.push_back(CriaQuery(dono_.get(), QLatin1String(b.nome), b.sql));
}

// Defined here, after Consultas is complete, because destroying q_ has to delete that struct.
TagsCTe::~TagsCTe() = default;

// Adds the current row's fields to the list and the time this took to tempoFormatacao. The total
// keeps growing over calls and objects' rows; nothing here resets it.
void TagsCTe::campos(QStringList& lista, db::TQuery* q)
{
    // A steady clock cannot jump when the system time is changed, so the sum never receives a
    // negative step.
    const auto inicio = std::chrono::steady_clock::now();
    adicionarCampos(lista, q);
    tempoFormatacao += std::chrono::steady_clock::now() - inicio;
}

// Puts a query on new values. A parameter missing from the map keeps the value of the previous
// run, so callers have to pass each one the SQL uses.
void TagsCTe::abre(db::TQuery* q, const QVariantMap& valores)
{
    // The query may still be open from an earlier use, and new values take effect only when it is
    // opened again.
    q->Close();
    for (auto it = valores.begin(); it != valores.end(); ++it)
        if (db::TParam* p = q->Params().FindParam(it.key()))
            p->SetValue(it.value());
    q->Open();
}

// Writes one group per row: opening tag, fields, whatever dentro adds, closing tag. A query
// without rows writes nothing, not even an empty pair of tags.
void TagsCTe::bloco(TCTe& cte, db::TQuery* q, const QString& inclui, const QString& salva, const QVariantMap& valores,
                    const std::function<void(db::TQuery*)>& dentro)
{
    abre(q, valores);
    // Closes the query on every way out, including an exception thrown by the fields or by dentro.
    struct Fecha { db::TQuery* q; ~Fecha() { q->Close(); } } fecha{q};
    for (q->First(); !q->Eof(); q->Next()) {
        cte.CTe << inclui;
        campos(cte.CTe, q);
        // Runs before the closing tag, so that nested groups end up inside their parent. The
        // callback may open other queries but must not move or reopen q, whose current row drives
        // this loop.
        if (dentro)
            dentro(q);
        cte.CTe << salva;
    }
}

// The technical responsible's hash of the CT-e's stored key; the code itself never leaves here.
QString TagsCTe::hashCSRT(int id_cte)
{
    db::TQuery* q = q_->chave;
    // Uses a query of its own and so does not disturb any other that is open.
    abre(q, {{QStringLiteral("ID_CTE"), id_cte}});
    struct Fecha { db::TQuery* q; ~Fecha() { q->Close(); } } fecha{q};
    // Without a row, or with the flag other than 1, the result is empty and the token is not read.
    // The header repeats the flag test, so hashCSRT_476 is then null.
    if (q->IsEmpty() || q->FieldByName(QStringLiteral("ENVIA_HASH"))->AsInteger() != 1)
        return {};
    // The qualified name is needed: inside the class, plain hashCSRT would find this method and
    // not the free function that takes the token and the key. The result is computed before the
    // guard closes the query.
    return edoc::hashCSRT(q->FieldByName(QStringLiteral("TOKEN"))->AsString(),
                          q->FieldByName(QStringLiteral("CHAVE_ACESSO"))->AsString());
}

// Fills cte.CTe and cte.chave_acesso from cte.id_cte. It throws when there is no access key,
// leaving the list empty.
void TagsCTe::gerarTX2CTe(TCTe& cte)
{
    // The same TCTe may be generated again; without this the new tags would follow the old ones.
    cte.CTe.clear();
    const QVariantMap id{{QStringLiteral("ID_CTE"), cte.id_cte}};
    db::TQuery* cab = q_->cabecalho;
    // The arguments are evaluated first, so the hash is ready and its query closed before the
    // header opens.
    abre(cab, {{QStringLiteral("ID_CTE"), cte.id_cte}, {QStringLiteral("HASHCSRT"), hashCSRT(cte.id_cte)}});
    {
        // The inner scope closes the header before any block query is opened.
        struct Fecha { db::TQuery* q; ~Fecha() { q->Close(); } } fecha{cab};
        // The column holds the letters CTe followed by the key, so mid(3, 44) drops the prefix. In
        // Oracle a null key leaves just CTe, from which mid returns an empty text, and the check
        // below stops the run.
        cte.chave_acesso = cab->IsEmpty() ? QString() : cab->FieldByName(QStringLiteral("id_3"))->AsString().mid(3, 44);
        // Has to come before the first tag is added, so that a CT-e without a key leaves no
        // partial output.
        if (cte.chave_acesso.trimmed().isEmpty())
            throw core::Exception(QStringLiteral("Atenção! A Chave de acesso não foi gerada corretamente!"));
        cte.CTe << QStringLiteral("incluirCTe");
        campos(cte.CTe, cab);
        cte.CTe << QStringLiteral("salvarCTe");
    }
    const auto& b = blocos();
    // Model 55 goes by key (InfNFe), a paper note by its numbers (InfNF).
    {
        // Written out here and not through bloco, because the pair of tags changes from row to
        // row: one result mixes both kinds of document in the order of their ids.
        db::TQuery* q = q_->blocos[InfNFe];
        abre(q, id);
        struct Fecha { db::TQuery* q; ~Fecha() { q->Close(); } } fecha{q};
        for (q->First(); !q->Eof(); q->Next()) {
            // The query fills mod_605 only when the model is not 55. A row of model 1 gives 01 and
            // is written as InfNF; a row of model 55 gives null and is written as InfNFe with its
            // key.
            const bool papel = !q->FieldByName(QStringLiteral("mod_605"))->IsNull();
            cte.CTe << (papel ? QStringLiteral("incluirInfNF") : QStringLiteral("incluirInfNFe"));
            campos(cte.CTe, q);
            cte.CTe << (papel ? QStringLiteral("salvarInfNF") : QStringLiteral("salvarInfNFe"));
        }
    }
    // The groups come out in this order, which is also the order of the block list. A block that
    // does not apply to the CT-e has no rows and leaves no trace.
    for (int i : {InfOutros, Comp, InfQ, Seg})
        bloco(cte, q_->blocos[i], QLatin1String(b[i].inclui), QLatin1String(b[i].salva), id);
    // The issuer comes from the role when it is set. Otherwise it is the entity whose CNPJ equals
    // characters 7 to 20 of the smallest previous key, compared as text. Without any previous key
    // the query returns no row, even with a role, and the nested list is then not written either.
    bloco(cte, q_->blocos[EmiDocAnt], QLatin1String(b[EmiDocAnt].inclui), QLatin1String(b[EmiDocAnt].salva), id,
          [&](db::TQuery*) {
              // Bound to the CT-e and not to the issuer row, so every issuer row receives the
              // complete list of keys.
              bloco(cte, q_->chavesAnteriores, QStringLiteral("incluiridDocAntEle"), QStringLiteral("salvaridDocAntEle"), id);
          });
    // Has rows only for service type 4, which the issuer block above excludes, so a CT-e never
    // gets both.
    bloco(cte, q_->blocos[Multimodal], QLatin1String(b[Multimodal].inclui), QLatin1String(b[Multimodal].salva), id);
    bloco(cte, q_->blocos[Complemento], QLatin1String(b[Complemento].inclui), QLatin1String(b[Complemento].salva), id,
          [&](db::TQuery* q) {
              // The row key doubles as the parameter of the nested query. It is read while the
              // outer query stands on that row.
              const QVariant complemento = q->FieldByName(QStringLiteral("ID_CTE_COMPLEMENTO"))->Value();
              // From layout 4 on, the query adds a last row with id 0 for the CT-e's own
              // reference. That row has no components, so the nested query is skipped for it.
              if (complemento.toDouble() > 0)
                  bloco(cte, q_->componentesComplemento, QStringLiteral("incluircompComp"),
                        QStringLiteral("salvarcompComp"), {{QStringLiteral("ID_CTE_COMPLEMENTO"), complemento}});
          });
    bloco(cte, q_->blocos[ValePed], QLatin1String(b[ValePed].inclui), QLatin1String(b[ValePed].salva), id);
    // Vehicles and drivers are observations (ObsCont) where their row says so.
    for (int i : {Veiculos, Motoristas}) {
        // The tags depend on the row here as well, so bloco with its fixed pair does not fit.
        db::TQuery* q = q_->blocos[i];
        abre(q, id);
        struct Fecha { db::TQuery* q; ~Fecha() { q->Close(); } } fecha{q};
        for (q->First(); !q->Eof(); q->Next()) {
            // The query sets xCampo_89 to PLACA or MOTORISTA in 3.00 and 4.00 and leaves it null
            // in the older layouts. In 4.00 a vehicle is thus written as ObsCont with PLACA and
            // its plate, while in 2.00 it goes out as veic with all its data.
            const bool obs = !q->FieldByName(QStringLiteral("xCampo_89"))->IsNull();
            cte.CTe << (obs ? QStringLiteral("incluirObsCont") : QLatin1String(b[i].inclui));
            campos(cte.CTe, q);
            cte.CTe << (obs ? QStringLiteral("salvarObsCont") : QLatin1String(b[i].salva));
        }
    }
}

// Reports problems through the callbacks and does not stop at the first one, so the user sees them
// together. The result is false once erro has received a failure; a notice through aviso leaves it
// true.
bool TagsCTe::validarTagsCTe(const QString& numero, int id_cte, const std::function<void(const QString&)>& erro,
                             const std::function<void(const QString&)>& aviso)
{
    bool valido = true;
    const QString inicio = QStringLiteral("ERRO TAG CTe ") + numero;
    // Every failure has to pass through here, since this is what keeps the result and the messages
    // in step.
    auto falha = [&](const QString& texto) {
        // An empty message precedes the first failure of a CT-e and only that one, which sets its
        // messages apart from what was reported before.
        if (valido)
            erro(QString());
        valido = false;
        erro(inicio + texto);
    };
    const QVariantMap id{{QStringLiteral("ID_CTE"), id_cte}};
    {
        // The same query that generation uses. It keeps the four vehicles with the lowest ids,
        // because ROWNUM cuts the rows after the inner ordering, so a fifth vehicle is neither
        // written nor checked.
        db::TQuery* v = q_->blocos[Veiculos];
        abre(v, id);
        struct Fecha { db::TQuery* q; ~Fecha() { q->Close(); } } fecha{v};
        // Only a notice: a CT-e without a vehicle can still pass.
        if (v->IsEmpty())
            aviso(QStringLiteral("ERRO CTE: ") + numero + QStringLiteral(". É necessário informar um veículo."));
        for (v->First(); !v->Eof(); v->Next()) {
            const QString placa = v->FieldByName(QStringLiteral("placa_334"))->AsString();
            // The limit is on the length of the text, so a decimal point would count too: 100000
            // fits and 1000000 does not. In 3.00 and 4.00 the query leaves the capacity, both
            // states and the plate null, so these checks matter for the older layouts.
            if (v->FieldByName(QStringLiteral("capKG_336"))->AsString().size() > 6)
                falha(QStringLiteral(".O campo Capacidade (KG) do Veículo ") + placa + QStringLiteral(" ultrapassou 6 caracteres."));
            if (!UFValida(v->FieldByName(QStringLiteral("uf_342"))->AsString()))
                falha(QStringLiteral(".O campo UF Placa do Veículo ") + placa + QStringLiteral(" está incorreto."));
            if (!UFValida(v->FieldByName(QStringLiteral("UF_349"))->AsString()))
                falha(QStringLiteral(".O campo UF do Proprietário do Veículo ") + placa + QStringLiteral(" está incorreto."));
        }
    }
    db::TQuery* cab = q_->cabecalho;
    // None of the checks reads the hash, so it is not computed. The parameter is still set,
    // because abre would otherwise leave the hash of an earlier CT-e in it.
    abre(cab, {{QStringLiteral("ID_CTE"), id_cte}, {QStringLiteral("HASHCSRT"), QString()}});
    struct Fecha { db::TQuery* q; ~Fecha() { q->Close(); } } fecha{cab};
    // Treats blanks as missing. It reads the current header row, so each use below tests IsEmpty
    // first.
    auto vazio = [cab](const char* campo) { return cab->FieldByName(QLatin1String(campo))->AsString().trimmed().isEmpty(); };
    const QString base = QStringLiteral(".O campo Base de Cálculo ICMS deverá ser preenchido.");
    const QString aliquota = QStringLiteral(".O campo Alíquota ICMS deverá ser preenchido.");
    const QString valor = QStringLiteral(".O campo Valor Imposto ICMS deverá ser preenchido.");
    // The column is filled only for tax situation 00 outside Simples Nacional, so it shows whether
    // this group applies. As a CT-e has one tax situation, at most one of the three groups is
    // checked. Only missing amounts fail here; a zero arrives as 0.00 and passes.
    if (!cab->IsEmpty() && !vazio("cst_609")) {
        if (vazio("vBC_610"))
            falha(base);
        if (vazio("pICMS_611"))
            falha(aliquota);
        if (vazio("vICMS_612"))
            falha(valor);
    }
    if (!cab->IsEmpty() && !vazio("cst_613")) {
        // The query replaces a null reduction by 0 before formatting, so a missing one arrives as
        // 0.00 and not as an empty text. Comparing with 0.00 therefore catches both a missing and
        // a zero reduction.
        if (vazio("pRedBC_614") || cab->FieldByName(QStringLiteral("pRedBC_614"))->AsString() == u"0.00")
            falha(QStringLiteral(".O campo Alíquota Redução ICMS deverá ser preenchido."));
        if (vazio("vBC_615"))
            falha(base);
        if (vazio("pICMS_616"))
            falha(aliquota);
        if (vazio("vICMS_617"))
            falha(valor);
    }
    // For situation 60 the same three ICMS columns arrive under the names of the tax already
    // withheld, but the messages are shared with the other groups.
    if (!cab->IsEmpty() && !vazio("cst_619")) {
        if (vazio("vBCSTRet_620"))
            falha(base);
        if (vazio("vICMSSTRet_621"))
            falha(valor);
        if (vazio("pICMSSTRet_622"))
            falha(aliquota);
    }
    return valido;
}

} // namespace edoc
