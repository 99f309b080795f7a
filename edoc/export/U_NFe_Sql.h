/*
 * Builds its SQL at compile time by joining string literals and macros. For each kind of note, a
 * header select goes between CabecalhoInicio and CabecalhoFim and an item select between
 * ItemInicio and ItemFim; the inner select yields raw values and the outer one formats them. The
 * header selects take their notes from NORIX.CLAUSULA_IN under key 1, so that list must be filled
 * first, while item and reference queries take one note by :SEQUENCIAL_NOTA. The Localiza queries
 * use outer joins, so they can still describe a note that the stricter header joins left out.
 * Macros rely on fixed aliases such as N, X, P and E, which a new query must keep.
 */
#pragma once
// The SQL of the NF-e text-record export. Column aliases are the record layout's field names;
// every kind's header, item and referenced-note queries deliver the same columns, already as the
// text each field takes (blank " " for an absent value, money with two decimals and a point).
namespace nfe_sql {

// The copy of a note's text kept in `tabela` (one row per note of `coluna`): inserted the first
// time, overwritten by every later export.
#define NFE_GRAVA_TEXTO(tabela, coluna)                                                                     \
    "/*PRG #8110*/\n"                                                                                       \
    "DECLARE\n"                                                                                             \
    "  V_EXISTE NUMBER;\n"                                                                                  \
    "BEGIN\n"                                                                                               \
    "  SELECT COUNT(*) INTO V_EXISTE FROM " tabela " WHERE " coluna " = :SEQUENCIAL_NOTA;\n"                \
    "  IF V_EXISTE = 0 THEN\n"                                                                              \
    "    INSERT INTO " tabela " (" coluna ", NFE, DATA_CRIACAO, USUARIO_CRIACAO)\n"                         \
    "    VALUES (:SEQUENCIAL_NOTA, :NFE, SYSDATE, USER);\n"                                                 \
    "  ELSE\n"                                                                                              \
    "    UPDATE " tabela "\n"                                                                               \
    "       SET NFE = :NFE, DATA_CRIACAO = SYSDATE, USUARIO_CRIACAO = USER\n"                               \
    "     WHERE " coluna " = :SEQUENCIAL_NOTA;\n"                                                          \
    "  END IF;\n"                                                                                           \
    "  COMMIT;\n"                                                                                           \
    "END;"

// Pieces of SQL the kinds share.
// An amount as the additional information writes it: thousands dot, decimal comma.
#define NFE_VALOR_TEXTO(x) "TRANSLATE(TO_CHAR(" x ", 'FM999,999,999,990.00'), ',.', '.,')"
// Keeps only the digits of x. The inner TRANSLATE removes the digits and leaves the other
// characters; the outer one lists those after the ten digits with nothing to map to, so they are
// dropped. For '12.345-6' the inner result is '.-' and the outer one '123456'. The 'A' pair is
// needed because Oracle returns null when the replacement string is empty. A null x, or one
// without digits, gives null, so callers wrap the result in NVL. The argument is pasted twice, so
// it should be a plain column or a cheap expression.
#define NFE_DIGITOS(x) "TRANSLATE(" x ", '0123456789' || TRANSLATE(" x ", 'A0123456789', 'A'), '0123456789')"
// Brings a phone to ten digits without a leading trunk zero. The digits are padded on the left
// with blanks to eleven, the first position is dropped, and leftover blanks are removed. Thus
// '(011) 2222-3333' becomes 01122223333 and then 1122223333, while '(11) 2222-3333' is padded with
// one blank, loses that blank and gives the same result. A shorter number such as 22223333 comes
// through whole, because only padding is cut. A null phone, or one without digits, ends as the
// single blank the layout uses for an absent value.
#define NFE_FONE(x) "NVL(REPLACE(SUBSTR(LPAD(" NFE_DIGITOS(x) ", 11, ' '), 2), ' ', ''), ' ')"
// Writes an amount for the layout: no padding, no thousands separator, at least one integer digit
// and exactly two decimals, rounded. 1234.5 gives '1234.50', 0.5 gives '0.50' and null gives
// '0.00'. The point in the mask is a literal one, so the text does not follow the session's
// decimal character, unlike a D in its place. Use it where the field must hold a number; item
// fields that are blank when zero, such as freight and discount, test the value first. An amount
// too large for the mask comes out as number signs, as TO_CHAR does.
#define NFE_VALOR(x) "TO_CHAR(NVL(" x ", 0), 'FM999999999999990.00')"
// Gives a taxpayer number its fixed length: 14 digits for a tipo of 'J', 11 for anything else,
// including null. Punctuation goes first, then zeros are added on the left, which restores leading
// zeros lost in storage: 1234567890 with 'F' becomes '01234567890'. A null number becomes all
// zeros. tipo is pasted as SQL, so it can be a column, as for the recipient, or a quoted literal
// such as "'J'", as for the carrier. It must match the number, because LPAD also shortens: 14
// digits under another type would be cut to the first 11.
#define NFE_DOC(x, tipo) "LPAD(NVL(" NFE_DIGITOS(x) ", '0'), DECODE(" tipo ", 'J', 14, 11), '0')"
// Writes a weight with the number of decimals the company configures, three when unset, and a
// blank when the kind's EXIBE_PESO is 0; a null there counts as shown. The mask is built in SQL:
// with 3 decimals it becomes 'FM999999999990.000' and 12.5 gives '12.500'; with 0 the DECODE
// leaves out the point and 12.5 gives '13', where a mask ending in a point would leave that point
// in the text. It reads aliases X and P directly, so it works only inside the shared header, where
// P is the parameters row. A null weight that is shown becomes zero.
#define NFE_PESO(x)                                                                                              \
    "CASE WHEN NVL(X.EXIBE_PESO, 1) = 0 THEN ' ' ELSE TO_CHAR(ROUND(NVL(" x ", 0), NVL(P.CASA_DECIMAL_PESO_NFE, 3)), " \
    "'FM999999999990' || DECODE(NVL(P.CASA_DECIMAL_PESO_NFE, 3), 0, NULL, '.' || RPAD('0', "                    \
    "NVL(P.CASA_DECIMAL_PESO_NFE, 3), '0'))) END"
// True when the recipient is a foreign one. It is a bare condition, to be placed after CASE WHEN,
// not a value that can be selected. In the header it blanks the taxpayer number and replaces city
// code, city name and state by '9999999', 'Exterior' and 'EX', for the recipient and the delivery
// place alike, so a foreign party needs no match in the postal code tables for those fields. The
// kind's select decides it through D_TIPO_PESSOA: the cattle purchases, for example, give 'E' when
// the supplier's state is 'EX'. A null type counts as domestic.
#define NFE_EXTERIOR "NVL(X.D_TIPO_PESSOA, ' ') = 'E'"
// A tax of an incoming note N summed over its tax lines (1 ICMS, 2 IPI, 3 PIS, 4 COFINS).
#define NFE_TRIBUTO_ENTRADA(coluna, tipo)                                                                         \
    "(SELECT SUM(T." coluna ") FROM NORIX_MAT.TRIBUTACAO_ENTRADA T "                                                  \
    "WHERE T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND T.CODIGO_TIPO_IMPOSTO = " tipo ")"

// The taxes of an outgoing note N: ICMS from the server functions, the others summed over its
// debited tax lines (2 IPI, 3 PIS, 4 COFINS).
#define NFE_TRIBUTO_SAIDA(tipo)                                                                                  \
    "(SELECT SUM(T.IMPOSTO_DEBITADO) FROM NORIX_FIS.TRIBUTACAO_SAIDA T "                                          \
    "WHERE T.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA AND T.CODIGO_TIPO_IMPOSTO = " tipo ")"
// Seven columns for the inner select of an outgoing kind, from V_BC_ICMS to V_COFINS. The text
// ends with a comma and a line break, so another column has to follow it. N must be the NOTA_SAIDA
// row. The sums are scalar subqueries rather than joins, so a note with several tax lines still
// yields one header row. A note without lines of a tax gets null there, which NFE_VALOR in the
// outer select turns into '0.00'. Incoming kinds give the same names, through NFE_TOTAIS_ENTRADA
// or their own expressions, and the shared header depends on that.
#define NFE_IMPOSTOS_SAIDA                                                                                       \
    "NORIX_FIS.BASE_ICMS(N.SEQUENCIAL_NOTA_SAIDA) V_BC_ICMS, NORIX_FIS.VALOR_ICMS(N.SEQUENCIAL_NOTA_SAIDA) V_ICMS,\n" \
    "       NORIX_FIS.BASE_ICMS_SUBSTITUICAO(N.SEQUENCIAL_NOTA_SAIDA) V_BC_ST,\n"                               \
    "       NORIX_FIS.VALOR_ICMS_SUBSTITUICAO(N.SEQUENCIAL_NOTA_SAIDA) V_ST,\n"                                 \
    "       " NFE_TRIBUTO_SAIDA("2") " V_IPI, " NFE_TRIBUTO_SAIDA("3") " V_PIS, " NFE_TRIBUTO_SAIDA("4") " V_COFINS,\n"
// A column of an incoming note N's lines, summed.
#define NFE_SOMA_ITENS_ENTRADA(coluna)                                                                           \
    "(SELECT SUM(I." coluna ") FROM NORIX_MAT.ITEM_ENTRADA I WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA)"
// The totals of an incoming note N: ICMS and the other taxes from its credited tax lines, products,
// freight and discounts from its lines.
#define NFE_TOTAIS_ENTRADA                                                                                       \
    NFE_TRIBUTO_ENTRADA("BASE_CALCULO", "1") " V_BC_ICMS, " NFE_TRIBUTO_ENTRADA("IMPOSTO_CREDITADO", "1") " V_ICMS,\n" \
    "       0 V_BC_ST, 0 V_ST,\n"                                                                               \
    "       " NFE_SOMA_ITENS_ENTRADA("VALOR_TOTAL") " V_PROD,\n"                                                 \
    "       " NFE_SOMA_ITENS_ENTRADA("VALOR_FRETE") " V_FRETE,\n"                                                \
    "       " NFE_SOMA_ITENS_ENTRADA("VALOR_DESCONTO") " V_DESC,\n"                                              \
    "       " NFE_TRIBUTO_ENTRADA("IMPOSTO_CREDITADO", "2") " V_IPI, " NFE_TRIBUTO_ENTRADA("IMPOSTO_CREDITADO", "3") \
    " V_PIS,\n"                                                                                                  \
    "       " NFE_TRIBUTO_ENTRADA("IMPOSTO_CREDITADO", "4") " V_COFINS,\n"
// The identification of an incoming note N with its key suffix "E" and the given model.
#define NFE_IDENTIFICACAO_ENTRADA(modelo)                                                                        \
    "SELECT N.SEQUENCIAL_NOTA_ENTRADA SEQUENCIAL_NOTA, N.ID_NOTA_FISCAL, N.NOTA_ENTRADA NNF, N.CODIGO_EMPRESA,\n" \
    "       'E' TIPO_CHAVE, NORIX_MAT.CONCATENA_CFOP_ENTRADA(N.SEQUENCIAL_NOTA_ENTRADA) NATOP, 0 INDPAG, " modelo    \
    " MODELO,\n"                                                                                                 \
    "       N.SERIE, N.DATA_EMISSAO, N.DATA_ENTRADA DATA_SAIDA, '0' TPNF, '1' FINNFE,\n"
// From the totals on, an incoming note N of an entry category whose model it takes (supply notes,
// cooperative members' notes), with the truck's plate and state given.
#define NFE_ENTRADA_POR_CATEGORIA(placa, ufPlaca)                                                                \
    NFE_TOTAIS_ENTRADA                                                                                           \
    "       N.DESPESAS_ACESSORIAS V_OUTRO, N.VALOR_TOTAL V_NF,\n"                                               \
    "       N.TIPO_FRETE, N.SEQUENCIAL_TRANSPORTADORA, " placa " PLACA, " ufPlaca " UF_PLACA,\n"               \
    "       " NFE_SOMA_ITENS_ENTRADA("QUANTIDADE") " QVOL,\n"                                                    \
    "       N.ESPECIE_VOLUME, N.PESO_LIQUIDO, N.PESO_BRUTO, PV.EXIBE_PESO_NFE_ENTRADA EXIBE_PESO, NULL NLACRE,\n" \
    "       NULL SEQUENCIAL_ROMANEIO, NULL OBSERVACAO_FISCO,\n"                                                  \
    "       N.OBSERVACOES_ADICIONAIS || '. ' || SUBSTR(N.OBSERVACAO, 1, 255) INFCPL\n"                          \
    "  FROM NORIX_MAT.NOTA_ENTRADA N\n"                                                                         \
    "  JOIN NORIX_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA\n" \
    "  LEFT JOIN NORIX_FIS.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = C.ID_MODELO_DOCUMENTO_EFD"
// The requested note as the not-exported list shows it: number as nine digits, series of three,
// recipient as code and name. `nota` is the note's table in NORIX_MAT (also its number column,
// its sequence column being SEQUENCIAL_ + the table's name); the recipient comes from `juncoes`.
#define NFE_LOCALIZA(nota, codigo, nome, juncoes)                                                                \
    "/*PRG #8110*/\n"                                                                                           \
    "SELECT TO_CHAR(N." nota ", 'FM000000000') NUMERO,\n"                                                       \
    "       LPAD(N.SERIE, 3, '0') SERIE,\n"                                                                     \
    "       " codigo " || ' - ' || SUBSTR(" nome ", 1, 40) DESTINATARIO\n"                                      \
    "  FROM NORIX_MAT." nota " N\n" juncoes " WHERE N.SEQUENCIAL_" nota " = :SEQUENCIAL_NOTA\n"                \
    " ORDER BY N.SERIE, N." nota

// The recipient of a note to customer CL; for an issuer in agribusiness a rural property PRA of the
// note (null otherwise) gives its registration, completed as a legal person's, and its address.
#define NFE_DESTINATARIO_CLIENTE                                                                                 \
    "CL.RAZAO_SOCIAL D_NOME,\n"                                                                                 \
    "       CASE WHEN PRA.ID_PROPRIEDADE_RURAL IS NULL THEN CL.INSCRICAO_ESTADUAL ELSE PRA.INSCRICAO_ESTADUAL END D_IE,\n" \
    "       NVL(CL.TIPO_PESSOA, 'J') D_TIPO_PESSOA, CL.CGC D_DOC, CL.SUFRAMA D_SUFRAMA,\n"                      \
    "       CASE WHEN PRA.ID_PROPRIEDADE_RURAL IS NULL THEN CL.ENDERECO ELSE PRA.ENDERECO END D_ENDERECO,\n"     \
    "       CASE WHEN PRA.ID_PROPRIEDADE_RURAL IS NULL THEN CL.NUMERO END D_NUMERO,\n"                           \
    "       CASE WHEN PRA.ID_PROPRIEDADE_RURAL IS NULL THEN CL.COMPLEMENTO END D_COMPLEMENTO,\n"                 \
    "       CASE WHEN PRA.ID_PROPRIEDADE_RURAL IS NULL THEN CL.BAIRRO ELSE 'Sem bairro' END D_BAIRRO,\n"         \
    "       NVL(PRA.CEP, CL.CEP) D_CEP,\n"                                                                       \
    "       CASE WHEN PRA.ID_PROPRIEDADE_RURAL IS NULL THEN CL.TELEFONE ELSE PRA.TELEFONE END D_FONE,\n"         \
    "       NULL D_CPAIS, NULL D_XPAIS, CASE WHEN PRA.ID_PROPRIEDADE_RURAL IS NOT NULL THEN 'J' END D_TIPO_IE,\n"
// The rural property of a note for an issuer in agribusiness: `propriedade` is the note's column.
#define NFE_PROPRIEDADE_AGRO(propriedade)                                                                        \
    "  JOIN NORIX_FIS.EMPRESA EA ON EA.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"                                     \
    "  LEFT JOIN NORIX_PEC.PROPRIEDADE_RURAL PRA ON PRA.ID_PROPRIEDADE_RURAL = " propriedade                    \
    " AND EA.RAMO_ATIVIDADE = 'AGRI'\n"
// A referenced outgoing note S of company E, as the "B13"/"B14" records take it.
#define NFE_REFERENCIA_SAIDA                                                                                     \
    "SELECT NVL(TRIM(NF.CHAVE_ACESSO), ' ') REFNFE,\n"                                                          \
    "       TO_CHAR(NORIX.CODIGO_UF_IBGE(E.UF)) CUF,\n"                                                         \
    "       TO_CHAR(S.DATA_EMISSAO, 'YYMM') AAMM,\n"                                                            \
    "       LPAD(NVL(" NFE_DIGITOS("E.CGC") ", '0'), 14, '0') CNPJ,\n"                                          \
    "       '55' MOD,\n"                                                                                        \
    "       NVL(" NFE_DIGITOS("S.SERIE") ", '0') SERIE,\n"                                                      \
    "       TO_CHAR(S.NOTA_SAIDA) NNF,\n"

// The export settings of one company, bound by :CODIGO_EMPRESA. The address and port are trimmed,
// and since Oracle treats an empty string as null, a setting holding only blanks arrives as null.
// The environment comes as stored, without a default, whereas the header and the sales invoice
// filter read a null as 2; code that uses this column has to choose the same default to agree with
// the records written. A company without a row returns nothing here, and CabecalhoFim joins the
// same table strictly, so its notes would get no header either.
inline constexpr const char* Parametros = R"(/*PRG #8110*/
SELECT PASTA_DESTINO_NFE, IDENTIFICACAO_AMBIENTE_NFE, TRIM(IP_NFE) IP_NFE, TRIM(PORTA_NFE) PORTA_NFE,
       TIPO_EMISSOR, IMPRIME_DANFE_CONFERENCIA
  FROM NORIX_VEN.PARAMETROS
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA)";

