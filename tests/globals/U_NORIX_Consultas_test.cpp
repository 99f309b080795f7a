// U_NORIX: the business lookups, against the embedded database and its stand-ins.
#include "tests/globals/U_NORIX_fixture.h"

using namespace U_NORIX;

namespace {

class Consultas : public unorixtest::NorixTest {};

TEST_F(Consultas, EntitiesLayoutsAndCategories)
{
    exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, ATIVA) VALUES (1, 1)");
    exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, ATIVA) VALUES (2, 0)");
    EXPECT_EQ(EntidadeAtiva(1), 1);
    EXPECT_EQ(EntidadeAtiva(2), 0);
    // A missing entity gives the same 0 as an inactive one, so a caller cannot tell the two apart
    // from the result.
    EXPECT_EQ(EntidadeAtiva(3), 0);

    exec("INSERT INTO NORIX_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, ATIVO) VALUES (4, 1)");
    EXPECT_EQ(LayoutExportacaoAtivo(4), 1.0);
    EXPECT_EQ(LayoutExportacaoAtivo(5), 0.0);

    exec("INSERT INTO NORIX_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, ATIVA) VALUES (10, 1)");
    exec("INSERT INTO NORIX_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, ATIVA) VALUES (11, 0)");
    EXPECT_TRUE(CategoriaPedidoAtiva(10));
    // The expected message is registered before the call, since the dialog comes up inside it. An
    // inactive category is reported as an error and an unknown one as a warning, though both
    // return false.
    user.expectMessage("Atenção! Esta categoria está desativada!").withCaption("Atenção").withType(ui::mtError);
    EXPECT_FALSE(CategoriaPedidoAtiva(11));
    user.expectMessage("Categoria não cadastrada!").withCaption("Atenção").withType(ui::mtWarning);
    EXPECT_FALSE(CategoriaPedidoAtiva(12));
}

TEST_F(Consultas, StDiefOperationByNatureKinds)
{
    exec("INSERT INTO NORIX_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, TIPO_NATUREZA, OPERACAO_ST_DIEF, "
         "OPERACAO_ST_DIEF_SEM) VALUES (5102, 'DE', 'COM', 'SEM')");
    // The last argument picks the column: with 10.5 the answer comes from OPERACAO_ST_DIEF, with 0
    // from OPERACAO_ST_DIEF_SEM.
    EXPECT_EQ(OperacaoStDief("'DE','FE'", 5102, 10.5), QVariant("COM"));
    EXPECT_EQ(OperacaoStDief("'DE', 'FE'", 5102, 0), QVariant("SEM"));
    // No answer is an invalid QVariant, not an empty text. It comes both when the row's kind, DE,
    // is not in the list and when no row has the code.
    EXPECT_FALSE(OperacaoStDief("'FE'", 5102, 1).isValid());
    EXPECT_FALSE(OperacaoStDief("'DE'", 6102, 1).isValid());
    // The kinds are passed as text and must be quoted items parted by commas, with a space allowed
    // after the comma. Text of another shape, such as one with a parenthesis or a bare DE, raises
    // an exception instead of just finding nothing.
    EXPECT_THROW(OperacaoStDief("'DE') OR (1=1", 5102, 1), core::Exception);
    EXPECT_THROW(OperacaoStDief("DE", 5102, 1), core::Exception);
}

