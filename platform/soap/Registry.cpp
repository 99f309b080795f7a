/*
 * Keeps what the bindings register about ports, operations, parameters and types, and answers
 * lookups from it when messages are written and read. Ports and types are identified by the
 * address of their info object, so the same object must be passed at registration and at lookup. A
 * port must be registered before its methods and parameters, and a type before its item names,
 * because details for an unknown owner are dropped. Item names, namespaces and return names stay
 * stored as bracketed attribute text, which attributeValue takes apart at lookup. Each registry
 * guards its tables with its own mutex.
 */
#include "platform/soap/Registry.h"

#include "platform/soap/SoapError.h"

#include <QMutexLocker>

namespace soap {

// Scans left to right: skips spaces and commas, takes the name up to the equals sign and the value
// up to the next quote. For [Namespace="urn:x", ArrayItemName="item"] and arrayitemname, the first
// pair differs, the scan resumes after its closing quote, and the second yields item. A malformed
// pair ends the scan, even if the wanted attribute stands further on. Absent, malformed and empty
// values all come back as an empty string.
QString attributeValue(const QString& list, const QString& attribute)
{
    QStringView text(list);
    text = text.trimmed();
    if (!text.startsWith(u'[') || !text.endsWith(u']'))
        return {};
    text = text.mid(1, text.size() - 2);
    // name="value" pairs, separated by commas; values may hold commas inside their quotes.
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == u' ' || text[i] == u','))
            ++i;
        const qsizetype eq = text.indexOf(u'=', i);
        if (eq < 0)
            return {};
        const QStringView name = text.mid(i, eq - i).trimmed();
        qsizetype j = eq + 1;
        while (j < text.size() && text[j] == u' ')
            ++j;
        if (j >= text.size() || text[j] != u'"')
            return {};
        const qsizetype close = text.indexOf(u'"', j + 1);
        if (close < 0)
            return {};
        if (name.compare(attribute, Qt::CaseInsensitive) == 0)
            return text.mid(j + 1, close - j - 1).toString();
        i = close + 1;
    }
    return {};
}

// ---- invokable registry

TInvokableClassRegistry::Port* TInvokableClassRegistry::find(const PortInfo& info)
{
    for (Port& p : ports_)
        if (p.info == &info)
            return &p;
    return nullptr;
}

const TInvokableClassRegistry::Port* TInvokableClassRegistry::find(const PortInfo& info) const
{
    // The search changes nothing, so const callers can share the one above.
    return const_cast<TInvokableClassRegistry*>(this)->find(info);
}

// Creates the entry when it is missing, so parameters may be registered before their method. Names
// compare without regard to case, which keeps one entry for GetItem and getitem. The caller holds
// mutex_.
TInvokableClassRegistry::Method& TInvokableClassRegistry::methodEntry(Port& port, const QString& name)
{
    for (Method& m : port.methods)
        if (m.name.compare(name, Qt::CaseInsensitive) == 0)
            return m;
    port.methods.push_back(Method{name, {}, {}, 0, {}});
    return port.methods.back();
}

void TInvokableClassRegistry::RegisterInterface(const PortInfo& info, const QString& nameSpace,
                                                const QString& wsdlEncoding, const QString& doc,
                                                const QString& extName)
{
    QMutexLocker lock(&mutex_);
    // The first registration of a port wins; a repeat leaves it as it is, with the methods already
    // attached.
    if (find(info))
        return;
    Port p;
    p.info = &info;
    p.name = QString::fromLatin1(info.name);
    p.nameSpace = nameSpace;
    p.hasNamespace = !nameSpace.isEmpty();
    p.encoding = wsdlEncoding;
    p.documentation = doc;
    p.externalName = extName;
    ports_.push_back(std::move(p));
}

void TInvokableClassRegistry::RegisterDefaultSOAPAction(const PortInfo& info, const QString& defSOAPAction)
{
    QMutexLocker lock(&mutex_);
    if (Port* p = find(info)) {
        p->soapAction = defSOAPAction;
        p->defaultSOAPAction = true;
        // Or-ed in, so options registered earlier for this port are kept.
        p->invokeOptions |= ioHasDefaultSOAPAction;
    }
}

void TInvokableClassRegistry::RegisterInvokeOptions(const PortInfo& info, TIntfInvokeOption option)
{
    QMutexLocker lock(&mutex_);
    if (Port* p = find(info))
        p->invokeOptions |= option;
}

void TInvokableClassRegistry::RegisterMethodInfo(const PortInfo& info, const QString& internalName,
                                                 const QString& externalName, const QString& returnName,
                                                 int xmlOptions)
{
    QMutexLocker lock(&mutex_);
    Port* p = find(info);
    if (!p)
        return;
    // A repeat registration overwrites the names and flags but leaves the method's parameters
    // alone.
    Method& m = methodEntry(*p, internalName);
    m.externalName = externalName;
    m.returnText = returnName;
    m.flags = xmlOptions;
}