// The requested note as the not-exported list shows it; outgoing note and its supplier.
inline constexpr const char* LocalizaDevolucaoEntrada = NFE_LOCALIZA("NOTA_SAIDA",
    "F.CODIGO_FORNECEDOR", "F.RAZAO_SOCIAL",
    "  LEFT JOIN NORIX_MAT.NOTA_DEVOLUCAO D ON D.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA\n"
    "  LEFT JOIN NORIX_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = D.CODIGO_FORNECEDOR\n");

// Returns of purchased goods: the notes of key list 1 that have their return record, supplier,
// recipient postal code with its city (the rural property's, else the supplier's) and at least
// one tax line. A rural property gives the producer registration and address; the supplier stays
// the recipient otherwise.
inline constexpr const char* NF_DevolucaoEntrada = R"(SELECT N.SEQUENCIAL_NOTA_SAIDA SEQUENCIAL_NOTA, N.ID_NOTA_FISCAL, N.NOTA_SAIDA NNF, N.CODIGO_EMPRESA,
       'S' TIPO_CHAVE, NORIX_VEN.CONCATENA_CFOP_SAIDA(N.SEQUENCIAL_NOTA_SAIDA) NATOP, 0 INDPAG, '55' MODELO,
       N.SERIE, N.DATA_EMISSAO, D.DATA_SAIDA, '1' TPNF, '1' FINNFE,
       F.RAZAO_SOCIAL D_NOME,
       CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NULL THEN F.INSCRICAO_ESTADUAL ELSE PR.INSCRICAO_ESTADUAL END D_IE,
       CASE WHEN F.TIPO_PESSOA = 'J' THEN 'J' ELSE 'F' END D_TIPO_PESSOA, F.CGC D_DOC, NULL D_SUFRAMA,
       CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NULL THEN F.ENDERECO ELSE PR.ENDERECO END D_ENDERECO,
       CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NULL THEN F.NUMERO END D_NUMERO,
       CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NULL THEN F.COMPLEMENTO END D_COMPLEMENTO,
       CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NULL THEN F.BAIRRO ELSE '-' END D_BAIRRO,
       NVL(PR.CEP, F.CEP) D_CEP, F.TELEFONE D_FONE, NULL D_CPAIS, NULL D_XPAIS,
       CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NOT NULL THEN 'P' END D_TIPO_IE,
       NULL SEQUENCIAL_LOCAL_ENTREGA, NULL G_ENDERECO, NULL G_NUMERO, NULL G_COMPLEMENTO, NULL G_BAIRRO, NULL G_CEP,
       )" NFE_IMPOSTOS_SAIDA R"(       N.TOTAL_PRODUTOS V_PROD, D.VALOR_FRETE V_FRETE, D.DESCONTOS V_DESC,
       D.DESPESAS_ACESSORIAS V_OUTRO, N.VALOR_TOTAL V_NF,
       D.TIPO_FRETE, D.SEQUENCIAL_TRANSPORTADORA, D.PLACA_VEICULO PLACA, D.UF_PLACA,
       D.QUANTIDADE_VOLUME QVOL, D.ESPECIE_VOLUME, D.PESO_LIQUIDO, D.PESO_BRUTO, PV.EXIBE_PESO_NFE_SAIDA EXIBE_PESO,
       NULL NLACRE, NULL SEQUENCIAL_ROMANEIO, N.OBSERVACOES OBSERVACAO_FISCO,
       D.OBSERVACAO || '. ' || D.OBSERVACAO_ADICIONAL || '.' INFCPL
  FROM NORIX_MAT.NOTA_SAIDA N
  JOIN NORIX_MAT.NOTA_DEVOLUCAO D ON D.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA
  JOIN NORIX_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = D.CODIGO_FORNECEDOR
  LEFT JOIN NORIX_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = D.ID_PROPRIEDADE_RURAL
  JOIN NORIX_FIN.CEP CED ON CED.CEP = NVL(PR.CEP, F.CEP)
  JOIN NORIX_FIN.CIDADE CD ON CD.CODIGO_CIDADE = CED.CODIGO_CIDADE
  LEFT JOIN NORIX_VEN.PARAMETROS PV ON PV.CODIGO_EMPRESA = N.CODIGO_EMPRESA
 WHERE N.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1)
   AND EXISTS (SELECT 1 FROM NORIX_FIS.TRIBUTACAO_SAIDA TS WHERE TS.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA))";

// Items of every kind: the kind's inner select gives each line's raw values (ORIGEM orders the
// sources), this outer select the layout's texts. The note's items are numbered across its
// sources: a reader keeps one item per number. An item's freight and discount are optional
// amounts, which the layout takes only above zero: absent, they are blank.
inline constexpr const char* ItemInicio = R"(/*PRG #8110*/
SELECT X.ORIGEM,
       ROW_NUMBER() OVER (ORDER BY X.ORIGEM, X.ID) NITEM,
       NVL(X.INFADPROD, ' ') INFADPROD,
       X.CPROD,
       ' ' CEAN,
       NVL(X.XPROD, ' ') XPROD,
       NVL(X.NCM, ' ') NCM,
       ' ' EX_TIPI,
       ' ' GENERO,
       NVL(LPAD(X.CFOP, 4, '0'), ' ') CFOP,
       NVL(X.UNIDADE, ' ') UCOM,
       TO_CHAR(NVL(X.QTD, 0), 'FM99999999990.0000') QCOM,
       TO_CHAR(NVL(X.VUNIT, 0), 'FM99999999990.0000') VUNCOM,
       TO_CHAR(NVL(X.VTOTAL, 0), 'FM999999999999990.00') VPROD,
       ' ' CEANTRIB,
       NVL(X.UNIDADE, ' ') UTRIB,
       TO_CHAR(NVL(X.QTD, 0), 'FM99999999990.0000') QTRIB,
       TO_CHAR(NVL(X.VUNIT, 0), 'FM99999999990.0000') VUNTRIB,
       CASE WHEN NVL(X.VFRETE, 0) = 0 THEN ' ' ELSE TO_CHAR(X.VFRETE, 'FM999999999999990.00') END VFRETE,
       ' ' VSEG,
       CASE WHEN NVL(X.VDESC, 0) = 0 THEN ' ' ELSE TO_CHAR(X.VDESC, 'FM999999999999990.00') END VDESC,
       DECODE(SUBSTR(NVL(X.CST_ICMS, '040'), 2, 2), '00', '02', '10', '03', '20', '04', '30', '05', '40', '06',
              '41', '06', '50', '06', '51', '07', '60', '08', '70', '09', '90', '10', '06') TAG_N,
       '0' ORIG,
       SUBSTR(NVL(X.CST_ICMS, '040'), 2, 2) CST,
       '3' MODBC,
       TO_CHAR(NVL(X.BC_ICMS, 0), 'FM999999999999990.00') VBC,
       CASE WHEN NVL(X.RED_BC, 0) = 0 THEN ' ' ELSE TO_CHAR(X.RED_BC, 'FM99990.00') END PREDBC,
       TO_CHAR(NVL(X.ALIQ_ICMS, 0), 'FM99990.00') PICMS,
       TO_CHAR(NVL(X.V_ICMS, 0), 'FM999999999999990.00') VICMS,
       CASE WHEN NVL(X.BC_ST, 0) > 0 THEN '4' ELSE ' ' END MODBCST,
       ' ' PMVAST,
       ' ' PREDBCST,
       CASE WHEN NVL(X.BC_ST, 0) > 0 THEN TO_CHAR(X.BC_ST, 'FM999999999999990.00') ELSE ' ' END VBCST,
       CASE WHEN NVL(X.BC_ST, 0) > 0 THEN TO_CHAR(NVL(X.ALIQ_ST, 0), 'FM99990.00') ELSE ' ' END PICMSST,
       CASE WHEN NVL(X.BC_ST, 0) > 0 THEN TO_CHAR(NVL(X.V_ST, 0), 'FM999999999999990.00') ELSE ' ' END VICMSST,
       CASE WHEN X.CST_IPI IS NULL THEN 'NAO' ELSE 'SIM' END CRIA_TAG_O,
       ' ' CLENQ,
       ' ' CNPJPROD,
       ' ' CSELO,
       ' ' QSELO,
       '999' CENQ,
       CASE WHEN NVL(X.CST_IPI, '52') IN ('00', '49', '50', '99') THEN '07' ELSE '08' END TAG_O07_O08,
       NVL(X.CST_IPI, '52') CST_IPI,
       TO_CHAR(NVL(X.V_IPI, 0), 'FM999999999999990.00') VIPI,
       TO_CHAR(NVL(X.BC_IPI, 0), 'FM999999999999990.00') VBCIPI,
       TO_CHAR(NVL(X.ALIQ_IPI, 0), 'FM99990.00') PIPI,
       DECODE(NVL(X.CST_PIS, '07'), '01', '02', '02', '02', '03', '03', '99', '05', '04') TAG_Q,
       NVL(X.CST_PIS, '07') CST_PIS,
       TO_CHAR(NVL(X.BC_PIS, 0), 'FM999999999999990.00') VBC_PIS,
       TO_CHAR(NVL(X.ALIQ_PIS, 0), 'FM99990.00') PPIS,
       TO_CHAR(NVL(X.V_PIS, 0), 'FM999999999999990.00') VPIS,
       TO_CHAR(NVL(X.QTD, 0), 'FM99999999990.0000') QBCPROD,
       ' ' VALIQPROD,
       DECODE(NVL(X.CST_PIS, '07'), '01', '02', '02', '02', '03', '03', '99', '05', '04') TAG_S,
       NVL(X.CST_PIS, '07') CST_CONFINS,
       TO_CHAR(NVL(X.BC_COFINS, 0), 'FM999999999999990.00') VBC_COFINS,
       TO_CHAR(NVL(X.ALIQ_COFINS, 0), 'FM99990.00') PCOFINS,
       TO_CHAR(NVL(X.V_COFINS, 0), 'FM999999999999990.00') VCOFINS,
       TO_CHAR(NVL(X.QTD, 0), 'FM99999999990.0000') QBCPROD_COFINS,
       ' ' VALIQPROD_COFINS
  FROM ()";
// Closes the parenthesis that ItemInicio leaves open and names the inner select X; the first ')'
// belongs to the SQL text, not to the raw string's delimiter. The order repeats the keys of
// ROW_NUMBER in ItemInicio, so rows arrive in rising NITEM: source 1 with IDs 7 and 9 and source 2
// with ID 3 give items 1, 2 and 3. IDs of different sources come from different tables and compare
// only within one ORIGEM, so a new source needs its own ORIGEM value. The pair should be unique,
// as tied rows are numbered in no fixed order.
inline constexpr const char* ItemFim = R"() X
 ORDER BY X.ORIGEM, X.ID)";

