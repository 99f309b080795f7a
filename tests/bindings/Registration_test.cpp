// What each port registers with the runtime, counted per port on registries of its own, and what
// registering all of them in the library's order leaves in the library's registries.
#include "tests/bindings/FreightFixture.h"

using namespace freight_test;

namespace {

// Checks what the ports put into the runtime's registries and what lookups give back. The count
// tests register one port at a time on empty registries, so that no other port's types mix in; the
// remaining tests use the shared registries after the whole library has registered. From there
// they ask for operations, parameters and types by name and compare the views with literal values.
// Registering again must leave the shared counts unchanged, which lets the tests run in any order
// on them.
struct PortCounts {
    const soap::PortBinding* binding;
    int operations;
    // Can be lower than operations: the listing port describes 2 operations and registers 0
    // methods.
    int methodRegistrations;
    int paramRegistrations;
    // Counts the type classes only; the test expects the same number of element classes beside
    // them.
    int typeClasses;
    // Entries that are not classes, such as arrays and enumerations.
    int simpleTypes;
    // Names given to the items of list properties, as the last test looks one up.
    int itemNames;
};

TEST(FreightRegistration, EachPortRegistersTheTypesItsOperationsCarry)
{
    const PortCounts cases[] = {
        {&fr::ICargas::kBinding, 101, 101, 187, 234, 180, 117},
        {&fr::INFe::kBinding, 34, 34, 82, 87, 80, 32},
        {&fr::ICTe::kBinding, 42, 42, 110, 119, 111, 53},
        {&fr::IMDFe::kBinding, 11, 11, 28, 47, 49, 21},
        {&fr::InvoiceCareServicesSoap::kBinding, 2, 0, 0, 0, 2, 0},
    };
    for (const PortCounts& c : cases) {
        SCOPED_TRACE(c.binding->port->name);
        // Made anew for each port. With one shared object, types that two ports have in common
        // would be counted for the first port only.
        soap::Registries reg;
        fr::RegisterPort(*c.binding, reg);
        const auto port = reg.invokable.port(*c.binding->port);
        // ASSERT leaves the whole test, since the lines below go through port; the other counts
        // use EXPECT so that one wrong number does not hide the rest.
        ASSERT_TRUE(port);
        EXPECT_EQ(c.binding->port->operationCount, c.operations);
        EXPECT_EQ(int(port->methods.size()), c.methodRegistrations);
        // Parameters are held per method, so the port's number is a sum: 28 for the MDF-e port
        // over its 11 methods.
        int params = 0;
        for (const auto& m : port->methods)
            params += int(m.params.size());
        EXPECT_EQ(params, c.paramRegistrations);
        int typeClasses = 0, elementClasses = 0;
        for (const auto& e : reg.types.entries()) {
            // Simple types are passed over here and counted by infoCount below; a class entry goes
            // to one of two counters by its element-class mark.
            if (e.isClass)
                (e.info->isElementClass ? elementClasses : typeClasses)++;
        }
        EXPECT_EQ(typeClasses, c.typeClasses);
        // The same expected number on purpose: a contract is registered together with its element
        // class, so 234 contracts make 468 class entries.
        EXPECT_EQ(elementClasses, c.typeClasses);
        EXPECT_EQ(reg.types.infoCount(), c.simpleTypes);
        EXPECT_EQ(reg.types.propNameCount(), c.itemNames);
        EXPECT_EQ(port->nameSpace, QStringLiteral("http://tempuri.org/"));
        EXPECT_EQ(port->encoding, QStringLiteral("utf-8"));
        // Masked, so other options may be set as well without failing the test.
        EXPECT_EQ(port->invokeOptions & soap::ioDocument, soap::ioDocument);
    }
}

TEST(FreightRegistration, CargoArraysAndEnumerationsSplitAsTheServicePublishesThem)
{
    soap::Registries reg;
    fr::RegisterPort(fr::ICargas::kBinding, reg);
    int arrays = 0, enums = 0;
    for (const auto& e : reg.types.entries()) {
        // Each condition adds 0 or 1. Classes are left out first, so only the simple types are
        // split by kind.
        arrays += !e.isClass && e.info->kind == soap::TypeKind::Array;
        enums += !e.isClass && e.info->kind == soap::TypeKind::Enum;
    }
    // 89 arrays and 91 enumerations make 180, the number of simple types given for this port in
    // the table above; a change in one place needs the other.
    EXPECT_EQ(arrays, 89);
    EXPECT_EQ(enums, 91);
}

TEST(FreightRegistration, LibraryRegistersEveryPortOnceInItsOrder)
{
    auto& reg = registries();
    // Taken before the repeated registrations below, because the comparison is with these values
    // and not with fixed totals.
    const int classes = reg.types.classCount(), infos = reg.types.infoCount(), items = reg.types.propNameCount();
    bindings::RegisterAll();   // a second entry changes nothing
    fr::RegisterPort(fr::ICargas::kBinding, reg);   // nor does registering a port again
    EXPECT_EQ(reg.types.classCount(), classes);
    EXPECT_EQ(reg.types.infoCount(), infos);
    EXPECT_EQ(reg.types.propNameCount(), items);
    // Thirteen ports in all, and the repeated registration of the cargo port must not add a
    // fourteenth.
    EXPECT_EQ(reg.invokable.portCount(), 5 + 3 + 1 + 1 + 1 + 1 + 1);   // the traceability port registers no types
    // 295 contracts, each with its element class; 108 arrays, 105 enumerations, the byte sequence
    // and the listing port's two text types; then the insurer's text answer, the postal-code and
    // addressed NF-e records with their arrays, and the risk-management port's 41 contracts (its
    // three base types travel only inside the others) with their element classes and its 19 arrays,
    // the route planner's three text answers, and the trip-monitoring port's 30 message types with
    // their element classes and its 13 arrays; the card port's two records and its field list.
    EXPECT_EQ(classes, 2 * 295 + 2 * 2 + 2 * 41 + 2 * 30 + 2 * 2);
    // The terms add up to 255. The first four, 216 together, belong to the freight ports, which
    // registered one by one give 180 + 80 + 111 + 49 + 2 = 422 simple types: one that several
    // ports use is entered only once.
    EXPECT_EQ(infos, 108 + 105 + 1 + 2 + 1 + 2 + 19 + 3 + 13 + 1);
    // Entries keep the order of registration. The loop skips simple types, looks at the first
    // class and stops, so putting another port ahead of the cargo port shows up here.
    for (const auto& e : reg.types.entries()) {
        if (e.isClass) {
            EXPECT_STREQ(e.info->ownName, "WebService.Carregamento.EncaixeRetira.Carregamento")
                << "the cargo port registers first, from its first operation on";
            break;
        }
    }
}

TEST(FreightRegistration, OperationsTravelWithTheirActionsAndReturnNames)
{
    auto& reg = registries();
    struct Case {
        const soap::PortInfo* port;
        const char* operation;
        const char* action;
        const char* returnName;
        // Compared as a plain number: 5 for the registered operations in the table, 0 for the one
        // that is not registered.
        int flags;
    };
    const Case cases[] = {
        {&fr::ICargas::kPort, "AtualizarPLPeObejtoPostalCorreios", "http://tempuri.org/ICargas/AtualizarPLPeObejtoPostalCorreios",
         "AtualizarPLPeObejtoPostalCorreiosResult", 5},
        {&fr::INFe::kPort, "BuscarCanhoto", "http://tempuri.org/INFe/BuscarCanhoto", "BuscarCanhotoResult", 5},
        {&fr::ICTe::kPort, "EnviarCTe", "http://tempuri.org/ICTe/EnviarCTe", "EnviarCTeResult", 5},
        {&fr::IMDFe::kPort, "AtualizarSituacaoMDFeAquaviario", "http://tempuri.org/IMDFe/AtualizarSituacaoMDFeAquaviario",
         "AtualizarSituacaoMDFeAquaviarioResult", 5},
        // The listing port registers no operation: its action has no port name and nothing else is set.
        {&fr::InvoiceCareServicesSoap::kPort, "ObterListagemNFe", "http://tempuri.org/ObterListagemNFe", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // Stays null when the table has no such name, and the ASSERT below then stops the test
        // before it is dereferenced.
        const soap::OperationInfo* op = nullptr;
        for (int i = 0; i < c.port->operationCount; ++i)
            if (QLatin1String(c.port->operations[i].name) == QLatin1String(c.operation))
                op = &c.port->operations[i];
        ASSERT_TRUE(op);
        // The view is asked for even when the operation was never registered. It must still give a
        // usable action and the operation's name, with an empty return name and no flags.
        const auto view = reg.invokable.operation(*c.port, *op);
        EXPECT_EQ(view.soapAction, QString::fromLatin1(c.action));
        EXPECT_EQ(view.externalName, QString::fromLatin1(c.operation));
        EXPECT_EQ(view.returnName, QString::fromLatin1(c.returnName));
        EXPECT_EQ(view.flags, c.flags);
    }
}

// Finds an operation by name and throws when there is none, so the result can be used directly
// inside the lookup call below.
const soap::OperationInfo& operation(const soap::PortInfo& port, const char* name)
{
    for (int i = 0; i < port.operationCount; ++i)
        if (QLatin1String(port.operations[i].name) == QLatin1String(name))
            return port.operations[i];
    throw std::runtime_error(name);
}

TEST(FreightRegistration, ParametersCarryTheirNamespaceItemNameAndFlags)
{
    auto& reg = registries();
    const QString dc = QStringLiteral("http://schemas.datacontract.org/2004/07/");
    struct Case {
        const soap::PortInfo* port;
        const char* operation;
        const char* param;
        // Empty when the lookup has no namespace to give, as for a parameter that was not
        // registered.
        QString nameSpace;
        QString itemName;
        int flags;
    };
    // Flags belong to a parameter of one operation, not to its name: faixaInicial has 4 in
    // AtualizarFaixaTemperatura and 0 in CriarFaixaTemperatura. A return value is looked up the
    // same way, under its result name, as AdicionarCargaResult shows. Only lists have an item
    // name, such as int for ProtocoloCargas.
    const Case cases[] = {
        {&fr::ICargas::kPort, "AgruparCargas", "ProtocoloCargas",
         QStringLiteral("http://schemas.microsoft.com/2003/10/Serialization/Arrays"), QStringLiteral("int"), 4},
        {&fr::ICargas::kPort, "AverbarCarga", "forma", dc + "Dominio.Enumeradores", {}, 0},
        {&fr::ICargas::kPort, "AverbarCarga", "novoValorMercadoria", {}, {}, 0},   // not registered
        {&fr::ICargas::kPort, "AverbarCarga", "protocoloIntegracaoCarga", {}, {}, 0},   // int: never
        {&fr::ICargas::kPort, "BuscarCargasPorTransportadorV2", "naoRetornarCargasComplementares", {}, {}, 4},
        {&fr::ICargas::kPort, "InformarSeparacaoMercadoria", "separacaoMercadoriaConfirmada", {}, {}, 0},
        {&fr::ICargas::kPort, "AtualizarFaixaTemperatura", "faixaInicial", {}, {}, 4},
        {&fr::ICargas::kPort, "CriarFaixaTemperatura", "faixaInicial", {}, {}, 0},
        {&fr::ICargas::kPort, "AdicionarCarga", "AdicionarCargaResult", dc + "ZOZ.WebService", {}, 4},
        {&fr::INFe::kPort, "EnviarArquivoXMLNFe", "arquivo", QStringLiteral("http://schemas.microsoft.com/Message"), {}, 0},
        {&fr::INFe::kPort, "EnviarImagemCanhoto", "dataEntregaNotaCliente", {}, {}, 4},
        {&fr::ICTe::kPort, "IntegrarCTesAnteriores", "TokensXMLCtes", dc + "Dominio.ObjetosDeValor.Embarcador.CTe",
         QStringLiteral("TokenCte"), 4},
        {&fr::IMDFe::kPort, "AtualizarSituacaoMDFeAquaviario", "statusMDFe", dc + "Dominio.Enumeradores", {}, 0},
        {&fr::IMDFe::kPort, "AtualizarSituacaoMDFeAquaviario", "dataEvento", {}, {}, 0},
        {&fr::InvoiceCareServicesSoap::kPort, "ObterDadosNFe", "Password", {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + "." + c.param);
        const auto view = reg.invokable.param(*c.port, operation(*c.port, c.operation), c.param);
        // Holds for unregistered parameters too: the name falls back to the one asked for.
        EXPECT_EQ(view.externalName, QString::fromLatin1(c.param));
        EXPECT_EQ(view.nameSpace, c.nameSpace);
        EXPECT_EQ(view.arrayItemName, c.itemName);
        EXPECT_EQ(view.flags, c.flags);
    }
}

TEST(FreightRegistration, NamesakesAreToldApartByNamespace)
{
    auto& reg = registries();
    // Ends in "Dominio.ObjetosDeValor.", longer than the prefix of the test before, which is why
    // the Dominio.Enumeradores row writes its namespace in full.
    const QString dc = QStringLiteral("http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.");
    struct Case {
        QString nameSpace;
        const char* xmlName;
        const soap::TypeInfo* expected;
    };
    // Five different classes are called Pedido, so the name alone cannot choose. Some namespaces
    // also begin with another one, as Embarcador.Carga.MontagemCarga does with Embarcador.Carga,
    // so the whole string has to match.
    const Case cases[] = {
        {dc + "WebService.Carga", "Pedido", &fr::WebService_Carga::Pedido::kType},
        {dc + "WebService.Ocorrencia", "Pedido", &fr::WebService_Ocorrencia::Pedido::kType},
        {dc + "WebService.Carga.Resumo", "Pedido", &fr::WebService_Carga_Resumo::Pedido::kType},
        {dc + "WebService.Rest.Marvolen", "Pedido", &fr::WebService_Rest_Marvolen::Pedido::kType},
        {dc + "WebService.Carregamento.EncaixeRetira", "Pedido", &fr::WebService_Carregamento_EncaixeRetira::Pedido::kType},
        {dc + "Embarcador.CTe", "UnidadeMedida", &fr::Embarcador_CTe::UnidadeMedida::kType},
        {QStringLiteral("http://schemas.datacontract.org/2004/07/Dominio.Enumeradores"), "UnidadeMedida",
         &fr::Dominio_Enumeradores::UnidadeMedida_Type},
        {dc + "Embarcador.Carga", "ArrayOfBlocoCarregamento", &fr::Embarcador_Carga::ArrayOfBlocoCarregamento_Type},
        {dc + "Embarcador.Carga.MontagemCarga", "ArrayOfBlocoCarregamento",
         &fr::Embarcador_Carga_MontagemCarga::ArrayOfBlocoCarregamento_Type},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xmlName);
        // Compares addresses: the lookup must return the very descriptor of the expected type, not
        // one that merely looks alike.
        EXPECT_EQ(reg.types.find(c.nameSpace, QLatin1String(c.xmlName)), c.expected)
            << "a lookup yields the type class, never the element class, of its own namespace";
    }
    // The item name is stored per class and property and cannot be worked out from the property:
    // ModelosVeiculares holds items called ModeloVeicular.
    EXPECT_EQ(reg.types.itemName(fr::Embarcador_Pessoas::GrupoPessoa::kType, QStringLiteral("ModelosVeiculares")),
              QStringLiteral("ModeloVeicular"));
}

} // namespace
