#!/usr/bin/env python3
"""Writes the C++ classes, descriptions, port clients and registration of a SOAP binding model, and
an XML Schema of it.

    soapgen.py <model.json> <output folder> <C++ namespace, e.g. bindings::freight>

The model declares every enumeration, array type, contract and port once; each port registers
every type its operations carry, to any depth. The output is deterministic, so the build only
recompiles what a model change touches.
"""
import json
import os
import sys
from collections import OrderedDict

SCALAR_KINDS = {
    'string': 'String', 'int': 'Int', 'long': 'Long', 'boolean': 'Boolean', 'double': 'Double',
    'decimal': 'Decimal', 'dateTime': 'DateTime', 'anyType': 'Variant', 'base64': 'Bytes', 'byte': 'Int',
    'short': 'Int',
}
XS_TYPES = {
    'string': 'xs:string', 'int': 'xs:int', 'long': 'xs:long', 'boolean': 'xs:boolean',
    'double': 'xs:double', 'decimal': 'xs:decimal', 'dateTime': 'xs:dateTime', 'anyType': 'xs:anyType',
    'base64': 'xs:base64Binary', 'byte': 'xs:unsignedByte', 'short': 'xs:short',
}
CPP_KEYWORDS = {
    'alignas', 'alignof', 'and', 'asm', 'auto', 'bool', 'break', 'case', 'catch', 'char', 'class', 'const',
    'continue', 'default', 'delete', 'do', 'double', 'else', 'enum', 'explicit', 'export', 'extern', 'false',
    'float', 'for', 'friend', 'goto', 'if', 'inline', 'int', 'long', 'mutable', 'namespace', 'new', 'not',
    'operator', 'or', 'private', 'protected', 'public', 'register', 'return', 'short', 'signed', 'sizeof',
    'static', 'struct', 'switch', 'template', 'this', 'throw', 'true', 'try', 'typedef', 'typename', 'union',
    'unsigned', 'using', 'virtual', 'void', 'volatile', 'while', 'xor', 'NULL', 'TRUE', 'FALSE', 'DOMAIN',
    'EOF', 'Type', 'kType', 'kMembers', 'typeInfo',
}
ASCII_FOR = str.maketrans({'ç': 'c', 'Ç': 'C', 'ã': 'a', 'á': 'a', 'é': 'e', 'í': 'i', 'ó': 'o', 'õ': 'o',
                           'ú': 'u', 'â': 'a', 'ê': 'e', 'ô': 'o'})


def fail(message):
    sys.exit('soapgen: ' + message)


class Model:
    def __init__(self, path):
        with open(path, encoding='utf-8') as f:
            m = json.load(f, object_pairs_hook=OrderedDict)
        self.ns = m['namespaces']
        self.uris = m.get('uris', {})   # namespace labels written as their own URIs
        self.order = m['registrationOrder']
        self.enums = OrderedDict(((e['ns'], e['name']), e) for e in m['enumerations'])
        self.arrays = OrderedDict(((a['ns'], a['name']), a) for a in m['arrays'])
        self.named_arrays = {a['item']: (a['ns'], a['name']) for a in m['arrays'] if 'named' in a}
        self.contracts = OrderedDict()
        for c in m['contracts']:
            key = (c['ns'], c['name'])
            if key in self.contracts:
                fail('contract %s/%s declared twice' % key)
            self.contracts[key] = c
        self.ports = OrderedDict((p['name'], p) for p in m['ports'])
        self.check()

    # -- names and namespaces
    def clr(self, label):
        if label in ('serialization arrays', 'message', 'service') or label in self.uris:
            return label
        if label.startswith('Dominio.') or label.startswith('ZOZ.'):
            return label
        return 'Dominio.ObjetosDeValor.' + label

    def uri(self, label):
        if label in self.uris:
            return self.uris[label]
        if label == 'serialization arrays':
            return self.ns['serializationArrays']
        if label == 'message':
            return self.ns['message']
        if label == 'service':
            return self.ns['service']
        return self.ns['dataContractRoot'] + self.clr(label)

    @staticmethod
    def cppns(label):
        if label == 'serialization arrays':
            return 'Serialization_Arrays'
        if label == 'message':
            return 'Message'
        if label == 'service':
            return 'Service'
        return label.replace('.', '_')

    # -- type references
    def parse(self, ref):
        """(kind, key): kind one of scalar, contract, enum, array, text."""
        if ref.startswith('contract:'):
            ns, name = ref[9:].split('/')
            return 'contract', (ns, name)
        if ref.startswith('enum:'):
            ns, name = ref[5:].split('/')
            return 'enum', (ns, name)
        if ref.startswith('array:'):
            return 'array', self.array_key(ref[6:])
        if ref.startswith('text:'):
            return 'text', ('service', ref[5:])
        if ref in SCALAR_KINDS or ref == 'none':
            return 'scalar', ref
        fail('unknown type ' + ref)

    def array_key(self, item):
        if item in self.named_arrays:
            return self.named_arrays[item]
        kind, key = self.parse(item)
        if kind in ('contract', 'enum'):
            return (key[0], 'ArrayOf' + key[1])
        if kind == 'scalar' and item in ('string', 'int', 'anyType'):
            return ('serialization arrays', 'ArrayOf' + item)
        fail('no array of ' + item)

    def item_name(self, array_key):
        a = self.arrays[array_key]
        if 'itemName' in a:
            return a['itemName']
        kind, key = self.parse(a['item'])
        return key[1] if kind != 'scalar' else a['item']

    # The namespace label of a port's messages: the model's service namespace unless the port has its own.
    @staticmethod
    def port_label(port):
        return port.get('ns', 'service')

    def check(self):
        def check_ref(ref, where):
            kind, key = self.parse(ref)
            if kind == 'contract' and key not in self.contracts:
                fail('%s names an unknown contract %s' % (where, ref))
            if kind == 'enum' and key not in self.enums:
                fail('%s names an unknown enumeration %s' % (where, ref))
            if kind == 'array':
                if key not in self.arrays:
                    fail('%s names an undeclared array type %s' % (where, key))
                check_ref(self.arrays[key]['item'], where)
        for key, c in self.contracts.items():
            names = set()
            for e in c['elements']:
                if e['name'] in names:
                    fail('%s/%s has two elements %s' % (key + (e['name'],)))
                names.add(e['name'])
                check_ref(e['type'], '%s/%s.%s' % (key + (e['name'],)))
        for p in self.ports.values():
            for op in p['operations']:
                for a in op['params']:
                    check_ref(a['type'], '%s.%s(%s)' % (p['name'], op['name'], a['name']))
                if not op['result']['type'].startswith('text:'):
                    check_ref(op['result']['type'], '%s.%s' % (p['name'], op['name']))
        for key, a in self.arrays.items():
            if self.array_key(a['item']) != key:
                fail('array %s/%s does not hold its items\' array' % key)

    # -- what a port carries
    def carried(self, port):
        contracts, arrays, enums, texts = OrderedDict(), OrderedDict(), OrderedDict(), OrderedDict()
        stream = [False]

        def walk(ref):
            kind, key = self.parse(ref)
            if kind == 'array':
                arrays[key] = True
                walk(self.arrays[key]['item'])
            elif kind == 'contract':
                if key in contracts:
                    return
                contracts[key] = True
                for e in self.contracts[key]['elements']:
                    walk(e['type'])
            elif kind == 'enum':
                enums[key] = True
            elif kind == 'text':
                texts[key] = True
            elif ref == 'base64':
                stream[0] = True

        for op in port['operations']:
            for a in op['params']:
                walk(a['type'])
            walk(op['result']['type'])
        return list(contracts), list(arrays), list(enums), stream[0], list(texts)