// Lines of a purchase return from two tables. Source 1 has no material behind it: its code is made
// from the return's operation nature, so 5202 gives 'CFOP5202', its NCM is null and its tax
// amounts are zero. Source 2 prefers the typed quantity and unit over the stored ones and
// recomputes the total from that quantity: 3 at 1.235 gives 3.705, rounded to 3.71. A material
// without a fiscal classification stays, with a blank NCM. UNION ALL matches columns by position
// and takes the names from the first select, so both lists must change together. :SEQUENCIAL_NOTA
// appears in both halves with the same value.
inline constexpr const char* ItensDevolucaoEntrada = R"(SELECT 1 ORIGEM, GI.ID_ITEM_NOTA_DEVOLUCAO ID,
               'CFOP' || LPAD(D.CODIGO_NATUREZA_OPERACAO, 4, '0') CPROD,
               SUBSTR(TRIM(GI.DESCRICAO), 1, 120) XPROD,
               NULL NCM,
               (SELECT MAX(TS.CODIGO_NATUREZA_OPERACAO) FROM NORIX_FIS.TRIBUTACAO_SAIDA TS
                 WHERE TS.SEQUENCIAL_NOTA_SAIDA = D.SEQUENCIAL_NOTA_SAIDA) CFOP,
               TRIM(GI.CODIGO_UNIDADE_MEDIDA) UNIDADE,
               GI.QUANTIDADE QTD, GI.VALOR_UNITARIO VUNIT, GI.VALOR_TOTAL VTOTAL,
               0 VFRETE, 0 VDESC,
               GI.SITUACAO_TRIBUTARIA_ICMS CST_ICMS, 0 BC_ICMS, 0 ALIQ_ICMS, 0 RED_BC, 0 V_ICMS,
               0 BC_ST, 0 ALIQ_ST, 0 V_ST,
               GI.SITUACAO_TRIBUTARIA_IPI CST_IPI, 0 BC_IPI, 0 ALIQ_IPI, 0 V_IPI,
               NULL CST_PIS, 0 BC_PIS, 0 ALIQ_PIS, 0 V_PIS, 0 BC_COFINS, 0 ALIQ_COFINS, 0 V_COFINS, NULL INFADPROD
          FROM NORIX_MAT.NOTA_DEVOLUCAO D
          JOIN NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO EN ON EN.ID_NOTA_DEVOLUCAO = D.ID_NOTA_DEVOLUCAO
          JOIN NORIX_PEC.ITEM_NOTA_DEVOLUCAO GI ON GI.ID_ENTRADA_NOTA_DEVOLUCAO = EN.ID_ENTRADA_NOTA_DEVOLUCAO
         WHERE D.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA
        UNION ALL
        SELECT 2 ORIGEM, I.ID_ITEM_NOTA_DEVOLUCAO ID,
               TO_CHAR(I.CODIGO_MATERIAL) CPROD,
               SUBSTR(TRIM(M.NOME), 1, 120) XPROD,
               LPAD(REPLACE(CF.CODIGO_CLASSIFICACAO, '.', ''), 8, '0') NCM,
               I.CODIGO_NATUREZA_OPERACAO CFOP,
               NVL(TRIM(I.CODIGO_UNIDADE_DIGITADA), TRIM(M.CODIGO_UNIDADE_MEDIDA)) UNIDADE,
               NVL(I.QUANTIDADE_DIGITADA, I.QUANTIDADE) QTD, I.VALOR_UNITARIO VUNIT,
               ROUND(NVL(I.QUANTIDADE_DIGITADA, I.QUANTIDADE) * I.VALOR_UNITARIO, 2) VTOTAL,
               I.VALOR_FRETE VFRETE, I.VALOR_DESCONTO VDESC,
               I.SITUACAO_TRIBUTARIA_ICMS CST_ICMS, I.BASE_CALCULO_ICMS BC_ICMS, I.ALIQUOTA_ICMS_NFE ALIQ_ICMS,
               I.REDUCAO_BASE_ICMS RED_BC, I.VALOR_ICMS_NFE V_ICMS,
               I.BASE_CALCULO_ICMS_ST BC_ST, I.ALIQUOTA_ICMS_ST ALIQ_ST, I.VALOR_ICMS_ST V_ST,
               I.SITUACAO_TRIBUTARIA_IPI CST_IPI, I.BASE_CALCULO_IPI BC_IPI, I.ALIQUOTA_IPI_NFE ALIQ_IPI,
               I.VALOR_IPI_NFE V_IPI,
               I.SITUACAO_TRIBUTARIA_PIS CST_PIS, I.BASE_CALCULO_PIS BC_PIS, I.ALIQUOTA_PERCENTUAL_PIS ALIQ_PIS,
               I.VALOR_PIS_NFE V_PIS, I.BASE_CALCULO_COFINS BC_COFINS, I.ALIQUOTA_PERCENTUAL_COFINS ALIQ_COFINS,
               I.VALOR_COFINS_NFE V_COFINS, NULL INFADPROD
          FROM NORIX_MAT.NOTA_DEVOLUCAO D
          JOIN NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO EN ON EN.ID_NOTA_DEVOLUCAO = D.ID_NOTA_DEVOLUCAO
          JOIN NORIX_MAT.ITEM_NOTA_DEVOLUCAO I ON I.ID_ENTRADA_NOTA_DEVOLUCAO = EN.ID_ENTRADA_NOTA_DEVOLUCAO
          JOIN NORIX_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL
          LEFT JOIN NORIX_FIS.CLASSIFICACAO_FISCAL CF ON CF.ID_CLASSIFICACAO_FISCAL = M.ID_CLASSIFICACAO_FISCAL
         WHERE D.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA)";

// The incoming invoices a return gives back.
inline constexpr const char* NF_ReferenciadasDevEntrada = R"(/*PRG #8110*/
SELECT NVL(TRIM(NE.CHAVE_ACESSO_NFE), ' ') REFNFE,
       TO_CHAR(NORIX.CODIGO_UF_IBGE(F.UF)) CUF,
       TO_CHAR(NE.DATA_EMISSAO, 'YYMM') AAMM,
       LPAD(NVL(TRANSLATE(F.CGC, '0123456789' || TRANSLATE(F.CGC, 'A0123456789', 'A'), '0123456789'), '0'), 14, '0') CNPJ,
       '01' MOD,
       NVL(TRANSLATE(NE.SERIE, '0123456789' || TRANSLATE(NE.SERIE, 'A0123456789', 'A'), '0123456789'), '0') SERIE,
       TO_CHAR(NE.NOTA_ENTRADA) NNF,
       'D' TIPO,
       ' ' OBSERVACAO
  FROM NORIX_MAT.NOTA_DEVOLUCAO D
  JOIN NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO EN ON EN.ID_NOTA_DEVOLUCAO = D.ID_NOTA_DEVOLUCAO
  JOIN NORIX_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = EN.SEQUENCIAL_NOTA_ENTRADA
  LEFT JOIN NORIX_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = NVL(NE.CODIGO_FORNECEDOR, D.CODIGO_FORNECEDOR)
 WHERE D.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA
 ORDER BY EN.ID_ENTRADA_NOTA_DEVOLUCAO)";

// Every kind shares one header: each kind's inner select `X` gives its note's raw values under
// common names (the recipient as D_*, the delivery place as G_*, the totals as V_*, the
// transport), and this outer select turns them into the fields. D_TIPO_IE, when given, is the
// person type the recipient's registration is completed as (a rural property's producer
// registration) where it differs from the recipient's own.
inline constexpr const char* CabecalhoInicio = "/*PRG #8110*/\n"
"SELECT X.SEQUENCIAL_NOTA, X.ID_NOTA_FISCAL, X.NNF, X.CODIGO_EMPRESA, X.SEQUENCIAL_ROMANEIO, X.SEQUENCIAL_LOCAL_ENTREGA,\n"
"       TRIM(P.VERSAO_XML_NFE) VERSAO,\n"
"       'NFe' || NORIX_MAT.CHAVE_ACESSO_NFE(X.SEQUENCIAL_NOTA, X.TIPO_CHAVE) ID,\n"
"       TO_CHAR(NORIX.CODIGO_UF_IBGE(E.UF)) CUF,\n"
"       LPAD(X.SEQUENCIAL_NOTA, 9, '0') CNF,\n"
"       NVL(SUBSTR(X.NATOP, 1, 60), ' ') NATOP,\n"
"       NVL(TO_CHAR(X.INDPAG), '0') INDPAG,\n"
"       NVL(X.MODELO, '55') MOD,\n"
"       NVL(" NFE_DIGITOS("X.SERIE") ", '1') SERIE,\n"
"       TO_CHAR(X.DATA_EMISSAO, 'YYYY-MM-DD') DEMI,\n"
"       NVL(TO_CHAR(X.DATA_SAIDA, 'YYYY-MM-DD'), ' ') DSAIENT,\n"
"       X.TPNF,\n"
"       TO_CHAR(CI.CODIGO_IBGE) CMUNFG,\n"
"       TO_CHAR(NVL(P.FORMATO_IMPRESSAO_DANFE, 1)) TPIMP,\n"
"       '1' TPEMIS,\n"
"       SUBSTR(NORIX_MAT.CHAVE_ACESSO_NFE(X.SEQUENCIAL_NOTA, X.TIPO_CHAVE), 44, 1) CDV,\n"
"       TO_CHAR(NVL(P.IDENTIFICACAO_AMBIENTE_NFE, 2)) TPAMB,\n"
"       X.FINNFE,\n"
"       '3' PROCEMI,\n"
"       NVL(TRIM(P.VERSAO_PROCESSO_EMISSAO_NFE), ' ') VERPROC,\n"
"       TRIM(E.RAZAO_SOCIAL) XNOME,\n"
"       NVL(TRIM(E.NOME_FANTASIA), ' ') XFANT,\n"
"       NVL(NORIX.COMPLETAR_IE(E.INSCRICAO_ESTADUAL, E.UF, 'J'), ' ') IE,\n"
"       ' ' IEST,\n"
"       NVL(TRIM(E.INSCRICAO_MUNICIPAL), ' ') IM,\n"
"       CASE WHEN TRIM(E.INSCRICAO_MUNICIPAL) IS NULL THEN ' ' ELSE NVL(TRIM(E.CNAE), ' ') END CNAE,\n"
"       LPAD(NVL(" NFE_DIGITOS("E.CGC") ", '0'), 14, '0') CNPJ,\n"
"       NVL(TRIM(E.ENDERECO), ' ') XLGR,\n"
"       NVL(TRIM(E.NUMERO), 'SN') NRO,\n"
"       ' ' XCPL,\n"
"       NVL(TRIM(E.BAIRRO), ' ') XBAIRRO,\n"
"       TO_CHAR(CI.CODIGO_IBGE) CMUN,\n"
"       INITCAP(CI.NOME) XMUN,\n"
"       E.UF UF,\n"
"       REPLACE(E.CEP, '-', '') CEP,\n"
"       '1058' CPAIS,\n"
"       'BRASIL' XPAIS,\n"
"       " NFE_FONE("E.TELEFONE") " FONE,\n"
"       NVL(TRIM(X.D_NOME), ' ') XNOMEDEST,\n"
"       NVL(NORIX.COMPLETAR_IE(X.D_IE, CD.UF, NVL(X.D_TIPO_IE, X.D_TIPO_PESSOA)), ' ') IEDEST,\n"
"       NVL(SUBSTR(TRIM(X.D_SUFRAMA), 1, 9), ' ') ISUF,\n"
"       DECODE(X.D_TIPO_PESSOA, 'J', '02', '03') TAG_E02_03,\n"
"       CASE WHEN " NFE_EXTERIOR " THEN ' ' ELSE " NFE_DOC("X.D_DOC", "X.D_TIPO_PESSOA") " END CNPJDEST,\n"
"       NVL(TRIM(X.D_ENDERECO), ' ') XLGRDEST,\n"
"       NVL(TRIM(X.D_NUMERO), 'SN') NRODEST,\n"
"       NVL(TRIM(X.D_COMPLEMENTO), ' ') XCPLDEST,\n"
"       NVL(TRIM(X.D_BAIRRO), ' ') XBAIRRODEST,\n"
"       CASE WHEN " NFE_EXTERIOR " THEN '9999999' ELSE NVL(TO_CHAR(CD.CODIGO_IBGE), ' ') END CMUNDEST,\n"
"       CASE WHEN " NFE_EXTERIOR " THEN 'Exterior' ELSE NVL(INITCAP(CD.NOME), ' ') END XMUNDEST,\n"
"       CASE WHEN " NFE_EXTERIOR " THEN 'EX' ELSE NVL(CD.UF, ' ') END UFDEST,\n"
"       NVL(REPLACE(X.D_CEP, '-', ''), ' ') CEPDEST,\n"
"       NVL(X.D_CPAIS, '1058') CPAISDEST,\n"
"       UPPER(NVL(X.D_XPAIS, 'BRASIL')) XPAISDEST,\n"
"       " NFE_FONE("X.D_FONE") " FONEDEST,\n"
"       CASE WHEN " NFE_EXTERIOR " THEN ' ' ELSE " NFE_DOC("X.D_DOC", "X.D_TIPO_PESSOA") " END CNPJENTR,\n"
"       NVL(TRIM(X.G_ENDERECO), ' ') XLGRENTR,\n"
"       NVL(TRIM(X.G_NUMERO), 'SN') NROENTR,\n"
"       NVL(TRIM(X.G_COMPLEMENTO), ' ') XCPLENTR,\n"
"       NVL(TRIM(X.G_BAIRRO), ' ') XBAIRROENTR,\n"
"       CASE WHEN " NFE_EXTERIOR " THEN '9999999' ELSE NVL(TO_CHAR(CG.CODIGO_IBGE), ' ') END CMUNENTR,\n"
"       CASE WHEN " NFE_EXTERIOR " THEN 'Exterior' ELSE NVL(INITCAP(CG.NOME), ' ') END XMUNENTR,\n"
"       CASE WHEN " NFE_EXTERIOR " THEN 'EX' ELSE NVL(CG.UF, ' ') END UFENTR,\n"
"       " NFE_VALOR("X.V_BC_ICMS") " VBC_ICMS,\n"
"       " NFE_VALOR("X.V_ICMS") " VICMS,\n"
"       " NFE_VALOR("X.V_BC_ST") " VBCST_ICMS,\n"
"       " NFE_VALOR("X.V_ST") " VST,\n"
"       " NFE_VALOR("X.V_PROD") " VPROD,\n"
"       CASE WHEN NVL(P.EXIBE_VALOR_FRETE_NFE, 1) = 0 THEN '0.00' ELSE " NFE_VALOR("X.V_FRETE") " END VFRETE,\n"
"       ' ' VSEG,\n"
"       " NFE_VALOR("X.V_DESC") " VDESC,\n"
"       ' ' VII,\n"
"       " NFE_VALOR("X.V_IPI") " VIPI,\n"
"       " NFE_VALOR("X.V_PIS") " VPIS,\n"
"       " NFE_VALOR("X.V_COFINS") " VCOFINS,\n"
"       " NFE_VALOR("X.V_OUTRO") " VOUTRO,\n"
"       " NFE_VALOR("X.V_NF") " VNF,\n"
"       DECODE(X.TIPO_FRETE, 'C', '0', '1') MODFRETE,\n"
"       NVL(TRIM(CASE WHEN T.CGC IS NOT NULL THEN T.RAZAO_SOCIAL WHEN X.TIPO_FRETE = 'C' THEN E.RAZAO_SOCIAL\n"
"                     ELSE X.D_NOME END), ' ') XNOME_TRANS,\n"
"       NVL(TRIM(CASE WHEN T.CGC IS NOT NULL THEN T.INSCRICAO_ESTADUAL WHEN X.TIPO_FRETE = 'C' THEN E.INSCRICAO_ESTADUAL\n"
"                     WHEN X.D_TIPO_PESSOA = 'J' THEN X.D_IE END), ' ') IE_TRANS,\n"
"       NVL(TRIM(CASE WHEN T.CGC IS NOT NULL THEN T.ENDERECO || ' ' || T.NUMERO\n"
"                     WHEN X.TIPO_FRETE = 'C' THEN E.ENDERECO || ' ' || E.NUMERO\n"
"                     ELSE X.D_ENDERECO || ' ' || X.D_NUMERO END), ' ') XENDER_TRANS,\n"
"       NVL(CASE WHEN T.CGC IS NOT NULL THEN CT.UF WHEN X.TIPO_FRETE = 'C' THEN E.UF ELSE CD.UF END, ' ') UF_TRANS,\n"
"       NVL(INITCAP(CASE WHEN T.CGC IS NOT NULL THEN CT.NOME WHEN X.TIPO_FRETE = 'C' THEN CI.NOME ELSE CD.NOME END), ' ')\n"
"           XMUN_TRANS,\n"
"       CASE WHEN T.CGC IS NOT NULL AND T.TIPO_PESSOA = 'J' THEN 'X04|' || " NFE_DOC("T.CGC", "'J'") "\n"
"            WHEN T.CGC IS NOT NULL THEN 'X05|' || " NFE_DOC("T.CPF", "'F'") "\n"
"            WHEN X.TIPO_FRETE = 'C' THEN 'X04|' || " NFE_DOC("E.CGC", "'J'") "\n"
"            WHEN X.D_TIPO_PESSOA = 'J' THEN 'X04|' || " NFE_DOC("X.D_DOC", "'J'") "\n"
"            ELSE 'X05|' || " NFE_DOC("X.D_DOC", "'F'") " END CPF_CNPJ_TRANS,\n"
"       NVL(TRANSLATE(X.PLACA, 'A- .', 'A'), ' ') PLACA,\n"
"       NVL(TRIM(X.UF_PLACA), ' ') UF_PLACA,\n"
"       ' ' RNTC,\n"
"       NVL(TO_CHAR(TRUNC(X.QVOL)), ' ') QVOL,\n"
"       NVL(TRIM(X.ESPECIE_VOLUME), ' ') ESP,\n"
"       ' ' MARCA,\n"
"       ' ' NVOL,\n"
"       " NFE_PESO("X.PESO_LIQUIDO") " PESOL,\n"
"       " NFE_PESO("X.PESO_BRUTO") " PESOB,\n"
"       NVL(TRIM(X.NLACRE), ' ') NLACRE,\n"
"       NVL(TRIM(SUBSTR(REPLACE(REPLACE(X.OBSERVACAO_FISCO, CHR(13)), CHR(10)), 1, 255)), ' ') INFADFISCO,\n"
"       REPLACE(REPLACE(REPLACE(X.INFCPL, CHR(13)), CHR(10)), CHR(9)) INFCPL\n"
"  FROM (\n";

