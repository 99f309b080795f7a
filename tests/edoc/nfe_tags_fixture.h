/*
 * Fills a test database by running literal SQL through one small helper. Two template functions
 * write a complete invoice header and a complete taxed item; each scenario calls them and then
 * patches with UPDATE what differs, so a column the scenario leaves alone keeps the template's
 * value. The functions share state only through fixed ids in the tables: item ids are the note id
 * plus the item number (9101 gives 91011 and 91012). Order therefore matters: the issuer first,
 * then a base note, then the functions that extend it. An UPDATE whose row is not there yet
 * changes nothing and raises no error. No function here calls commit; that is left to the caller.
 */
#pragma once
// Invoices for the NF-e tag document: an issuer in Paraná with its document-manager settings, and
// four notes (a plain sale, a return that refers to other documents, an import with declaration
// additions, a fuel sale) written into the invoice tables the document views read.
#include "tests/support/Database.h"

namespace nfe_fixture {

// Each key embeds what its note says elsewhere: state 41, year and month 2612, the issuer's tax
// number, model 55, series 001 and the nine-digit number. Here 000001001 is the 1001 that venda
// passes to nota. Change a number and its key together.
inline const QString kChaveVenda = QStringLiteral("41261212345678000195550010000010011000010017");
inline const QString kChaveDevolucao = QStringLiteral("41261212345678000195550010000010021000010028");
inline const QString kChaveImportacao = QStringLiteral("41261212345678000195550010000010031000010039");
inline const QString kChaveCombustivel = QStringLiteral("41261212345678000195550010000010041000010040");
// The issuer's part of this key is 98765432000110, not the company's 12345678000195, because this
// note stands for one received from a partner. Its number part is 7701.
inline const QString kChaveEntradaExportacao = QStringLiteral("41261298765432000110550010000077011000077010");
inline const QString kChaveComplemento = QStringLiteral("41261212345678000195550010000010061000010065");

// Placeholders are numbered from 1 in the order of `binds`, and a number may appear several times
// in one statement. The result rows are dropped, so an UPDATE that matches nothing goes unnoticed
// here.
inline void exec(server::Session& s, const QString& sql, const QVariantList& binds = {})
{
    support::rowsOf(s, sql, binds);
}

// The issuer, its NF-e settings (manager at `porta` of 127.0.0.1, homologation, layout 4.00) and
// the recipient's and carrier's e-mail.
inline void empresa(server::Session& s, int porta, const QString& senha)
{
    // Company code 1 is the one the settings and each note point to. The tax number is stored with
    // punctuation while the document carries digits only. TIPO_PESSOA 'J' lets the notes use
    // series 1; ChecksStopTheDocument turns it to 'F' and the same series is refused.
    exec(s, "INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, UF, CGC, INSCRICAO_ESTADUAL, "
            "ENDERECO, NUMERO, BAIRRO, CEP, TELEFONE, CIDADE, CODIGO_MUNICIPIO, TIPO_PESSOA) VALUES (1, "
            "'Norix Demonstração Ltda', 'Norix', 'PR', '12.345.678/0001-95', '90.123.456-78', 'Av. Brasil', '100', "
            "'Centro', '87013-000', '(44) 3222-1111', 'MARINGÁ', '4115200', 'J')");
    exec(s, "INSERT INTO NORIX_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE, PERMITE_CONTIGENCIA_FSDA, "
            "NAO_ENVIAR_TRANSP_OP_INTERMUN) VALUES (1, 1, 1, 0)");
    // The port is bound as text. VERSAO_XML picks the layout branch: with '4.00' the technical
    // responsible's lines go out, with '3.10' they do not. IMPRESSORAS_EDOC is one string of names
    // separated by semicolons. This is the single row inserted here, which is why later updates of
    // the table have no WHERE.
    exec(s, "INSERT INTO NORIX_NFE.PARAMETROS (CODIGO_EMPRESA, EDOC_USUARIO, EDOC_HOST, EDOC_PORTA, EDOC_GRUPO, "
            "EDOC_SENHA, EDOC_DELIMITADOR, EDOC_MOTIVOS_CONTINGENCIA, IMPRESSORAS_EDOC, IDENTIFICACAO_AMBIENTE_NFE, "
            "VERSAO_XML, VERSAO_PROCESSO, REGIME_TRIBUTARIO, CNPJ_RESP_TECNICO, NOME_RESP_TECNICO, EMAIL_RESP_TECNICO, "
            "FONE_RESP_TECNICO) VALUES (1, 'usuario', '127.0.0.1', :1, 'grupo', :2, '|', 'Sefaz fora do ar', "
            "'Padrão eDoc;Expedição;Faturamento', 2, '4.00', 'NORIX 2.1', 3, '11222333000181', 'Suporte Norix', "
            "'suporte@norix.com.br', '4430301000')",
         {QString::number(porta), senha});
    // Carrier 30 belongs to entity 730. The notes store the 30, so the carrier's e-mail is reached
    // in two steps: carrier to entity, entity to its e-mail rows.
    exec(s, "INSERT INTO NORIX_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, CGC, ID_ENTIDADE) "
            "VALUES (30, 'Transportes Rápidos Ltda', '33444555000166', 730)");
    exec(s, "INSERT INTO NORIX_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) "
            "VALUES (1, 500, 'FA', 'compras@santarita.com.br')");
    // This second address of entity 500 is also the one nota writes into EMAIL_DEST, so the same
    // address is available from two places for one recipient.
    exec(s, "INSERT INTO NORIX_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) "
            "VALUES (2, 500, 'FA', 'fiscal@santarita.com.br')");
    exec(s, "INSERT INTO NORIX_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) "
            "VALUES (3, 730, 'FA', 'coleta@rapidos.com.br')");
    // Same recipient, but type 'CO' instead of 'FA'. A lookup that ignored TIPO_MAIL would pick up
    // a third address for entity 500, and this row makes that visible.
    exec(s, "INSERT INTO NORIX_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) "
            "VALUES (4, 500, 'CO', 'nao.vai@santarita.com.br')");
}

// A note in typing with its recipient in São Paulo; `id`, number and key as given.
inline void nota(server::Session& s, int id, int numero, const QString& chave, const QString& situacao = "D")
{
    // The header totals are constants that fit the items of venda. They are not computed from
    // items, so a scenario with other items keeps 1000 in total unless it updates the header
    // itself. The \n in the last text is a C++ escape: a real line break reaches the table, and
    // the field rule later joins the two lines with a space.
    exec(s, "INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, FORMA_EMISSAO, CODIGO_EMPRESA, TIPO_DOCUMENTO, "
            "ESPECIE, SERIE, NUMERO_DOCUMENTO, ID_DESTINATARIO, NOME_DESTINATARIO, DATA_EMISSAO, DATA_SAIDA_ENTRADA, "
            "CHAVE_ACESSO, ORIGEM, SENHA_CHAVE_ACESSO, NATUREZA_OPERACAO, FINALIDADE, ID_DESTINO, CONSUMIDOR_FINAL, "
            "ID_ENTIDADE_DEST, CNPJ_CPF_DEST, NOME_DEST, LOGRADOURO_DEST, NUMERO_DEST, COMPLEMENTO_DEST, BAIRRO_DEST, "
            "CODIGO_MUNICIPIO_DEST, MUNICIPIO_DEST, UF_DEST, CEP_DEST, TELEFONE_DEST, IE_DEST, INDICADOR_IE_DEST, "
            "EMAIL_DEST, BASE_ICMS, VALOR_ICMS, VALOR_PRODUTOS, VALOR_FRETE, VALOR_DESCONTO, VALOR_IPI, VALOR_PIS, "
            "VALOR_COFINS, VALOR_TOTAL, VALOR_TOTAL_TRIBUTOS, MODALIDADE_FRETE, SEQUENCIAL_TRANSPORTADORA, "
            "CPF_CNPJ_TRANS, XNOME_TRANS, IE_TRANS, ENDERECO_TRANS, MUNICIPIO_TRANS, UF_TRANS, PLACA_VEICULO, UF_VEICULO, "
            "QUANTIDADE_VOLUME, ESPECIE_VOLUME, PESO_LIQUIDO, PESO_BRUTO, INFORMACOES_COMPLEMENTARES) "
            "VALUES (:1, :2, 1, 1, 1, 'NFE', '1', :3, 500, 'Metalúrgica Santa Rita Ltda', "
            "TO_DATE('2026-12-15 14:30:00', 'YYYY-MM-DD HH24:MI:SS'), TO_DATE('2026-12-15 16:00:00', 'YYYY-MM-DD HH24:MI:SS'), "
            ":4, 'S', '00001001', 'Venda de mercadoria', 1, 2, 0, 500, '12345678000190', 'Metalúrgica Santa Rita Ltda', "
            "'Rua das Indústrias', '1500', 'Galpão 3', 'Distrito Industrial', '3550308', 'SÃO PAULO', 'SP', '01001-000', "
            "'(11) 3333-4444', '123.456.789.110', 1, 'fiscal@santarita.com.br', 1000, 120, 1000, 0, 0, 0, 16.5, 76, "
            "1000, 180.25, 0, 30, '33444555000166', 'Transportes Rápidos Ltda', '9012345', 'Rod. BR-376, km 10', "
            "'MARINGÁ', 'PR', 'ABC-1D23', 'PR', 2, 'Caixa', 12.5, 13.25, "
            "'Pedido 4711.\nEntrega no período da manhã.')",
         {id, situacao, numero, chave});
}

// A taxed item (ICMS CST 00 at 12%, PIS and COFINS 01).
inline void item(server::Session& s, int idItem, int idNota, int numero, const QString& codigo, const QString& descricao,
                 double quantidade, double unitario)
{
    // The taxes derive from this total by the rates written in the row. For the sale, 100 x 2.5 =
    // 250 and 150 x 5 = 750 give ICMS 30 + 90 = 120, PIS 4.125 + 12.375 = 16.5, COFINS 19 + 57 =
    // 76 and total taxes 45.0625 + 135.1875 = 180.25, exactly the constants in nota's header.
    const double total = quantidade * unitario;
    // Placeholder :8 is the item total and serves four columns: the total itself and the ICMS, PIS
    // and COFINS bases. The later numbers count on it being bound once, so a new value belongs at
    // the end of the list. GTIN starts as NULL. The CST is stored with three characters, the
    // origin digit followed by the two-digit code.
    exec(s, "INSERT INTO NORIX_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, CODIGO_PRODUTO, DESCRICAO, GTIN, "
            "NCM, CFOP, UNIDADE, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, CST_ICMS, MODALIDADE_BC, BASE_ICMS, "
            "ALIQUOTA_ICMS, VALOR_ICMS, CST_IPI, ENQUADRAMENTO_IPI, CST_PIS, BASE_PIS, ALIQUOTA_PIS, VALOR_PIS, "
            "CST_COFINS, BASE_COFINS, ALIQUOTA_COFINS, VALOR_COFINS, VALOR_TOTAL_TRIBUTOS) "
            "VALUES (:1, :2, :3, :4, :5, NULL, '73181600', '6102', 'PC', :6, :7, :8, '000', 3, :8, 12, :9, '53', '999', "
            "'01', :8, 1.65, :10, '01', :8, 7.6, :11, :12)",
         {idItem, idNota, numero, codigo, descricao, quantidade, unitario, total, total * 0.12, total * 0.0165,
          total * 0.076, total * 0.18025});
}

// The sale: two items, two instalments paid by boleto, e-mail to customer and carrier.
inline void venda(server::Session& s)
{
    // Other functions extend this note through its ids 9101, 91011 and 91012, so it has to be
    // inserted before them.
    nota(s, 9101, 1001, kChaveVenda);
    item(s, 91011, 9101, 1, "77", "Arruela de pressão", 100, 2.5);
    item(s, 91012, 9101, 2, "78", "Parafuso sextavado M8", 150, 5);
    // Only the second item gets a GTIN and a customer's code; the first keeps NULL, so one
    // document shows both cases. CardPaidSaleShippedInBoxes expects this GTIN again once the item
    // is invoiced per piece.
    exec(s, "UPDATE NORIX_NFE.ITEM_NOTA SET GTIN = '7891234567895', CEST = '0100100', CODIGO_ITEM_CLIENTE = 'SR-778' "
            "WHERE ID_ITEM_NOTA = 91012");
    // The two instalments of 500 add up to the header's total of 1000, as does the single payment
    // row below.
    exec(s, "INSERT INTO NORIX_NFE.DUPLICATA (ID_NOTA_FISCAL, PARCELA, DATA_VENCIMENTO, VALOR) "
            "VALUES (9101, 1, TO_DATE('2027-01-14', 'YYYY-MM-DD'), 500)");
    exec(s, "INSERT INTO NORIX_NFE.DUPLICATA (ID_NOTA_FISCAL, PARCELA, DATA_VENCIMENTO, VALOR) "
            "VALUES (9101, 2, TO_DATE('2027-02-13', 'YYYY-MM-DD'), 500)");
    // The payment test rewrites this row to means '17' to see the document stopped until the
    // technical note's date, so it relies on venda inserting a payment.
    exec(s, "INSERT INTO NORIX_NFE.NOTA_FISCAL_PAGAMENTO (ID_NOTA_FISCAL, SEQUENCIA, FORMA_PGTO_SEFAZ, VALOR) "
            "VALUES (9101, 1, '15', 1000)");
    exec(s, "INSERT INTO NORIX_NFE.NOTA_FISCAL_AUTORIZA_XML (ID_NOTA_FISCAL, CPF_CNPJ) VALUES (9101, '11222333000181')");
}

// A return to the supplier: purpose 4, no freight, refers to the returned NF-e, a producer's
// paper note and a fiscal-printer coupon; no instalments, so no billing lines.
inline void devolucao(server::Session& s)
{
    nota(s, 9102, 1002, kChaveDevolucao);
    // The template fills in a carrier, so a note without freight has to clear each carrier and
    // vehicle column as well as set mode 9. The blanks around the complementary text are stored as
    // written.
    exec(s, "UPDATE NORIX_NFE.NOTA_FISCAL SET FINALIDADE = 4, NATUREZA_OPERACAO = 'Devolução de compra', "
            "MODALIDADE_FRETE = 9, SEQUENCIAL_TRANSPORTADORA = NULL, CPF_CNPJ_TRANS = NULL, XNOME_TRANS = NULL, "
            "IE_TRANS = NULL, ENDERECO_TRANS = NULL, MUNICIPIO_TRANS = NULL, UF_TRANS = NULL, PLACA_VEICULO = NULL, "
            "UF_VEICULO = NULL, INFORMACOES_COMPLEMENTARES = '  Devolução por avaria  ' WHERE ID_NOTA_FISCAL = 9102");
    item(s, 91021, 9102, 1, "77", "Arruela de pressão", 10, 2.5);
    // The template's CFOP is that of a sale, so the return sets its own.
    exec(s, "UPDATE NORIX_NFE.ITEM_NOTA SET PERCENTUAL_DEVOLUCAO = 100, CFOP = '6202' WHERE ID_ITEM_NOTA = 91021");
    // TIPO decides which columns describe the referenced document: 'D' carries an access key, 'R'
    // spells out state, month, tax number, model, series and number, and 'C' needs only model,
    // printer and coupon number. Sequences 1 to 3 are used here; exportacaoIndireta adds 4 to this
    // same note.
    exec(s, "INSERT INTO NORIX_NFE.NOTA_FISCAL_REFERENCIADA (ID_NOTA_FISCAL, SEQUENCIA, TIPO, CHAVE_ACESSO) "
            "VALUES (9102, 1, 'D', '35261198765432000110550010000012341000012345')");
    exec(s, "INSERT INTO NORIX_NFE.NOTA_FISCAL_REFERENCIADA (ID_NOTA_FISCAL, SEQUENCIA, TIPO, UF_CODIGO, ANO_MES, CPF, "
            "INSCRICAO_ESTADUAL, MODELO, SERIE, NUMERO) VALUES (9102, 2, 'R', '41', '2611', '12345678909', '9087654321', "
            "'04', '1', '345')");
    exec(s, "INSERT INTO NORIX_NFE.NOTA_FISCAL_REFERENCIADA (ID_NOTA_FISCAL, SEQUENCIA, TIPO, MODELO, NUMERO_ECF, "
            "NUMERO_COO) VALUES (9102, 3, 'C', '2D', '7', '004512')");
}

// An import: entry note, one item with its declaration and two additions, import tax.
inline void importacao(server::Session& s)
{
    nota(s, 9103, 1003, kChaveImportacao);
    // Clearing the recipient's entity and the carrier's number cuts the paths to their e-mail
    // rows. The carrier's name, tax number and address columns are not touched and keep the
    // template's values. VALOR_II repeats the item's import tax, so change both together.
    exec(s, "UPDATE NORIX_NFE.NOTA_FISCAL SET TIPO_DOCUMENTO = 0, ID_DESTINO = 3, NATUREZA_OPERACAO = 'Compra para "
            "industrialização', CNPJ_CPF_DEST = 'DE-4455', NOME_DEST = 'Metallwerk Bremen GmbH', UF_DEST = 'EX', "
            "CODIGO_PAIS_DEST = '0230', PAIS_DEST = 'ALEMANHA', IE_DEST = NULL, INDICADOR_IE_DEST = 9, "
            "CEP_DEST = NULL, VALOR_II = 80, INFORMACOES_COMPLEMENTARES = NULL, "
            "EMAIL_DEST = NULL, ID_ENTIDADE_DEST = NULL, SEQUENCIAL_TRANSPORTADORA = NULL WHERE ID_NOTA_FISCAL = 9103");
    item(s, 91031, 9103, 1, "90", "Rolamento industrial", 20, 40);
    // The import base is the item's total, 20 x 40 = 800, and the tax of 80 is a tenth of it.
    exec(s, "UPDATE NORIX_NFE.ITEM_NOTA SET CFOP = '3101', BASE_II = 800, VALOR_DESPESA_ADUANEIRA = 12.3, VALOR_II = 80, "
            "VALOR_IOF = 0 WHERE ID_ITEM_NOTA = 91031");
    // Declaration 1 hangs on the item, and the additions hang on the declaration by this id.
    // Registration and clearance have different dates, so swapping the two shows up in the golden
    // text.
    exec(s, "INSERT INTO NORIX_NFE.ITEM_NOTA_DI (ID_ITEM_NOTA_DI, ID_ITEM_NOTA, NUMERO_DI, DATA_DI, LOCAL_DESEMBARACO, "
            "UF_DESEMBARACO, DATA_DESEMBARACO, VIA_TRANSPORTE, VALOR_AFRMM, FORMA_INTERMEDIO, CODIGO_EXPORTADOR) "
            "VALUES (1, 91031, '2612345678', TO_DATE('2026-12-01', 'YYYY-MM-DD'), 'Porto de Paranaguá', 'PR', "
            "TO_DATE('2026-12-03', 'YYYY-MM-DD'), 1, 25.5, 1, 'MWB-01')");
    // The first addition has a zero discount and no drawback number, the second has both filled
    // in. That matters because adicionarCampos skips a null field but writes a zero.
    exec(s, "INSERT INTO NORIX_NFE.ITEM_NOTA_DI_ADICAO (ID_ITEM_NOTA_DI, NUMERO_ADICAO, CODIGO_FABRICANTE, VALOR_DESCONTO) "
            "VALUES (1, 1, 'MWB-01', 0)");
    exec(s, "INSERT INTO NORIX_NFE.ITEM_NOTA_DI_ADICAO (ID_ITEM_NOTA_DI, NUMERO_ADICAO, CODIGO_FABRICANTE, VALOR_DESCONTO, "
            "NUMERO_DRAWBACK) VALUES (1, 2, 'MWB-02', 15.75, '20260001234')");
}

// Fuel: diesel with its ANP product, consumer state and two origins; a second item carries a
// drawback number with no export rows.
inline void combustivel(server::Session& s)
{
    nota(s, 9104, 1004, kChaveCombustivel);
    // A unit price with three decimals: 1000 x 5.899 = 5899.
    item(s, 91041, 9104, 1, "501", "Óleo diesel S10", 1000, 5.899);
    // The template describes a piece of hardware, so the NCM and the unit are replaced along with
    // adding the fuel data.
    exec(s, "UPDATE NORIX_NFE.ITEM_NOTA SET NCM = '27101921', CODIGO_ANP = '820101034', DESCRICAO_ANP = 'ÓLEO DIESEL B S10 "
            "- COMUM', UF_CONSUMO = 'SP', PERCENTUAL_BIO = 14, UNIDADE = 'L' WHERE ID_ITEM_NOTA = 91041");
    // The origin shares, 70 here and 30 in the next row, add up to 100 percent, one domestic and
    // one flagged as imported.
    exec(s, "INSERT INTO NORIX_NFE.ITEM_NOTA_ORIGEM_COMBUSTIVEL (ID_ITEM_NOTA, SEQUENCIA, INDICADOR_IMPORTACAO, "
            "CODIGO_UF_ORIGEM, PERCENTUAL_ORIGEM) VALUES (91041, 1, 0, '41', 70)");
    exec(s, "INSERT INTO NORIX_NFE.ITEM_NOTA_ORIGEM_COMBUSTIVEL (ID_ITEM_NOTA, SEQUENCIA, INDICADOR_IMPORTACAO, "
            "CODIGO_UF_ORIGEM, PERCENTUAL_ORIGEM) VALUES (91041, 2, 1, '35', 30)");
    item(s, 91042, 9104, 2, "502", "Aditivo para diesel", 4, 35);
    exec(s, "UPDATE NORIX_NFE.ITEM_NOTA SET NUMERO_DRAWBACK = '20269998887' WHERE ID_ITEM_NOTA = 91042");
}

// Indirect export behind the sale: an authorised entry invoice from a trading partner whose goods
// fill the sale's container (its coverage value sent as an observation), export data on the first
// item and two indirect-export rows on the second; the order's category sells through an
// intermediary, and the intermediary technical note is in force in homologation.
inline void exportacaoIndireta(server::Session& s)
{
    // Status "A" replaces the template's "D". The rest of this function updates rows of venda,
    // which must already be there. It also adds a reference to note 9102, and one test does so
    // without ever creating that note.
    nota(s, 9105, 7701, kChaveEntradaExportacao, QStringLiteral("A"));
    exec(s, "UPDATE NORIX_NFE.NOTA_FISCAL SET TIPO_DOCUMENTO = 0, NATUREZA_OPERACAO = 'Compra com fim específico de "
            "exportação' WHERE ID_NOTA_FISCAL = 9105");
    // The coverage values of the two containers are summed into a single observation: 1800 + 700.5
    // goes out as 2500.50 in TaxpayerObservationTakesTheFirstThatApplies.
    exec(s, "INSERT INTO NORIX_NFE.NOTA_FISCAL_CONTAINER (ID_NOTA_FISCAL, SEQUENCIA, NUMERO_CONTAINER, ID_NOTA_ENTRADA, "
            "VALOR_COBERTURA) VALUES (9101, 1, 'MSCU1234567', 9105, 1800)");
    exec(s, "INSERT INTO NORIX_NFE.NOTA_FISCAL_CONTAINER (ID_NOTA_FISCAL, SEQUENCIA, NUMERO_CONTAINER, ID_NOTA_ENTRADA, "
            "VALOR_COBERTURA) VALUES (9101, 2, 'MSCU7654321', 9105, 700.5)");
    exec(s, "UPDATE NORIX_NFE.PARAMETROS SET INFORMA_VALOR_CONTAINER = 1");
    // The first item gets its export data through the order item: 5011 here must equal the number
    // in the ITEM_PEDIDO_EXPORTACAO row below.
    exec(s, "UPDATE NORIX_NFE.ITEM_NOTA SET SEQUENCIAL_ITEM_PEDIDO = 5011 WHERE ID_ITEM_NOTA = 91011");
    exec(s, "INSERT INTO NORIX_VEN.ITEM_PEDIDO_EXPORTACAO (ID_ITEM_PEDIDO_EXPORTACAO, SEQUENCIAL_ITEM_PEDIDO, "
            "NUMERO_CONTAINER, NUMERO_DRAWBACK, NUMERO_REGISTRO_EXPORTACAO, QUANTIDADE_EXPORTADA) "
            "VALUES (1, 5011, 'MSCU1234567', '20260005555', '261234567890', 100)");
    // The second item takes the other route, with the drawback number on the item itself and its
    // export rows keyed by the item's id.
    exec(s, "UPDATE NORIX_NFE.ITEM_NOTA SET NUMERO_DRAWBACK = '20260007777' WHERE ID_ITEM_NOTA = 91012");
    // The two rows carry registration numbers of different length, fourteen and twelve characters,
    // and both name the partner's entry invoice by its key.
    exec(s, "INSERT INTO NORIX_NFE.ITEM_NOTA_EXPORTACAO_INDIRETA (ID_ITEM_NOTA, SEQUENCIA, NUMERO_REGISTRO_EXPORTACAO, "
            "CHAVE_ACESSO_NFE, QUANTIDADE) VALUES (91012, 1, '26987654321000', :1, 100)", {kChaveEntradaExportacao});
    exec(s, "INSERT INTO NORIX_NFE.ITEM_NOTA_EXPORTACAO_INDIRETA (ID_ITEM_NOTA, SEQUENCIA, NUMERO_REGISTRO_EXPORTACAO, "
            "CHAVE_ACESSO_NFE, QUANTIDADE) VALUES (91012, 2, '269876543211', :1, 50.5)", {kChaveEntradaExportacao});
    exec(s, "INSERT INTO NORIX_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, CNPJ_INTERMEDIADOR, "
            "IDENTIFICACAO_PERFIL) VALUES (77, 'Venda pelo marketplace', '44555666000177', 'loja-norix')");
    // This row ties the sale to category 77 and so to the intermediary. cartao inserts its own row
    // with the same number 1001 for the same note, so use one of the two functions on a database,
    // not both.
    exec(s, "INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, NOTA_SAIDA, "
            "SEQUENCIAL_CATEGORIA_PEDIDO) VALUES (1001, 1, 9101, 1001, 77)");
    exec(s, "UPDATE NORIX_NFE.NOTA_FISCAL SET INDICADOR_INTERMEDIADOR = 1 WHERE ID_NOTA_FISCAL = 9101");
    // Both versions are needed: with 1.10 alone the intermediary flag is left out, as
    // PrinterAndTechnicalNotesInForce shows. The version is pasted into the SQL as a numeric
    // literal.
    for (const char* versao : {"1.00", "1.10"})
        exec(s, QStringLiteral("INSERT INTO NORIX_PDV.NOTA_TECNICA (CODIGO, VERSAO, MODELO_DOCUMENTO, AMBIENTE, "
                               "DATA_VIGENCIA) VALUES ('2020.006', %1, '55', 'H', TO_DATE('2021-04-05', 'YYYY-MM-DD'))")
                    .arg(QLatin1String(versao)));
    // The return gives back goods of that entry invoice: it refers to the export invoice too.
    exec(s, "INSERT INTO NORIX_NFE.NOTA_FISCAL_REFERENCIADA (ID_NOTA_FISCAL, SEQUENCIA, TIPO, CHAVE_ACESSO) "
            "VALUES (9102, 4, 'D', :1)", {kChaveEntradaExportacao});
}

// Diesel taxed once at the refinery: the first fuel item in single-phase CST 02, the second
// withheld before (CST 61).
inline void monofasico(server::Session& s)
{
    // Single-phase tax is an amount per unit, not a rate on a base, so the template's base, rate
    // and value are cleared. Here 1000 litres x 1.12 = 1120. Needs the items of combustivel.
    exec(s, "UPDATE NORIX_NFE.ITEM_NOTA SET CST_ICMS = '002', BASE_ICMS = NULL, ALIQUOTA_ICMS = NULL, VALOR_ICMS = NULL, "
            "QUANTIDADE_BC_MONO = 1000, ALIQUOTA_AD_REM_MONO = 1.12, VALOR_ICMS_MONO = 1120 WHERE ID_ITEM_NOTA = 91041");
    // The withheld case fills a separate set of columns, the ones ending in _RET: 4 x 1.12 = 4.48.
    exec(s, "UPDATE NORIX_NFE.ITEM_NOTA SET CST_ICMS = '061', BASE_ICMS = NULL, ALIQUOTA_ICMS = NULL, VALOR_ICMS = NULL, "
            "QUANTIDADE_BC_MONO_RET = 4, ALIQUOTA_AD_REM_MONO_RET = 1.12, VALOR_ICMS_MONO_RET = 4.48 "
            "WHERE ID_ITEM_NOTA = 91042");
}

// A price complement of the import's entry invoice, issued by the company for a cattle settlement
// that took part in the state's early-slaughter incentive.
inline void complemento(server::Session& s)
{
    nota(s, 9106, 1006, kChaveComplemento);
    // Two links are set here. ID_NOTA_COMPLEMENTADA points to the import's note 9103, so
    // importacao belongs before this. SEQUENCIAL_NOTA 555 leads to the settlement, which knows the
    // note by that number and not by its id 9106.
    exec(s, "UPDATE NORIX_NFE.NOTA_FISCAL SET TIPO_DOCUMENTO = 0, FINALIDADE = 2, ID_NOTA_COMPLEMENTADA = 9103, "
            "SEQUENCIAL_NOTA = 555, NATUREZA_OPERACAO = 'Complemento de preço', MODALIDADE_FRETE = 9, "
            "SEQUENCIAL_TRANSPORTADORA = NULL, CPF_CNPJ_TRANS = NULL, XNOME_TRANS = NULL, IE_TRANS = NULL, "
            "ENDERECO_TRANS = NULL, MUNICIPIO_TRANS = NULL, UF_TRANS = NULL, PLACA_VEICULO = NULL, UF_VEICULO = NULL, "
            "INFORMACOES_COMPLEMENTARES = NULL WHERE ID_NOTA_FISCAL = 9106");
    item(s, 91061, 9106, 1, "90", "Complemento de preço do rolamento", 1, 150);
    // The early-slaughter map number is held by the settlement; the row below connects settlement
    // 31 to entry note 555.
    exec(s, "INSERT INTO NORIX_PEC.ACERTO (ID_ACERTO, ID_ORDEM_COMPRA_GADO, SITUACAO, NUMERO_MAPA_PRECOCE) "
            "VALUES (31, 1, 'F', 'MS-2026-0042')");
    exec(s, "INSERT INTO NORIX_PEC.ACERTO_NOTA_FISCAL (ID_ACERTO, SEQUENCIAL_NOTA_ENTRADA, TIPO_NOTA) VALUES (31, 555, 'F')");
}

// The sale paid by credit card through the acquirer's payment link: the order's collection species
// is the card link, the acquirer's entity carries its tax number and state, and the order's newest
// pre-authorisation (an older one was superseded) holds brand and authorisation code. The
// 2023.004 note on payment parties is in force in homologation.
inline void cartao(server::Session& s)
{
    // The acquirer is found by a chain of ids: note 9101, its output row, order 4712, collection
    // species 40, acquirer 1, entity 880. If one link is missing, the tax number and state stored
    // here can no longer be reached from the note.
    exec(s, "INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ, UF) "
            "VALUES (880, 'Adquirente de Cartões S.A.', '01.027.058/0001-91', 'SP')");
    exec(s, "INSERT INTO NORIX_FIN.CREDENCIADORA_CARTAO (ID_CREDENCIADORA_CARTAO, DESCRICAO, ID_ENTIDADE) "
            "VALUES (1, 'Adquirente de Cartões', 880)");
    exec(s, "INSERT INTO NORIX_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO, TIPO_INTEGRACAO_API, "
            "ID_CREDENCIADORA_CARTAO) VALUES (40, 'Cartão de crédito (link)', 'CT', 1, 1)");
    exec(s, "INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, ID_ESPECIE_COBRANCA) "
            "VALUES (4712, '4712', 1, 40)");
    // Without this row the sale has no order, and with it no card data. The boleto payment
    // inserted by venda stays in the table; the document declares the card in its place.
    exec(s, "INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, NOTA_SAIDA, "
            "SEQUENCIAL_PEDIDO) VALUES (1001, 1, 9101, 1001, 4712)");
    // The superseded attempt has the same status 7 as the newer one, so status alone cannot choose
    // between them. Brand, code and amount all differ, which makes a wrong pick visible.
    exec(s, "INSERT INTO NORIX_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, "
            "OPERACAO, DATA, VIGENCIA_AUTORIZACAO, VALOR, STATUS, DESCRICAO_STATUS, BANDEIRA, CODIGO_AUTORIZACAO) "
            "VALUES (1, 4712, 'F', TO_DATE('2026-12-10 09:00:00', 'YYYY-MM-DD HH24:MI:SS'), "
            "TO_DATE('2027-01-10', 'YYYY-MM-DD'), 900, 7, 'Autorizado', 'Visa', '111111')");
    // This is the row that counts: the test expects brand code 02, Mastercard. It has both the
    // later date and the higher id, so the data does not tell ordering by one from ordering by the
    // other.
    exec(s, "INSERT INTO NORIX_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, "
            "OPERACAO, DATA, VIGENCIA_AUTORIZACAO, VALOR, STATUS, DESCRICAO_STATUS, BANDEIRA, CODIGO_AUTORIZACAO) "
            "VALUES (2, 4712, 'F', TO_DATE('2026-12-12 10:30:00', 'YYYY-MM-DD HH24:MI:SS'), "
            "TO_DATE('2027-01-12', 'YYYY-MM-DD'), 1200, 7, 'Autorizado', 'Mastercard', '654321')");
    exec(s, "INSERT INTO NORIX_PDV.NOTA_TECNICA (CODIGO, VERSAO, MODELO_DOCUMENTO, AMBIENTE, DATA_VIGENCIA) "
            "VALUES ('2023.004', 1.11, '55', 'H', TO_DATE('2024-04-01', 'YYYY-MM-DD'))");
}

// The customer that ships in boxes: the sale's second item was shipped in boxes of 12 screws,
// whose box code is a valid GTIN-14 (a wrong one is ignored).
inline void caixas(server::Session& s)
{
    // The name in this row switches invoicing per box on; the test sets another name and the same
    // shipment goes out per piece. It is an UPDATE, so the fresh database must already hold the
    // row.
    exec(s, "UPDATE NORIX.PARAMETERS SET NAME = 'zazidur'");
    exec(s, "INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, QUANTIDADE_CAIXA) "
            "VALUES (78, '78', 'Parafuso sextavado M8', 12)");
    // A GTIN-14 weights its first thirteen digits 3, 1, 3 and so on, and the last digit completes
    // the sum to a multiple of ten. Here the sum is 138, so the check digit 2 is right.
    exec(s, "INSERT INTO NORIX_VEN.PRODUTO_CODIGO_BARRA (SEQUENCIAL_PRODUTO, CODIGO_BARRA, PADRAO) "
            "VALUES (78, '17891234567892', '14')");
    // The wrong code: its sum is 141, which calls for a 9, but it ends in 0. It is stored under
    // the same standard '14' as the valid one, so only the check digit separates them.
    exec(s, "INSERT INTO NORIX_VEN.PRODUTO_CODIGO_BARRA (SEQUENCIAL_PRODUTO, CODIGO_BARRA, PADRAO) "
            "VALUES (78, '27891234567890', '14')");
    // The 150 pieces shipped, at 12 to a box, make 12.5 boxes, so the box quantity is not a whole
    // number. Order 4711 is not the 4712 that cartao uses for the payment.
    exec(s, "INSERT INTO NORIX_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, "
            "QUANTIDADE, QUANTIDADE_EXPEDIDO) VALUES (5012, 4711, 78, 150, 150)");
    // The item needs both links: the product leads to the box size and codes, the order item to
    // the quantity shipped.
    exec(s, "UPDATE NORIX_NFE.ITEM_NOTA SET SEQUENCIAL_PRODUTO = 78, SEQUENCIAL_ITEM_PEDIDO = 5012 "
            "WHERE ID_ITEM_NOTA = 91012");
}

} // namespace nfe_fixture