def cpp_string(text):
    out = '"'
    for ch in text:
        if ch in '"\\':
            out += '\\' + ch
        elif ord(ch) < 128:
            out += ch
        else:
            out += ''.join('\\x%02x' % b for b in ch.encode('utf-8')) + '""'
    return out + '"'


def ident(name):
    name = name.translate(ASCII_FOR)
    return name + '_' if name in CPP_KEYWORDS else name


class Generator:
    def __init__(self, model, out, namespace):
        self.m = model
        self.out = out
        self.root = namespace
        self.files = {}

    def q(self, label, name):
        return '::%s::%s::%s' % (self.root, Model.cppns(label), name)

    def type_info(self, kind, key):
        if kind == 'contract':
            return '&' + self.q(key[0], key[1]) + '::kType'
        if kind == 'enum':
            return '&' + self.q(key[0], key[1] + '_Type')
        if kind == 'array':
            return '&' + self.q(key[0], key[1] + '_Type')
        if kind == 'text':
            return '&' + self.q('service', key[1] + '_Type')
        return 'nullptr'

    def stream_info(self):
        return '&' + self.q('message', 'StreamBody_Type')

    def value_kind(self, ref):
        kind, key = self.m.parse(ref)
        if kind == 'scalar':
            return SCALAR_KINDS[ref]
        return {'contract': 'Record', 'enum': 'Enum', 'array': 'Array', 'text': 'Text'}[kind]

    def info_of(self, ref):
        kind, key = self.m.parse(ref)
        if ref == 'base64':
            return self.stream_info()
        return self.type_info(kind, key)

    # C++ type of a member's storage and of its getter and setter arguments.
    def cpp_types(self, ref):
        kind, key = self.m.parse(ref)
        if kind == 'scalar':
            return {
                'string': ('QString', 'QString', 'QString'),
                'int': ('qint32', 'qint32', 'qint32'),
                'short': ('qint32', 'qint32', 'qint32'),
                'byte': ('qint32', 'qint32', 'qint32'),
                'long': ('qint64', 'qint64', 'qint64'),
                'boolean': ('bool', 'bool', 'bool'),
                'double': ('double', 'double', 'double'),
                'decimal': ('std::unique_ptr<::soap::TXSDecimal>', '::soap::TXSDecimal*',
                            'std::unique_ptr<::soap::TXSDecimal>'),
                'dateTime': ('std::unique_ptr<::soap::TXSDateTime>', '::soap::TXSDateTime*',
                             'std::unique_ptr<::soap::TXSDateTime>'),
                'anyType': ('QVariant', 'QVariant', 'QVariant'),
                'base64': ('QByteArray', 'QByteArray', 'QByteArray'),
            }[ref]
        if kind == 'contract':
            t = self.q(*key)
            return ('std::unique_ptr<::soap::TRemotable>', t + '*', 'std::unique_ptr<%s>' % t)
        if kind == 'enum':
            t = self.q(key[0], ident(key[1]))
            return (t, t, t)
        if kind == 'array':
            ik, ikey = self.m.parse(self.m.arrays[key]['item'])
            if ik == 'contract':
                t = '::soap::RecordArray<%s>' % self.q(*ikey)
                return (t, 'const %s&' % t, t)
            if ik == 'enum':
                t = 'QList<%s>' % self.q(ikey[0], ident(ikey[1]))
                return ('QList<int>', t, t)
            item = self.m.arrays[key]['item']
            t = {'string': 'QStringList', 'int': 'QList<qint32>', 'anyType': 'QVariantList'}[item]
            return (t, 'const %s&' % t, t)
        fail('no C++ type for ' + ref)

    def emit(self, name, text):
        self.files[name] = text

    # ---- enumerations, arrays and simple types
    def gen_simple(self):
        h = ['#pragma once', '// Generated from the binding model: enumerations, array types and simple types.',
             '#include "platform/soap/Remotable.h"', '']
        c = ['// Generated from the binding model.', '#include "Contracts.h"', '']
        by_ns = OrderedDict()
        for (ns, name), e in self.m.enums.items():
            by_ns.setdefault(ns, []).append(('enum', name, e))
        for (ns, name), a in self.m.arrays.items():
            by_ns.setdefault(ns, []).append(('array', name, a))
        by_ns.setdefault('message', []).append(('stream', 'StreamBody', None))
        texts = OrderedDict()
        for p in self.m.ports.values():
            for op in p['operations']:
                if op['result']['type'].startswith('text:'):
                    texts[op['result']['type'][5:]] = True
        for t in texts:
            by_ns.setdefault('service', []).append(('text', t, None))
        for ns, items in by_ns.items():
            h.append('namespace %s::%s {' % (self.root, Model.cppns(ns)))
            c.append('namespace %s::%s {' % (self.root, Model.cppns(ns)))
            uri = cpp_string(self.m.uri(ns))
            for kind, name, e in items:
                own = cpp_string('%s.%s' % (ns, name))
                if kind == 'enum':
                    values = [ident(v) for v in e['values']]
                    if len(set(values)) != len(values):
                        fail('enumeration %s has values that clash in C++' % name)
                    h.append('enum class %s : int { %s };' % (ident(name), ', '.join(values)))
                    h.append('extern const ::soap::TypeInfo %s_Type;' % name)
                    c.append('static const char* const %s_values[] = {%s};' % (name, ', '.join(cpp_string(v) for v in e['values'])))
                    c.append('const ::soap::TypeInfo %s_Type = {.kind = ::soap::TypeKind::Enum, .nsUri = %s, .xmlName = "%s", '
                             '.ownName = %s, .values = %s_values, .valueCount = %d};' % (name, uri, name, own, name, len(e['values'])))
                elif kind == 'array':
                    item = e['item']
                    ik, ikey = self.m.parse(item)
                    h.append('extern const ::soap::TypeInfo %s_Type;' % name)
                    c.append('const ::soap::TypeInfo %s_Type = {.kind = ::soap::TypeKind::Array, .nsUri = %s, .xmlName = "%s", '
                             '.ownName = %s, .itemKind = ::soap::ValueKind::%s, .itemType = %s};'
                             % (name, uri, name, own, self.value_kind(item), self.type_info(ik, ikey)))
                elif kind == 'stream':
                    h.append('extern const ::soap::TypeInfo StreamBody_Type;')
                    c.append('const ::soap::TypeInfo StreamBody_Type = {.kind = ::soap::TypeKind::Bytes, .nsUri = %s, '
                             '.xmlName = "StreamBody", .ownName = %s};' % (uri, own))
                else:
                    h.append('extern const ::soap::TypeInfo %s_Type;' % name)
                    c.append('const ::soap::TypeInfo %s_Type = {.kind = ::soap::TypeKind::Text, .nsUri = %s, '
                             '.xmlName = "%s", .ownName = "%s"};' % (name, uri, name, name))
            h.append('} // namespace\n')
            c.append('} // namespace\n')
        # The record types named by arrays: declared ahead.
        fwd = ['#pragma once', '// Generated from the binding model: every record class, declared ahead.', '']
        by_ns = OrderedDict()
        for (ns, name) in self.m.contracts:
            by_ns.setdefault(ns, []).append(name)
        for ns, names in by_ns.items():
            fwd.append('namespace %s::%s { %s }' % (self.root, Model.cppns(ns), ' '.join('class %s;' % n for n in names)))
        self.emit('Forward.h', '\n'.join(fwd) + '\n')
        h.insert(3, '#include "Forward.h"')
        self.emit('Simple.h', '\n'.join(h) + '\n')
        self.emit('Simple.cpp', '\n'.join(c) + '\n')

    # ---- contracts, one header and source per namespace
    def gen_contracts(self):
        by_ns = OrderedDict()
        for key, c in self.m.contracts.items():
            by_ns.setdefault(key[0], []).append(c)
        headers = []
        for ns, contracts in by_ns.items():
            fname = Model.cppns(ns)
            headers.append(fname + '.h')
            h = ['#pragma once', '// Generated from the binding model: the contracts of %s.' % self.m.clr(ns),
                 '#include "Forward.h"', '#include "Simple.h"', '', '#include <QList>', '#include <QString>',
                 '#include <QStringList>', '#include <QVariant>', '#include <memory>', '',
                 'namespace %s::%s {' % (self.root, fname), '']
            c = ['// Generated from the binding model.', '#include "Contracts.h"', '',
                 'namespace %s::%s {' % (self.root, fname), '']
            for k in contracts:
                self.gen_contract(ns, k, h, c)
            h.append('} // namespace')
            c.append('} // namespace')
            self.emit(fname + '.h', '\n'.join(h) + '\n')
            self.emit(fname + '.cpp', '\n'.join(c) + '\n')
        self.emit('Contracts.h', '#pragma once\n// Generated from the binding model: every contract.\n'
                  + ''.join('#include "%s"\n' % x for x in headers or ['Simple.h']))

    def gen_contract(self, ns, k, h, c):
        name = k['name']
        uri = cpp_string(self.m.uri(ns))
        h.append('class %s : public ::soap::TRemotable {' % name)
        h.append('public:')
        h.append('    %s() = default;' % name)
        h.append('    ~%s() override;' % name)
        h.append('    const ::soap::TypeInfo& typeInfo() const override { return kType; }')
        h.append('    static const ::soap::TypeInfo kType;')
        h.append('    static const ::soap::MemberInfo kMembers[];')
        fields = []
        members = []
        owned_arrays, owned_single = [], []
        for e in k['elements']:
            en = e['name']
            getter = ident(en)
            if getter == name:
                getter = 'get' + en
            storage, get_t, set_t = self.cpp_types(e['type'])
            kind, key = self.m.parse(e['type'])
            optional = not e.get('required')
            # An unbounded list goes as its items alone, each named after the member; an unqualified
            # member's element is in no namespace.
            unbounded = kind == 'array' and e.get('unbounded')
            flags = ((1 if optional else 0) | (2 if unbounded else 0) | (4 if e.get('nillable') else 0)
                     | (8 if k.get('unqualified') else 0))
            field = 'F' + ident(en)
            spec = field + '_Specified'
            vk = self.value_kind(e['type'])
            # getter
            if kind == 'contract':
                h.append('    %s %s() const;' % (get_t, getter))
                c.append('%s %s::%s() const { return static_cast<%s>(%s.get()); }' % (get_t, name, getter, get_t, field))
                setter_body = '%s = std::move(value);' % field
                h.append('    void set%s(%s value);' % (en, set_t))
                c.append('void %s::set%s(%s value) { %s%s }' % (name, en, set_t, setter_body,
                                                                ' %s = true;' % spec if optional else ''))
                owned_single.append(field)
            elif kind == 'array' and storage == 'QList<int>':
                h.append('    %s %s() const;' % (get_t, getter))
                c.append('%s %s::%s() const { %s out; for (int v : %s) out.append(%s(v)); return out; }'
                         % (get_t, name, getter, get_t, field, get_t[6:-1]))
                h.append('    void set%s(const %s& value);' % (en, set_t))
                c.append('void %s::set%s(const %s& value) { %s.clear(); for (auto v : value) %s.append(int(v));%s }'
                         % (name, en, set_t, field, field, ' %s = true;' % spec if optional else ''))
            elif vk in ('Decimal', 'DateTime'):
                h.append('    %s %s() const { return %s.get(); }' % (get_t, getter, field))
                h.append('    void set%s(%s value) { %s = std::move(value);%s }' % (en, set_t, field, ' %s = true;' % spec if optional else ''))
                owned_single.append(field)
            elif kind == 'array':
                h.append('    %s %s() const { return %s; }' % (get_t, getter, field))
                h.append('    void set%s(%s value) { %s = std::move(value);%s }' % (en, set_t, field, ' %s = true;' % spec if optional else ''))
                if storage.startswith('::soap::RecordArray'):
                    owned_arrays.append(field)
            else:
                h.append('    %s %s() const { return %s; }' % (get_t, getter, field))
                h.append('    void set%s(%s value) { %s = std::move(value);%s }' % (en, set_t, field, ' %s = true;' % spec if optional else ''))
            if optional:
                h.append('    bool %s_Specified() const { return %s; }' % (ident(en), spec))
            init = '{}'
            fields.append('    %s %s%s;' % (storage, field, init))
            if optional:
                fields.append('    bool %s = false;' % spec)
            item = '"%s"' % (en if unbounded else self.m.item_name(key)) if kind == 'array' else 'nullptr'
            members.append('    {"%s", ::soap::ValueKind::%s, %d, %s, %s,\n     [](::soap::TRemotable* r) -> void* { return &static_cast<%s*>(r)->%s; },\n     %s}'
                           % (en, vk, flags, self.info_of(e['type']), item, name, field,
                              '[](::soap::TRemotable* r) -> bool* { return &static_cast<%s*>(r)->%s; }' % (name, spec)
                              if optional else 'nullptr'))
        h.append('protected:')
        h.extend(fields)
        h.append('};')
        h.append('// The global element of the same name; it adds nothing to the type.')
        h.append('class %sElement final : public %s {' % (name, name))
        h.append('public:')
        h.append('    const ::soap::TypeInfo& typeInfo() const override { return kType; }')
        h.append('    static const ::soap::TypeInfo kType;')
        h.append('};')
        h.append('')
        # destructor: arrays of records item by item first, then owned single objects, in member order
        body = ''.join(' %s.clear();' % f for f in owned_arrays) + ''.join(' %s.reset();' % f for f in owned_single)
        c.append('%s::~%s() {%s }' % (name, name, body))
        if members:
            c.append('const ::soap::MemberInfo %s::kMembers[] = {\n%s\n};' % (name, ',\n'.join(members)))
        else:
            c.append('const ::soap::MemberInfo %s::kMembers[] = {{}};' % name)
        own = cpp_string('%s.%s' % (ns, name))
        c.append('const ::soap::TypeInfo %s::kType = {.kind = ::soap::TypeKind::Record, .nsUri = %s, .xmlName = "%s", '
                 '.ownName = %s, .members = kMembers, .memberCount = %d, .create = [] () -> ::soap::TRemotable* { return new %s; }};'
                 % (name, uri, name, own, len(k['elements']), name))
        own_e = cpp_string('%s.%sElement' % (ns, name))
        c.append('const ::soap::TypeInfo %sElement::kType = {.kind = ::soap::TypeKind::Record, .nsUri = %s, .xmlName = "%s", '
                 '.ownName = %s, .members = %s::kMembers, .memberCount = %d, .create = [] () -> ::soap::TRemotable* { return new %sElement; }, '
                 '.isElementClass = true};'
                 % (name, uri, name, own_e, name, len(k['elements']), name))
        c.append('')

    # ---- ports: descriptions, clients and registration
    def param_registration(self, port, p):
        """(namespace text, flags) of a parameter's registration, or None when it gets none."""
        kind, key = self.m.parse(p['type'])
        if p.get('unqualified'):
            return '', 8
        if p['type'] == 'base64':
            return '[Namespace="%s"]' % self.m.uri('message'), 0
        if kind == 'contract':
            return '[Namespace="%s"]' % self.m.uri(key[0]), 4
        if kind == 'array':
            return '[Namespace="%s", ArrayItemName="%s"]' % (self.m.uri(key[0]), self.m.item_name(key)), 4
        if kind == 'enum':
            return '[Namespace="%s"]' % self.m.uri(key[0]), 0
        if p['type'] == 'string':
            return '', 4
        if p['type'] in ('boolean', 'decimal', 'dateTime') and p.get('nillable'):
            return '', 4
        return None

    def gen_ports(self):
        h = ['#pragma once', '// Generated from the binding model: the ports, their clients and their registration.',
             '#include "Contracts.h"', '#include "platform/soap/Binding.h"', '#include "platform/soap/Client.h"', '', '#include <memory>', '',
             'namespace %s {' % self.root, '']
        c = ['// Generated from the binding model.', '#include "Ports.h"', '', '#include "platform/soap/Binding.h"', '',
             '#include <mutex>', '', 'namespace %s {' % self.root, '']
        for pname in self.m.order:
            port = self.m.ports[pname]
            ops = port['operations']
            svc = self.m.uri(Model.port_label(port))
            # interface description
            for i, op in enumerate(ops):
                params = op['params']
                if params:
                    c.append('static const ::soap::ParamInfo %s_%s_params[] = {%s};' % (
                        pname, op['name'], ', '.join('{"%s", ::soap::ValueKind::%s, %s}' % (
                            p['name'], self.value_kind(p['type']), self.info_of(p['type'])) for p in params)))
            c.append('static const ::soap::OperationInfo %s_operations[] = {' % pname)
            for op in ops:
                r = op['result']
                if r['type'] == 'none':   # a procedure: its result has no name
                    c.append('    {"%s", %s, %d, {nullptr, ::soap::ValueKind::Variant, nullptr}},' % (
                        op['name'], '%s_%s_params' % (pname, op['name']) if op['params'] else 'nullptr',
                        len(op['params'])))
                    continue
                rname = r.get('name') or r['type'][5:]
                c.append('    {"%s", %s, %d, {"%s", ::soap::ValueKind::%s, %s}},' % (
                    op['name'], '%s_%s_params' % (pname, op['name']) if op['params'] else 'nullptr',
                    len(op['params']), rname, self.value_kind(r['type']), self.info_of(r['type'])))
            c.append('};')
            c.append('const ::soap::PortInfo %s::kPort = {"%s", %s_operations, %d};' % (pname, pname, pname, len(ops)))
            # registration steps
            steps = []
            if port.get('registersOperations', True):
                for op in ops:
                    unqualified = op['result'].get('unqualified')
                    steps.append('{::soap::BindingStep::Method, "%s", nullptr, %s, %d}' % (
                        op['name'], cpp_string('[ReturnName="%s"]' % (op['result'].get('name') or op['name'] + 'Result')),
                        9 if unqualified else 5))
                    for p in op['params']:
                        reg = self.param_registration(port, p)
                        if reg is not None:
                            steps.append('{::soap::BindingStep::Param, "%s", "%s", %s, %d}' % (
                                op['name'], p['name'], cpp_string(reg[0]), reg[1]))
                    rk, rkey = self.m.parse(op['result']['type'])
                    if unqualified:   # in no namespace; a list's items named as its array names them
                        text = '[ArrayItemName="%s"]' % self.m.item_name(rkey) if rk == 'array' else ''
                        steps.append('{::soap::BindingStep::Param, "%s", "%s", %s, 9}' % (
                            op['name'], op['result']['name'], cpp_string(text)))
                    else:
                        steps.append('{::soap::BindingStep::Param, "%s", "%s", %s, 4}' % (
                            op['name'], op['result']['name'], cpp_string('[Namespace="%s"]' % self.m.uri(rkey[0]))))
            contracts, arrays, enums, stream, texts = self.m.carried(port)
            simple = [self.type_info('array', a) for a in arrays] + [self.type_info('enum', e) for e in enums]
            if stream:
                simple.append(self.stream_info())
            simple += [self.type_info('text', t) for t in texts]
            c.append('static const ::soap::BindingStep %s_steps[] = {%s};' % (
                pname, ',\n    '.join(steps) if steps else '{}'))
            c.append('static const ::soap::TypeInfo* const %s_simple[] = {%s};' % (pname, ',\n    '.join(simple) or 'nullptr'))
            c.append('static const ::soap::TypeInfo* const %s_records[] = {%s};' % (
                pname, ',\n    '.join('&%s::kType, &%sElement::kType' % (self.q(*k), self.q(*k)) for k in contracts) or 'nullptr'))
            # An empty action is the port's: its default SOAP action stays empty.
            action = svc + port['action'] if port['action'] else ''
            extra = ''
            if port.get('encoding', 'utf-8') != 'utf-8' or port.get('style', 'document') != 'document':
                extra = ', %s, %s' % (cpp_string(port.get('encoding', 'utf-8')),
                                      'true' if port.get('style', 'document') == 'document' else 'false')
            c.append('const ::soap::PortBinding %s::kBinding = {&kPort, %s, %s, %s_steps, %d, %s_simple, %d, %s_records, %d%s};'
                     % (pname, cpp_string(svc), cpp_string(action), pname, len(steps), pname, len(simple), pname,
                        2 * len(contracts), extra))
            c.append('')
            # client class
            h.append('class %s : public ::soap::PortClient {' % pname)
            h.append('public:')
            h.append('    using ::soap::PortClient::PortClient;')
            h.append('    static const ::soap::PortInfo kPort;')
            h.append('    static const ::soap::PortBinding kBinding;')
            h.append('    const ::soap::PortInfo& port() const override { return kPort; }')
            # A port that is registered only (nothing here calls it) gets no call methods.
            for i, op in enumerate(ops if port.get('client', True) else []):
                # An operation answering a list or nothing gets no call method: nothing calls one.
                if op['result']['type'] == 'none' or self.m.parse(op['result']['type'])[0] == 'array':
                    continue
                args, pass_ = [], []
                pre = []
                for p in op['params']:
                    kind, key = self.m.parse(p['type'])
                    pn = ident(p['name'])
                    if kind == 'contract':
                        args.append('const %s* %s' % (self.q(*key), pn))
                        pass_.append('static_cast<const ::soap::TRemotable*>(%s)' % pn)
                    elif kind == 'enum':
                        args.append('%s %s' % (self.q(key[0], ident(key[1])), pn))
                        pre.append('const int %s_ordinal = int(%s);' % (pn, pn))
                        pass_.append('&%s_ordinal' % pn)
                    elif kind == 'array':
                        storage, get_t, set_t = self.cpp_types(p['type'])
                        args.append('%s %s' % (get_t, pn))
                        pass_.append('static_cast<const void*>(&%s)' % pn)
                    elif p['type'] in ('decimal', 'dateTime'):
                        t = '::soap::TXSDecimal' if p['type'] == 'decimal' else '::soap::TXSDateTime'
                        args.append('const %s* %s' % (t, pn))
                        pass_.append(pn)
                    else:
                        storage, get_t, set_t = self.cpp_types(p['type'])
                        args.append('const %s& %s' % (storage, pn))
                        pass_.append('&%s' % pn)
                r = op['result']
                rk, rkey = self.m.parse(r['type'])
                call_args = '{%s}' % ', '.join(pass_)
                if rk == 'text':
                    h.append('    QString %s(%s);' % (op['name'], ', '.join(args)))
                    c.append('QString %s::%s(%s)\n{\n    %sreturn invokeText(kPort.operations[%d], %s);\n}' % (
                        pname, op['name'], ', '.join(args), ''.join(x + '\n    ' for x in pre), i, call_args))
                else:
                    rt = self.q(*rkey)
                    h.append('    std::unique_ptr<%s> %s(%s);' % (rt, op['name'], ', '.join(args)))
                    c.append('std::unique_ptr<%s> %s::%s(%s)\n{\n    %sreturn std::unique_ptr<%s>(static_cast<%s*>(invoke(kPort.operations[%d], %s).release()));\n}'
                             % (rt, pname, op['name'], ', '.join(args), ''.join(x + '\n    ' for x in pre), rt, rt, i, call_args))
            h.append('};')
            h.append('')
        h.append('// Registers every port of the model with the library\'s runtime, once per load, in the order')
        h.append('// the model gives; later entries change nothing.')
        h.append('void RegisterServices();')
        h.append('// The binding of one port, registered into `registries` without the run-once guard.')
        h.append('void RegisterPort(const ::soap::PortBinding& binding, ::soap::Registries& registries);')
        h.append('// The element and parameter names whose values are credentials, which no log may show.')
        h.append('extern const char* const kSecretNames[];')
        h.append('extern const int kSecretNameCount;')
        h.append('')
        h.append('} // namespace')
        c.append('void RegisterPort(const ::soap::PortBinding& binding, ::soap::Registries& registries)')
        c.append('{\n    ::soap::registerBinding(binding, registries);\n}\n')
        c.append('void RegisterServices()\n{')
        for pname in self.m.order:
            c.append('    static std::once_flag %s_once;' % pname)
            c.append('    std::call_once(%s_once, [] { ::soap::registerBinding(%s::kBinding, ::soap::Registries::global()); });'
                     % (pname, pname))
        c.append('}\n')
        secrets = sorted({e['name'] for k in self.m.contracts.values() for e in k['elements'] if e.get('secret')}
                         | {p['name'] for port in self.m.ports.values() for op in port['operations']
                            for p in op['params'] if p.get('secret')})
        c.append('const char* const kSecretNames[] = {%s};' % ', '.join('"%s"' % s for s in secrets))
        c.append('const int kSecretNameCount = %d;' % len(secrets))
        c.append('')
        c.append('} // namespace')
        self.emit('Ports.h', '\n'.join(h) + '\n')
        self.emit('Ports.cpp', '\n'.join(c) + '\n')

    # ---- XML Schema of the model: one document per namespace, and one per port for its messages
    def gen_xsd(self):
        docs = OrderedDict()   # label -> (body lines, imported labels)

        def doc(label):
            if label not in docs:
                docs[label] = ([], OrderedDict())
            return docs[label]

        def xs_ref(ref, here):
            kind, key = self.m.parse(ref)
            if kind == 'scalar':
                if ref == 'base64':
                    doc(here)[1]['message'] = True
                    return 'm:StreamBody' if here != 'message' else 'tns:StreamBody'
                return XS_TYPES[ref]
            label = key[0]
            if label != here:
                doc(here)[1][label] = True
            return '%s:%s' % (self.prefix(label, here), key[1])

        operation_names = {op['name'] for port in self.m.ports.values() for op in port['operations']}
        for (ns, name), e in self.m.enums.items():
            lines = doc(ns)[0]
            lines.append('  <xs:simpleType name="%s"><xs:restriction base="xs:string">' % name)
            lines += ['    <xs:enumeration value="%s"/>' % v for v in e['values']]
            lines.append('  </xs:restriction></xs:simpleType>')
            lines.append('  <xs:element name="%s" type="tns:%s" nillable="true"/>' % (name, name))
        for (ns, name), a in self.m.arrays.items():
            lines = doc(ns)[0]
            item = self.m.item_name((ns, name))
            t = xs_ref(a['item'], ns)
            form = ' form="unqualified"' if a.get('unqualified') else ''
            lines.append('  <xs:complexType name="%s"><xs:sequence>' % name)
            lines.append('    <xs:element name="%s" type="%s" minOccurs="0" maxOccurs="unbounded" nillable="true"%s/>' % (item, t, form))
            lines.append('  </xs:sequence></xs:complexType>')
            lines.append('  <xs:element name="%s" type="tns:%s" nillable="true"/>' % (name, name))
        doc('message')[0].append('  <xs:simpleType name="StreamBody"><xs:restriction base="xs:base64Binary"/></xs:simpleType>')
        for (ns, name), k in self.m.contracts.items():
            lines = doc(ns)[0]
            lines.append('  <xs:complexType name="%s"><xs:sequence>' % name)
            for e in k['elements']:
                attrs = '' if e.get('required') else ' minOccurs="0"'
                t = e['type']
                if e.get('unbounded'):   # the list's items in place of the list
                    attrs += ' maxOccurs="unbounded"'
                    t = self.m.arrays[self.m.parse(t)[1]]['item']
                if e.get('nillable'):
                    attrs += ' nillable="true"'
                if k.get('unqualified'):
                    attrs += ' form="unqualified"'
                lines.append('    <xs:element name="%s" type="%s"%s/>' % (e['name'], xs_ref(t, ns), attrs))
            lines.append('  </xs:sequence></xs:complexType>')
            # A type of the service's namespace named as an operation leaves the name to the operation.
            if not (ns == 'service' and name in operation_names):
                lines.append('  <xs:element name="%s" type="tns:%s" nillable="true"/>' % (name, name))
        for label, (lines, imports) in docs.items():
            self.emit('xsd/%s.xsd' % self.file_label(label), self.schema(label, lines, imports))
        # the messages of each port, in the service namespace
        for pname, port in self.m.ports.items():
            lines, imports = [], OrderedDict()
            label = Model.port_label(port)
            for op in port['operations']:
                lines.append('  <xs:element name="%s"><xs:complexType><xs:sequence>' % op['name'])
                for p in op['params']:
                    reg = self.param_registration(port, p) if port.get('registersOperations', True) else None
                    nillable = ' nillable="true"' if reg and reg[1] & 4 else ''
                    if p.get('unqualified'):
                        nillable += ' form="unqualified"'
                    t = self.port_ref(p['type'], imports, label)
                    lines.append('    <xs:element name="%s" type="%s"%s/>' % (p['name'], t, nillable))
                lines.append('  </xs:sequence></xs:complexType></xs:element>')
                r = op['result']
                lines.append('  <xs:element name="%sResponse"><xs:complexType><xs:sequence>' % op['name'])
                if r['type'] == 'none':
                    pass
                elif r['type'].startswith('text:'):
                    lines.append('    <xs:element name="%s" type="tns:%s" minOccurs="0"/>' % (r['type'][5:], r['type'][5:]))
                elif r.get('unqualified'):
                    lines.append('    <xs:element name="%s" type="%s" minOccurs="0" form="unqualified"/>' % (
                        r['name'], self.port_ref(r['type'], imports, label)))
                else:
                    lines.append('    <xs:element name="%s" type="%s" minOccurs="0" nillable="true"/>' % (
                        r['name'], self.port_ref(r['type'], imports, label)))
                lines.append('  </xs:sequence></xs:complexType></xs:element>')
            texts = list(OrderedDict.fromkeys(op['result']['type'][5:] for op in port['operations']
                                              if op['result']['type'].startswith('text:')))
            for t in texts:
                lines.append('  <xs:simpleType name="%s"><xs:restriction base="xs:string"/></xs:simpleType>' % t)
            # Types of the port's own namespace (an ASMX service's) sit in their document beside the port's.
            if label in imports and any(l == label for (l, _) in list(self.m.contracts) + list(self.m.arrays)):
                lines.insert(0, '  <xs:include schemaLocation="%s.xsd"/>' % self.file_label(label))
            self.emit('xsd/%s.xsd' % pname, self.schema(label, lines, imports))
            self.emit('xsd/%s.envelope.xsd' % pname, self.envelope_schema(pname, self.m.uri(label)))

    def port_ref(self, ref, imports, label):
        kind, key = self.m.parse(ref)
        if kind == 'scalar':
            if ref == 'base64':
                imports['message'] = True
                return 'm:StreamBody'
            return XS_TYPES[ref]
        imports[key[0]] = True
        return '%s:%s' % (self.prefix(key[0], label), key[1])

    def prefix(self, label, here):
        if label == here:
            return 'tns'
        if label == 'message':
            return 'm'
        if label == 'serialization arrays':
            return 'ser'
        return 'n%d' % (sorted(set([l for (l, _) in self.m.contracts] + [l for (l, _) in self.m.enums]
                                   + [l for (l, _) in self.m.arrays])).index(label))

    @staticmethod
    def file_label(label):
        return label.replace(' ', '_')

    def schema(self, label, lines, imports):
        decl = ['xmlns:xs="http://www.w3.org/2001/XMLSchema"', 'xmlns:tns="%s"' % self.m.uri(label)]
        imp = []
        for other in imports:
            if other == label:
                continue
            decl.append('xmlns:%s="%s"' % (self.prefix(other, label), self.m.uri(other)))
            imp.append('  <xs:import namespace="%s" schemaLocation="%s.xsd"/>' % (self.m.uri(other), self.file_label(other)))
        head = '<?xml version="1.0" encoding="utf-8"?>\n<xs:schema %s targetNamespace="%s" elementFormDefault="qualified">\n' % (
            ' '.join(decl), self.m.uri(label))
        return head + '\n'.join(imp + lines) + '\n</xs:schema>\n'

    def envelope_schema(self, pname, uri):
        env = 'http://schemas.xmlsoap.org/soap/envelope/'
        return ('<?xml version="1.0" encoding="utf-8"?>\n'
                '<!-- A SOAP 1.1 envelope whose body holds one message of the port, validated strictly. -->\n'
                '<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:tns="%s" targetNamespace="%s" elementFormDefault="qualified">\n'
                '  <xs:import namespace="%s" schemaLocation="%s.xsd"/>\n'
                '  <xs:element name="Envelope"><xs:complexType><xs:sequence>\n'
                '    <xs:element name="Header" minOccurs="0"><xs:complexType><xs:sequence>'
                '<xs:any namespace="##any" processContents="lax" minOccurs="0" maxOccurs="unbounded"/></xs:sequence></xs:complexType></xs:element>\n'
                '    <xs:element name="Body"><xs:complexType><xs:sequence>'
                '<xs:any namespace="##other" processContents="strict"/></xs:sequence></xs:complexType></xs:element>\n'
                '  </xs:sequence></xs:complexType></xs:element>\n'
                '</xs:schema>\n') % (env, env, uri, pname)

    def write(self):
        self.gen_simple()
        self.gen_contracts()
        self.gen_ports()
        self.gen_xsd()
        for name, text in self.files.items():
            path = os.path.join(self.out, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            old = None
            if os.path.exists(path):
                with open(path, encoding='utf-8') as f:
                    old = f.read()
            if old != text:
                with open(path, 'w', encoding='utf-8') as f:
                    f.write(text)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == '--list':
        # The files a model gives, for the build to know them before they exist.
        g = Generator(Model(sys.argv[2]), '', 'x')
        g.gen_simple()
        g.gen_contracts()
        g.gen_ports()
        g.gen_xsd()
        print(';'.join(sorted(g.files)))
        return
    if len(sys.argv) != 4:
        fail('usage: soapgen.py <model.json> <output folder> <C++ namespace>')
    Generator(Model(sys.argv[1]), sys.argv[2], sys.argv[3]).write()


if __name__ == '__main__':
    main()