// Ends the shared header around a kind's inner select. Issuer, its postal code and city, and its
// parameters are inner joins: a note lacking one of them returns no row. Recipient, delivery place
// and carrier are outer joins, so a missing one leaves blanks or fallbacks; with no carrier
// document, CabecalhoInicio uses the issuer's data for freight type 'C' and the recipient's
// otherwise. The aliases CI, CD, CG and CT (the cities of issuer, recipient, delivery and carrier)
// are read by CabecalhoInicio and cannot be renamed here alone. Each join counts on one row per
// key, since a duplicate would repeat the note.
inline constexpr const char* CabecalhoFim = "\n) X\n"
"  JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = X.CODIGO_EMPRESA\n"
"  JOIN NORIX_FIN.CEP CE ON CE.CEP = E.CEP\n"
"  JOIN NORIX_FIN.CIDADE CI ON CI.CODIGO_CIDADE = CE.CODIGO_CIDADE\n"
"  JOIN NORIX_VEN.PARAMETROS P ON P.CODIGO_EMPRESA = X.CODIGO_EMPRESA\n"
"  LEFT JOIN NORIX_FIN.CEP CED ON CED.CEP = X.D_CEP\n"
"  LEFT JOIN NORIX_FIN.CIDADE CD ON CD.CODIGO_CIDADE = CED.CODIGO_CIDADE\n"
"  LEFT JOIN NORIX_FIN.CEP CEG ON CEG.CEP = X.G_CEP\n"
"  LEFT JOIN NORIX_FIN.CIDADE CG ON CG.CODIGO_CIDADE = CEG.CODIGO_CIDADE\n"
"  LEFT JOIN NORIX_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = X.SEQUENCIAL_TRANSPORTADORA\n"
"  LEFT JOIN NORIX_FIN.CEP CET ON CET.CEP = T.CEP\n"
"  LEFT JOIN NORIX_FIN.CIDADE CT ON CT.CODIGO_CIDADE = CET.CODIGO_CIDADE\n"
" ORDER BY X.NNF";

// Incoming supply notes: the notes of key list 1 with their supplier's entity, postal code and
// city and their entry category; the model is the category's.
inline constexpr const char* NF_EntradaSuprimento = NFE_IDENTIFICACAO_ENTRADA("M.CODIGO") R"(
       SUBSTR(EN.NOME, 1, 60) D_NOME, F.INSCRICAO_ESTADUAL D_IE, F.TIPO_PESSOA D_TIPO_PESSOA, NVL(EN.CPF_CNPJ, F.CGC) D_DOC,
       NULL D_SUFRAMA, F.ENDERECO D_ENDERECO, F.NUMERO D_NUMERO, F.COMPLEMENTO D_COMPLEMENTO, F.BAIRRO D_BAIRRO,
       F.CEP D_CEP, F.TELEFONE D_FONE, NULL D_CPAIS, NULL D_XPAIS, NULL D_TIPO_IE,
       NULL SEQUENCIAL_LOCAL_ENTREGA, NULL G_ENDERECO, NULL G_NUMERO, NULL G_COMPLEMENTO, NULL G_BAIRRO, NULL G_CEP,
       )" NFE_ENTRADA_POR_CATEGORIA("NVL(TR.PLACA_VEICULO, N.PLACA_VEICULO)", "NVL(TR.UF_PLACA, N.UF_PLACA)") R"(
  JOIN NORIX_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR
  JOIN NORIX_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = F.ID_ENTIDADE
  JOIN NORIX_FIN.CEP CEN ON CEN.CEP = F.CEP
  JOIN NORIX_FIN.CIDADE CIN ON CIN.CODIGO_CIDADE = CEN.CODIGO_CIDADE
  LEFT JOIN NORIX_VEN.PARAMETROS PV ON PV.CODIGO_EMPRESA = N.CODIGO_EMPRESA
  LEFT JOIN NORIX_VEN.TRANSPORTADORA TR ON TR.SEQUENCIAL_TRANSPORTADORA = N.SEQUENCIAL_TRANSPORTADORA
 WHERE N.SEQUENCIAL_NOTA_ENTRADA IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1))";

// Incoming returns of sold goods: the notes of key list 1 with their customer return, its carrier
// and the carrier's entity, the customer with its entity, postal code and city, and a tax line.
inline constexpr const char* NF_DevolucaoSaida = NFE_IDENTIFICACAO_ENTRADA("'55'") R"(
       )" NFE_DESTINATARIO_CLIENTE R"(
       NULL SEQUENCIAL_LOCAL_ENTREGA, NULL G_ENDERECO, NULL G_NUMERO, NULL G_COMPLEMENTO, NULL G_BAIRRO, NULL G_CEP,
       )" NFE_TOTAIS_ENTRADA R"(
       N.DESPESAS_ACESSORIAS V_OUTRO, N.VALOR_TOTAL V_NF,
       D.TIPO_FRETE, D.SEQUENCIAL_TRANSPORTADORA, NULL PLACA, NULL UF_PLACA,
       )" NFE_SOMA_ITENS_ENTRADA("QUANTIDADE") R"( QVOL,
       N.ESPECIE_VOLUME, N.PESO_LIQUIDO, N.PESO_BRUTO, PV.EXIBE_PESO_NFE_ENTRADA EXIBE_PESO, NULL NLACRE,
       NULL SEQUENCIAL_ROMANEIO, N.OBSERVACAO OBSERVACAO_FISCO, N.OBSERVACOES_ADICIONAIS INFCPL
  FROM NORIX_MAT.NOTA_ENTRADA N
  JOIN NORIX_VEN.DEVOLUCAO_CLIENTE D ON D.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA
  JOIN NORIX_VEN.TRANSPORTADORA TR ON TR.SEQUENCIAL_TRANSPORTADORA = D.SEQUENCIAL_TRANSPORTADORA
  JOIN NORIX_VEN.ENTIDADE ET ON ET.ID_ENTIDADE = TR.ID_ENTIDADE
  JOIN NORIX_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = D.CODIGO_CLIENTE
  JOIN NORIX_VEN.ENTIDADE EC ON EC.ID_ENTIDADE = CL.ID_ENTIDADE
)" NFE_PROPRIEDADE_AGRO("N.ID_PROPRIEDADE_RURAL") R"(  JOIN NORIX_FIN.CEP CEN ON CEN.CEP = CL.CEP
  JOIN NORIX_FIN.CIDADE CIN ON CIN.CODIGO_CIDADE = CEN.CODIGO_CIDADE
  LEFT JOIN NORIX_VEN.PARAMETROS PV ON PV.CODIGO_EMPRESA = N.CODIGO_EMPRESA
 WHERE N.SEQUENCIAL_NOTA_ENTRADA IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1)
   AND EXISTS (SELECT 1 FROM NORIX_MAT.TRIBUTACAO_ENTRADA TE WHERE TE.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA))";

// Describes a customer return even when its return record is missing, the case in which the strict
// joins of NF_DevolucaoSaida leave it out. The customer is the return's, or the note's own when
// there is no return; D has to be joined before C because C's condition reads it. Note 1234 of
// series 1 for customer 57 comes back as '000001234', '001' and '57 - ' with the name cut to 40
// characters. With no customer at all, only ' - ' is left of the recipient, since Oracle ignores
// null when joining text, and the row still appears.
inline constexpr const char* LocalizaDevolucaoSaida = NFE_LOCALIZA("NOTA_ENTRADA",
    "C.CODIGO_CLIENTE", "C.RAZAO_SOCIAL",
    "  LEFT JOIN NORIX_VEN.DEVOLUCAO_CLIENTE D ON D.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA\n"
    "  LEFT JOIN NORIX_FIN.CLIENTE C ON C.CODIGO_CLIENTE = NVL(D.CODIGO_CLIENTE, N.CODIGO_CLIENTE)\n");

// The outgoing notes a customer return gives back, each with its remark for the extra text.
inline constexpr const char* NF_ReferenciadasDevSaida = "/*PRG #8110*/\n" NFE_REFERENCIA_SAIDA R"(       'D' TIPO,
       ' Nota fiscal Nro. ' || S.NOTA_SAIDA || ' emitida em: ' || TO_CHAR(S.DATA_EMISSAO, 'DD/MM/YYYY') OBSERVACAO
  FROM NORIX_VEN.DEVOLUCAO_CLIENTE D
  JOIN NORIX_VEN.DEVOLUCAO_CLIENTE_NOTA DN ON DN.ID_DEVOLUCAO_CLIENTE = D.ID_DEVOLUCAO_CLIENTE
  JOIN NORIX_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = DN.SEQUENCIAL_NOTA_SAIDA
  JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = S.CODIGO_EMPRESA
  LEFT JOIN NORIX_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL
 WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA
 ORDER BY S.NOTA_SAIDA)";

// A sales invoice item's quantity (its weight for an item sold by weight), its total at the unit
// price and the discount of its percentage: the total is the quantity times the unit price, and
// the discount goes in its own field, as the authority checks them.
#define NFE_QUANTIDADE_ITEM_SAIDA(i) \
    "CASE WHEN NVL(" i ".TIPO_UNIDADE_MEDIDA, 'U') = 'U' THEN " i ".QUANTIDADE ELSE NVL(" i ".PESO, " i ".QUANTIDADE) END"
#define NFE_TOTAL_ITEM_SAIDA(i) "ROUND(" NFE_QUANTIDADE_ITEM_SAIDA(i) " * " i ".VALOR_UNITARIO, 2)"
#define NFE_DESCONTO_ITEM_SAIDA(i)                                                                                \
    "(" NFE_TOTAL_ITEM_SAIDA(i) " - ROUND(" NFE_QUANTIDADE_ITEM_SAIDA(i) " * (" i ".VALOR_UNITARIO - " i            \
    ".VALOR_UNITARIO * NVL(" i ".PERCENTUAL_DESCONTO, 0) / 100), 2))"
// The discounts of a sales invoice's items, summed for its totals.
#define NFE_DESCONTOS_ITENS_SAIDA                                                                                 \
    "NVL((SELECT SUM(" NFE_DESCONTO_ITEM_SAIDA("IX") ") FROM NORIX_VEN.ITEM_SAIDA_PRODUTO IX\n"                   \
    "          WHERE IX.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA), 0)"

