// The runtime's registries: what each registration records, what a second one changes and what a
// lookup finds.
#include "platform/soap/Registry.h"
#include "platform/soap/SoapError.h"

#include <gtest/gtest.h>

namespace {

// Both ports list this one operation, so the throw expected for kOther at the end of the test
// comes from the port, which the test never registers, and not from a different operation.
const soap::OperationInfo kOps[] = {{"Ler", nullptr, 0, {"LerResult", soap::ValueKind::String, nullptr}}};
const soap::PortInfo kPort = {"IExemplo", kOps, 1};
const soap::PortInfo kOther = {"IOutro", kOps, 1};

// All steps work on one registry and build on each other: calls before the port exists must leave
// no trace, later calls fill or change its entry, and the lookups at the end read the merged
// result.
TEST(SoapRegistry, InvokableRegistrySemantics)
{
    soap::TInvokableClassRegistry reg;
    // Nothing is recorded for a port that is not registered.
    reg.RegisterDefaultSOAPAction(kPort, QStringLiteral("urn:x/%operationName%"));
    reg.RegisterMethodInfo(kPort, QStringLiteral("Ler"), {}, QStringLiteral("[ReturnName=\"X\"]"), 5);
    // port() gives an empty result here, not an entry half filled by the two calls above.
    EXPECT_FALSE(reg.port(kPort));

    reg.RegisterInterface(kPort, QStringLiteral("urn:s/"), QStringLiteral("utf-8"));
    reg.RegisterInterface(kPort, QStringLiteral("urn:other/"), QStringLiteral("latin1"));   // first stays
    // The placeholder stands twice in the template because each occurrence has to be replaced: for
    // Ler the action becomes "urn:s/IExemplo/Ler/Ler". The operation's own name goes in, not the
    // external name Leitura registered below.
    reg.RegisterDefaultSOAPAction(kPort, QStringLiteral("urn:s/IExemplo/%operationName%/%operationName%"));
    reg.RegisterInvokeOptions(kPort, soap::ioDocument);
    reg.RegisterMethodInfo(kPort, QStringLiteral("Ler"), {}, QStringLiteral("[ReturnName=\"Primeiro\"]"), 1);
    // The entry keeps the spelling of the first call, Ler, but takes the external name, return
    // name and flags of this one, so "Primeiro" is gone from the lookup below.
    reg.RegisterMethodInfo(kPort, QStringLiteral("LER"), QStringLiteral("Leitura"),
                           QStringLiteral("[ReturnName=\"LerResult\"]"), 5);   // found ignoring case, replaced
    reg.RegisterParamInfo(kPort, QStringLiteral("ler"), QStringLiteral("chave"), {}, {}, 1);
    // Method and parameter are both found ignoring case, so this adds to the entry of "chave":
    // flags 1 | 4 = 5. The namespace has a comma inside its quotes, and "urn:a, b" must come back
    // whole, so a plain split of the list at commas would not do.
    reg.RegisterParamInfo(kPort, QStringLiteral("Ler"), QStringLiteral("CHAVE"), {},
                          QStringLiteral("[Namespace=\"urn:a, b\", ArrayItemName=\"int\"]"), 4);   // flags OR-ed
    reg.RegisterParamInfo(kPort, QStringLiteral("Outra"), QStringLiteral("p"), {}, {}, 4);   // appends the method

    const auto port = reg.port(kPort);
    // A fatal check, since the lines below dereference the result; the size checks further down
    // guard the indexing in the same way.
    ASSERT_TRUE(port);
    EXPECT_EQ(port->nameSpace, QStringLiteral("urn:s/"));
    EXPECT_EQ(port->encoding, QStringLiteral("utf-8"));
    EXPECT_TRUE(port->hasNamespace);
    EXPECT_TRUE(port->defaultSOAPAction);
    ASSERT_EQ(port->methods.size(), 2u);
    EXPECT_EQ(port->methods[0].name, QStringLiteral("Ler"));
    EXPECT_EQ(port->methods[0].flags, 5);
    ASSERT_EQ(port->methods[0].params.size(), 1u);
    EXPECT_EQ(port->methods[0].params[0].flags, 5);
    EXPECT_EQ(port->methods[1].name, QStringLiteral("Outra"));

    // operation() starts from the static descriptor and lays over it what was registered for the
    // method.
    const auto op = reg.operation(kPort, kOps[0]);
    EXPECT_EQ(op.soapAction, QStringLiteral("urn:s/IExemplo/Ler/Ler"));
    EXPECT_EQ(op.externalName, QStringLiteral("Leitura"));
    EXPECT_EQ(op.returnName, QStringLiteral("LerResult"));
    const auto param = reg.param(kPort, kOps[0], "chave");
    EXPECT_EQ(param.nameSpace, QStringLiteral("urn:a, b"));
    EXPECT_EQ(param.arrayItemName, QStringLiteral("int"));
    EXPECT_EQ(param.flags, 5);
    // A parameter without registration travels under its own name, without namespace and flags.
    const auto plain = reg.param(kPort, kOps[0], "numero");
    EXPECT_EQ(plain.externalName, QStringLiteral("numero"));
    EXPECT_TRUE(plain.nameSpace.isEmpty());
    EXPECT_EQ(plain.flags, 0);
    // Unlike port(), which answers an unknown port with an empty result, operation() throws.
    EXPECT_THROW(reg.operation(kOther, kOps[0]), soap::SoapError);
}

// These descriptors collide on purpose: all the records have the XML name Pedido and differ in
// namespace, own name or isElementClass, so each registration below tests one part of the
// identity.
const soap::TypeInfo kTypeA = {.kind = soap::TypeKind::Record, .nsUri = "urn:a", .xmlName = "Pedido", .ownName = "a.Pedido"};
// Same namespace and XML name as kTypeA, told apart by its own name and isElementClass.
const soap::TypeInfo kElementA = {.kind = soap::TypeKind::Record, .nsUri = "urn:a", .xmlName = "Pedido",
                                  .ownName = "a.PedidoElement", .isElementClass = true};
const soap::TypeInfo kTypeB = {.kind = soap::TypeKind::Record, .nsUri = "urn:b", .xmlName = "Pedido", .ownName = "b.Pedido"};
// Shares the own name of kTypeA under another namespace, which is enough for its registration to
// be ignored.
const soap::TypeInfo kSameOwnName = {.kind = soap::TypeKind::Record, .nsUri = "urn:c", .xmlName = "Pedido",
                                     .ownName = "a.Pedido"};
const soap::TypeInfo kEnum = {.kind = soap::TypeKind::Enum, .nsUri = "urn:a", .xmlName = "Situacao", .ownName = "a.Situacao"};

TEST(SoapRegistry, TypeRegistryKeepsTheFirstEntryAndItsItemNames)
{
    soap::TRemotableTypeRegistry reg;
    // kTypeA is not registered yet, so this pair is dropped: "Perdido" is neither found nor
    // counted below.
    reg.RegisterExternalPropName(kTypeA, QStringLiteral("Itens"), QStringLiteral("[ArrayItemName=\"Perdido\"]"));
    reg.RegisterXSClass(kTypeA, QStringLiteral("urn:a"), QStringLiteral("a.Pedido"), QStringLiteral("Pedido"));
    reg.RegisterExternalPropName(kTypeA, QStringLiteral("Itens"), QStringLiteral("[ArrayItemName=\"Item\"]"));
    // A second pair for the same member is kept and counted, but itemName() goes on answering with
    // the first.
    reg.RegisterExternalPropName(kTypeA, QStringLiteral("Itens"), QStringLiteral("[ArrayItemName=\"Segundo\"]"));
    reg.RegisterXSClass(kElementA, QStringLiteral("urn:a"), QStringLiteral("a.PedidoElement"), QStringLiteral("Pedido"));
    reg.RegisterXSClass(kTypeB, QStringLiteral("urn:b"), QStringLiteral("b.Pedido"), QStringLiteral("Pedido"));
    reg.RegisterXSClass(kSameOwnName, QStringLiteral("urn:c"), QStringLiteral("a.Pedido"), QStringLiteral("Pedido"));
    reg.RegisterXSInfo(kEnum, QStringLiteral("urn:a"), QStringLiteral("a.Situacao"), QStringLiteral("Situacao"));
    reg.RegisterXSInfo(kEnum, QStringLiteral("urn:a"), QStringLiteral("a.Situacao"), QStringLiteral("Situacao"));

    // Four classes were offered and three kept: kTypeA, kElementA and kTypeB. The enum is counted
    // apart, once for its two registrations.
    EXPECT_EQ(reg.classCount(), 3);
    EXPECT_EQ(reg.infoCount(), 1);
    // kElementA was registered under the same namespace and name, yet the lookup still gives
    // kTypeA.
    EXPECT_EQ(reg.find(QStringLiteral("urn:a"), QStringLiteral("Pedido")), &kTypeA);
    EXPECT_EQ(reg.find(QStringLiteral("urn:b"), QStringLiteral("Pedido")), &kTypeB);
    EXPECT_EQ(reg.find(QStringLiteral("urn:c"), QStringLiteral("Pedido")), nullptr) << "same own name: unchanged";
    EXPECT_EQ(reg.find(QStringLiteral("urn:a"), QStringLiteral("Situacao")), &kEnum);
    EXPECT_EQ(reg.itemName(kTypeA, QStringLiteral("Itens")), QStringLiteral("Item")) << "first pair of a member";
    // Of the three pairs offered, "Item" and "Segundo" count.
    EXPECT_EQ(reg.propNameCount(), 2);
}

TEST(SoapRegistry, AttributeLists)
{
    struct Case {
        const char* list;
        const char* attribute;
        const char* value;
    };
    // Attribute names match ignoring case. An attribute that is absent, an empty list and a value
    // without quotes all give an empty string, so a caller cannot tell these apart.
    const Case cases[] = {
        {"[ReturnName=\"AdicionarCargaResult\"]", "ReturnName", "AdicionarCargaResult"},
        {"[Namespace=\"urn:x\", ArrayItemName=\"int\"]", "Namespace", "urn:x"},
        {"[Namespace=\"urn:x\", ArrayItemName=\"int\"]", "arrayitemname", "int"},
        {"[Namespace=\"urn:x\"]", "ArrayItemName", ""},
        {"", "Namespace", ""},
        {"[Namespace=urn]", "Namespace", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(soap::attributeValue(QString::fromLatin1(c.list), QString::fromLatin1(c.attribute)),
                  QString::fromLatin1(c.value))
            << c.list;
}

} // namespace
