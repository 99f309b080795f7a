#pragma once
// The SOAP runtime's two registries: the invokable registry (ports, their actions, operations and
// parameters) and the remotable type registry (records, arrays, enumerations and their item names).
// Bindings register with them once per load; the writer and reader read them for every message.
#include "platform/soap/Remotable.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <deque>
#include <vector>

namespace soap {

// A parameter of an operation as the port's interface declares it.
struct ParamInfo {
    const char* name;
    ValueKind kind;
    const TypeInfo* type;   // record, enumeration, array, byte or text type; null for scalars
};

struct OperationInfo {
    const char* name;
    const ParamInfo* params;
    int paramCount;
    ParamInfo result;
};

// A port: its name and operations in interface order.
struct PortInfo {
    const char* name;
    const OperationInfo* operations;
    int operationCount;
};

enum TIntfInvokeOption { ioDefault = 0, ioDocument = 1, ioLiteral = 2, ioHasDefaultSOAPAction = 4 };
enum TObjectMultiRefOption { ocDefault = 0, ocMultiRef = 1, ocNoMultiRef = 2 };

// The value of `attribute` in an attribute list such as [Namespace="urn:x", ArrayItemName="int"];
// empty when the list does not set it.
QString attributeValue(const QString& list, const QString& attribute);

class TInvokableClassRegistry {
public:
    struct Param {
        QString name;
        QString externalName;
        QString namespaceText;
        int flags = 0;
    };
    struct Method {
        QString name;
        QString externalName;
        QString returnText;
        int flags = 0;
        std::vector<Param> params;
    };
    struct Port {
        const PortInfo* info = nullptr;
        QString name;
        QString nameSpace;
        bool hasNamespace = false;
        QString encoding;
        QString documentation;
        QString externalName;
        QString soapAction;
        bool defaultSOAPAction = false;
        int invokeOptions = 0;
        std::vector<Method> methods;
    };

    void RegisterInterface(const PortInfo& info, const QString& nameSpace, const QString& wsdlEncoding,
                           const QString& doc = {}, const QString& extName = {});
    void RegisterDefaultSOAPAction(const PortInfo& info, const QString& defSOAPAction);
    void RegisterInvokeOptions(const PortInfo& info, TIntfInvokeOption option);
    void RegisterMethodInfo(const PortInfo& info, const QString& internalName, const QString& externalName,
                            const QString& returnName, int xmlOptions);
    void RegisterParamInfo(const PortInfo& info, const QString& methodName, const QString& internalParamName,
                           const QString& externalParamName, const QString& nameSpace, int xmlOptions);

    // Copies of what is registered; nullopt for a port that is not.
    std::optional<Port> port(const PortInfo& info) const;
    int portCount() const;

    // What the writer and reader use, with the defaults of an operation or parameter that has no entry.
    struct OperationView {
        QString soapAction;
        QString externalName;
        QString returnName;   // from the return text; empty when none is registered
        int flags = 0;
    };
    struct ParamView {
        QString externalName;
        QString nameSpace;      // from the namespace text
        QString arrayItemName;  // likewise
        int flags = 0;
    };
    OperationView operation(const PortInfo& info, const OperationInfo& op) const;
    ParamView param(const PortInfo& info, const OperationInfo& op, const char* paramName) const;
    QString portNamespace(const PortInfo& info) const;
    QString portEncoding(const PortInfo& info) const;   // as registered ("utf-8", "ISO-8859-1")

private:
    Port* find(const PortInfo& info);
    const Port* find(const PortInfo& info) const;
    static Method& methodEntry(Port& port, const QString& name);
    mutable QMutex mutex_;
    std::deque<Port> ports_;
};

class TRemotableTypeRegistry {
public:
    struct Entry {
        const TypeInfo* info = nullptr;
        bool isClass = false;
        QString uri;
        QString name;
        QString externalName;
        bool isScalar = false;
        TObjectMultiRefOption multiRef = ocDefault;
        std::vector<std::pair<QString, QString>> propNames;   // member, attribute list
        QString xmlName() const { return externalName.isEmpty() ? name : externalName; }
    };

    void RegisterXSClass(const TypeInfo& aClass, const QString& uri, const QString& name,
                         const QString& extName = {}, bool isScalar = false,
                         TObjectMultiRefOption multiRefOpt = ocDefault);
    void RegisterXSInfo(const TypeInfo& info, const QString& uri, const QString& name,
                        const QString& extName = {});
    void RegisterExternalPropName(const TypeInfo& info, const QString& internalName, const QString& externalName);

    // The first entry registered for the namespace and XML name.
    const TypeInfo* find(const QString& uri, const QString& xmlName) const;
    // The entry of a type; null while it is not registered.
    const Entry* entry(const TypeInfo& info) const;
    // The item name registered for an array member of a record type; empty when there is none.
    QString itemName(const TypeInfo& record, const QString& member) const;

    int classCount() const;       // type and element classes
    int infoCount() const;        // arrays, enumerations and other simple types
    int propNameCount() const;
    std::vector<Entry> entries() const;

private:
    void add(const TypeInfo& info, bool isClass, const QString& uri, const QString& name, const QString& extName,
             bool isScalar, TObjectMultiRefOption multiRef);
    mutable QMutex mutex_;
    std::deque<Entry> entries_;
    QHash<QString, Entry*> byOwnName_;
    QHash<const TypeInfo*, Entry*> byInfo_;
    QHash<QString, Entry*> byXmlName_;   // uri + '|' + xml name: the first entry
};

// The two registries of one runtime. The library's runtime is `Registries::global()`; tests may
// make their own to see what one binding registers.
struct Registries {
    TInvokableClassRegistry invokable;
    TRemotableTypeRegistry types;
    static Registries& global();
};

// "Remotable Type %s not registered": the runtime's failure for a type that no binding registered.
[[noreturn]] void throwNotRegistered(const TypeInfo& type);

} // namespace soap