// Sales invoices: the notes of key list 1 with their load, order category, customer and its
// entity and a tax line; in production a category that issues documents without fiscal value
// is left out.
inline constexpr const char* NF_Faturamento = R"(SELECT N.SEQUENCIAL_NOTA_SAIDA SEQUENCIAL_NOTA, N.ID_NOTA_FISCAL, N.NOTA_SAIDA NNF, N.CODIGO_EMPRESA,
       'S' TIPO_CHAVE, NORIX_VEN.CONCATENA_CFOP_SAIDA(N.SEQUENCIAL_NOTA_SAIDA) NATOP, NVL(CP.TIPO_CONDICAO, 0) INDPAG,
       '55' MODELO, N.SERIE, N.DATA_EMISSAO, R.DATA_SAIDA, '1' TPNF, '1' FINNFE,
       )" NFE_DESTINATARIO_CLIENTE R"(
       P.SEQUENCIAL_LOCAL_ENTREGA, LE.ENDERECO G_ENDERECO, LE.NUMERO G_NUMERO, LE.COMPLEMENTO G_COMPLEMENTO,
       LE.BAIRRO G_BAIRRO, LE.CEP G_CEP,
       )" NFE_IMPOSTOS_SAIDA R"(       N.TOTAL_PRODUTOS + )" NFE_DESCONTOS_ITENS_SAIDA R"( V_PROD, P.VALOR_FRETE V_FRETE,
       NVL(N.DESCONTO_VALOR, 0) + )" NFE_DESCONTOS_ITENS_SAIDA R"( V_DESC,
       N.DESPESAS_ACESSORIAS V_OUTRO, N.VALOR_TOTAL V_NF,
       N.TIPO_FRETE, R.SEQUENCIAL_TRANSPORTADORA, R.PLACA_VEICULO PLACA, TR.UF_PLACA,
       N.QUANTIDADE_VOLUMES QVOL, N.ESPECIE_VOLUMES ESPECIE_VOLUME, N.PESO_LIQUIDO, N.PESO_BRUTO, PV.EXIBE_PESO_NFE_SAIDA EXIBE_PESO,
       R.NUMERO_LACRE NLACRE, R.SEQUENCIAL_ROMANEIO, N.OBSERVACOES OBSERVACAO_FISCO,
       CASE WHEN CL.TIPO_PESSOA = 'E' THEN 'País destino: ' || CL.UF || '. ' END
       || 'Romaneio: ' || R.SEQUENCIAL_ROMANEIO || '. '
       || 'Nro pedido: ' || P.NUMERO_PEDIDO || '. '
       || CASE WHEN P.ORDEM_CARREGAMENTO IS NOT NULL THEN 'Seq.: ' || P.ORDEM_CARREGAMENTO || '. ' END
       || CASE WHEN TRIM(R.MOTORISTA) IS NOT NULL THEN 'Motorista: ' || TRIM(R.MOTORISTA) || '. ' END
       || CASE WHEN NVL(P.VALOR_FRETE, 0) > 0 AND NVL(PV.EXIBE_VALOR_FRETE_NFE, 1) <> 0
               THEN 'Valor frete: ' || )" NFE_VALOR_TEXTO("P.VALOR_FRETE") R"( || '. ' END
       || CASE WHEN NVL(C.CALCULA_ICMS_FRETE, 0) = 1 AND NVL(P.VALOR_FRETE, 0) > 0
               THEN ' Base Cálculo Frete: ' || )" NFE_VALOR_TEXTO("P.VALOR_FRETE") R"(
                    || ' Valor ICMS frete: ' || )" NFE_VALOR_TEXTO("ROUND(P.VALOR_FRETE * NVL(P.ALIQUOTA_ICMS_FRETE, 0) / 100, 2)") R"(
                    || ' Aliq.: ' || )" NFE_VALOR_TEXTO("NVL(P.ALIQUOTA_ICMS_FRETE, 0)") R"( || '. ' END
       || CASE WHEN R.NUMERO_LACRE IS NOT NULL THEN 'Nro lacre: ' || R.NUMERO_LACRE || '. ' END
       || CASE WHEN TRIM(N.OBSERVACOES_CORPO) IS NOT NULL THEN N.OBSERVACOES_CORPO || '. ' END
       || CASE WHEN NVL(C.VALIDA_SUFRAMA, 0) = 1 AND TRIM(CL.SUFRAMA) IS NOT NULL
                    AND CL.VALIDADE_SUFRAMA >= TRUNC(N.DATA_EMISSAO)
               THEN 'Cadastro SUFRAMA nro: ' || TRIM(CL.SUFRAMA) || ' Validade: '
                    || TO_CHAR(CL.VALIDADE_SUFRAMA, 'DD/MM/YYYY') || '. ' END
       || CASE WHEN NVL(PV.UTILIZA_SELO_FISCAL, 0) = 1 AND TRIM(N.SELO_FISCAL) IS NOT NULL
               THEN 'Esta NF-e acompanha selo fiscal nro. ' || TRIM(N.SELO_FISCAL) || '. ' END
       || CASE WHEN TRIM(P.OBSERVACAO_NOTA) IS NOT NULL THEN P.OBSERVACAO_NOTA || '. ' END INFCPL
  FROM NORIX_MAT.NOTA_SAIDA N
  JOIN NORIX_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO
  JOIN NORIX_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO
  JOIN NORIX_VEN.CATEGORIA_PEDIDO C ON C.SEQUENCIAL_CATEGORIA_PEDIDO = NVL(N.SEQUENCIAL_CATEGORIA_PEDIDO, P.SEQUENCIAL_CATEGORIA_PEDIDO)
  JOIN NORIX_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = N.CODIGO_CLIENTE
  JOIN NORIX_VEN.ENTIDADE EC ON EC.ID_ENTIDADE = CL.ID_ENTIDADE
)" NFE_PROPRIEDADE_AGRO("P.ID_PROPRIEDADE_RURAL") R"(  LEFT JOIN NORIX_VEN.CONDICAO_PAGAMENTO CP ON CP.SEQUENCIAL_CONDICAO_PAGAMENTO = P.SEQUENCIAL_CONDICAO_PAGAMENTO
  LEFT JOIN NORIX_VEN.LOCAL_ENTREGA LE ON LE.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA
  LEFT JOIN NORIX_VEN.TRANSPORTADORA TR ON TR.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA
  LEFT JOIN NORIX_VEN.PARAMETROS PV ON PV.CODIGO_EMPRESA = N.CODIGO_EMPRESA
 WHERE N.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1)
   AND NOT (NVL(PV.IDENTIFICACAO_AMBIENTE_NFE, 2) = 1 AND NVL(C.GERA_DOC_SEM_VALIDADE_FISCAL, 0) = 1)
   AND EXISTS (SELECT 1 FROM NORIX_FIS.TRIBUTACAO_SAIDA TS WHERE TS.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA))";

// Describes an outgoing note to a customer using the note and the customer alone. NF_Faturamento
// also demands an order, a load, a category and a tax line, so a note dropped for lack of one of
// them is still found here. The customer is an outer join for the same reason: without it the
// number and series still come back. The macro derives the table, the number column and the key
// SEQUENCIAL_NOTA_SAIDA from its first argument, and places the WHERE right after the join text,
// which therefore has to be complete and end with a line break.
inline constexpr const char* LocalizaSaidaCliente = NFE_LOCALIZA("NOTA_SAIDA",
    "C.CODIGO_CLIENTE", "C.RAZAO_SOCIAL",
    "  LEFT JOIN NORIX_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE\n");

// The products of a sales invoice; IPI only where the configuration recovers it. A unit price below
// the highest price of the product in the company's fiscal guideline price table is noted on the
// item.
inline constexpr const char* ItensFaturamento = R"(SELECT 1 ORIGEM, I.SEQUENCIAL_ITEM_SAIDA_PRODUTO ID,
               PR.CODIGO_PRODUTO CPROD,
               SUBSTR(TRIM(CASE WHEN CL.TIPO_PESSOA = 'E' THEN NVL(PR.DESCRICAO_EXPORTACAO, PR.DESCRICAO)
                                ELSE NVL(PR.DESCRICAO_FATURAMENTO, PR.DESCRICAO) END), 1, 110)
                 || ' (' || TO_CHAR(I.QUANTIDADE) || ')' XPROD,
               LPAD(REPLACE(CF.CODIGO_CLASSIFICACAO, '.', ''), 8, '0') NCM,
               I.CODIGO_NATUREZA_OPERACAO CFOP,
               NVL(TRIM(I.CODIGO_UNIDADE_MEDIDA), TRIM(PR.CODIGO_UNIDADE_MEDIDA)) UNIDADE,
               CASE WHEN NVL(I.TIPO_UNIDADE_MEDIDA, 'U') = 'U' THEN I.QUANTIDADE ELSE NVL(I.PESO, I.QUANTIDADE) END QTD,
               I.VALOR_UNITARIO VUNIT,
               )" NFE_TOTAL_ITEM_SAIDA("I") R"( VTOTAL,
               0 VFRETE, )" NFE_DESCONTO_ITEM_SAIDA("I") R"( VDESC,
               I.SITUACAO_TRIBUTARIA_ICMS CST_ICMS, I.BASE_ICMS BC_ICMS, I.ALIQUOTA_ICMS ALIQ_ICMS, I.REDUCAO_ICMS RED_BC,
               I.VALOR_ICMS V_ICMS, I.BASE_ICMS_ST BC_ST, I.ALIQUOTA_ICMS_ST ALIQ_ST, I.VALOR_ICMS_ST V_ST,
               CASE WHEN NVL(PV.RECUPERA_IPI, 0) = 1 THEN NVL(I.SITUACAO_TRIBUTARIA_IPI, '52') END CST_IPI,
               I.BASE_IPI BC_IPI, I.ALIQUOTA_IPI ALIQ_IPI, I.VALOR_IPI V_IPI,
               I.SITUACAO_TRIBUTARIA_PIS CST_PIS, I.BASE_ICMS BC_PIS, I.ALIQUOTA_PIS ALIQ_PIS, I.VALOR_PIS V_PIS,
               I.BASE_ICMS BC_COFINS, I.ALIQUOTA_COFINS ALIQ_COFINS, I.VALOR_COFINS V_COFINS,
               CASE WHEN I.VALOR_UNITARIO < PT.PRECO
                    THEN 'Pauta Fiscal: Prod.: ' || PR.CODIGO_PRODUTO || ' Valor Pauta: '
                         || TO_CHAR(PT.PRECO, 'FM999999999990.00') || '.' END INFADPROD
          FROM NORIX_VEN.ITEM_SAIDA_PRODUTO I
          JOIN NORIX_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = I.SEQUENCIAL_NOTA_SAIDA
          JOIN NORIX_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
          LEFT JOIN NORIX_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = N.CODIGO_CLIENTE
          LEFT JOIN NORIX_FIS.CLASSIFICACAO_FISCAL CF ON CF.ID_CLASSIFICACAO_FISCAL = PR.ID_CLASSIFICACAO_FISCAL
          LEFT JOIN NORIX_VEN.PARAMETROS PV ON PV.CODIGO_EMPRESA = N.CODIGO_EMPRESA
          LEFT JOIN (SELECT FP.CODIGO_EMPRESA, IP.SEQUENCIAL_PRODUTO,
                            MAX(GREATEST(NVL(IP.PRECO_MINIMO, 0), NVL(IP.PRECO_PROMOCAO, 0), NVL(IP.PRECO_LIBERADO, 0))) PRECO
                       FROM NORIX_FIN.PARAMETROS FP
                       JOIN NORIX_VEN.ITEM_PRECO IP ON IP.SEQUENCIAL_TABELA_PRECO = FP.TABELA_PAUTA
                      GROUP BY FP.CODIGO_EMPRESA, IP.SEQUENCIAL_PRODUTO) PT
                 ON PT.CODIGO_EMPRESA = N.CODIGO_EMPRESA AND PT.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
         WHERE I.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA)";

// The instalments of an outgoing note (Y records): its receivable titles, or its order's, sold
// through a representative whose commission is not made up by the representative; each value
// corrected by its index at the note's issue date, the discount the titles' percentages summed,
// the due date the original one where the collection species prints that.
inline constexpr const char* Titulo = R"(/*PRG #8110*/
SELECT TO_CHAR(:NFAT) NFAT,
       TO_CHAR(SUM(X.VALOR) OVER (), 'FM999999999999990.00') VORIG,
       CASE WHEN SUM(X.DESCONTO) OVER () = 0 THEN ' '
            ELSE TO_CHAR(ROUND(SUM(X.VALOR) OVER () * SUM(X.DESCONTO) OVER () / 100, 2), 'FM999999999999990.00') END VDESC,
       TO_CHAR(SUM(X.VALOR) OVER () - ROUND(SUM(X.VALOR) OVER () * SUM(X.DESCONTO) OVER () / 100, 2),
               'FM999999999999990.00') VLIQ,
       X.NUMERO_TITULO NDUP,
       TO_CHAR(X.VENCIMENTO, 'YYYY-MM-DD') DVENC,
       TO_CHAR(X.VALOR, 'FM999999999999990.00') VDUP
  FROM (SELECT T.NUMERO_TITULO, T.DATA_VENCIMENTO,
               ROUND(T.VALOR * NVL(NORIX_FIN.VALOR_INDICE(T.CODIGO_INDICE, N.DATA_EMISSAO), 1), 2) VALOR,
               NVL(T.PERCENTUAL_DESCONTO, 0) DESCONTO,
               CASE WHEN EC.VENCIMENTO_NFE = 'O' THEN NVL(T.DATA_VENCIMENTO_ORIGINAL, T.DATA_VENCIMENTO)
                    ELSE T.DATA_VENCIMENTO END VENCIMENTO
          FROM NORIX_FIN.TITULO_RECEBER T
          JOIN NORIX_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA
          JOIN NORIX_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = T.CODIGO_REPRESENTANTE
          LEFT JOIN NORIX_FIN.TIPO_COMISSAO TC ON TC.CODIGO_TIPO_COMISSAO = R.CODIGO_TIPO_COMISSAO
          LEFT JOIN NORIX_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA
         WHERE NVL(TC.COMPOSICAO, ' ') <> 'R'
           AND (T.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA
                OR T.SEQUENCIAL_TITULO_RECEBER IN
                   (SELECT RT.SEQUENCIAL_TITULO_RECEBER FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER RT
                     WHERE RT.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA
                        OR RT.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO))) X
 ORDER BY X.DATA_VENCIMENTO, X.NUMERO_TITULO)";

// Stand-alone outgoing notes: the notes of key list 1 with their order category and the
// recipient's postal code and city: the customer's, with an agribusiness issuer's order rural
// property as for sales invoices, or else a producer's rural property of the note.
inline constexpr const char* NF_Avulsa = R"(SELECT N.SEQUENCIAL_NOTA_SAIDA SEQUENCIAL_NOTA, N.ID_NOTA_FISCAL, N.NOTA_SAIDA NNF, N.CODIGO_EMPRESA,
       'S' TIPO_CHAVE, NORIX_VEN.CONCATENA_CFOP_SAIDA(N.SEQUENCIAL_NOTA_SAIDA) NATOP, NVL(CP.TIPO_CONDICAO, 0) INDPAG,
       '55' MODELO, N.SERIE, N.DATA_EMISSAO, N.DATA_EMISSAO DATA_SAIDA, '1' TPNF,
       CASE WHEN NVL(C.NOTA_COMPLEMENTO, 0) = 1 THEN '2' ELSE '1' END FINNFE,
       CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NULL THEN CL.RAZAO_SOCIAL ELSE EP.NOME END D_NOME,
       CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PR.INSCRICAO_ESTADUAL
            WHEN PRA.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PRA.INSCRICAO_ESTADUAL ELSE CL.INSCRICAO_ESTADUAL END D_IE,
       CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NULL THEN NVL(CL.TIPO_PESSOA, 'J') ELSE 'P' END D_TIPO_PESSOA,
       CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NULL THEN CL.CGC ELSE EP.CPF_CNPJ END D_DOC,
       CL.SUFRAMA D_SUFRAMA,
       CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PR.ENDERECO
            WHEN PRA.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PRA.ENDERECO ELSE CL.ENDERECO END D_ENDERECO,
       CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PR.NUMERO
            WHEN PRA.ID_PROPRIEDADE_RURAL IS NULL THEN CL.NUMERO END D_NUMERO,
       CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NULL AND PRA.ID_PROPRIEDADE_RURAL IS NULL THEN CL.COMPLEMENTO END D_COMPLEMENTO,
       CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NULL AND PRA.ID_PROPRIEDADE_RURAL IS NULL THEN CL.BAIRRO
            ELSE 'Sem bairro' END D_BAIRRO,
       CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PR.CEP ELSE NVL(PRA.CEP, CL.CEP) END D_CEP,
       CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PR.TELEFONE
            WHEN PRA.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PRA.TELEFONE ELSE CL.TELEFONE END D_FONE,
       '1058' D_CPAIS, 'BRASIL' D_XPAIS, CASE WHEN PRA.ID_PROPRIEDADE_RURAL IS NOT NULL THEN 'J' END D_TIPO_IE,
       NULL SEQUENCIAL_LOCAL_ENTREGA, NULL G_ENDERECO, NULL G_NUMERO, NULL G_COMPLEMENTO, NULL G_BAIRRO, NULL G_CEP,
       )" NFE_IMPOSTOS_SAIDA R"(       N.TOTAL_PRODUTOS V_PROD, N.FRETE V_FRETE, N.DESCONTO_VALOR V_DESC,
       N.DESPESAS_ACESSORIAS V_OUTRO, N.VALOR_TOTAL V_NF,
       N.TIPO_FRETE, N.SEQUENCIAL_TRANSPORTADORA, N.PLACA_VEICULO PLACA, N.UF_PLACA,
       N.QUANTIDADE_VOLUMES QVOL, N.ESPECIE_VOLUMES ESPECIE_VOLUME, N.PESO_LIQUIDO, N.PESO_BRUTO, PV.EXIBE_PESO_NFE_SAIDA EXIBE_PESO,
       NULL NLACRE, NULL SEQUENCIAL_ROMANEIO, N.OBSERVACOES OBSERVACAO_FISCO,
       CASE WHEN NVL(N.FRETE, 0) > 0 AND NVL(PV.EXIBE_VALOR_FRETE_NFE, 1) <> 0
            THEN 'Vlr frete: ' || )" NFE_VALOR_TEXTO("N.FRETE") R"( || '. ' END
       || CASE WHEN TRIM(N.OBSERVACOES_CORPO) IS NOT NULL THEN N.OBSERVACOES_CORPO || '. ' END
       || CASE WHEN TRIM(N.OBSERVACOES_ADICIONAIS) IS NOT NULL THEN N.OBSERVACOES_ADICIONAIS || '. ' END INFCPL
  FROM NORIX_MAT.NOTA_SAIDA N
  JOIN NORIX_VEN.CATEGORIA_PEDIDO C ON C.SEQUENCIAL_CATEGORIA_PEDIDO = N.SEQUENCIAL_CATEGORIA_PEDIDO
  JOIN NORIX_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = N.CODIGO_CLIENTE
  LEFT JOIN NORIX_VEN.PEDIDO PA ON PA.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO
)" NFE_PROPRIEDADE_AGRO("PA.ID_PROPRIEDADE_RURAL") R"(  LEFT JOIN NORIX_PEC.PROPRIEDADE_RURAL PR
    ON PR.ID_PROPRIEDADE_RURAL = N.ID_PROPRIEDADE_RURAL AND PRA.ID_PROPRIEDADE_RURAL IS NULL
  LEFT JOIN NORIX_VEN.ENTIDADE EP ON EP.ID_ENTIDADE = PR.ID_ENTIDADE
  JOIN NORIX_FIN.CEP CEN ON CEN.CEP = NVL(PR.CEP, NVL(PRA.CEP, CL.CEP))
  JOIN NORIX_FIN.CIDADE CIN ON CIN.CODIGO_CIDADE = CEN.CODIGO_CIDADE
  LEFT JOIN NORIX_VEN.CONDICAO_PAGAMENTO CP ON CP.SEQUENCIAL_CONDICAO_PAGAMENTO = N.SEQUENCIAL_CONDICAO_PAGAMENTO
  LEFT JOIN NORIX_VEN.PARAMETROS PV ON PV.CODIGO_EMPRESA = N.CODIGO_EMPRESA
 WHERE N.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1))";