void TInvokableClassRegistry::RegisterParamInfo(const PortInfo& info, const QString& methodName,
                                                const QString& internalParamName,
                                                const QString& externalParamName, const QString& nameSpace,
                                                int xmlOptions)
{
    QMutexLocker lock(&mutex_);
    Port* p = find(info);
    if (!p)
        return;
    Method& m = methodEntry(*p, methodName);
    Param* param = nullptr;
    for (Param& candidate : m.params)
        if (candidate.name.compare(internalParamName, Qt::CaseInsensitive) == 0)
            param = &candidate;
    if (!param) {
        m.params.push_back(Param{internalParamName, {}, {}, 0});
        param = &m.params.back();
    }
    param->externalName = externalParamName;
    param->namespaceText = nameSpace;
    // Flags add up over repeated registrations, while the names above are replaced: 1 followed by
    // 4 gives 5.
    param->flags |= xmlOptions;
}

std::optional<TInvokableClassRegistry::Port> TInvokableClassRegistry::port(const PortInfo& info) const
{
    QMutexLocker lock(&mutex_);
    // Returned as a copy made under the lock, so the caller can read it after the lock is
    // released.
    if (const Port* p = find(info))
        return *p;
    return std::nullopt;
}

int TInvokableClassRegistry::portCount() const
{
    QMutexLocker lock(&mutex_);
    return int(ports_.size());
}

// An unregistered port throws, so an empty result means the port was registered with an empty
// namespace.
QString TInvokableClassRegistry::portNamespace(const PortInfo& info) const
{
    QMutexLocker lock(&mutex_);
    const Port* p = find(info);
    if (!p)
        throw SoapError(QStringLiteral("Interface %1 not registered").arg(QLatin1String(info.name)));
    return p->nameSpace;
}

QString TInvokableClassRegistry::portEncoding(const PortInfo& info) const
{
    QMutexLocker lock(&mutex_);
    const Port* p = find(info);
    if (!p)
        throw SoapError(QStringLiteral("Interface %1 not registered").arg(QLatin1String(info.name)));
    return p->encoding;
}

