// The registers the Ravex order and route operations read: a vehicle by plate (an unknown plate
// leaves its inconsistency row even when the caller's import is undone, and commits nothing of the
// caller's) and an order's boxes and weight per product.
#include "freight/monitoring/Cadastros.h"
#include "freight/monitoring/MonitoramentoViagens.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TQuery.h"
#include "tests/support/Database.h"

#include <gtest/gtest.h>

namespace {

using freight::TMonitoramentoViagens;

class Cadastros : public ::testing::Test {
protected:
    void SetUp() override
    {
        session_ = support::freshDatabase();
        database_ = support::attachDataBase(*session_);
        exec("INSERT INTO NORIX_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, NUMERO_PLACA, ATIVO_INATIVO) VALUES (5, 'ABC-1234', 'A')");
        exec("INSERT INTO NORIX_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, NUMERO_PLACA, ATIVO_INATIVO) VALUES (6, 'XYZ9K88', 'I')");
    }
    void exec(const QString& sql, const QVariantList& binds = {})
    {
        session_->execute(sql, binds);
        session_->commit();
    }
    QList<QVariantList> linhas(const QString& sql) { return support::rowsOf(*session_, sql); }

    std::unique_ptr<server::Session> session_;
    core::Owned<db::TDatabase> database_;
};

TEST_F(Cadastros, VeiculoPelaPlacaSemTracoNemBrancos)
{
    TMonitoramentoViagens m;
    for (const char* placa : {"ABC-1234", "ABC1234", " ABC 1234 "}) {
        SCOPED_TRACE(placa);
        EXPECT_EQ(freight::LocalizaVeiculoPlaca(m, placa, 1, 700), 5);
    }
    EXPECT_TRUE(linhas("SELECT * FROM NORIX_VEN.RETORNO_ROTEIRIZADOR_INCONSIS").isEmpty());
}

// An inactive or unknown plate inside the caller's import: the inconsistency is written once the
// import is rolled back, and the import's own pending row is not committed by it.
TEST_F(Cadastros, PlacaDesconhecidaFicaRegistradaSemConfirmarOQueOChamadorAbriu)
{
    TMonitoramentoViagens m;
    QStringList log;
    m.sink = [&](const QString& t, freight::CorLog) { log << t; };
    database_->StartTransaction();
    {
        core::Owned<db::TQuery> q(new db::TQuery);
        q->SetDatabase(database_.get());
        q->SQL.SetText(QStringLiteral("INSERT INTO NORIX_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA) VALUES (700, 1)"));
        q->ExecSQL();
    }
    EXPECT_THROW(freight::LocalizaVeiculoPlaca(m, "XYZ-9K88", 1, 700), core::EAbort);
    database_->Rollback();
    freight::GravaInconsistencias(m);
    EXPECT_EQ(log, QStringList{"Atenção! Veículo não cadastrado, verifique no console de integração"});
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_ROMANEIO, DESCRICAO_INCONSISTENCIA, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO, PLACA, "
                     "NVL2(DATA_IMPORTACAO, 1, 0) FROM NORIX_VEN.RETORNO_ROTEIRIZADOR_INCONSIS"),
              (QList<QVariantList>{{700, "Veículo não cadastrado.", 1, 0, "XYZ-9K88", 1}}));
    EXPECT_TRUE(linhas("SELECT * FROM NORIX_VEN.ROMANEIO").isEmpty());
    // With nothing open, at once.
    EXPECT_THROW(freight::LocalizaVeiculoPlaca(m, "QQQ0000", 1, 701), core::EAbort);
    EXPECT_EQ(linhas("SELECT PLACA FROM NORIX_VEN.RETORNO_ROTEIRIZADOR_INCONSIS WHERE SEQUENCIAL_ROMANEIO = 701").size(), 1);
}

// Boxes and weight per product: expedited items by what was expedited and weighed, unit items by
// count and unit weight, weighed items by weight over the unit weight (at least one box); an item
// of the last kind without any unit weight refuses the order instead of dividing by zero.
TEST_F(Cadastros, PesoDoPedidoPorProduto)
{
    exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA) VALUES (81, 1)");
    exec("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, PESO_LIQUIDO) VALUES (1, 'A', 2.5)");
    exec("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, PESO_LIQUIDO) VALUES (2, 'B', 10)");
    exec("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO) VALUES (3, 'C')");
    const char* itens[] = {
        // expedited: 4 boxes weighing 41.5
        "(1, 81, 1, 1, 'c', 4, 99, 41.5, 'k', NULL)",
        // the same product loaded by hand ('b' is no expedition): 12.5 kg over 2.5 = 5 boxes
        "(2, 81, 1, 1, 'b', NULL, 12.5, NULL, 'k', NULL)",
        // unit items: 3 of 10 kg
        "(3, 81, 2, 0, NULL, NULL, 3, NULL, 'u', NULL)",
        // less than a box's weight is still a box; its own average weight wins over the product's
        "(4, 81, 2, 0, NULL, NULL, 4, NULL, 'k', 8)",
    };
    for (const char* i : itens)
        exec(QStringLiteral("INSERT INTO NORIX_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, "
                            "EXPEDIDO, MODO_EMBARQUE, QUANTIDADE_EXPEDIDO, QUANTIDADE, QUANTIDADE_PESO, TIPO_UNIDADE_MEDIDA, "
                            "PESO_MEDIO_ESTOQUE) VALUES ") + QLatin1String(i));
    TMonitoramentoViagens m;
    const QList<freight::PesoProduto> peso = freight::PesoPedido(m, 1, 81);
    ASSERT_EQ(peso.size(), 2);
    EXPECT_EQ(peso[0].codigoProduto, "A");
    EXPECT_EQ(peso[0].quantidadeCaixa, "9.00");
    EXPECT_EQ(peso[0].pesoBruto, "54.00");
    EXPECT_EQ(peso[1].codigoProduto, "B");
    EXPECT_EQ(peso[1].quantidadeCaixa, "4.00");
    EXPECT_EQ(peso[1].pesoBruto, "34.00");
    EXPECT_TRUE(freight::PesoPedido(m, 2, 81).isEmpty());   // another company's order

    exec("INSERT INTO NORIX_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, "
         "TIPO_UNIDADE_MEDIDA) VALUES (5, 81, 3, 7, 'k')");
    try {
        freight::PesoPedido(m, 1, 81);
        ADD_FAILURE() << "no refusal";
    } catch (const core::Exception& e) {
        EXPECT_TRUE(e.message().contains("produto C do pedido 81")) << e.message().toStdString();
    }
}

} // namespace