// The lines of a stand-alone note.
inline constexpr const char* ItensAvulsa = R"(SELECT 1 ORIGEM, I.SEQUENCIAL_ITEM_NOTA_SERVICO ID,
               TO_CHAR(I.CODIGO_MATERIAL) CPROD,
               SUBSTR(TRIM(NVL(I.DESCRICAO, M.NOME)), 1, 120) XPROD,
               LPAD(REPLACE(CF.CODIGO_CLASSIFICACAO, '.', ''), 8, '0') NCM,
               I.CODIGO_NATUREZA_OPERACAO CFOP,
               NVL(TRIM(I.CODIGO_UNIDADE_MEDIDA), TRIM(M.CODIGO_UNIDADE_MEDIDA)) UNIDADE,
               I.QUANTIDADE QTD, I.VALOR_UNITARIO VUNIT, I.VALOR_TOTAL VTOTAL,
               0 VFRETE, 0 VDESC,
               I.CODIGO_SITUACAO_TRIBUTARIA CST_ICMS, I.BASE_CALCULO_ICMS BC_ICMS, I.ALIQUOTA_ICMS_NFE ALIQ_ICMS, 0 RED_BC,
               I.VALOR_ICMS_NFE V_ICMS, 0 BC_ST, 0 ALIQ_ST, 0 V_ST,
               NULL CST_IPI, 0 BC_IPI, 0 ALIQ_IPI, 0 V_IPI,
               I.SITUACAO_TRIBUTARIA_PIS CST_PIS, I.VALOR_TOTAL BC_PIS, I.ALIQUOTA_PERCENTUAL_PIS ALIQ_PIS,
               I.VALOR_PIS_NFE V_PIS, I.VALOR_TOTAL BC_COFINS, I.ALIQUOTA_PERCENTUAL_COFINS ALIQ_COFINS,
               I.VALOR_COFINS_NFE V_COFINS, NULL INFADPROD
          FROM NORIX_MAT.ITEM_NOTA_SERVICO I
          LEFT JOIN NORIX_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL
          LEFT JOIN NORIX_FIS.CLASSIFICACAO_FISCAL CF ON CF.ID_CLASSIFICACAO_FISCAL = M.ID_CLASSIFICACAO_FISCAL
         WHERE I.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA)";

// The note a stand-alone complement completes.
inline constexpr const char* NF_ReferenciadasAvulsa = "/*PRG #8110*/\n" NFE_REFERENCIA_SAIDA R"(       'C' TIPO,
       ' Nota fiscal Nro. ' || S.NOTA_SAIDA || ' emitida em: ' || TO_CHAR(S.DATA_EMISSAO, 'DD/MM/YYYY') OBSERVACAO
  FROM NORIX_MAT.NOTA_SAIDA N
  JOIN NORIX_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_COMPLEMENTADA
  JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = S.CODIGO_EMPRESA
  LEFT JOIN NORIX_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL
 WHERE N.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA)";

// Incoming notes of cattle purchases: the notes of key list 1 with their supplier's entity; the
// recipient's address is the rural property's, a foreign supplier's its own.
inline constexpr const char* NF_FaturamentoEntrada = R"(SELECT N.SEQUENCIAL_NOTA_ENTRADA SEQUENCIAL_NOTA, N.ID_NOTA_FISCAL, N.NOTA_ENTRADA NNF, N.CODIGO_EMPRESA,
       'EG' TIPO_CHAVE, NORIX_MAT.CONCATENA_CFOP_ENTRADA(N.SEQUENCIAL_NOTA_ENTRADA) NATOP,
       (SELECT CASE WHEN MAX(NVL(P.DIAS_PAGAMENTO, -1)) < 0 THEN 2
                    WHEN MAX(P.DIAS_PAGAMENTO) = 0 THEN 0 WHEN MIN(P.DIAS_PAGAMENTO) > 0 THEN 1 ELSE 2 END
          FROM NORIX_PEC.ACERTO_NOTA_FISCAL AN, NORIX_PEC.ACERTO A, NORIX_PEC.ORDEM_COMPRA_GADO_PAGAMENTO P
         WHERE AN.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND A.ID_ACERTO = AN.ID_ACERTO
           AND P.ID_ORDEM_COMPRA_GADO = A.ID_ORDEM_COMPRA_GADO) INDPAG,
       '55' MODELO, N.SERIE, N.DATA_EMISSAO, N.DATA_ENTRADA DATA_SAIDA, '0' TPNF, '1' FINNFE,
       EN.NOME D_NOME, NVL(PR.INSCRICAO_ESTADUAL, F.INSCRICAO_ESTADUAL) D_IE,
       CASE WHEN F.UF = 'EX' THEN 'E' ELSE NVL(F.TIPO_PESSOA, 'F') END D_TIPO_PESSOA, NVL(EN.CPF_CNPJ, F.CGC) D_DOC,
       NULL D_SUFRAMA,
       CASE WHEN F.UF = 'EX' OR PR.ID_PROPRIEDADE_RURAL IS NULL THEN F.ENDERECO ELSE PR.ENDERECO END D_ENDERECO,
       CASE WHEN F.UF = 'EX' OR PR.ID_PROPRIEDADE_RURAL IS NULL THEN F.NUMERO ELSE PR.NUMERO END D_NUMERO,
       NULL D_COMPLEMENTO,
       CASE WHEN F.UF = 'EX' OR PR.ID_PROPRIEDADE_RURAL IS NULL THEN F.BAIRRO ELSE 'Sem bairro' END D_BAIRRO,
       CASE WHEN F.UF = 'EX' OR PR.ID_PROPRIEDADE_RURAL IS NULL THEN F.CEP ELSE PR.CEP END D_CEP,
       CASE WHEN F.UF = 'EX' OR PR.ID_PROPRIEDADE_RURAL IS NULL THEN F.TELEFONE ELSE PR.TELEFONE END D_FONE,
       NULL D_CPAIS, NULL D_XPAIS, NULL D_TIPO_IE,
       NULL SEQUENCIAL_LOCAL_ENTREGA, NULL G_ENDERECO, NULL G_NUMERO, NULL G_COMPLEMENTO, NULL G_BAIRRO, NULL G_CEP,
)" NFE_TRIBUTO_ENTRADA("BASE_CALCULO", "1") R"( V_BC_ICMS, )" NFE_TRIBUTO_ENTRADA("IMPOSTO_CREDITADO", "1") R"( V_ICMS,
       0 V_BC_ST, 0 V_ST,
       N.VALOR_TOTAL - NVL(N.DESPESAS_ACESSORIAS, 0) V_PROD, 0 V_FRETE, 0 V_DESC, 0 V_IPI, 0 V_PIS, 0 V_COFINS,
       N.DESPESAS_ACESSORIAS V_OUTRO, N.VALOR_TOTAL V_NF,
       N.TIPO_FRETE, N.SEQUENCIAL_TRANSPORTADORA, N.PLACA_VEICULO PLACA, N.UF_PLACA,
       NULL QVOL, N.ESPECIE_VOLUME, N.PESO_LIQUIDO, N.PESO_BRUTO, PV.EXIBE_PESO_NFE_ENTRADA EXIBE_PESO, NULL NLACRE,
       NULL SEQUENCIAL_ROMANEIO, N.OBSERVACAO OBSERVACAO_FISCO,
       CASE WHEN TRIM(N.OBSERVACOES_ADICIONAIS) IS NOT NULL THEN N.OBSERVACOES_ADICIONAIS || '. ' END INFCPL
  FROM NORIX_MAT.NOTA_ENTRADA N
  JOIN NORIX_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR
  JOIN NORIX_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = F.ID_ENTIDADE
  LEFT JOIN NORIX_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = N.ID_PROPRIEDADE_RURAL
  LEFT JOIN NORIX_VEN.PARAMETROS PV ON PV.CODIGO_EMPRESA = N.CODIGO_EMPRESA
 WHERE N.SEQUENCIAL_NOTA_ENTRADA IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1))";

// The cattle of a purchase note by species, then its description lines, then the origin ICMS of
// the settlement as an accessory-cost line taxed at the highest rate of the producers' notes.
inline constexpr const char* ItensFaturamentoEntrada = R"(SELECT 1 ORIGEM, I.ID_ITEM_ESPECIE_NOTA ID,
               TO_CHAR(I.ID_ESPECIE) CPROD, SUBSTR(TRIM(I.DESCRICAO), 1, 120) XPROD, NULL NCM,
               I.CODIGO_NATUREZA_OPERACAO CFOP, I.CODIGO_UNIDADE_MEDIDA UNIDADE,
               I.QUANTIDADE QTD, I.VALOR_UNITARIO VUNIT, I.VALOR_TOTAL VTOTAL, 0 VFRETE, 0 VDESC,
               I.SITUACAO_TRIBUTARIA_ICMS CST_ICMS, CASE WHEN NVL(I.ALIQUOTA_ICMS, 0) > 0 THEN I.VALOR_TOTAL END BC_ICMS,
               I.ALIQUOTA_ICMS ALIQ_ICMS, 0 RED_BC, ROUND(I.VALOR_TOTAL * NVL(I.ALIQUOTA_ICMS, 0) / 100, 2) V_ICMS,
               0 BC_ST, 0 ALIQ_ST, 0 V_ST, NULL CST_IPI, 0 BC_IPI, 0 ALIQ_IPI, 0 V_IPI,
               '07' CST_PIS, 0 BC_PIS, 0 ALIQ_PIS, 0 V_PIS, 0 BC_COFINS, 0 ALIQ_COFINS, 0 V_COFINS, NULL INFADPROD
          FROM NORIX_PEC.ITEM_ESPECIE_NOTA I
         WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA
        UNION ALL
        SELECT 2 ORIGEM, ROWNUM ID, 'DESC' CPROD, SUBSTR(TRIM(D.DESCRICAO), 1, 120) XPROD, NULL NCM,
               (SELECT MAX(T.CODIGO_NATUREZA_OPERACAO) FROM NORIX_MAT.TRIBUTACAO_ENTRADA T
                 WHERE T.SEQUENCIAL_NOTA_ENTRADA = D.SEQUENCIAL_NOTA_ENTRADA) CFOP,
               D.CODIGO_UNIDADE_MEDIDA UNIDADE, D.PESO QTD, D.VALOR_UNITARIO VUNIT, D.VALOR_TOTAL VTOTAL, 0 VFRETE,
               0 VDESC, '040' CST_ICMS, 0 BC_ICMS, D.ALIQUOTA_ICMS ALIQ_ICMS, 0 RED_BC, 0 V_ICMS, 0 BC_ST, 0 ALIQ_ST,
               0 V_ST, NULL CST_IPI, 0 BC_IPI, 0 ALIQ_IPI, 0 V_IPI,
               '07' CST_PIS, 0 BC_PIS, 0 ALIQ_PIS, 0 V_PIS, 0 BC_COFINS, 0 ALIQ_COFINS, 0 V_COFINS, NULL INFADPROD
          FROM NORIX_PEC.ITEM_DESCRICAO_NOTA D
         WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA AND D.DESCRICAO IS NOT NULL
        UNION ALL
        SELECT 3 ORIGEM, 1 ID,
               'CFOP' || LPAD((SELECT MAX(T.CODIGO_NATUREZA_OPERACAO) FROM NORIX_MAT.TRIBUTACAO_ENTRADA T
                                WHERE T.SEQUENCIAL_NOTA_ENTRADA = AN.SEQUENCIAL_NOTA_ENTRADA), 4, '0') CPROD,
               'DESPESAS ACESSORIAS-ADICIONAL DE CUSTO' XPROD, NULL NCM,
               (SELECT MAX(T.CODIGO_NATUREZA_OPERACAO) FROM NORIX_MAT.TRIBUTACAO_ENTRADA T
                 WHERE T.SEQUENCIAL_NOTA_ENTRADA = AN.SEQUENCIAL_NOTA_ENTRADA) CFOP,
               'UN' UNIDADE, 1 QTD, A.VALOR_ICMS_ORIGEM VUNIT, A.VALOR_ICMS_ORIGEM VTOTAL, 0 VFRETE, 0 VDESC,
               '000' CST_ICMS, A.VALOR_ICMS_ORIGEM BC_ICMS,
               (SELECT MAX(I2.ALIQUOTA_ICMS) FROM NORIX_PEC.ACERTO_NOTA_FISCAL P2, NORIX_PEC.ITEM_ESPECIE_NOTA I2
                 WHERE P2.ID_ACERTO = A.ID_ACERTO AND P2.TIPO_NOTA = 'P'
                   AND I2.SEQUENCIAL_NOTA_ENTRADA = P2.SEQUENCIAL_NOTA_ENTRADA) ALIQ_ICMS, 0 RED_BC,
               ROUND(A.VALOR_ICMS_ORIGEM * NVL((SELECT MAX(I2.ALIQUOTA_ICMS) FROM NORIX_PEC.ACERTO_NOTA_FISCAL P2,
                                                      NORIX_PEC.ITEM_ESPECIE_NOTA I2
                                                WHERE P2.ID_ACERTO = A.ID_ACERTO AND P2.TIPO_NOTA = 'P'
                                                  AND I2.SEQUENCIAL_NOTA_ENTRADA = P2.SEQUENCIAL_NOTA_ENTRADA), 0) / 100, 2)
                   V_ICMS,
               0 BC_ST, 0 ALIQ_ST, 0 V_ST, '02' CST_IPI, 0 BC_IPI, 0 ALIQ_IPI, 0 V_IPI,
               '07' CST_PIS, 0 BC_PIS, 0 ALIQ_PIS, 0 V_PIS, 0 BC_COFINS, 0 ALIQ_COFINS, 0 V_COFINS, NULL INFADPROD
          FROM NORIX_PEC.ACERTO_NOTA_FISCAL AN
          JOIN NORIX_PEC.ACERTO A ON A.ID_ACERTO = AN.ID_ACERTO
         WHERE AN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA AND AN.TIPO_NOTA = 'F' AND NVL(A.VALOR_ICMS_ORIGEM, 0) > 0)";

