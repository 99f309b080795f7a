/*
 * Turns one cargo manifest into a flat list of tag lines. The SQL does most of the work: column
 * aliases serve as field names, and the C++ runs each query and puts a marker line before and
 * after every row. Generation computes the hash, runs the header query, checks the access key and
 * then writes the parts in a fixed order, with documents nested inside their unloading
 * municipality and endorsements inside their insurance. The table of parts, the enum and the
 * vector of query objects are parallel and must keep the same positions. The query objects and the
 * stored technical notes are state of the builder, so it handles one manifest at a time.
 */
#include "edoc/mdfe/TagsMDFe.h"

#include "edoc/nfe/TagsNFe.h"
#include "framework/Componentes.h"
#include "platform/data/TQuery.h"

namespace edoc {

namespace {

// The aliases are the manager's field names, quoted so that they keep their case; the last column
// of every query is its row's key and never a line.
const QString kCabecalhoMDFe = QStringLiteral(R"(/*PRG# 9038*/
SELECT '3.00' "versao_2",
       'MDFe' || V.CHAVE_ACESSO "id_3",
       LPAD(V.EMITENTE_UF_CODIGO_IBGE, 2, '0') "cUF_5",
       V.TIPO_AMBIENTE "tpAmb_6",
       V.TIPO_EMITENTE "tpEmit_7",
       DECODE(V.TIPO_TRANSPORTADOR, 'ETC', 1, 'TAC', 2, 'CTC', 3, NULL) "tpTransp_20",
       LPAD(V.MODELO_CODIGO_DOCUMENTO, 2, '0') "mod_8",
       V.SERIE "serie_9",
       V.NUMERO_MDFE "nMDF_10",
       LPAD(V.ID_MDFE, 8, '0') "cMDF_11",
       V.CHAVE_ACESSO_DIGITO "cDV_12",
       V.MODALIDADE_TRANSPORTE "modal_13",
       REPLACE(TO_CHAR(V.DATA_EMISSAO, 'YYYY-MM-DD HH24:MI:SS'), ' ', 'T') || SESSIONTIMEZONE "dhEmi_14",
       V.FORMA_EMISSAO "tpEmis_15",
       V.PROCESSO_EMISSAO "procEmi_16",
       V.PROCESSO_EMISSAO_VERSAO "verProc_17",
       V.UF_CARREGAMENTO_INICIAL "UFIni_18",
       V.UF_DESCARREGAMENTO_FINAL "UFFim_19",
       V.EMITENTE_CNPJ "CNPJ_26",
       V.EMITENTE_INSCRICAO_ESTADUAL "IE_27",
       V.EMITENTE_RAZAO_SOCIAL "xNome_28",
       V.EMITENTE_NOME_FANTASIA "xFant_29",
       V.EMITENTE_ENDERECO "xLgr_31",
       V.EMITENTE_ENDERECO_NUMERO "nro_32",
       V.EMITENTE_COMPLEMENTO "xCpl_33",
       V.EMITENTE_BAIRRO "xBairro_34",
       LPAD(V.EMITENTE_MUNICIPIO_CODIGO, 7, '0') "cMun_35",
       V.EMITENTE_MUNICIPIO_NOME "xMun_36",
       NORIX.SO_NUMERO(V.EMITENTE_CEP) "CEP_37",
       V.EMITENTE_UF "UF_38",
       V.EMITENTE_FONE "fone_39",
       V.EMITENTE_EMAIL "email_40",
       V.PROCESSO_EMISSAO_VERSAO "versaoModal_42",
       DECODE(V.TOTAL_QUANTIDADE_CTE, 0, NULL, REPLACE(TO_CHAR(V.TOTAL_QUANTIDADE_CTE), ',', '.')) "qCTe_69",
       DECODE(V.TOTAL_QUANTIDADE_CT, 0, NULL, REPLACE(TO_CHAR(V.TOTAL_QUANTIDADE_CT), ',', '.')) "qCT_70",
       DECODE(V.TOTAL_QUANTIDADE_NFE, 0, NULL, REPLACE(TO_CHAR(V.TOTAL_QUANTIDADE_NFE), ',', '.')) "qNFe_71",
       DECODE(V.TOTAL_QUANTIDADE_NF, 0, NULL, REPLACE(TO_CHAR(V.TOTAL_QUANTIDADE_NF), ',', '.')) "qNF_72",
       REPLACE(TO_CHAR(V.TOTAL_VALOR_MERCADORIA_TRANSP, 'fm999999990.00'), ',', '.') "vCarga_73",
       V.TOTAL_UNIDADE_MEDIDA_CARGA "cUnid_74",
       TRIM(REPLACE(TO_CHAR(V.TOTAL_PESO_BRUTO_CARGA + 0.0001, '999999990.0000'), ',', '.')) "qCarga_75",
       V.INFORMACAO_FISCO "infAdFisco_79",
       V.INFORMACAO_COMPLEMENTAR "infCpl_80",
       LPAD(V.TIPO_CARGA, 2, '0') "tpCarga_200",
       V.PRODUTO_PREDOMINANTE "xProd_201",
       V.CEAN "cEAN_202",
       NORIX.SO_NUMERO(C.CODIGO_NCM) "NCM_203",
       NORIX.SO_NUMERO(V.CEP_INICIAL) "CEP_204",
       NORIX.SO_NUMERO(V.CEP_FINAL) "CEP_207",
       PNFE.CNPJ_RESP_TECNICO "CNPJ_179",
       PNFE.NOME_RESP_TECNICO "XCONTATO_180",
       PNFE.EMAIL_RESP_TECNICO "EMAIL_181",
       PNFE.FONE_RESP_TECNICO "FONE_182",
       CASE WHEN NVL(PNFE.ENVIA_HASH_RESP_TECNICO, 0) = 1 THEN PNFE.ID_CSRT_RESP_TECNICO END "idCSRT_183",
       CASE WHEN NVL(PNFE.ENVIA_HASH_RESP_TECNICO, 0) = 1 THEN :HASHCSRT END "hashCSRT_184",
       V.ID_MDFE /* campo chave sempre na ultima posicao */
  FROM NORIX_FIS.V_MDFE V, NORIX_FIS.CLASSIFICACAO_FISCAL C, NORIX_NFE.PARAMETROS PNFE
 WHERE C.ID_CLASSIFICACAO_FISCAL(+) = V.ID_CLASSIFICACAO_FISCAL
   AND PNFE.CODIGO_EMPRESA = V.CODIGO_EMPRESA
   AND V.ID_MDFE = :ID_MDFE)");

// Expands to adjacent string literals, not to a function call, which is why the raw SQL strings
// close before it and reopen after it. 1234.5 becomes 1234.50 and NULL stays NULL; the mask holds
// eleven integer digits, and Oracle returns # signs for a larger number.
#define DINHEIRO(x) "REPLACE(TO_CHAR(" x ", 'FM99999999990.00'), ',', '.')"

// The documents of one unloading municipality, of one kind.
#define DOCUMENTOS_DO_MUNICIPIO(tipo)                                                                            \
    "M.CODIGO_CIDADE = D.MUNICIPIO_DESCARREGAMENTO_ID\n"                                                        \
    "   AND D.ID_MDFE = :ID_MDFE\n"                                                                              \
    "   AND M.CODIGO_IBGE = :CODIGO_MUNICIPIO_IBGE\n"                                                            \
    "   AND D.MODELO_TIPO = " tipo "\n"                                                                          \
    " ORDER BY D.ID_MDFE_DOCUMENTO"

// A trailer (vehicle 2, 3 or 4 of the manifest) with its owner when another one owns it.
const char* const kReboqueMDFe = R"(SELECT V.VEICULO%1_CODIGO "cInt_rodo_16",
       V.VEICULO%1_PLACA "placa_rodo_17",
       V.VEICULO%1_TARA "tara_rodo_18",
       V.VEICULO%1_CAPACIDADE_KG "capKG_rodo_19",
       V.VEICULO%1_CAPACIDADE_M3 "capM3_rodo_20",
       CASE WHEN NVL(V.VEICULO%1_OUTRO_PROPRIETARIO, 0) <> 0 AND V.VEICULO%1_PROPRIETARIO_TIPO = 'F'
            THEN V.VEICULO%1_PROPRIETARIO_DOC END "CPF_rodo_37",
       CASE WHEN NVL(V.VEICULO%1_OUTRO_PROPRIETARIO, 0) <> 0 AND V.VEICULO%1_PROPRIETARIO_TIPO = 'J'
            THEN V.VEICULO%1_PROPRIETARIO_DOC END "CNPJ_rodo_38",
       CASE WHEN NVL(V.VEICULO%1_OUTRO_PROPRIETARIO, 0) <> 0
            THEN LPAD(V.VEICULO%1_PROPRIETARIO_RNTRC, 8, '0') END "RNTRC_rodo_22",
       CASE WHEN NVL(V.VEICULO%1_OUTRO_PROPRIETARIO, 0) <> 0 THEN V.VEICULO%1_PROPRIETARIO_NOME END "xNome_rodo_39",
       CASE WHEN NVL(V.VEICULO%1_OUTRO_PROPRIETARIO, 0) <> 0 THEN V.VEICULO%1_PROPRIETARIO_IE END "IE_rodo_40",
       CASE WHEN NVL(V.VEICULO%1_OUTRO_PROPRIETARIO, 0) <> 0 THEN V.VEICULO%1_PROPRIETARIO_UF END "UF_rodo_41",
       CASE WHEN NVL(V.VEICULO%1_OUTRO_PROPRIETARIO, 0) <> 0 THEN '2' END "tpProp_42",
       V.VEICULO%1_TIPO_CARROCERIA "tpCar_rodo_43",
       V.VEICULO%1_UF "UF_rodo_44",
       %1 VEICULO
  FROM NORIX_FIS.V_MDFE V
 WHERE V.ID_MDFE = :ID_MDFE
   AND V.VEICULO%1_CODIGO IS NOT NULL)";

// Builds one SELECT per trailer slot from the same template and joins them, so a manifest gives up
// to three rows. A slot without a vehicle code drops out through the template's IS NOT NULL test.
QString sqlReboquesMDFe()
{
    QStringList ramos;
    // Slot 1 is left out because the road part's own query reads it. arg replaces every %1 of the
    // template at once, so for n = 2 the columns become VEICULO2_PLACA, VEICULO2_TARA and so on,
    // and the final column becomes the constant 2.
    for (int n : {2, 3, 4})
        ramos << QString::fromUtf8(kReboqueMDFe).arg(n);
    // The ORDER BY stands after the last branch and so sorts the whole union by that constant,
    // which puts the trailers out as 2, 3, 4. VEICULO is also the last column, so it takes the
    // place of the row key.
    return QStringLiteral("/*PRG# 9038*/\n") + ramos.join(QStringLiteral("\nUNION ALL\n")) + QStringLiteral("\n ORDER BY VEICULO");
}

// Position matters here: ParteMDFe indexes this list, so a part added, removed or moved must
// change in both places. A query may name any of the parameters that parte() binds (ID_MDFE,
// CODIGO_MUNICIPIO_IBGE and the three NT_ flags); a new parameter name needs a binding there too.
std::vector<TagsMDFe::Parte> criaPartesMDFe()
{
    // Several queries shape their rows on purpose. The loading municipalities are grouped, so a
    // repeated one comes out once, at the place of its lowest id. The unloading ones are grouped
    // by IBGE code alone, with MAX picking one name, so two city rows sharing a code give one
    // block. The installments are sorted in an inner query and numbered by ROWNUM outside it, so
    // 001 is the earliest due date; numbering and sorting at the same level would number the rows
    // before the sort.
    return {
        {"Q_TagsMDFeMunicipioCarregamento", "incluirinfMunCarrega", "salvarinfMunCarrega", QStringLiteral(R"(/*PRG# 9038*/
SELECT LPAD(L.MUNICIPIO_CODIGO, 7, '0') "cMunCarrega_21",
       SUBSTR(L.MUNICIPIO_NOME, 1, 60) "xMunCarrega_22",
       MIN(L.ID_MDFE_LOCAL_CARREGAMENTO) ORDEM
  FROM NORIX_FIS.MDFE_LOCAL_CARREGAMENTO L
 WHERE L.ID_MDFE = :ID_MDFE
 GROUP BY L.MUNICIPIO_CODIGO, L.MUNICIPIO_NOME
 ORDER BY 3)")},
        {"Q_TagsMDFePercurso", "incluirinfPercurso", "salvarinfPercurso", QStringLiteral(R"(/*PRG# 9038*/
SELECT P.UF "UFPer_24", P.ID_MDFE_UF_PERCURSO
  FROM NORIX_FIS.MDFE_UF_PERCURSO P
 WHERE P.ID_MDFE = :ID_MDFE
 ORDER BY P.ID_MDFE_UF_PERCURSO)")},
        {"Q_TagsMunicipioDescarga", "incluirinfMunDescarga", "salvarinfMunDescarga", QStringLiteral(R"(/*PRG# 9038*/
SELECT LPAD(M.CODIGO_IBGE, 7, '0') "cMunDescarga_46",
       MAX(M.NOME) "xMunDescarga_47",
       M.CODIGO_IBGE CODIGO_MUNICIPIO_IBGE
  FROM NORIX_FIS.MDFE_DOCUMENTO D, NORIX_FIN.CIDADE M
 WHERE M.CODIGO_CIDADE = D.MUNICIPIO_DESCARREGAMENTO_ID
   AND D.ID_MDFE = :ID_MDFE
 GROUP BY M.CODIGO_IBGE
 ORDER BY M.CODIGO_IBGE)")},
        {"Q_TagsMDFeCTe", "incluirinfCTe", "salvarinfCTe", QStringLiteral(R"(/*PRG# 9038*/
SELECT NVL(C.CHAVE_ACESSO, D.CHAVE_ACESSO) "chCTe_49", D.ID_MDFE_DOCUMENTO
  FROM NORIX_FIS.MDFE_DOCUMENTO D, NORIX_FIN.CIDADE M, NORIX_FIS.CTE C
 WHERE C.ID_CTE(+) = D.ID_CTE
   AND )" DOCUMENTOS_DO_MUNICIPIO("1"))},
        {"Q_TagsMDFeCT", "incluirinfCT", "salvarinfCT", QStringLiteral(R"(/*PRG# 9038*/
SELECT D.NUMERO "nCT_52",
       D.SERIE "serie_53",
       TO_CHAR(D.DATA_EMISSAO, 'YYYY-MM-DD') "dEmi_55",
       )" DINHEIRO("D.VALOR") R"( "vCarga_56",
       D.ID_MDFE_DOCUMENTO
  FROM NORIX_FIS.MDFE_DOCUMENTO D, NORIX_FIN.CIDADE M
 WHERE )" DOCUMENTOS_DO_MUNICIPIO("2"))},
        {"Q_TagsMDFeNFe", "incluirinfNFe", "salvarinfNFe", QStringLiteral(R"(/*PRG# 9038*/
SELECT NVL(N.CHAVE_ACESSO, D.CHAVE_ACESSO) "chNFe_58",
       CASE WHEN N.FORMA_EMISSAO = 5 THEN NORIX_NFE.CHAVE_ACESSO_CONTINGENCIA(N.ID_NOTA_FISCAL) END "SegCodBarra_59",
       D.ID_MDFE_DOCUMENTO
  FROM NORIX_FIS.MDFE_DOCUMENTO D, NORIX_FIN.CIDADE M, NORIX_NFE.NOTA_FISCAL N
 WHERE N.ID_NOTA_FISCAL(+) = D.ID_NOTA_FISCAL
   AND )" DOCUMENTOS_DO_MUNICIPIO("3"))},
        {"Q_TagsMDFeNF", "incluirinfNF", "salvarinfNF", QStringLiteral(R"(/*PRG# 9038*/
SELECT D.CNPJ "CNPJ_61",
       M.UF "UF_62",
       D.NUMERO "nNF_63",
       D.SERIE "serie_64",
       TO_CHAR(D.DATA_EMISSAO, 'YYYY-MM-DD') "dEmi_65",
       )" DINHEIRO("D.VALOR") R"( "vNF_66",
       D.EMITENTE_PIN_SUFRAMA "PIN_67",
       D.ID_MDFE_DOCUMENTO
  FROM NORIX_FIS.MDFE_DOCUMENTO D, NORIX_FIN.CIDADE M
 WHERE )" DOCUMENTOS_DO_MUNICIPIO("4"))},
        {"Q_TagsMDFeLacre", "incluirlacres", "salvarlacres", QStringLiteral(R"(/*PRG# 9038*/
SELECT L.NUMERO_LACRE "nLacre_77", L.ID_MDFE_LACRE
  FROM NORIX_FIS.MDFE_LACRE L
 WHERE L.ID_MDFE = :ID_MDFE
 ORDER BY L.ID_MDFE_LACRE)")},
        {"Q_TagsMDFeModalRodoviario", "incluirRodo", "salvarRodo", QStringLiteral(R"(/*PRG# 9038*/
SELECT LPAD(V.RNTRC, 8, '0') "RNTRC_rodo_2",
       V.VEICULO1_CODIGO "cInt_rodo_5",
       V.VEICULO1_PLACA "placa_rodo_6",
       V.VEICULO1_TARA "tara_rodo_7",
       V.VEICULO1_CAPACIDADE_KG "capKG_rodo_8",
       V.VEICULO1_CAPACIDADE_M3 "capM3_rodo_9",
       CASE WHEN NVL(V.VEICULO1_OUTRO_PROPRIETARIO, 0) <> 0 AND V.VEICULO1_PROPRIETARIO_TIPO = 'F'
            THEN V.VEICULO1_PROPRIETARIO_DOC END "CPF_rodo_28",
       CASE WHEN NVL(V.VEICULO1_OUTRO_PROPRIETARIO, 0) <> 0 AND V.VEICULO1_PROPRIETARIO_TIPO = 'J'
            THEN V.VEICULO1_PROPRIETARIO_DOC END "CNPJ_rodo_29",
       CASE WHEN NVL(V.VEICULO1_OUTRO_PROPRIETARIO, 0) <> 0
            THEN LPAD(V.VEICULO1_PROPRIETARIO_RNTRC, 8, '0') END "RNTRC_rodo_11",
       CASE WHEN NVL(V.VEICULO1_OUTRO_PROPRIETARIO, 0) <> 0 THEN V.VEICULO1_PROPRIETARIO_NOME END "xNome_rodo_30",
       CASE WHEN NVL(V.VEICULO1_OUTRO_PROPRIETARIO, 0) <> 0 THEN V.VEICULO1_PROPRIETARIO_IE END "IE_rodo_31",
       CASE WHEN NVL(V.VEICULO1_OUTRO_PROPRIETARIO, 0) <> 0 THEN V.VEICULO1_PROPRIETARIO_UF END "UF_rodo_32",
       CASE WHEN NVL(V.VEICULO1_OUTRO_PROPRIETARIO, 0) <> 0 THEN '2' END "tpProp_33",
       V.VEICULO1_TIPO_RODADO "tpRod_rodo_34",
       V.VEICULO1_TIPO_CARROCERIA "tpCar_rodo_35",
       V.VEICULO1_UF "UF_rodo_36",
       CASE WHEN :NT_2021_001 = 1
            THEN (SELECT LPAD(MAX(P.COMBINACAO_VEICULAR), 2, '0') FROM NORIX_FIS.MDFE_VALE_PEDAGIO P
                   WHERE P.ID_MDFE = V.ID_MDFE) END "CATEGCOMBVEIC_RODO_213",
       V.ID_MDFE
  FROM NORIX_FIS.V_MDFE V
 WHERE V.ID_MDFE = :ID_MDFE)")},
        {"Q_TagsMDFeCiotRodoviario", "INCLUIRINFCIOT", "SALVARINFCIOT", QStringLiteral(R"(/*PRG# 9038*/
SELECT LPAD(C.REGISTRO_CIOT, 12, '0') "CIOT_rodo_3",
       C.CNPJ_RESPONSAVEL_CIOT "CNPJ_rodo_161",
       C.ID_MDFE_CIOT
  FROM NORIX_FIS.MDFE_CIOT C
 WHERE C.ID_MDFE = :ID_MDFE
   AND C.REGISTRO_CIOT IS NOT NULL
   AND C.CNPJ_RESPONSAVEL_CIOT IS NOT NULL
 ORDER BY C.ID_MDFE_CIOT)")},
        {"Q_TagsMDFeCondutor", "incluircondutor", "salvarcondutor", QStringLiteral(R"(/*PRG# 9038*/
SELECT C.NOME "xNome_rodo_13", C.CPF "CPF_rodo_14", C.ID_MDFE_MOTORISTA
  FROM NORIX_FIS.MDFE_MOTORISTA C
 WHERE C.ID_MDFE = :ID_MDFE
 ORDER BY C.ID_MDFE_MOTORISTA)")},
        {"Q_TagsMDFeReboque", "incluirveicReboque", "salvarveicReboque", sqlReboquesMDFe()},
        {"Q_TagsMDFeValePedagio", "incluirdisp", "salvardisp", QStringLiteral(R"(/*PRG# 9038*/
SELECT P.CNPJ_FORNECEDOR "CNPJForn_rodo_25",
       P.CNPJ_PAGADOR "CNPJPg_rodo_26",
       P.NUMERO_COMPRA "nCompra_rodo_27",
       REPLACE(TO_CHAR(P.VALOR, 'fm999999990.00'), ',', '.') "vValePed_rodo_71",
       CASE WHEN :NT_2021_001 = 1 THEN P.TIPO END "tpValePed_rodo_212",
       P.ID_MDFE_VALE_PEDAGIO
  FROM NORIX_FIS.MDFE_VALE_PEDAGIO P
 WHERE P.ID_MDFE = :ID_MDFE
 ORDER BY P.ID_MDFE_VALE_PEDAGIO)")},
        // The layout takes no contracting party beside a CIOT or a toll voucher.
        {"Q_TagsMDFeContratante", "INCLUIRINFCONTRATANTE", "SALVARINFCONTRATANTE", QStringLiteral(R"(/*PRG# 9038*/
SELECT C.CPF "CPF_rodo_172",
       C.CNPJ "CNPJ_rodo_173",
       C.NOME "xNome_210",
       C.ID_ESTRANGEIRO "idEstrangeiro_211",
       CASE WHEN :NT_2022_001 = 1 THEN C.NUMERO_CONTRATO END "NroContrato_219",
       CASE WHEN :NT_2022_001 = 1 THEN )" DINHEIRO("C.VALOR_GLOBAL_CONTRATO") R"( END "vContratoGlobal_220",
       C.ID_MDFE_CONTRATANTE
  FROM NORIX_FIS.MDFE_CONTRATANTE C
 WHERE C.ID_MDFE = :ID_MDFE
   AND NOT EXISTS (SELECT 1 FROM NORIX_FIS.MDFE_CIOT I
                    WHERE I.ID_MDFE = C.ID_MDFE AND I.REGISTRO_CIOT IS NOT NULL AND I.CNPJ_RESPONSAVEL_CIOT IS NOT NULL)
   AND NOT EXISTS (SELECT 1 FROM NORIX_FIS.MDFE_VALE_PEDAGIO P WHERE P.ID_MDFE = C.ID_MDFE)
 ORDER BY C.ID_MDFE_CONTRATANTE)")},
        {"Q_TagsMDFeSeguro", "incluirseg", "salvarseg", QStringLiteral(R"(/*PRG# 9038*/
SELECT DECODE(S.RESPONSAVEL_SEGURO, 4, 1, 5, 2, S.RESPONSAVEL_SEGURO) "respSeg_153",
       S.CNPJ_RESPONSAVEL "CNPJ_154",
       S.NOME_SEGURADORA "xSeg_156",
       S.CNPJ_SEGURADORA "CNPJ_157",
       S.NUMERO_APOLICE "nApol_158",
       S.ID_MDFE_SEGURO
  FROM NORIX_FIS.MDFE_SEGURO S
 WHERE S.ID_MDFE = :ID_MDFE
 ORDER BY S.ID_MDFE_SEGURO)")},
        {"Q_TagsMDFeInfPag", "incluirinfPag", "salvarinfPag", QStringLiteral(R"(/*PRG# 9038*/
SELECT E.NOME "xnome_185",
       CASE WHEN E.TIPO_ENTIDADE = 'F' THEN NORIX.SO_NUMERO(E.CPF_CNPJ) END "CPF_186",
       CASE WHEN E.TIPO_ENTIDADE = 'J' THEN NORIX.SO_NUMERO(E.CPF_CNPJ) END "CNPJ_187",
       CASE WHEN E.TIPO_ENTIDADE = 'E' THEN E.CPF_CNPJ END "idEstrangeiro_188",
       )" DINHEIRO("NVL(P.VALOR_CONTRATO, 0)") R"( "vContrato_189",
       CASE WHEN :NT_2021_001 = 1 AND P.TRANSPORTE_ALTO_DESEMPENHO = 1 THEN 1 END "indAltoDesemp_214",
       P.TIPO_PAGAMENTO "indPag_190",
       CASE WHEN :NT_2021_001 = 1 THEN P.CHAVE_PIX END "PIX_215",
       CASE WHEN NOT (:NT_2021_001 = 1 AND P.CHAVE_PIX IS NOT NULL) THEN LPAD(P.CODIGO_BANCO, 3, '0') END "codBanco_191",
       CASE WHEN NOT (:NT_2021_001 = 1 AND P.CHAVE_PIX IS NOT NULL) THEN P.AGENCIA || P.DIGITO_AGENCIA END "codAgencia_192",
       CASE WHEN NOT (:NT_2021_001 = 1 AND P.CHAVE_PIX IS NOT NULL) THEN P.CNPJ_EPEF END "CNPJIPEF_193",
       CASE WHEN :NT_2021_002 = 1 AND P.TIPO_PAGAMENTO = 1 THEN )" DINHEIRO("P.VALOR_ADIANTAMENTO") R"( END "vAdiant_216",
       CASE WHEN :NT_2022_001 = 1 AND P.PERMITE_ANTECIPAR_ADIANTAMENTO > 0
            THEN P.PERMITE_ANTECIPAR_ADIANTAMENTO END "indAntecipaAdiant_217",
       CASE WHEN :NT_2022_001 = 1 THEN NVL(P.ANTECIPACAO_PARCELA, 0) END "tpAntecip_218",
       P.ID_MDFE_PAGAMENTO_FRETE
  FROM NORIX_FIS.MDFE_PAGAMENTO_FRETE P, NORIX_FIS.MDFE F, NORIX_VEN.ENTIDADE E
 WHERE F.ID_MDFE = P.ID_MDFE
   AND E.ID_ENTIDADE(+) = P.ID_ENTIDADE_RESPONSAVEL
   AND P.ID_MDFE = :ID_MDFE
 ORDER BY P.ID_MDFE_PAGAMENTO_FRETE)")},
        {"Q_TagsMDFeComp", "incluirComp", "salvarComp", QStringLiteral(R"(/*PRG# 9038*/
SELECT LPAD(C.TIPO_COMPONENTE, 2, '0') "tpComp_194",
       )" DINHEIRO("C.VALOR") R"( "vComp_195",
       SUBSTR(C.DESCRICAO, 1, 60) "xComp_196",
       C.ID_MDFE_COMPONENTES_PAG_FRETE
  FROM NORIX_FIS.MDFE_COMPONENTES_PAG_FRETE C, NORIX_FIS.MDFE_PAGAMENTO_FRETE P
 WHERE P.ID_MDFE_PAGAMENTO_FRETE = C.ID_MDFE_PAGAMENTO_FRETE
   AND P.ID_MDFE = :ID_MDFE
   AND C.TIPO_COMPONENTE IN (SELECT T.CODIGO FROM NORIX_FIS.V_TIPO_COMPONENTE_FRETE T)
 ORDER BY C.ID_MDFE_COMPONENTES_PAG_FRETE)")},
        {"Q_TagsMDFeInfPrazo", "incluirinfPrazo", "salvarinfPrazo", QStringLiteral(R"(/*PRG# 9038*/
SELECT LPAD(ROWNUM, 3, '0') "nParcela_197", X."dVenc_198", X."vParcela_199", X.ID_MDFE_PAGAMENTO_PRAZO
  FROM (SELECT TO_CHAR(Z.DATA_VENCIMENTO, 'YYYY-MM-DD') "dVenc_198",
               )" DINHEIRO("Z.VALOR_CONTRATO") R"( "vParcela_199",
               Z.ID_MDFE_PAGAMENTO_PRAZO
          FROM NORIX_FIS.MDFE_PAGAMENTO_PRAZO Z, NORIX_FIS.MDFE_PAGAMENTO_FRETE P
         WHERE P.ID_MDFE_PAGAMENTO_FRETE = Z.ID_MDFE_PAGAMENTO_FRETE
           AND P.ID_MDFE = :ID_MDFE
           AND P.TIPO_PAGAMENTO = 1
         ORDER BY Z.DATA_VENCIMENTO, Z.ID_MDFE_PAGAMENTO_PRAZO) X)")},
    };
}

// The endorsements of one insurance row, inside its markers.
const QString kAverbacaoMDFe = QStringLiteral(R"(/*PRG# 9038*/
SELECT A.NUMERO_AVERBACAO "nAver_159", A.ID_MDFE_SEGURO_AVERBACAO
  FROM NORIX_FIS.MDFE_SEGURO_AVERBACAO A
 WHERE A.ID_MDFE_SEGURO = :ID_MDFE_SEGURO
   AND TRIM(A.NUMERO_AVERBACAO) IS NOT NULL
 ORDER BY A.ID_MDFE_SEGURO_AVERBACAO)");

// The parts by their place in partes().
enum class ParteMDFe {
    // Each value is an index into both partes() and Consultas::partes. Lacre, for example, is 7,
    // and entry 7 of the list is Q_TagsMDFeLacre. A mismatch would still compile and write one
    // part's rows under another part's name.
    MunicipioCarregamento, Percurso, MunicipioDescarga, CTe, CT, NFe, NF, Lacre, ModalRodoviario, Ciot, Condutor,
    Reboque, ValePedagio, Contratante, Seguro, InfPag, Comp, InfPrazo, Quantidade
};

// Lets parte() offer the same set of values to every query: a parameter the SQL does not name is
// passed over without an error. A misspelled name is passed over just as quietly, so the names
// here and in the SQL have to match.
void ligaParametroMDFe(db::TQuery* q, const char* nome, const QVariant& valor)
{
    if (db::TParam* p = q->Params().FindParam(QLatin1String(nome)))
        p->SetValue(valor);
}

} // namespace

// Whoever runs this SQL elsewhere has two parameters to bind, ID_MDFE and HASHCSRT. The hash has
// to be computed beforehand, and it shows up in the row only when the company's parameters have
// ENVIA_HASH_RESP_TECNICO = 1.
const QString& TagsMDFe::sqlCabecalho()
{
    return kCabecalhoMDFe;
}

// Its one parameter, ID_MDFE_SEGURO, comes from the key column of a Q_TagsMDFeSeguro row, not from
// the manifest.
const QString& TagsMDFe::sqlAverbacao()
{
    return kAverbacaoMDFe;
}

const std::vector<TagsMDFe::Parte>& TagsMDFe::partes()
{
    // Built at the first call and kept until the program ends, so the references handed out stay
    // valid and every builder shares one list.
    static const std::vector<Parte> lista = criaPartesMDFe();
    return lista;
}

// Plain pointers to query objects that are created with dono_ as their owner; this struct deletes
// nothing itself.
struct TagsMDFe::Consultas {
    db::TQuery* cabecalho = nullptr;
    db::TQuery* chave = nullptr;
    // Apart from the parts because it runs while the insurance query is still open on a row.
    db::TQuery* averbacao = nullptr;
    // Same order and length as the static partes() list.
    std::vector<db::TQuery*> partes;
};

// Creates every query once and opens none; each later run just binds new values and reopens.
TagsMDFe::TagsMDFe() : q_(std::make_unique<Consultas>()), dono_(new core::TComponent(nullptr))
{
    q_->cabecalho = CriaQuery(dono_.get(), QStringLiteral("Q_TagsMDFe"), kCabecalhoMDFe);
    // The parameters table is outer joined, so a manifest whose company has no row there still
    // returns its key, with ENVIA_HASH turned into 0 by NVL.
    q_->chave = CriaQuery(dono_.get(), QStringLiteral("Q_ChaveMDFe"), QStringLiteral(R"(/*PRG# 9038*/
SELECT M.CHAVE_ACESSO, P.TOKEN_CSRT_RESP_TECNICO TOKEN, NVL(P.ENVIA_HASH_RESP_TECNICO, 0) ENVIA_HASH
  FROM NORIX_FIS.MDFE M, NORIX_NFE.PARAMETROS P
 WHERE P.CODIGO_EMPRESA(+) = M.CODIGO_EMPRESA
   AND M.ID_MDFE = :ID_MDFE)"));
    q_->averbacao = CriaQuery(dono_.get(), QStringLiteral("Q_TagsMDFeAverbacao"), kAverbacaoMDFe);
    // Pushing in list order is what makes a ParteMDFe value valid as an index into the queries.
    for (const Parte& p : partes())
        q_->partes.push_back(CriaQuery(dono_.get(), QLatin1String(p.nome), p.sql));
}

// Defined here because Consultas is an incomplete type in the header, and unique_ptr needs the
// full type to delete it.
TagsMDFe::~TagsMDFe() = default;

// Writes the current row's fields and adds the time taken to tempoFormatacao. The total keeps
// growing over all manifests of the builder, as nothing here resets it; marker lines and query
// time stay out of it.
void TagsMDFe::campos(QStringList& lista, db::TQuery* q)
{
    const auto inicio = std::chrono::steady_clock::now();
    adicionarCampos(lista, q);
    tempoFormatacao += std::chrono::steady_clock::now() - inicio;
}

// A query without rows writes nothing at all, not even an empty marker pair. With two rows the
// result is marker, fields, marker, twice over.
void TagsMDFe::parte(TMDFe& mdfe, db::TQuery* q, const QString& inclui, const QString& salva, const QVariant& municipio,
                     const std::function<void(db::TQuery*)>& dentro)
{
    // Binding starts from a closed query, whatever state an earlier run left it in.
    q->Close();
    ligaParametroMDFe(q, "ID_MDFE", mdfe.id_mdfe);
    // The default is an invalid QVariant, which is fine for the parts whose SQL does not name this
    // parameter.
    ligaParametroMDFe(q, "CODIGO_MUNICIPIO_IBGE", municipio);
    // The SQL tests these flags with = 1, so any other value leaves the fields of that note NULL.
    ligaParametroMDFe(q, "NT_2021_001", notas_.NT_2021_001);
    ligaParametroMDFe(q, "NT_2021_002", notas_.NT_2021_002);
    ligaParametroMDFe(q, "NT_2022_001", notas_.NT_2022_001);
    q->Open();
    // Closes the query on every way out, including an exception from campos or from the nested
    // writer.
    struct Fecha { db::TQuery* q; ~Fecha() { q->Close(); } } fecha{q};
    for (q->First(); !q->Eof(); q->Next()) {
        mdfe.MDFe << inclui;
        campos(mdfe.MDFe, q);
        // Runs after the row's own fields and before its closing marker, which is what nests the
        // inner blocks. The callback may read the current row of q but must use other query
        // objects for its own work, since reopening q would lose the loop's position.
        if (dentro)
            dentro(q);
        mdfe.MDFe << salva;
    }
}

// The technical responsible's hash: Base64 of the SHA-1 of its CSRT token joined with the key,
// known before the text from the manifest's stored key.
QString TagsMDFe::hashCSRT(int id_mdfe)
{
    db::TQuery* q = q_->chave;
    q->Close();
    q->ParamByName(QStringLiteral("ID_MDFE"))->SetValue(id_mdfe);
    q->Open();
    struct Fecha { db::TQuery* q; ~Fecha() { q->Close(); } } fecha{q};
    // An unknown manifest, or a company that does not send the hash, gives a null string; the
    // header's CASE leaves the hash column NULL in the second case anyway.
    if (q->IsEmpty() || q->FieldByName(QStringLiteral("ENVIA_HASH"))->AsInteger() != 1)
        return {};
    // The edoc:: prefix is required: inside the class the plain name finds the one-argument member
    // and hides the namespace function.
    return edoc::hashCSRT(q->FieldByName(QStringLiteral("TOKEN"))->AsString(),
                          q->FieldByName(QStringLiteral("CHAVE_ACESSO"))->AsString());
}

void TagsMDFe::gerarTagsMDFe(TMDFe& mdfe, double lote, const NotasTecnicasMDFe& notas)
{
    // Kept in the object because parte() reads it for every query. A part writer called on its own
    // works with the notes of the last manifest, or with zeros if there was none.
    notas_ = notas;
    QStringList linhas;
    // The text starts from an empty list; lines from an earlier run move to the local one, vanish
    // with it and are not restored on failure.
    std::swap(mdfe.MDFe, linhas);
    mdfe.MDFe.clear();
    try {
        db::TQuery* cab = q_->cabecalho;
        cab->Close();
        cab->ParamByName(QStringLiteral("ID_MDFE"))->SetValue(mdfe.id_mdfe);
        // The hash is an input of the header query, so its own query has to run to the end before
        // this one opens.
        cab->ParamByName(QStringLiteral("HASHCSRT"))->SetValue(hashCSRT(mdfe.id_mdfe));
        cab->Open();
        {
            // The inner block ends the header's life here, so it is closed before the first part
            // runs.
            struct Fecha { db::TQuery* q; ~Fecha() { q->Close(); } } fecha{cab};
            // id_3 is the text MDFe followed by the key, so skipping 4 characters and taking 44
            // leaves the bare key. With a NULL key Oracle yields just MDFe and the result is
            // empty. The header is also empty when the company has no row in PARAMETROS, because
            // that join is not an outer one.
            mdfe.chave_acesso = cab->IsEmpty() ? QString() : cab->FieldByName(QStringLiteral("id_3"))->AsString().mid(4, 44);
            if (mdfe.chave_acesso.trimmed().isEmpty())
                throw core::Exception(QStringLiteral("Atenção! A Chave de acesso não foi gerada corretamente!"));
            // The batch number is a double; format f with 0 decimals prints it in full, so
            // 123456789 gives idLote=123456789 and not an exponent form.
            mdfe.MDFe << QStringLiteral("incluirenviMDFe") << QStringLiteral("idLote=") + QString::number(lote, 'f', 0)
                      << QStringLiteral("versao=3.00");
            campos(mdfe.MDFe, cab);
            mdfe.MDFe << QStringLiteral("salvarenviMDFe");
        }
        // The calls follow the order of partes(). The four document parts are missing from this
        // sequence because the unloading municipality writes them inside its own markers.
        gerarTagsMunicipioCarregamento(mdfe);
        gerarTagsPercurso(mdfe);
        gerarTagsMunicipioDescarga(mdfe);
        gerarTagsLacre(mdfe);
        gerarTagsModalRodoviario(mdfe);
        gerarTagsCiot(mdfe);
        gerarTagsCondutor(mdfe);
        gerarTagsReboque(mdfe);
        gerarTagsValePedagio(mdfe);
        gerarTagsContratante(mdfe);
        gerarTagsSeguro(mdfe);
        gerarTagsInfPag(mdfe);
        gerarTagsComp(mdfe);
        gerarTagsInfPrazo(mdfe);
    } catch (...) {
        // Drops the partial text so that a failed manifest cannot be taken for a complete one,
        // then passes the same exception on. chave_acesso keeps its value when the failure comes
        // after the header.
        mdfe.MDFe.clear();
        throw;
    }
}

// Expands to three arguments of parte(): the query, the opening marker and the closing marker, all
// taken from the same position. It reads q_, so it works only inside members.
#define PARTE(nome)                                                                                             \
    q_->partes[std::size_t(ParteMDFe::nome)], QString::fromUtf8(partes()[std::size_t(ParteMDFe::nome)].inclui),   \
        QString::fromUtf8(partes()[std::size_t(ParteMDFe::nome)].salva)

void TagsMDFe::gerarTagsMunicipioCarregamento(TMDFe& mdfe) { parte(mdfe, PARTE(MunicipioCarregamento)); }
void TagsMDFe::gerarTagsPercurso(TMDFe& mdfe) { parte(mdfe, PARTE(Percurso)); }

// Each municipality's block holds its own documents: the row's code is handed to the four document
// queries, which run again for every municipality.
void TagsMDFe::gerarTagsMunicipioDescarga(TMDFe& mdfe)
{
    parte(mdfe, PARTE(MunicipioDescarga), {}, [&](db::TQuery* q) {
        // Takes the unpadded key column rather than cMunDescarga_46, because the document queries
        // compare it directly with M.CODIGO_IBGE.
        const QVariant municipio = q->FieldByName(QStringLiteral("CODIGO_MUNICIPIO_IBGE"))->Value();
        // The four queries filter on MODELO_TIPO 1, 2, 3 and 4 in this order, so a document lands
        // in one of them at most.
        gerarTagsCTe(mdfe, municipio);
        gerarTagsCT(mdfe, municipio);
        gerarTagsNFe(mdfe, municipio);
        gerarTagsNF(mdfe, municipio);
    });
}

// The key of the linked CTE record wins; the outer join keeps a document without such a link,
// which then uses the key stored on the document itself.
void TagsMDFe::gerarTagsCTe(TMDFe& mdfe, const QVariant& municipio) { parte(mdfe, PARTE(CTe), municipio); }
void TagsMDFe::gerarTagsCT(TMDFe& mdfe, const QVariant& municipio) { parte(mdfe, PARTE(CT), municipio); }
// Falls back to the document's own key in the same way. SegCodBarra_59 is filled only when the
// linked invoice has FORMA_EMISSAO = 5.
void TagsMDFe::gerarTagsNFe(TMDFe& mdfe, const QVariant& municipio) { parte(mdfe, PARTE(NFe), municipio); }
void TagsMDFe::gerarTagsNF(TMDFe& mdfe, const QVariant& municipio) { parte(mdfe, PARTE(NF), municipio); }
void TagsMDFe::gerarTagsLacre(TMDFe& mdfe) { parte(mdfe, PARTE(Lacre)); }
// Covers vehicle 1. Its owner columns stay NULL unless VEICULO1_OUTRO_PROPRIETARIO is non-zero,
// and the owner's document goes to the CPF or the CNPJ column according to type F or J.
void TagsMDFe::gerarTagsModalRodoviario(TMDFe& mdfe) { parte(mdfe, PARTE(ModalRodoviario)); }
// Rows lacking the number or the responsible CNPJ are left out. The number is padded to 12 places,
// so 12345 becomes 000000012345.
void TagsMDFe::gerarTagsCiot(TMDFe& mdfe) { parte(mdfe, PARTE(Ciot)); }
void TagsMDFe::gerarTagsCondutor(TMDFe& mdfe) { parte(mdfe, PARTE(Condutor)); }
void TagsMDFe::gerarTagsReboque(TMDFe& mdfe) { parte(mdfe, PARTE(Reboque)); }
void TagsMDFe::gerarTagsValePedagio(TMDFe& mdfe) { parte(mdfe, PARTE(ValePedagio)); }
// One complete CIOT or any toll voucher on the manifest suppresses all contracting parties. The
// CIOT test in that SQL repeats the filter of the CIOT part, so the two conditions have to change
// together.
void TagsMDFe::gerarTagsContratante(TMDFe& mdfe) { parte(mdfe, PARTE(Contratante)); }

// Writes each insurance with its endorsements inside. RESPONSAVEL_SEGURO is recoded on the way: 4
// goes out as 1, 5 as 2, and other values unchanged.
void TagsMDFe::gerarTagsSeguro(TMDFe& mdfe)
{
    parte(mdfe, PARTE(Seguro), {}, [&](db::TQuery* seguro) {
        db::TQuery* a = q_->averbacao;
        a->Close();
        // Ties the endorsements to the insurance row the outer loop stands on; parte() does not
        // bind this parameter, hence the separate loop here.
        a->ParamByName(QStringLiteral("ID_MDFE_SEGURO"))->SetValue(seguro->FieldByName(QStringLiteral("ID_MDFE_SEGURO"))->Value());
        a->Open();
        struct Fecha { db::TQuery* q; ~Fecha() { q->Close(); } } fecha{a};
        // An insurance without endorsements adds no inner markers and keeps just its own fields.
        for (a->First(); !a->Eof(); a->Next()) {
            mdfe.MDFe << QStringLiteral("INCLUIRNAVER");
            campos(mdfe.MDFe, a);
            mdfe.MDFe << QStringLiteral("SALVARNAVER");
        }
    });
}

// With NT_2021_001 = 1 and a PIX key present, the bank, branch and CNPJIPEF columns are NULL;
// without the note or without the key they are filled and PIX does not replace them.
void TagsMDFe::gerarTagsInfPag(TMDFe& mdfe) { parte(mdfe, PARTE(InfPag)); }
void TagsMDFe::gerarTagsComp(TMDFe& mdfe) { parte(mdfe, PARTE(Comp)); }
// Takes installments just from payments with TIPO_PAGAMENTO = 1, and numbers them in one sequence
// for the whole manifest.
void TagsMDFe::gerarTagsInfPrazo(TMDFe& mdfe) { parte(mdfe, PARTE(InfPrazo)); }

#undef PARTE
#undef DINHEIRO
#undef DOCUMENTOS_DO_MUNICIPIO



} // namespace edoc
