#pragma once
// What a binding registers for one port, as constant tables, and the one routine that registers them
// in the runtime's order: the port, its action and style, its operations and parameters, its types.
#include "platform/soap/Registry.h"

namespace soap {

struct BindingStep {
    enum Kind : quint8 { Method, Param };
    Kind kind;
    const char* operation;
    const char* param;   // Param: the parameter's name (a result is registered under its element's name)
    const char* text;    // Method: the return text; Param: the namespace text
    int flags;
};

struct PortBinding {
    const PortInfo* port;
    const char* serviceNamespace;
    const char* defaultSOAPAction;
    const BindingStep* steps;
    int stepCount;
    const TypeInfo* const* simpleTypes;   // arrays, enumerations, byte sequences, text types
    int simpleTypeCount;
    const TypeInfo* const* recordTypes;   // each type class followed by its element class
    int recordTypeCount;
    const char* encoding = "utf-8";       // of the port's messages
    bool document = true;                 // document style; false: the port registers no invoke option
};

void registerBinding(const PortBinding& binding, Registries& registries);

} // namespace soap