// Incoming notes of cooperative members: the notes of key list 1 with the entity of their
// supplier or customer, the postal code and city of the member's property (else of the supplier
// or customer) and their entry category; a property with a CNPJ makes the member a legal person.
inline constexpr const char* NF_Cooperados = NFE_IDENTIFICACAO_ENTRADA("M.CODIGO") R"(
       SUBSTR(EN.NOME, 1, 60) D_NOME,
       CASE WHEN PC.ID_PROPRIEDADE IS NULL THEN NVL(F.INSCRICAO_ESTADUAL, CL.INSCRICAO_ESTADUAL)
            ELSE PC.INSCRICAO_ESTADUAL END D_IE,
       CASE WHEN TRIM(PC.CNPJ) IS NOT NULL THEN 'J' ELSE NVL(F.TIPO_PESSOA, CL.TIPO_PESSOA) END D_TIPO_PESSOA,
       NVL(TRIM(PC.CNPJ), NVL(EN.CPF_CNPJ, NVL(F.CGC, CL.CGC))) D_DOC, NULL D_SUFRAMA,
       CASE WHEN PC.ID_PROPRIEDADE IS NULL THEN NVL(F.ENDERECO, CL.ENDERECO) ELSE PC.ENDERECO END D_ENDERECO,
       CASE WHEN PC.ID_PROPRIEDADE IS NULL THEN NVL(F.NUMERO, CL.NUMERO) ELSE PC.NUMERO END D_NUMERO,
       CASE WHEN PC.ID_PROPRIEDADE IS NULL THEN NVL(F.COMPLEMENTO, CL.COMPLEMENTO) END D_COMPLEMENTO,
       CASE WHEN PC.ID_PROPRIEDADE IS NULL THEN NVL(F.BAIRRO, CL.BAIRRO) ELSE PC.BAIRRO END D_BAIRRO,
       CEN.CEP D_CEP,
       CASE WHEN PC.ID_PROPRIEDADE IS NULL THEN NVL(F.TELEFONE, CL.TELEFONE) ELSE PC.TELEFONE END D_FONE,
       NULL D_CPAIS, NULL D_XPAIS, NULL D_TIPO_IE,
       NULL SEQUENCIAL_LOCAL_ENTREGA, NULL G_ENDERECO, NULL G_NUMERO, NULL G_COMPLEMENTO, NULL G_BAIRRO, NULL G_CEP,
       )" NFE_ENTRADA_POR_CATEGORIA("NULL", "NULL") R"(
  LEFT JOIN NORIX_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR
  LEFT JOIN NORIX_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = N.CODIGO_CLIENTE
  JOIN NORIX_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = NVL(F.ID_ENTIDADE, CL.ID_ENTIDADE)
  LEFT JOIN (SELECT R.SEQUENCIAL_NOTA_ENTRADA, MAX(R.ID_PROPRIEDADE) ID_PROPRIEDADE FROM NORIX_COOP.RECEBIMENTO R
              GROUP BY R.SEQUENCIAL_NOTA_ENTRADA) RC ON RC.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA
  LEFT JOIN NORIX_COOP.PROPRIEDADE PC ON PC.ID_PROPRIEDADE = RC.ID_PROPRIEDADE
  JOIN NORIX_FIN.CEP CEN ON CEN.CEP = NVL(PC.CEP, NVL(F.CEP, CL.CEP))
  JOIN NORIX_FIN.CIDADE CIN ON CIN.CODIGO_CIDADE = CEN.CODIGO_CIDADE
  LEFT JOIN NORIX_VEN.PARAMETROS PV ON PV.CODIGO_EMPRESA = N.CODIGO_EMPRESA
 WHERE N.SEQUENCIAL_NOTA_ENTRADA IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1))";

// A member's milk is neither taxed by ICMS nor IPI, PIS or COFINS.
#define NFE_IMPOSTOS_COOPERADO                                                                                    \
    "'040' CST_ICMS, 0 BC_ICMS, 0 ALIQ_ICMS, 0 RED_BC, 0 V_ICMS, 0 BC_ST, 0 ALIQ_ST, 0 V_ST,\n"                  \
    "               '52' CST_IPI, 0 BC_IPI, 0 ALIQ_IPI, 0 V_IPI,\n"                                               \
    "               '07' CST_PIS, 0 BC_PIS, 0 ALIQ_PIS, 0 V_PIS, 0 BC_COFINS, 0 ALIQ_COFINS, 0 V_COFINS,\n"                 \
    "               NULL INFADPROD\n"
// The milk types of a member's note that notes show, with their receipts' lines.
#define NFE_RECEBIMENTOS_COOPERADO                                                                                \
    "          FROM NORIX_COOP.RECEBIMENTO R\n"                                                                   \
    "          JOIN NORIX_COOP.ITEM_RECEBIMENTO I ON I.ID_RECEBIMENTO = R.ID_RECEBIMENTO\n"                         \
    "          JOIN NORIX_COOP.TIPO_LEITE T ON T.ID_TIPO_LEITE = I.ID_TIPO_LEITE\n"

// The milk received from the member, by milk type and price in the invoiced unit, then what the
// receipts are made up of besides, by material and price.
inline constexpr const char* ItensCooperados = R"(SELECT 1 ORIGEM, MIN(I.ID_ITEM_RECEBIMENTO) ID,
               TO_CHAR(T.CODIGO_MATERIAL) CPROD,
               SUBSTR(TRIM(NVL(M.NOME, T.DESCRICAO)), 1, 120) XPROD,
               LPAD(REPLACE(CF.CODIGO_CLASSIFICACAO, '.', ''), 8, '0') NCM,
               MAX(I.CODIGO_NATUREZA_OPERACAO) CFOP,
               NVL(TRIM(T.CODIGO_UNIDADE_MEDIDA), TRIM(M.CODIGO_UNIDADE_MEDIDA)) UNIDADE,
               SUM(I.QUANTIDADE * NVL(T.FATOR_CONVERSAO, 1)) QTD, I.VALOR_UNITARIO VUNIT,
               ROUND(SUM(I.QUANTIDADE * NVL(T.FATOR_CONVERSAO, 1)) * I.VALOR_UNITARIO, 2) VTOTAL, 0 VFRETE, 0 VDESC,
               )" NFE_IMPOSTOS_COOPERADO NFE_RECEBIMENTOS_COOPERADO R"(          LEFT JOIN NORIX_MAT.MATERIAL M ON M.CODIGO_MATERIAL = T.CODIGO_MATERIAL
          LEFT JOIN NORIX_FIS.CLASSIFICACAO_FISCAL CF ON CF.ID_CLASSIFICACAO_FISCAL = M.ID_CLASSIFICACAO_FISCAL
         WHERE R.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA AND NVL(T.IMPRIME_NOTA, 1) = 1
         GROUP BY T.ID_TIPO_LEITE, I.VALOR_UNITARIO, T.CODIGO_MATERIAL, M.NOME, T.DESCRICAO, CF.CODIGO_CLASSIFICACAO,
                  T.CODIGO_UNIDADE_MEDIDA, M.CODIGO_UNIDADE_MEDIDA
        UNION ALL
        SELECT 2 ORIGEM, MIN(C.ID_ITEM_RECEBIMENTO_COMPOSICAO) ID,
               TO_CHAR(C.CODIGO_MATERIAL) CPROD,
               SUBSTR(TRIM(NVL(C.DESCRICAO, M.NOME)), 1, 120) XPROD,
               LPAD(REPLACE(CF.CODIGO_CLASSIFICACAO, '.', ''), 8, '0') NCM,
               MAX(NVL(C.CODIGO_NATUREZA_OPERACAO, I.CODIGO_NATUREZA_OPERACAO)) CFOP,
               NVL(TRIM(C.CODIGO_UNIDADE_MEDIDA), TRIM(M.CODIGO_UNIDADE_MEDIDA)) UNIDADE,
               SUM(C.QUANTIDADE) QTD, C.VALOR_UNITARIO VUNIT,
               ROUND(SUM(C.QUANTIDADE) * C.VALOR_UNITARIO, 2) VTOTAL, 0 VFRETE, 0 VDESC,
               )" NFE_IMPOSTOS_COOPERADO NFE_RECEBIMENTOS_COOPERADO R"(          JOIN NORIX_COOP.ITEM_RECEBIMENTO_COMPOSICAO C ON C.ID_ITEM_RECEBIMENTO = I.ID_ITEM_RECEBIMENTO
          LEFT JOIN NORIX_MAT.MATERIAL M ON M.CODIGO_MATERIAL = C.CODIGO_MATERIAL
          LEFT JOIN NORIX_FIS.CLASSIFICACAO_FISCAL CF ON CF.ID_CLASSIFICACAO_FISCAL = M.ID_CLASSIFICACAO_FISCAL
         WHERE R.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA AND NVL(T.IMPRIME_NOTA, 1) = 1
         GROUP BY C.CODIGO_MATERIAL, C.VALOR_UNITARIO, C.DESCRICAO, M.NOME, CF.CODIGO_CLASSIFICACAO,
                  C.CODIGO_UNIDADE_MEDIDA, M.CODIGO_UNIDADE_MEDIDA)";

// Describes an incoming note by its supplier. The supplier's own name is preferred, and its
// entity's name is used when that is null; the entity is reached through the supplier, so F must
// be joined before EN. Both joins are outer ones, whereas NF_EntradaSuprimento requires supplier,
// entity, postal code and city, so a note it left out because one of these is missing still gets a
// row here. The code is converted to text before the macro joins it to the name, which is cut to
// 40 characters. A note with no supplier shows its number and series with an empty recipient.
inline constexpr const char* LocalizaEntradaFornecedor = NFE_LOCALIZA("NOTA_ENTRADA",
    "NVL(TO_CHAR(F.CODIGO_FORNECEDOR), TO_CHAR(EN.CODIGO_ENTIDADE))", "NVL(F.RAZAO_SOCIAL, EN.NOME)",
    "  LEFT JOIN NORIX_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR\n"
    "  LEFT JOIN NORIX_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = F.ID_ENTIDADE\n");

// The lines of an incoming note (supply notes, customer returns): details or the material's name.
inline constexpr const char* ItensEntrada = R"(SELECT 1 ORIGEM, I.SEQUENCIAL_ITEM_ENTRADA ID,
               TO_CHAR(I.CODIGO_MATERIAL) CPROD,
               SUBSTR(TRIM(NVL(I.DETALHES, M.NOME)), 1, 120) XPROD,
               LPAD(REPLACE(CF.CODIGO_CLASSIFICACAO, '.', ''), 8, '0') NCM,
               I.CODIGO_NATUREZA_OPERACAO CFOP,
               NVL(TRIM(I.CODIGO_UNIDADE_MEDIDA), TRIM(M.CODIGO_UNIDADE_MEDIDA)) UNIDADE,
               I.QUANTIDADE QTD, I.VALOR_UNITARIO_ITEM VUNIT, I.VALOR_TOTAL VTOTAL,
               I.VALOR_FRETE VFRETE, I.VALOR_DESCONTO VDESC,
               I.CODIGO_SITUACAO_TRIBUTARIA CST_ICMS,
               CASE WHEN NVL(I.ICMS, 0) > 0 THEN ROUND(I.VALOR_TOTAL - I.VALOR_TOTAL * NVL(I.REDUCAO_ICMS, 0) / 100, 2) END BC_ICMS,
               I.ICMS ALIQ_ICMS, I.REDUCAO_ICMS RED_BC,
               ROUND((I.VALOR_TOTAL - I.VALOR_TOTAL * NVL(I.REDUCAO_ICMS, 0) / 100) * NVL(I.ICMS, 0) / 100, 2) V_ICMS,
               0 BC_ST, 0 ALIQ_ST, 0 V_ST,
               I.SITUACAO_TRIBUTARIA_IPI CST_IPI, CASE WHEN NVL(I.VALOR_IPI, 0) > 0 THEN I.VALOR_TOTAL END BC_IPI,
               I.IPI ALIQ_IPI, I.VALOR_IPI V_IPI,
               I.SITUACAO_TRIBUTARIA_PIS CST_PIS, I.VALOR_TOTAL BC_PIS, I.ALIQUOTA_PIS ALIQ_PIS, I.VALOR_PIS V_PIS,
               I.VALOR_TOTAL BC_COFINS, I.ALIQUOTA_COFINS ALIQ_COFINS, I.VALOR_COFINS V_COFINS, NULL INFADPROD
          FROM NORIX_MAT.ITEM_ENTRADA I
          JOIN NORIX_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL
          LEFT JOIN NORIX_FIS.CLASSIFICACAO_FISCAL CF ON CF.ID_CLASSIFICACAO_FISCAL = M.ID_CLASSIFICACAO_FISCAL
         WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA)";

// One row per incoming note text, as for the outgoing ones.
inline constexpr const char* GravaTextoEntrada =
    NFE_GRAVA_TEXTO("NORIX_MAT.ARQUIVO_TEXTO_NFE_ENTRADA", "SEQUENCIAL_NOTA_ENTRADA");

// The remark of the ICMS group `grupo` for the order category `categoria` and the state region of
// the party whose state is `uf`.
#define NFE_GRUPO_ICMS(grupo, categoria, uf)                                                                     \
    "  JOIN NORIX_MAT.ESTADO UF ON UF.UF = " uf "\n"                                                            \
    "  JOIN NORIX_FIS.GRUPO_ICMS_CATEGORIA G ON G.ID_GRUPO_ICMS = " grupo "\n"                                  \
    "                                       AND G.SEQUENCIAL_CATEGORIA_PEDIDO = " categoria "\n"               \
    "                                       AND G.CODIGO_REGIAO_UF = UF.CODIGO_REGIAO_UF\n"