TInvokableClassRegistry::OperationView TInvokableClassRegistry::operation(const PortInfo& info,
                                                                          const OperationInfo& op) const
{
    QMutexLocker lock(&mutex_);
    const Port* p = find(info);
    if (!p)
        throw SoapError(QStringLiteral("Interface %1 not registered").arg(QLatin1String(info.name)));
    OperationView view;
    const QString name = QString::fromLatin1(op.name);
    // The placeholder is filled in on a copy, so the registered template stays usable for other
    // operations: urn:svc/%operationName% gives urn:svc/GetItem for GetItem. The internal name
    // goes in, even if an external one is registered.
    view.soapAction = QString(p->soapAction).replace(QStringLiteral("%operationName%"), name);
    // The name used when no method entry exists or its external name is empty.
    view.externalName = name;
    for (const Method& m : p->methods) {
        if (m.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (!m.externalName.isEmpty())
            view.externalName = m.externalName;
        view.returnName = attributeValue(m.returnText, QStringLiteral("ReturnName"));
        view.flags = m.flags;
        break;
    }
    return view;
}

// Unlike operation, this does not throw for an unregistered port: without a match the view carries
// the parameter's own name and its other fields keep their defaults.
TInvokableClassRegistry::ParamView TInvokableClassRegistry::param(const PortInfo& info, const OperationInfo& op,
                                                                  const char* paramName) const
{
    QMutexLocker lock(&mutex_);
    ParamView view;
    const QString name = QString::fromLatin1(paramName);
    view.externalName = name;
    const Port* p = find(info);
    if (!p)
        return view;
    for (const Method& m : p->methods) {
        if (m.name.compare(QLatin1String(op.name), Qt::CaseInsensitive) != 0)
            continue;
        for (const Param& param : m.params) {
            if (param.name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            if (!param.externalName.isEmpty())
                view.externalName = param.externalName;
            view.nameSpace = attributeValue(param.namespaceText, QStringLiteral("Namespace"));
            view.arrayItemName = attributeValue(param.namespaceText, QStringLiteral("ArrayItemName"));
            view.flags = param.flags;
            return view;
        }
        // methodEntry keeps one entry per name, so no later method can match.
        break;
    }
    return view;
}

// ---- remotable type registry

void TRemotableTypeRegistry::add(const TypeInfo& info, bool isClass, const QString& uri, const QString& name,
                                 const QString& extName, bool isScalar, TObjectMultiRefOption multiRef)
{
    QMutexLocker lock(&mutex_);
    // A type name counts once, whatever its uri: a repeat changes none of the three indexes.
    if (byOwnName_.contains(name))
        return;
    Entry e;
    e.info = &info;
    e.isClass = isClass;
    e.uri = uri;
    e.name = name;
    e.externalName = extName;
    e.isScalar = isScalar;
    e.multiRef = multiRef;
    entries_.push_back(std::move(e));
    // The indexes hold pointers into entries_, so its elements must stay at their addresses as it
    // grows.
    Entry* stored = &entries_.back();
    byOwnName_.insert(name, stored);
    // One info object may be registered under several names. Each gets an entry, but lookups by
    // info keep leading to the first.
    if (!byInfo_.contains(&info))
        byInfo_.insert(&info, stored);
    // The key joins namespace and XML name, as in urn:a|Item, and find must build it the same way.
    // If two types share a key, the first one registered is found.
    const QString key = uri + u'|' + stored->xmlName();
    if (!byXmlName_.contains(key))
        byXmlName_.insert(key, stored);
}

void TRemotableTypeRegistry::RegisterXSClass(const TypeInfo& aClass, const QString& uri, const QString& name,
                                             const QString& extName, bool isScalar,
                                             TObjectMultiRefOption multiRefOpt)
{
    add(aClass, true, uri, name, extName, isScalar, multiRefOpt);
}

void TRemotableTypeRegistry::RegisterXSInfo(const TypeInfo& info, const QString& uri, const QString& name,
                                            const QString& extName)
{
    add(info, false, uri, name, extName, false, ocDefault);
}

void TRemotableTypeRegistry::RegisterExternalPropName(const TypeInfo& info, const QString& internalName,
                                                      const QString& externalName)
{
    QMutexLocker lock(&mutex_);
    Entry* e = byInfo_.value(&info);
    if (!e)
        return;   // item names of a type not registered yet are dropped
    // A port that registers a shared type again repeats its item names: they change nothing.
    for (const auto& pair : e->propNames)
        if (pair.first == internalName && pair.second == externalName)
            return;
    // The same member with a different text is appended, not replaced; itemName takes the first
    // match, so the earlier text stays in effect.
    e->propNames.emplace_back(internalName, externalName);
}

const TypeInfo* TRemotableTypeRegistry::find(const QString& uri, const QString& xmlName) const
{
    QMutexLocker lock(&mutex_);
    const Entry* e = byXmlName_.value(uri + u'|' + xmlName);
    // Null tells the caller that no type is registered under this namespace and name.
    return e ? e->info : nullptr;
}

const TRemotableTypeRegistry::Entry* TRemotableTypeRegistry::entry(const TypeInfo& info) const
{
    QMutexLocker lock(&mutex_);
    return byInfo_.value(&info);
}

QString TRemotableTypeRegistry::itemName(const TypeInfo& record, const QString& member) const
{
    QMutexLocker lock(&mutex_);
    const Entry* e = byInfo_.value(&record);
    if (!e)
        return {};
    // Member names must match exactly, case included, unlike method and parameter names. An
    // unregistered type, an unlisted member and a text without ArrayItemName all give an empty
    // string.
    for (const auto& [name, attributes] : e->propNames)
        if (name == member)
            return attributeValue(attributes, QStringLiteral("ArrayItemName"));
    return {};
}

int TRemotableTypeRegistry::classCount() const
{
    QMutexLocker lock(&mutex_);
    int n = 0;
    // The flag adds 1 for a class and 0 otherwise; infoCount counts the rest, so the two sum to
    // the number of entries.
    for (const Entry& e : entries_)
        n += e.isClass;
    return n;
}

int TRemotableTypeRegistry::infoCount() const
{
    QMutexLocker lock(&mutex_);
    int n = 0;
    for (const Entry& e : entries_)
        n += !e.isClass;
    return n;
}

int TRemotableTypeRegistry::propNameCount() const
{
    QMutexLocker lock(&mutex_);
    int n = 0;
    for (const Entry& e : entries_)
        n += int(e.propNames.size());
    return n;
}

std::vector<TRemotableTypeRegistry::Entry> TRemotableTypeRegistry::entries() const
{
    QMutexLocker lock(&mutex_);
    // A snapshot copied under the lock; later registrations do not show in it.
    return {entries_.begin(), entries_.end()};
}

// Built on the first call, so code that registers during static initialisation finds it ready
// whatever the order of the source files.
Registries& Registries::global()
{
    // Released with the library; nothing is ever unregistered before that.
    static Registries registries;
    return registries;
}

void throwNotRegistered(const TypeInfo& type)
{
    throw SoapError(QStringLiteral("Remotable Type %1 not registered").arg(QLatin1String(type.ownName)));
}

} // namespace soap