TEST_F(Consultas, CteManifestPermissionOfTheUser)
{
    // NORIX_DEMO is the session's user.
    const QString aviso = "O seu Usuário não tem Permissão para Manifestar um CTe (Cadastro de Funcionário aba "
                          "\"Permissões\" sub-aba \"CTe\". Por Favor Verifique!";
    user.expectMessage(aviso).withType(ui::mtWarning).withButtons({ui::mbOK});
    // The refusal is an exception, not a return value: the user sees the message, then EAbort ends
    // the operation of the caller.
    EXPECT_THROW(VerificaPermissaoManifestoCTe(), core::EAbort);   // no employee row

    exec("INSERT INTO NORIX_RH.FUNCIONARIO (ID_FUNCIONARIO, USERNAME, CTE_PERMITIR_FATURAR) VALUES (1, 'NORIX_DEMO', 0)");
    user.expectMessage(aviso);
    EXPECT_THROW(VerificaPermissaoManifestoCTe(), core::EAbort);

    // A NULL permission lets the user through, unlike a 0 or a missing employee row. No message is
    // expected from here on. The update needs no WHERE, as the table holds a single row.
    exec("UPDATE NORIX_RH.FUNCIONARIO SET CTE_PERMITIR_FATURAR = NULL");
    EXPECT_NO_THROW(VerificaPermissaoManifestoCTe());
    exec("UPDATE NORIX_RH.FUNCIONARIO SET CTE_PERMITIR_FATURAR = 1");
    EXPECT_NO_THROW(VerificaPermissaoManifestoCTe());
}