// Extra text of the additional information, by kind, in this order: for a sale to a public body
// the ICMS it is given; for sales and stand-alone notes a line per debited ICMS, PIS or COFINS tax
// line (not for categories that compute ICMS on freight or are flagged as such); the distinct
// remarks of the ICMS groups of the goods' products for the note's category and the state region
// of the customer (of the supplier for a return of purchased goods, of the returned notes'
// categories for a customer return); for a cattle purchase the remark of the cattle parameters'
// ICMS group for their operation (in or out of the state).
inline constexpr const char* InfCpl = "/*PRG #8110*/\n"
"SELECT 1 ORDEM, 0 CHAVE,\n"
"       'VALOR DO ICMS DESCONTADO R$ '\n"
"       || TRANSLATE(TO_CHAR(SUM(ROUND((I.BASE_ICMS - I.BASE_ICMS * NVL(I.REDUCAO_ICMS, 0) / 100)\n"
"                                      * NVL(I.ALIQUOTA_ICMS, 0) / 100, 2)), 'FM999999999990.00'), '.', ',') OBSERVACAO\n"
"  FROM NORIX_MAT.NOTA_SAIDA N\n"
"  JOIN NORIX_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO\n"
"  JOIN NORIX_VEN.CATEGORIA_PEDIDO C\n"
"    ON C.SEQUENCIAL_CATEGORIA_PEDIDO = NVL(N.SEQUENCIAL_CATEGORIA_PEDIDO, P.SEQUENCIAL_CATEGORIA_PEDIDO)\n"
"  JOIN NORIX_VEN.ITEM_SAIDA_PRODUTO I ON I.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA\n"
" WHERE :TPNF = 'F'\n"
"   AND N.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA\n"
"   AND NVL(C.VENDA_ORGAO_PUBLICO, 0) = 1\n"
"HAVING COUNT(*) > 0\n"
"UNION\n"
"SELECT 2 ORDEM, T.SEQUENCIAL_TRIBUTACAO_SAIDA CHAVE,\n"
"       'Nat. Op.: ' || T.CODIGO_NATUREZA_OPERACAO || ' Base Calc. Prod.: ' || " NFE_VALOR_TEXTO("T.BASE_CALCULO") "\n"
"       || ' Valor ' || DECODE(T.CODIGO_TIPO_IMPOSTO, 1, 'ICMS', 3, 'PIS', 'COFINS') || ' Prod.: '\n"
"       || " NFE_VALOR_TEXTO("T.IMPOSTO_DEBITADO") " || ' Aliq.: ' || " NFE_VALOR_TEXTO("T.ALIQUOTA") "\n"
"       || CASE WHEN TRIM(T.OBSERVACOES) IS NOT NULL THEN ' ' || SUBSTR(TRIM(T.OBSERVACOES), 1, 20) END || '; '\n"
"  FROM NORIX_MAT.NOTA_SAIDA N\n"
"  LEFT JOIN NORIX_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO\n"
"  JOIN NORIX_VEN.CATEGORIA_PEDIDO C\n"
"    ON C.SEQUENCIAL_CATEGORIA_PEDIDO = NVL(N.SEQUENCIAL_CATEGORIA_PEDIDO, P.SEQUENCIAL_CATEGORIA_PEDIDO)\n"
"  JOIN NORIX_FIS.TRIBUTACAO_SAIDA T ON T.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA\n"
" WHERE :TPNF IN ('F', 'A')\n"
"   AND N.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA\n"
"   AND T.CODIGO_TIPO_IMPOSTO IN (1, 3, 4)\n"
"   AND NVL(T.IMPOSTO_DEBITADO, 0) > 0\n"
"   AND NVL(C.CALCULA_ICMS_FRETE, 0) = 0\n"
"   AND NVL(C.CATEGORIA_SEROSA, 0) = 0\n"
"UNION\n"
"SELECT 3 ORDEM, 0 CHAVE, G.OBSERVACAO\n"
"  FROM NORIX_MAT.NOTA_SAIDA N\n"
"  LEFT JOIN NORIX_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO\n"
"  JOIN NORIX_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = N.CODIGO_CLIENTE\n"
"  JOIN (SELECT IV.SEQUENCIAL_NOTA_SAIDA, PD.ID_GRUPO_ICMS\n"
"          FROM NORIX_VEN.ITEM_SAIDA_PRODUTO IV JOIN NORIX_VEN.PRODUTO PD ON PD.SEQUENCIAL_PRODUTO = IV.SEQUENCIAL_PRODUTO\n"
"        UNION\n"
"        SELECT IA.SEQUENCIAL_NOTA_SAIDA, PD.ID_GRUPO_ICMS\n"
"          FROM NORIX_MAT.ITEM_NOTA_SERVICO IA JOIN NORIX_VEN.PRODUTO PD ON PD.CODIGO_MATERIAL = IA.CODIGO_MATERIAL) PI\n"
"    ON PI.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA\n"
NFE_GRUPO_ICMS("PI.ID_GRUPO_ICMS", "NVL(N.SEQUENCIAL_CATEGORIA_PEDIDO, P.SEQUENCIAL_CATEGORIA_PEDIDO)", "CL.UF")
" WHERE :TPNF IN ('F', 'A')\n"
"   AND N.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA\n"
"   AND TRIM(G.OBSERVACAO) IS NOT NULL\n"
"UNION\n"
"SELECT 3 ORDEM, 0 CHAVE, G.OBSERVACAO\n"
"  FROM NORIX_MAT.NOTA_DEVOLUCAO D\n"
"  JOIN NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO EN ON EN.ID_NOTA_DEVOLUCAO = D.ID_NOTA_DEVOLUCAO\n"
"  JOIN NORIX_MAT.ITEM_NOTA_DEVOLUCAO I ON I.ID_ENTRADA_NOTA_DEVOLUCAO = EN.ID_ENTRADA_NOTA_DEVOLUCAO\n"
"  JOIN NORIX_VEN.PRODUTO PD ON PD.CODIGO_MATERIAL = I.CODIGO_MATERIAL\n"
"  JOIN NORIX_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = D.CODIGO_FORNECEDOR\n"
NFE_GRUPO_ICMS("PD.ID_GRUPO_ICMS", "D.SEQUENCIAL_CATEGORIA_PEDIDO", "F.UF")
" WHERE :TPNF = 'DE'\n"
"   AND D.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA\n"
"   AND TRIM(G.OBSERVACAO) IS NOT NULL\n"
"UNION\n"
"SELECT 4 ORDEM, 0 CHAVE, IG.OBSERVACAO\n"
"  FROM NORIX_MAT.NOTA_ENTRADA N\n"
"  JOIN NORIX_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR\n"
"  JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"
"  JOIN NORIX_PEC.PARAMETROS PP ON PP.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
"  JOIN NORIX_VEN.ITEM_GRUPO_ICMS IG\n"
"    ON IG.SEQUENCIAL_GRUPO_ICMS = PP.SEQUENCIAL_GRUPO_ICMS\n"
"   AND IG.CODIGO_NATUREZA_OPERACAO = CASE WHEN F.UF = E.UF THEN PP.NATUREZA_DENTRO_ESTADO\n"
"                                          ELSE PP.NATUREZA_FORA_ESTADO END\n"
" WHERE :TPNF = 'FE'\n"
"   AND N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA\n"
"   AND TRIM(IG.OBSERVACAO) IS NOT NULL\n"
"UNION\n"
"SELECT 5 ORDEM, 0 CHAVE, G.OBSERVACAO\n"
"  FROM NORIX_VEN.DEVOLUCAO_CLIENTE D\n"
"  JOIN NORIX_VEN.DEVOLUCAO_CLIENTE_NOTA DN ON DN.ID_DEVOLUCAO_CLIENTE = D.ID_DEVOLUCAO_CLIENTE\n"
"  JOIN NORIX_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = DN.SEQUENCIAL_NOTA_SAIDA\n"
"  JOIN NORIX_MAT.ITEM_ENTRADA I ON I.SEQUENCIAL_NOTA_ENTRADA = D.SEQUENCIAL_NOTA_ENTRADA\n"
"  JOIN NORIX_VEN.PRODUTO PD ON PD.CODIGO_MATERIAL = I.CODIGO_MATERIAL\n"
"  JOIN NORIX_FIN.CLIENTE C ON C.CODIGO_CLIENTE = D.CODIGO_CLIENTE\n"
NFE_GRUPO_ICMS("PD.ID_GRUPO_ICMS", "S.SEQUENCIAL_CATEGORIA_PEDIDO", "C.UF")
" WHERE :TPNF = 'DS'\n"
"   AND D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA\n"
"   AND TRIM(G.OBSERVACAO) IS NOT NULL\n"
" ORDER BY 1, 2, 3";

// The issuer's name and federal inspection number, for the sentence of the goods it produced.
inline constexpr const char* EmpresaSif = R"(/*PRG #8110*/
SELECT RAZAO_SOCIAL, SIF FROM NORIX_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA)";

// A cattle purchase note: the total of the producers' notes of its settlement.
inline constexpr const char* TotalNFP = "/*PRG #8110*/\n"
"SELECT MAX(AN.ID_ACERTO) ID_ACERTO, 'Total NFP.: ' || " NFE_VALOR_TEXTO("SUM(NP.VALOR_TOTAL)") " || ';' OBSERVACAO\n"
"  FROM NORIX_PEC.ACERTO_NOTA_FISCAL AN\n"
"  JOIN NORIX_PEC.ACERTO_NOTA_FISCAL P ON P.ID_ACERTO = AN.ID_ACERTO AND P.TIPO_NOTA = 'P'\n"
"  JOIN NORIX_PEC.ITEM_ESPECIE_NOTA NP ON NP.SEQUENCIAL_NOTA_ENTRADA = P.SEQUENCIAL_NOTA_ENTRADA\n"
" WHERE AN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA\n"
"HAVING COUNT(*) > 0";

// The instalments of the producers' notes of a settlement, by due date.
inline constexpr const char* NPR = "/*PRG #8110*/\n"
"SELECT ' Vlr.: ' || " NFE_VALOR_TEXTO("N.VALOR") " || ' Venc.: ' || TO_CHAR(N.DATA_VENCIMENTO, 'DD/MM/YYYY') || ';' OBSERVACAO\n"
"  FROM NORIX_PEC.ACERTO_NPR N\n"
" WHERE N.ID_ACERTO = :ID_ACERTO\n"
" ORDER BY N.DATA_VENCIMENTO, N.PARCELA";

// An anonymous PL/SQL block, so it keeps its final semicolon, unlike the plain selects here. It
// counts the note's rows first: at 0 it inserts one, otherwise it replaces the text, so exporting
// a note twice leaves one row with the second text. The creation date and user are also
// overwritten and therefore tell of the latest export, not the first. The block commits by itself,
// which also makes permanent whatever else the session had pending, so the caller cannot roll this
// back afterwards. It needs :SEQUENCIAL_NOTA and :NFE, each used at more than one place in the
// block.
inline constexpr const char* GravaTextoSaida = NFE_GRAVA_TEXTO("NORIX_MAT.ARQUIVO_TEXTO_NFE", "SEQUENCIAL_NOTA_SAIDA");

// Conference print: the NF-e data of the notes of key list 2, their items and instalments.
inline constexpr const char* Relatorio = R"(/*PRG #8110*/
SELECT V.*,
       DECODE(V.TIPO_DOCUMENTO, 0, 2, 1) TIPO_NOTA,
       TO_CHAR(V.ID_NOTA_FISCAL, 'FM00000000') NOTA_SAIDA,
       'FONE: ' || V.TELEFONE_EMITENTE FONE_EMITENTE,
       NORIX.FORMATA_CNPJ(V.CNPJ_EMIT) CNPJ_EMITENTE,
       NORIX.FORMATA_CNPJ(V.CPF_CNPJ_TRANS) CPF_CNPJ_TRANSPORTADORA,
       NORIX.FORMATA_CNPJ(V.CNPJ_CPF_DEST) CNPJ_CPF_DESTINATARIO,
       V.CEP_EMITENTE || ' ' || V.MUNICIPIO_EMITENTE || ' ' || V.UF_EMITENTE ENDERECO_MUNICIPIO,
       V.LOGRADOURO_EMITENTE || ' ' || V.NUMERO_EMITENTE || ' ' || V.BAIRRO_EMITENTE ENDERECO_REMETENTE,
       V.LOGRADOURO_DEST || ',' || V.NUMERO_DEST ENDERECO_DESTINATARIO,
       TO_CHAR(SYSDATE, 'HH24:MI') HORA_SAIDA,
       DECODE(V.FORMA_PAGAMENTO, 0, 'PAGAMENTO A VISTA', 1, 'PAGAMENTO A PRAZO', 2, 'OUTROS') DESCRICAO_FATURAMENTO,
       TO_DATE(V.DATA_EMISSAO, 'YYYY-MM-DD') DATA_EMISSAO_NOTA,
       TO_DATE(V.DATA_SAIDA_ENTRADA, 'YYYY-MM-DD') DATA_SAIDA_ENTRADA_NOTA,
       DECODE(V.MODALIDADE_FRETE, 0, 1, 1, 2) MODALIDADE_FRETES
  FROM NORIX_NFE.VW_NFE2 V
 WHERE V.ID_NOTA IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = :CHAVE_LISTA)
 ORDER BY V.ID_NOTA_FISCAL)";

// Items of one note, reopened by the report for each note with :nota set to its ID_NOTA_FISCAL.
// The view gives the unit price as text with a decimal point; REPLACE changes the point to a comma
// and TO_NUMBER converts the result without a mask, so '12.5000' becomes '12,5000' and then 12.5.
// This needs a session whose decimal character is the comma; with a point there, Oracle would
// reject the text as an invalid number. The report needs the numeric column to apply its mask. I.*
// supplies the other columns, which the report looks up by name, so one renamed in the view would
// print blank.
inline constexpr const char* RelatorioItens = R"(/*PRG #8110*/
SELECT I.*,
       TO_NUMBER(REPLACE(I.VALOR_UNITARIO, '.', ',')) VALOR_UNITARIO_NUMERICO
  FROM norix_nfe.vw_item_nfe2 I
 WHERE I.ID_NOTA_FISCAL = :nota
 ORDER BY I.NUMERO_ITEM)";

// Instalments of one note, reopened for each note like the items. The due date is text with the
// year first, so sorting by DVENC as text already gives date order, and NDUP settles instalments
// due on the same day. DATA_VENCIMENTO is the same value converted to a real date, so the report
// can show it in the field's own date format. A note without instalments returns no rows, and the
// report then prints only the table's title row. F.* brings NDUP and VDUP, which the report's
// columns find by name.
inline constexpr const char* RelatorioFatura = R"(/*PRG #8110*/
SELECT F.*,
       TO_DATE(F.DVENC, 'YYYY-MM-DD') DATA_VENCIMENTO
  FROM norix_nfe.vw_fatura2 F
 WHERE F.ID_NOTA_FISCAL = :nota
 ORDER BY F.DVENC, F.NDUP)";

} // namespace nfe_sql
