/*
 * Fills a test database with a traceable load of meat, and a second, linked database with the
 * slaughter rows of another plant. abate writes one slaughter chain under ids counted from a base;
 * carga calls it with base 600 for the local plant and adds customers, orders, production and
 * boxes, while origem calls it with base 8600 in the linked database. The two sides meet only by
 * id, since a local quarter names slaughter record 8616, which origem writes. carga leaves its
 * rows uncommitted, so its caller has to commit before another connection can see them; origem
 * commits its own session.
 */
#pragma once
// A meat packer's load for the traceability sender: company 70 sends load 7001 with
//  - order 7101 (customer 701, flagged): two boxes of production table 81, boned here from the
//    quarters of carcass 601 (branch a), one weighing 10,000 kg;
//  - order 7102 (customer 701): a box of table 82, a second boning of a batch table 81 made
//    (branch c), bought-in for its plant kind: slaughter date and SIF of its production order;
//  - order 7103 (customer 702, only its head office flagged): a box of table 83 boned from a
//    quarter received from company 71, whose slaughter lies in that plant's database behind the
//    link FRIGO71 (branch b);
//  - order 7104 (customer 701): no boxes.
#include "tests/support/Database.h"

#include <QString>
#include <QVariantList>

namespace safetrace_fixture {

inline void exec(server::Session& s, const QString& sql, const QVariantList& binds = {})
{
    s.execute(sql, binds);
}

// Goes into a statement through arg() and brings the bind :D with it. Binds are listed in the
// order in which their placeholders appear, so the date's text has to stand where :D falls among
// the numbered ones.
inline const char* const kData = "TO_DATE(:D, 'YYYY-MM-DD HH24:MI:SS')";

// The slaughter side, the same tables locally and in the plant of origin's database.
inline void abate(server::Session& s, int base, int empresa, const QString& razao, const QString& cnpjPropriedade)
{
    // Each id below is the base plus a fixed offset: base 600 gives slaughter lot 613 and
    // slaughter record 616, base 8600 gives 8613 and 8616. carga writes 616 and 8616 as literals,
    // so a changed offset has to be changed there too.
    const QString b = QString::number(base);
    // arg() fills both %1 marks with the company's last digit: 70 gives a CGC ending in 90 and SIF
    // 120, 71 gives 91 and 121. The test of the order without boxes expects that 120 in its
    // document.
    exec(s, QStringLiteral("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, UF, CIDADE, CGC, SIF) "
                           "VALUES (:1, :2, 'MT', 'Cuiabá', '12.345.678/0001-9%1', '12%1')").arg(empresa % 10),
         {empresa, razao});
    exec(s, "INSERT INTO NORIX_FIN.CIDADE (CODIGO_CIDADE, NOME, UF, LATITUDE, LONGITUDE) "
            "VALUES (:1, 'Rondonópolis', 'MT', '-16.4673', '-54.6372')", {base + 1});
    // The postal code joins the property to its city, so this text and the one bound for the
    // property below have to be built alike. Both bases end in 00, which gives 78700-000.
    exec(s, "INSERT INTO NORIX_FIN.CEP (CEP, CODIGO_CIDADE) VALUES (:1, :2)", {QStringLiteral("787%1-000").arg(b.right(2)), base + 1});
    // The ampersand in this name is not allowed bare in XML, so a document that carries the
    // producer depends on escaping.
    exec(s, "INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (:1, 'José da Silva & Filhos', '123.456.789-09')",
         {base + 2});
    exec(s, "INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (:1, 'Maria Proprietária', '987.654.321-00')",
         {base + 3});
    // An empty cnpjPropriedade is bound as NULL. The local property goes without a number and the
    // origin plant's has one, so both cases occur in the load.
    exec(s, "INSERT INTO NORIX_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, DESCRICAO, CEP, ID_ENTIDADE, CNPJ_PROPRIEDADE, "
            "NIRF, NUMERO_CAR) VALUES (:1, 'Fazenda Santa Luzia', :2, :3, :4, '0.123.456-7', 'MT-5107602-ABCD')",
         {base + 4, QStringLiteral("787%1-000").arg(b.right(2)), base + 2, cnpjPropriedade.isEmpty() ? QVariant() : QVariant(cnpjPropriedade)});
    exec(s, "INSERT INTO NORIX_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, ID_PROPRIEDADE_RURAL, "
            "ID_ENTIDADE_PROPRIETARIO) VALUES (:1, :2, :3, :4)", {base + 5, empresa, base + 4, base + 3});
    exec(s, "INSERT INTO NORIX_PEC.RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, ID_ORDEM_COMPRA_GADO) VALUES (:1, :2)", {base + 6, base + 5});
    // Two producer invoices hang on one reception, so a plain join through this table yields two
    // rows for the same carcass.
    exec(s, "INSERT INTO NORIX_PEC.NOTA_FISCAL_PRODUTOR (ID_NOTA_FISCAL_PRODUTOR, ID_RECEBIMENTO_GADO, "
            "NUMERO_NOTA_FISCAL_PRODUTOR) VALUES (:1, :2, '1001')", {base + 7, base + 6});
    exec(s, "INSERT INTO NORIX_PEC.NOTA_FISCAL_PRODUTOR (ID_NOTA_FISCAL_PRODUTOR, ID_RECEBIMENTO_GADO, "
            "NUMERO_NOTA_FISCAL_PRODUTOR) VALUES (:1, :2, '1002')", {base + 8, base + 6});
    exec(s, "INSERT INTO NORIX_PEC.GTA (ID_GTA, ID_RECEBIMENTO_GADO, NUMERO_GTA) VALUES (:1, :2, 'A-555')", {base + 9, base + 6});
    exec(s, "INSERT INTO NORIX_PEC.GRUPO_ESPECIE (ID_GRUPO_ESPECIE, DESCRICAO) VALUES (:1, 'Bovino')", {base + 10});
    exec(s, "INSERT INTO NORIX_PEC.ESPECIE_GADO (ID_ESPECIE_GADO, ID_GRUPO_ESPECIE, DESCRICAO) VALUES (:1, :2, 'Nelore')",
         {base + 11, base + 10});
    exec(s, "INSERT INTO NORIX_PEC.ITEM_RECEBIMENTO_GADO (ID_ITEM_RECEBIMENTO_GADO, ID_RECEBIMENTO_GADO, ID_ESPECIE_GADO) "
            "VALUES (:1, :2, :3)", {base + 12, base + 6, base + 11});
    exec(s, QStringLiteral("INSERT INTO NORIX_PEC.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, DATA, SEQUENCIA) "
                           "VALUES (:1, :2, %1, 3)").arg(kData), {base + 13, base + 5, "2026-12-09 06:15:00"});
    exec(s, "INSERT INTO NORIX_PEC.QUALIDADE_CARCACA (ID_QUALIDADE_CARCACA, DESCRICAO) VALUES (:1, 'Mediana')", {base + 14});
    // The two weights differ on purpose of telling them apart: quarter 901 is side 1 of its
    // carcass and quarter 903 is side 2.
    exec(s, "INSERT INTO NORIX_PEC.CARCACA_PESAGEM (ID_CARCACA_PESAGEM, ID_QUALIDADE_CARCACA, PESO1, PESO2) "
            "VALUES (:1, :2, 130.5, 10000)", {base + 15, base + 14});
    // Ties the chain together: the slaughter lot leads to the purchase and the property, the
    // weighing to the weights, and the quarters and boning records refer to this row by its id.
    exec(s, "INSERT INTO NORIX_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, ID_CARCACA_PESAGEM, "
            "SEQUENCIA_ABATE, SEXO, NUMERO_DENTES) VALUES (:1, :2, :3, :4, 17, 'M', 0)",
         {base + 16, empresa, base + 13, base + 15});
}

// A box of `tabela` for the order's item.
inline void caixa(server::Session& s, int lote, int itemPedido, int id, double peso, int tabela, const QString& numero)
{
    // A box is two rows: the order item's lot with the weight, then the stock lot that points back
    // to it through id. lote and id are both plain ints but keys of different tables, so swapping
    // them in a call still compiles.
    exec(s, "INSERT INTO NORIX_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, PESO) VALUES (:1, :2, :3)",
         {id, itemPedido, peso});
    // The production table is what links a box to its origin: box 911 names table 81, production
    // order 811 is of that table, and boning record 951 joins this order to quarter 901.
    exec(s, QStringLiteral("INSERT INTO NORIX_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, CODIGO_SIF, ID_ITEM_PEDIDO_LOTE, "
                           "ID_TABELA_PCP, DATA_PRODUCAO, DATA_ABATE, ID_PALLET_EXPEDICAO) VALUES (:1, :2, '1230', :3, :4, "
                           "%1, TO_DATE('2026-12-09', 'YYYY-MM-DD'), 'PL-9')").arg(kData),
         {lote, numero, id, tabela, "2026-12-10 14:05:30"});
}

inline void carga(server::Session& s)
{
    // The blanks around the user and the password matter: the first test expects the library to
    // receive both without them.
    exec(s, "INSERT INTO NORIX_VEN.PARAMETROS (CODIGO_EMPRESA, INTEGRA_SAFE_TRACE, URL_SAFE_TRACE, USUARIO_SAFE_TRACE, "
            "SENHA_SAFE_TRACE, DESTINATARIO_SAFE_TRACE) VALUES (70, 1, 'https://rastreio.exemplo/ws', '  rastreio ', "
            "' s3nh@ ', 'qualidade@boacarne.com.br')");
    abate(s, 600, 70, QStringLiteral("Frigorífico Boa Carne Ltda"), QString());
    exec(s, "INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, CGC, ATIVO_SAFE_TRACE) VALUES (701, '98.765.432/0001-10', 1)");
    // Has no flag of its own, but its CGC_MATRIZ equals the CGC of customer 701, which is flagged;
    // the two texts have to stay identical for order 7103 to be sent.
    exec(s, "INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, CGC, CGC_MATRIZ) VALUES (702, '98.765.432/0002-00', '98.765.432/0001-10')");
    // Neither flagged nor tied to a head office. Its order 7105 stays in load 7001 in the tests,
    // which expect no document for it.
    exec(s, "INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, CGC) VALUES (703, '11.111.111/0001-11')");
    for (const QVariantList& p : QList<QVariantList>{{7101, 701}, {7102, 701}, {7103, 702}, {7104, 701}, {7105, 703}})
        exec(s, "INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, CODIGO_CLIENTE) "
                "VALUES (:1, 70, 7001, :2)", p);
    // The angle brackets in the description would open a tag if they reached the XML unescaped.
    exec(s, "INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, DESCRICAO, CODIGO_BARRA) "
            "VALUES (7201, 'Contrafilé Resfriado <Embalado> a Vácuo', '7891234567895123')");
    exec(s, "INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, DESCRICAO, CODIGO_BARRA) VALUES (7202, 'Acém', '0000000000000')");
    exec(s, "INSERT INTO NORIX_VEN.PRODUTO_EAN (SEQUENCIAL_PRODUTO, CODIGO_EMPRESA, PADRAO, CODIGO_EAN) "
            "VALUES (7201, 70, '13', '7890000012345')");
    for (const QVariantList& i : QList<QVariantList>{{7301, 7101, 7201}, {7302, 7102, 7202}, {7303, 7103, 7201}})
        exec(s, "INSERT INTO NORIX_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO) "
                "VALUES (:1, :2, :3)", i);
    // Only order 7101 gets an outgoing invoice, so the other orders show what a document looks
    // like without one.
    exec(s, "INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO, NOTA_SAIDA, "
            "CODIGO_CLIENTE, SITUACAO, SEQUENCIAL_ROMANEIO, ID_NOTA_FISCAL) VALUES (7501, 70, 7101, 4321, 701, 'I', 7001, 7601)");

    exec(s, "INSERT INTO NORIX_PCP.FAMILIA (ID_FAMILIA, DESCRICAO) VALUES (1, 'Traseiro Especial')");
    exec(s, "INSERT INTO NORIX_PCP.FAMILIA (ID_FAMILIA, DESCRICAO) VALUES (2, 'Dianteiro')");
    for (const QVariantList& t : QList<QVariantList>{{81, 1}, {82, 2}, {83, 1}})
        exec(s, "INSERT INTO NORIX_PCP.TABELA_PCP (ID_TABELA_PCP, ID_FAMILIA) VALUES (:1, :2)", t);
    exec(s, "INSERT INTO NORIX_PCP.ORDEM_PRODUCAO (ID_ORDEM_PRODUCAO, ID_TABELA_PCP) VALUES (811, 81)");
    // Date and SIF differ from those on the boxes, 2026-12-09 and 1230, so a value taken from the
    // wrong place shows in the document.
    exec(s, "INSERT INTO NORIX_PCP.ORDEM_PRODUCAO (ID_ORDEM_PRODUCAO, ID_TABELA_PCP, DATA_ABATE, SIF) "
            "VALUES (821, 82, TO_DATE('2026-12-08', 'YYYY-MM-DD'), '5678')");
    exec(s, "INSERT INTO NORIX_PCP.ORDEM_PRODUCAO (ID_ORDEM_PRODUCAO, ID_TABELA_PCP) VALUES (831, 83)");
    // Branch a: quarter 901 (side 1 of carcass 616) boned into table 81.
    exec(s, "INSERT INTO NORIX_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, CODIGO_SIF, ID_TABELA_PCP) VALUES (901, '1230', NULL)");
    // Lot 901 names no production table, so the trail ends here at a carcass. Lot 902 below names
    // table 81, which leads one boning further back.
    exec(s, "INSERT INTO NORIX_PCP.QUARTEIO (ID_QUARTEIO, ID_LOTE_ENTRADA, ID_REGISTRO_ABATE, BANDA) VALUES (9011, 901, 616, 1)");
    exec(s, QStringLiteral("INSERT INTO NORIX_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA, ID_ORDEM_PRODUCAO, ID_LOTE_ENTRADA, "
                           "ID_REGISTRO_ABATE, DATA_MOVIMENTO) VALUES (951, 811, 901, 616, %1)").arg(kData),
         {"2026-12-10 08:30:00"});
    caixa(s, 911, 7301, 7401, 18.25, 81, QStringLiteral("CX0000000000123456"));
    caixa(s, 912, 7301, 7402, 10000, 81, QStringLiteral("CX2"));
    // Branch c: batch 902 that table 81 made, boned again into table 82 without a slaughter record.
    exec(s, "INSERT INTO NORIX_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, CODIGO_SIF, ID_TABELA_PCP) VALUES (902, '1230', 81)");
    // With no slaughter record here, the rows lead from box 913 by table 82 and order 821 to lot
    // 902, then by table 81 and order 811 to lot 901 and carcass 616.
    exec(s, QStringLiteral("INSERT INTO NORIX_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA, ID_ORDEM_PRODUCAO, ID_LOTE_ENTRADA, "
                           "DATA_MOVIMENTO) VALUES (961, 821, 902, %1)").arg(kData), {"2026-12-11 09:00:00"});
    caixa(s, 913, 7302, 7403, 1234.5, 82, QStringLiteral("CX3"));
    // Branch b: quarter 903 received from company 71 (item reception 7601), boned into table 83.
    exec(s, "INSERT INTO NORIX_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO) VALUES (7601, 1)");
    exec(s, "INSERT INTO NORIX_VEN.CONSISTENCIA_ITEM_RECEPCAO (ID_CONSISTENCIA_ITEM_RECEPCAO, ID_ITEM_RECEPCAO_PRODUTO, "
            "CODIGO_EMPRESA_ORIGEM) VALUES (7701, 7601, 71)");
    // The link's name has to match the one the test gives its LinkedDatabase and the ending of the
    // variable NORIX_DBLINK_FRIGO71.
    exec(s, "INSERT INTO NORIX.UNIDADE (ID_UNIDADE, CODIGO_EMPRESA, DESCRICAO, DBLINK) VALUES (1, 71, 'Frigorífico Origem', 'FRIGO71')");
    exec(s, "INSERT INTO NORIX_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, CODIGO_SIF, ID_ITEM_RECEPCAO_PRODUTO) VALUES (903, '1230', 7601)");
    // Slaughter record 8616 is not among the local rows: it is base 8600 plus 16, written by
    // origem on the other side of the link.
    exec(s, "INSERT INTO NORIX_PCP.QUARTEIO (ID_QUARTEIO, ID_LOTE_ENTRADA, ID_REGISTRO_ABATE, BANDA) VALUES (9031, 903, 8616, 2)");
    exec(s, QStringLiteral("INSERT INTO NORIX_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA, ID_ORDEM_PRODUCAO, ID_LOTE_ENTRADA, "
                           "ID_REGISTRO_ABATE, DATA_MOVIMENTO) VALUES (971, 831, 903, 8616, %1)").arg(kData),
         {"2026-12-12 07:45:00"});
    caixa(s, 914, 7303, 7404, 25, 83, QStringLiteral("CX4"));
}

// The plant of origin's database behind FRIGO71.
inline void origem(support::LinkedDatabase& remoto)
{
    // A session of its own on the linked file, so the caller's commit does not reach these rows
    // and they need the one below.
    auto sessao = server::Session::openFile(remoto.path());
    abate(*sessao, 8600, 71, QStringLiteral("Frigorífico Origem S.A."), QStringLiteral("55.444.333/0001-22"));
    sessao->commit();
}

} // namespace safetrace_fixture
