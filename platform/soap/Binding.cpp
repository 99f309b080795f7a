#include "platform/soap/Binding.h"

namespace soap {

namespace {

// A type's registration passes its XML name as external name where its own name differs.
QString externalName(const TypeInfo& type)
{
    const QString xml = QString::fromLatin1(type.xmlName);
    return xml == QLatin1String(type.ownName) ? QString() : xml;
}

} // namespace

void registerBinding(const PortBinding& binding, Registries& registries)
{
    const PortInfo& port = *binding.port;
    auto& invokable = registries.invokable;
    invokable.RegisterInterface(port, QString::fromUtf8(binding.serviceNamespace), QString::fromLatin1(binding.encoding));
    invokable.RegisterDefaultSOAPAction(port, QString::fromUtf8(binding.defaultSOAPAction));
    if (binding.document)
        invokable.RegisterInvokeOptions(port, ioDocument);
    for (int i = 0; i < binding.stepCount; ++i) {
        const BindingStep& s = binding.steps[i];
        if (s.kind == BindingStep::Method)
            invokable.RegisterMethodInfo(port, QLatin1String(s.operation), {}, QString::fromUtf8(s.text), s.flags);
        else
            invokable.RegisterParamInfo(port, QLatin1String(s.operation), QLatin1String(s.param), {},
                                        QString::fromUtf8(s.text), s.flags);
    }
    auto& types = registries.types;
    for (int i = 0; i < binding.simpleTypeCount; ++i) {
        const TypeInfo& t = *binding.simpleTypes[i];
        types.RegisterXSInfo(t, QString::fromUtf8(t.nsUri), QString::fromUtf8(t.ownName), externalName(t));
    }
    // Each type class first, with the item names of its arrays right after it; its element class
    // after that, so that a lookup by namespace and XML name finds the type class.
    for (int i = 0; i < binding.recordTypeCount; ++i) {
        const TypeInfo& t = *binding.recordTypes[i];
        types.RegisterXSClass(t, QString::fromUtf8(t.nsUri), QString::fromUtf8(t.ownName), externalName(t));
        if (t.isElementClass)
            continue;
        for (int m = 0; m < t.memberCount; ++m) {
            const MemberInfo& member = t.members[m];
            if (member.kind == ValueKind::Array)
                types.RegisterExternalPropName(t, QLatin1String(member.name),
                                               QStringLiteral("[ArrayItemName=\"%1\"]").arg(QLatin1String(member.itemName)));
        }
    }
}

} // namespace soap
