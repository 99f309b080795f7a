// The traceability port as the library's load registers it: document style, UTF-8, an empty
// default action; its data classes are the sender's own and stay out of the type registry.
#include "bindings/rastreabilidade/Ports.h"
#include "tests/bindings/FreightFixture.h"

using namespace freight_test;

namespace {

namespace ras = bindings::rastreabilidade;

TEST(RastreabilidadeBinding, LeitorCarnesWSRegisteredAloneWithoutItsDataClasses)
{
    auto& reg = registries();
    const auto port = reg.invokable.port(ras::LeitorCarnesWS::kPort);
    ASSERT_TRUE(port);
    EXPECT_EQ(port->nameSpace, QStringLiteral("http://rastreio.carnes.invalid/"));
    EXPECT_EQ(port->encoding, QStringLiteral("utf-8"));
    EXPECT_TRUE(port->invokeOptions & soap::ioDocument);
    EXPECT_EQ(port->soapAction, QString());
    ASSERT_EQ(ras::LeitorCarnesWS::kPort.operationCount, 1);
    const auto& op = ras::LeitorCarnesWS::kPort.operations[0];
    EXPECT_STREQ(op.name, "xml");
    QStringList params;
    for (int i = 0; i < op.paramCount; ++i)
        params << QLatin1String(op.params[i].name);
    EXPECT_EQ(params, QStringList({"xml", "codigoEmpresa", "senha"}));
    for (const soap::TypeInfo* t : {&ras::Rastreio::romaneio::kType, &ras::Rastreio::pedido::kType,
                                    &ras::Rastreio::caixa::kType, &ras::Rastreio::loteDesossa::kType,
                                    &ras::Rastreio::entrada::kType})
        EXPECT_EQ(reg.types.entry(*t), nullptr) << t->xmlName;
}

} // namespace
