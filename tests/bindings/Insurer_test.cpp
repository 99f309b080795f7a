// The insurer's endorsement port and the two data-module ports (postal codes, NF-e addressed to a
// company) as the library's load registers them, and the insurer's request as it is written.
#include "bindings/cep/Ports.h"
#include "bindings/mde/Ports.h"
#include "bindings/seguro/Ports.h"
#include "tests/bindings/FreightFixture.h"

#include <QSet>

using namespace freight_test;

namespace {

// Compares registered ports and types with literal expectations, then checks the bytes of one
// written request. Each test starts at registries(), which calls RegisterAll before handing out
// the global registries, so lookups come after registration. This helper reads the names from the
// port's own static table instead, in table order. Positions such as operations[1] and
// operations[4] rest on the order that the first test pins down.
QStringList operacoes(const soap::PortInfo& port)
{
    QStringList out;
    for (int i = 0; i < port.operationCount; ++i)
        out << QLatin1String(port.operations[i].name);
    return out;
}

TEST(OtherBindings, PortsRegisteredAtLoadWithTheirNamespacesEncodingsAndActions)
{
    auto& reg = registries();
    struct Caso {
        const soap::PortInfo* port;
        const char* ns;
        const char* encoding;
        bool document;
        const char* operation;
        const char* action;
    };
    const Caso casos[] = {
        {&bindings::seguro::ATMWebSvrPortType::kPort, "urn:ATMWebSvr", "ISO-8859-1", true, "averbaCTe20",
         "urn:ATMWebSvr#averbaCTe20"},
        {&bindings::cep::ISDMCep::kPort, "urn:U_SDM-ISDMCep", "utf-8", false, "ConsultaCep", "urn:U_SDM-ISDMCep#ConsultaCep"},
        {&bindings::mde::ISDM::kPort, "urn:U_SDM-ISDM", "utf-8", false, "ConsultaNotasDestinadas",
         "urn:U_SDM-ISDM#ConsultaNotasDestinadas"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ns);
        const auto port = reg.invokable.port(*c.port);
        // ASSERT leaves the whole test, not just this case, since the lines below dereference
        // port.
        ASSERT_TRUE(port);
        EXPECT_EQ(port->nameSpace, QString(c.ns));
        EXPECT_EQ(port->encoding, QString(c.encoding));
        EXPECT_EQ(bool(port->invokeOptions & soap::ioDocument), c.document);
        const QStringList ops = operacoes(*c.port);
        // Must be fatal: for a missing name indexOf gives -1, and the next line would index before
        // the start of the operations table.
        ASSERT_TRUE(ops.contains(QString(c.operation)));
        EXPECT_EQ(reg.invokable.operation(*c.port, c.port->operations[ops.indexOf(QString(c.operation))]).soapAction,
                  QString(c.action));
    }
    EXPECT_EQ(operacoes(bindings::seguro::ATMWebSvrPortType::kPort),
              QStringList({"averbaCTe", "averbaCTe20", "averbaNFe", "averbaNFe20", "averbaATM", "listaErros", "AddBackMail"}));
    // Position 4 is averbaATM in the list just checked, so it must declare 49 parameters.
    EXPECT_EQ(bindings::seguro::ATMWebSvrPortType::kPort.operations[4].paramCount, 3 + 46);
    // The data-provider operations first, in the server's order, then each port's own.
    const QStringList provedor{"AS_ApplyUpdates", "AS_GetRecords", "AS_DataRequest", "AS_GetProviderNames",
                               "AS_GetParams", "AS_RowRequest", "AS_Execute"};
    EXPECT_EQ(operacoes(bindings::cep::ISDMCep::kPort), provedor + QStringList({"ConsultaCep", "ConsultaEndereco"}));
    EXPECT_EQ(operacoes(bindings::mde::ISDM::kPort), provedor + QStringList({"XmlArmazenado", "ConsultaNotasDestinadas"}));
}

TEST(OtherBindings, RecordsAndArraysUnderTheirXmlNamesAndNamespaces)
{
    auto& reg = registries();
    struct Caso {
        const char* uri;
        const char* name;
        soap::TypeKind kind;
        int members;
    };
    // An array type is registered with no members of its own, hence the 0 beside the two array
    // names.
    const Caso casos[] = {
        {"urn:ActionWebService", "CepStruct", soap::TypeKind::Record, 6},
        {"urn:ActionWebService", "CepStructArray", soap::TypeKind::Array, 0},
        {"urn:U_SDM", "NFeStruct", soap::TypeKind::Record, 14},
        {"urn:U_SDM", "NFeStructArray", soap::TypeKind::Array, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.name);
        const soap::TypeInfo* t = reg.types.find(QString(c.uri), QString(c.name));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->kind, c.kind);
        EXPECT_EQ(t->memberCount, c.members);
    }
    const soap::TypeInfo* nfe = reg.types.find(QStringLiteral("urn:U_SDM"), QStringLiteral("NFeStruct"));
    ASSERT_TRUE(nfe);
    // Counted from zero, so this is the tenth of the 14 members; moving a member ahead of nnf
    // breaks the check.
    EXPECT_STREQ(nfe->members[9].name, "nnf");
    EXPECT_EQ(nfe->members[9].kind, soap::ValueKind::Int);
}

TEST(OtherBindings, InsurerRequestInIso88591WithItsCredentialsSecret)
{
    auto& reg = registries();
    const auto& port = bindings::seguro::ATMWebSvrPortType::kPort;
    const QString usuario = QStringLiteral("transportes"), senha = QStringLiteral("sênha"), codatm = QStringLiteral("77"),
                  xml = QStringLiteral("<CTe>São Paulo → Curitiba</CTe>");
    // operations[1] is averbaCTe20. The arguments go in by address, in the order of the
    // operation's parameters, so the four strings must outlive the call.
    const QByteArray pedido = soap::writeRequest(reg, port, port.operations[1], {&usuario, &senha, &codatm, &xml});
    EXPECT_TRUE(pedido.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>")) << pedido.constData();
    // In ISO-8859-1 ê is the single byte EA, where UTF-8 would give two bytes. The hex escape ends
    // at the n because n is no hex digit.
    EXPECT_TRUE(pedido.contains("<s:Body xmlns=\"urn:ATMWebSvr\"><averbaCTe20><usuario>transportes</usuario><senha>s\xEAnha</senha>"))
        << pedido.constData();
    // ã exists in ISO-8859-1 and stays one byte, E3. The arrow, U+2192, does not, so it must
    // appear as the decimal reference 8594 and not be lost.
    EXPECT_TRUE(pedido.contains("S\xE3o Paulo &#8594; Curitiba")) << pedido.constData();
    // The prolog spells the encoding in capitals; declaredEncoding hands it back in lower case.
    EXPECT_EQ(soap::declaredEncoding(pedido), QStringLiteral("iso-8859-1"));
    // Compared as a set, so the order of the table does not matter, but a name missing or added
    // does: codatm and xml must stay out.
    QSet<QString> segredos;
    for (int i = 0; i < bindings::seguro::kSecretNameCount; ++i)
        segredos << QLatin1String(bindings::seguro::kSecretNames[i]);
    EXPECT_EQ(segredos, QSet<QString>({"usuario", "senha"}));
}

} // namespace