TEST_F(Consultas, ApiResourceConfigured)
{
    exec("INSERT INTO NORIX_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL) VALUES (1, 'Monitora Cargas', 'http://127.0.0.1:1')");
    exec("INSERT INTO NORIX_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL) VALUES (2, 'Sem endereco', NULL)");
    exec("INSERT INTO NORIX_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO) VALUES (1, 1, 'EnviaCarga')");
    // Both APIs offer a resource of the same name; the second has no URL, and that alone makes it
    // count as not configured.
    exec("INSERT INTO NORIX_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO) VALUES (2, 2, 'EnviaCarga')");
    struct Caso { QString api, recurso; bool esperado; };
    // The API is found by a part of its name, in any case: both "monitora" and "CARGAS" reach
    // 'Monitora Cargas'. The resource also ignores case but needs its whole name, so "Envia" does
    // not match 'EnviaCarga'.
    const std::vector<Caso> casos = {
        {"monitora", "enviacarga", true}, {"CARGAS", "EnviaCarga", true}, {"monitora", "Envia", false},
        {"sem endereco", "EnviaCarga", false}, {"outra", "EnviaCarga", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(RecursoApiConfigurado(c.api, c.recurso), c.esperado) << c.api.toStdString() << "/" << c.recurso.toStdString();
}

TEST_F(Consultas, RegionOfACustomersState)
{
    exec("INSERT INTO NORIX_MAT.ESTADO (UF, CODIGO_REGIAO_UF) VALUES ('SC', 4)");
    exec("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, UF) VALUES (1, 'SC')");
    exec("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, UF) VALUES (2, NULL)");
    exec("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, UF) VALUES (3, 'XX')");
    // The region number comes back as text. The three calls that follow give "" for different
    // reasons: a customer without a state, a state missing from ESTADO, and no such customer.
    EXPECT_EQ(RegiaoCliente(1), "4");
    EXPECT_EQ(RegiaoCliente(2), "");
    EXPECT_EQ(RegiaoCliente(3), "");
    EXPECT_EQ(RegiaoCliente(4), "");
}

TEST_F(Consultas, PayableDueDateRelease)
{
    exec("INSERT INTO NORIX_FIN.LIBERACAO_VENCIMENTO_PAGAR VALUES (1, 20, '123/1', 'ANA', "
         "TO_DATE('10/04/2024','DD/MM/YYYY'))");
    // The time of day in the date passed does not matter: the release was stored for the plain day
    // and still matches. The next day, or another user on the same day, gives 0.
    EXPECT_EQ(LiberaVencimentoPagar("123/1", "ANA", 1, 20, core::TDateTime::fromDate(2024, 4, 10, 15)), 1);
    EXPECT_EQ(LiberaVencimentoPagar("123/1", "ANA", 1, 20, dia(2024, 4, 11)), 0);
    EXPECT_EQ(LiberaVencimentoPagar("123/1", "BIA", 1, 20, dia(2024, 4, 10)), 0);
}

TEST_F(Consultas, ReceivableTitleNumber)
{
    EXPECT_EQ(FormataNumeroTituloReceber("123", "", "", 2, 1), "");   // no configuration row
    exec("INSERT INTO NORIX.CONFIG_NORIX (ATIVA_LOG_AUDITORIA) VALUES (1)");
    exec("INSERT INTO NORIX_FIN.PARAMETROS (CODIGO_EMPRESA, SEPARADOR_SUFIXO_PARCELA) VALUES (1, '/')");
    // The empty separator is filled from the PARAMETROS row of company 1, "/", and the empty mask
    // gives two digits: instalment 2 becomes "02".
    EXPECT_EQ(FormataNumeroTituloReceber("123", "", "", 2, 1), "123/02");
    // What the caller passes wins over the stored settings: "-" replaces "/", and the mask "000"
    // turns 12 into "012".
    EXPECT_EQ(FormataNumeroTituloReceber("123", "-", "000", 12, 1), "123-012");
    // Company 2 has no PARAMETROS row, and the separator falls back to "-".
    EXPECT_EQ(FormataNumeroTituloReceber("123", "", "", 3, 2), "123-03");
}

TEST_F(Consultas, MonophasicTaxation)
{
    // All these codes are stored with the flag set, so a false answer for 060 or 0A2 must come
    // from the form of the code, not from the table.
    for (const char* cst : {"0002", "002", "102", "015", "053", "061", "060", "0A2"})
        exec("INSERT INTO NORIX_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, TRIBUTACAO_MONOFASICA) "
             "VALUES (:1, 1)", {QString(cst)});
    exec("INSERT INTO NORIX_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, TRIBUTACAO_MONOFASICA) "
         "VALUES ('02', 1)");
    exec("INSERT INTO NORIX_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, TRIBUTACAO_MONOFASICA) "
         "VALUES ('202', 0)");
    struct Caso { QString cst; bool esperado; };
    // Both conditions must hold. "02" is flagged in the table but is refused with its two
    // characters, while "202" has a fitting form but a flag of 0 and "302" has no row at all.
    const std::vector<Caso> casos = {
        {"0002", true}, {"002", true}, {"102", true}, {"015", true}, {"053", true}, {"061", true},
        {"060", false}, {"0A2", false}, {"02", false}, {"202", false}, {"302", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CstTributacaoMonofasica(c.cst), c.esperado) << c.cst.toStdString();

    exec("INSERT INTO NORIX_VEN.PRODUTO_ORIGEM_COMBUSTIVEL VALUES (5, 'P', 1)");
    EXPECT_EQ(ProdutoTributacaoMonofasica("P", 5), 1);
    // Product and origin must both match the stored row: the right product with "S", or "P" with
    // another product, gives 0.
    EXPECT_EQ(ProdutoTributacaoMonofasica("S", 5), 0);
    EXPECT_EQ(ProdutoTributacaoMonofasica("P", 6), 0);
}

TEST_F(Consultas, TaxableUnitAndIpiInTheIcmsBase)
{
    exec("INSERT INTO NORIX_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, UNIDADE_TRIBUTAVEL) VALUES (1, 'LT')");
    exec("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, ID_CLASSIFICACAO_FISCAL) VALUES (5, 'DIESEL', 1)");
    exec("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, ID_CLASSIFICACAO_FISCAL) VALUES (6, 'OLEO', NULL)");
    // The unit is reached through the product's tax classification. A product without a
    // classification and a product that does not exist both give an empty text.
    EXPECT_EQ(UnidadeTributavel(5), "LT");
    EXPECT_EQ(UnidadeTributavel(6), "");
    EXPECT_EQ(UnidadeTributavel(7), "");

    // There is no column list, so the values depend on the column order of the table.
    exec("INSERT INTO NORIX_MAT.IPI_BASE_ICMS VALUES (3, 100, NULL, 1)");
    EXPECT_EQ(SomaIpiBaseCalculoIcms("DIESEL", 100, 3), 1);
    EXPECT_EQ(SomaIpiBaseCalculoIcms("DIESEL", 101, 3), 0);
    // The rule row for 100 and 3 exists, but the product code has to be found in PRODUTO first;
    // without it the answer is 0.
    EXPECT_EQ(SomaIpiBaseCalculoIcms("GASOLINA", 100, 3), 0);   // no product
}

} // namespace
