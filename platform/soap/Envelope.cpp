/*
 * Writes SOAP 1.1 requests from C++ values and reads the answers back into them. Both directions
 * are driven by tables: type and operation descriptions give the kind, storage and flags of a
 * value, and the registries give names and namespaces. Writer walks the tables and emits XML;
 * Reader pulls tokens, and its value methods start on an element whose start tag was just read and
 * consume it through its end tag. The public functions at the end create a Writer or Reader per
 * message, so depth and caches last for one message. Bad input or values raise SoapError, a fault
 * in the answer SoapFault.
 */
#include "platform/soap/Envelope.h"

#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstring>

namespace soap {

namespace {

const QString& envelopeNs()
{
    static const QString ns = QString::fromLatin1(kEnvelopeNamespace);
    return ns;
}

const QString& instanceNs()
{
    static const QString ns = QString::fromLatin1(kSchemaInstanceNamespace);
    return ns;
}

// Copies the bytes instead of reading through an int pointer, since the storage may be of an
// enumeration type. That type must be as large as an int; readScalar stores ordinals by the same
// rule.
int enumOrdinal(const void* storage)
{
    int ordinal = 0;
    std::memcpy(&ordinal, storage, sizeof ordinal);
    return ordinal;
}

// What a member's field holds, as an argument would hold it.
Argument memberValue(const MemberInfo& m, TRemotable& record)
{
    void* field = m.field(&record);
    // Decimals, dates and records sit in a unique_ptr, so the argument is the pointer inside it,
    // null when there is no value, and the field keeps ownership. Other kinds pass the address of
    // the field itself. The casts from void* need the field declared as exactly these types, a
    // record member as unique_ptr<TRemotable> whatever its class.
    switch (m.kind) {
    case ValueKind::Decimal:
        return static_cast<std::unique_ptr<TXSDecimal>*>(field)->get();
    case ValueKind::DateTime:
        return static_cast<std::unique_ptr<TXSDateTime>*>(field)->get();
    case ValueKind::Record:
        return static_cast<std::unique_ptr<TRemotable>*>(field)->get();
    default:
        return field;
    }
}

// Names a value in error messages: "Type.element" inside a record, or the element alone when there
// is no owner, as for an operation's parameters.
QString describe(const TypeInfo* owner, const QString& element)
{
    return owner ? QStringLiteral("%1.%2").arg(QLatin1String(owner->xmlName), element) : element;
}

// A record whose members are all unqualified has no use for its namespace inside its element.
bool membersQualified(const TypeInfo& type)
{
    for (int i = 0; i < type.memberCount; ++i)
        if (!(type.members[i].flags & Unqualified))
            return true;
    // Reached when no member is qualified. A type without members still answers true, so its
    // element declares the type's namespace.
    return type.memberCount == 0;
}

// Emits values into the caller's byte array, which must outlive the Writer. writeValue picks the
// form by kind, and nested data recurses from writeRecord through writeMembers back to writeValue.
class Writer {
public:
    Writer(const Registries& registries, QByteArray* out) : reg_(registries), xml_(out) {}

    QXmlStreamWriter& xml() { return xml_; }

    // An element `name` in `ns` holding `value` of `kind`. `owner` names the record (for messages).
    void writeValue(const QString& ns, const QString& name, ValueKind kind, const TypeInfo* type, int flags,
                    const QString& itemName, const QString& itemNs, Argument value, const TypeInfo* owner)
    {
        // The kind alone picks the cast, so the storage behind value must be exactly that type:
        // qint32 for Int, qint64 for Long, QByteArray for Bytes. Decimal, DateTime and Record
        // accept a null pointer and turn it into nil; for the other kinds the pointer must be
        // valid.
        switch (kind) {
        case ValueKind::String:
        case ValueKind::Text:
            xml_.writeTextElement(ns, name, *static_cast<const QString*>(value));
            return;
        case ValueKind::Int:
            xml_.writeTextElement(ns, name, QString::number(*static_cast<const qint32*>(value)));
            return;
        case ValueKind::Long:
            xml_.writeTextElement(ns, name, QString::number(*static_cast<const qint64*>(value)));
            return;
        case ValueKind::Boolean:
            xml_.writeTextElement(ns, name, lexical::formatBoolean(*static_cast<const bool*>(value)));
            return;
        case ValueKind::Double:
            xml_.writeTextElement(ns, name, lexical::formatDouble(*static_cast<const double*>(value)));
            return;
        case ValueKind::Decimal:
            if (!value)
                return writeNil(ns, name, flags, owner);
            xml_.writeTextElement(ns, name, static_cast<const TXSDecimal*>(value)->toString());
            return;
        case ValueKind::DateTime:
            if (!value)
                return writeNil(ns, name, flags, owner);
            xml_.writeTextElement(ns, name, static_cast<const TXSDateTime*>(value)->toString());
            return;
        case ValueKind::Variant:
            writeVariant(ns, name, flags, *static_cast<const QVariant*>(value), owner);
            return;
        case ValueKind::Enum:
            xml_.writeTextElement(ns, name, enumText(*type, enumOrdinal(value), name, owner));
            return;
        case ValueKind::Bytes:
            // An empty stream is an empty element: nil would say there is no stream at all.
            xml_.writeTextElement(ns, name, QString::fromLatin1(static_cast<const QByteArray*>(value)->toBase64()));
            return;
        case ValueKind::Record: {
            if (!value)
                return writeNil(ns, name, flags, owner);
            writeRecord(ns, name, *static_cast<const TRemotable*>(value));
            return;
        }
        case ValueKind::Array:
            writeArray(ns, name, *type, itemName, itemNs, value, owner);
            return;
        }
    }

    // Writes the members in table order without an element around them; writeRecord and
    // writeRecordDocument supply that element. The type must be registered, because its entry
    // holds the namespace of the qualified members.
    void writeMembers(const TRemotable& constRecord)
    {
        auto& record = const_cast<TRemotable&>(constRecord);   // fields are read, never changed
        const TypeInfo& type = record.typeInfo();
        const auto* entry = reg_.types.entry(type);
        if (!entry)
            throwNotRegistered(type);
        for (int i = 0; i < type.memberCount; ++i) {
            const MemberInfo& m = type.members[i];
            // A member whose specified flag is false is left out altogether, which is not the same
            // as sending it as nil. readMembers sets the flag again when the element arrives.
            if (m.specified && !*m.specified(&record))
                continue;
            const QString ns = m.flags & Unqualified ? QString() : entry->uri;
            QString itemName, itemNs;
            if (m.kind == ValueKind::Array) {
                // A registered item name wins over the one in the member table. readMember
                // resolves it in the same order, so both directions agree on the name.
                itemName = reg_.types.itemName(type, QLatin1String(m.name));
                if (itemName.isEmpty())
                    itemName = QLatin1String(m.itemName);
                // An unbounded list has no element of its own: three items become three sibling
                // elements directly in the record, in the member's namespace. An empty list
                // therefore leaves no trace in the message.
                if (m.flags & Unbounded) {
                    writeItems(ns, itemName, *m.type, memberValue(m, record), &type, QLatin1String(m.name));
                    continue;
                }
                // Items inside a wrapping element belong to the namespace of the array type, which
                // may differ from that of the record.
                itemNs = typeUri(*m.type);
            }
            writeValue(ns, QLatin1String(m.name), m.kind, m.type, m.flags, itemName, itemNs, memberValue(m, record),
                       &type);
        }
    }

    QString typeUri(const TypeInfo& type)
    {
        const auto* entry = reg_.types.entry(type);
        if (!entry)
            throwNotRegistered(type);
        return entry->uri;
    }

private:
    // A missing value is accepted only for something marked nillable. Otherwise the exception
    // abandons the half-written message, so an absent value is not sent as an empty one.
    void writeNil(const QString& ns, const QString& name, int flags, const TypeInfo* owner)
    {
        if (!(flags & Nillable))
            throw SoapError(QStringLiteral("%1 holds no value and is not nillable").arg(describe(owner, name)));
        xml_.writeStartElement(ns, name);
        xml_.writeAttribute(instanceNs(), QStringLiteral("nil"), QStringLiteral("true"));
        xml_.writeEndElement();
    }

    QString enumText(const TypeInfo& type, int ordinal, const QString& name, const TypeInfo* owner)
    {
        // The ordinal indexes the table of texts, so it must be checked first: with three values,
        // 0 to 2 pass and 3 raises an error.
        if (ordinal < 0 || ordinal >= type.valueCount)
            throw SoapError(QStringLiteral("%1 holds %2, which is no value of %3")
                                .arg(describe(owner, name)).arg(ordinal).arg(QLatin1String(type.xmlName)));
        return QString::fromUtf8(type.values[ordinal]);
    }

    // The type held at run time chooses the xsi:type attribute, which tells Reader::variant how to
    // convert the text back. An invalid or null variant becomes nil, which requires the Nillable
    // flag.
    void writeVariant(const QString& ns, const QString& name, int flags, const QVariant& v, const TypeInfo* owner)
    {
        if (!v.isValid() || v.isNull())
            return writeNil(ns, name, flags, owner);
        QString xsType, text;
        switch (v.typeId()) {
        case QMetaType::Bool:
            xsType = QStringLiteral("boolean");
            text = lexical::formatBoolean(v.toBool());
            break;
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UShort:
            xsType = QStringLiteral("int");
            text = QString::number(v.toInt());
            break;
        // An unsigned int goes out as long because its upper half does not fit an int: 4000000000
        // is beyond 2147483647.
        case QMetaType::LongLong:
        case QMetaType::UInt:
            xsType = QStringLiteral("long");
            text = QString::number(v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            xsType = QStringLiteral("double");
            text = lexical::formatDouble(v.toDouble());
            break;
        case QMetaType::QByteArray:
            xsType = QStringLiteral("base64Binary");
            text = QString::fromLatin1(v.toByteArray().toBase64());
            break;
        // Types without a case of their own travel as the text QVariant makes of them and come
        // back as strings.
        default:
            xsType = QStringLiteral("string");
            text = v.toString();
            break;
        }
        xml_.writeStartElement(ns, name);
        // The prefix here is plain text inside an attribute value, so the stream writer does not
        // declare it. startEnvelope and writeRecordDocument must declare "xs" on an outer element,
        // or the type name would refer to nothing.
        xml_.writeAttribute(instanceNs(), QStringLiteral("type"), QStringLiteral("xs:") + xsType);
        xml_.writeCharacters(text);
        xml_.writeEndElement();
    }

    // The element is in the namespace of whoever holds the record, while its qualified members are
    // in the namespace of the record's own type.
    void writeRecord(const QString& ns, const QString& name, const TRemotable& record)
    {
        xml_.writeStartElement(ns, name);
        if (membersQualified(record.typeInfo()))
            xml_.writeNamespace(typeUri(record.typeInfo()));   // once here, not on every member
        writeMembers(record);
        xml_.writeEndElement();
    }

    // Writes the wrapping element even when the list is empty, so an empty list arrives as an
    // empty element and not as nil or as absent.
    void writeArray(const QString& ns, const QString& name, const TypeInfo& arrayType, const QString& itemName,
                    const QString& itemNs, Argument value, const TypeInfo* owner)
    {
        xml_.writeStartElement(ns, name);
        if (!itemNs.isEmpty())
            xml_.writeNamespace(itemNs);
        writeItems(itemNs, itemName, arrayType, value, owner, name);
        xml_.writeEndElement();
    }

    // The items of an array, each an element `itemName` in `itemNs`; `name` is the array's (for messages).
    void writeItems(const QString& itemNs, const QString& itemName, const TypeInfo& arrayType, Argument value,
                    const TypeInfo* owner, const QString& name)
    {
        // The item kind decides the container type behind value, such as QStringList for String
        // and RecordArrayBase for Record. clearArray and readItem use the same pairs, so a new
        // item kind has to be added in all three.
        switch (arrayType.itemKind) {
        case ValueKind::String:
            for (const QString& s : *static_cast<const QStringList*>(value))
                xml_.writeTextElement(itemNs, itemName, s);
            break;
        case ValueKind::Int:
            for (qint32 n : *static_cast<const QList<qint32>*>(value))
                xml_.writeTextElement(itemNs, itemName, QString::number(n));
            break;
        case ValueKind::Variant:
            // Nillable is passed regardless of the member's own flags, so an empty variant in a
            // list is written as a nil item and keeps its place.
            for (const QVariant& v : *static_cast<const QVariantList*>(value))
                writeVariant(itemNs, itemName, Nillable, v, owner);
            break;
        case ValueKind::Enum:
            for (int ordinal : *static_cast<const QList<int>*>(value))
                xml_.writeTextElement(itemNs, itemName, enumText(*arrayType.itemType, ordinal, name, owner));
            break;
        case ValueKind::Record:
            for (const auto& item : static_cast<const RecordArrayBase*>(value)->items()) {
                // A null entry is written as nil instead of being dropped, so the other items keep
                // their positions; readItem turns it back into a null entry.
                if (!item) {
                    writeNil(itemNs, itemName, Nillable, owner);
                    continue;
                }
                writeRecord(itemNs, itemName, *item);
            }
            break;
        default:
            throw SoapError(QStringLiteral("%1: unsupported array items").arg(describe(owner, name)));
        }
    }

    const Registries& reg_;
    QXmlStreamWriter xml_;
};

// Namespaces written before a start element are declared on that element, here the Envelope, so
// the "i" and "xs" prefixes hold for the whole message. Envelope and Body are left open; the
// caller's writeEndDocument closes them.
void startEnvelope(QXmlStreamWriter& xml)
{
    xml.writeStartDocument();
    xml.writeNamespace(envelopeNs(), QStringLiteral("s"));
    xml.writeNamespace(instanceNs(), QStringLiteral("i"));
    xml.writeNamespace(QString::fromLatin1(kSchemaNamespace), QStringLiteral("xs"));
    xml.writeStartElement(envelopeNs(), QStringLiteral("Envelope"));
    xml.writeStartElement(envelopeNs(), QStringLiteral("Body"));
}

// ---- reading

class Reader {
public:
    Reader(const Registries& registries, QByteArrayView bytes, const ReadLimits& limits)
        : reg_(registries), limits_(limits)
    {
        // The size is checked before decoding, so an oversized message is turned down without
        // making a second copy of it as text.
        if (bytes.size() > limits.maxBytes)
            throw SoapError(QStringLiteral("The message has %1 bytes, more than the %2 accepted")
                                .arg(bytes.size()).arg(limits.maxBytes));
        // Read as decoded text so that positions are characters of one known encoding.
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes = bytes.sliced(3);
        // declaredEncoding answers in lower case, so "ISO-8859-1" matches here. Any other declared
        // encoding, or none, is read as UTF-8.
        const QString encoding = declaredEncoding(bytes);
        text_ = encoding == u"iso-8859-1" || encoding == u"latin1" ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
        xml_.addData(text_);
    }

    QXmlStreamReader& xml() { return xml_; }

    // The next start element at this level, or false at the end of the current element.
    bool nextChild()
    {
        for (;;) {
            const auto token = xml_.readNext();
            switch (token) {
            case QXmlStreamReader::StartElement:
                // depth_ counts the open elements. It rises here, and whichever method consumes
                // the matching end tag lowers it: nextChild when it returns false, skip, text or
                // innerVerbatim. An element returned here must be consumed by exactly one of them,
                // or the count and the level of later calls go wrong.
                if (++depth_ > limits_.maxDepth)
                    fail(QStringLiteral("The message nests elements deeper than %1 levels").arg(limits_.maxDepth));
                return true;
            case QXmlStreamReader::EndElement:
                --depth_;
                return false;
            case QXmlStreamReader::DTD:
                // fail does not return, so this case and the ones after it do not run into each
                // other.
                fail(QStringLiteral("The message holds a document type declaration, which is not accepted"));
            case QXmlStreamReader::EntityReference:
                fail(QStringLiteral("The message refers to an entity, which is not accepted"));
            case QXmlStreamReader::Invalid:
                fail(QStringLiteral("The message is not well-formed XML: %1").arg(xml_.errorString()));
            // No element was closed here, so the depth stays as it is.
            case QXmlStreamReader::EndDocument:
                return false;
            case QXmlStreamReader::Characters:
                // Whitespace between elements is layout and is passed over; other text where child
                // elements are expected is an error, quoted up to 40 characters.
                if (!xml_.isWhitespace())
                    fail(QStringLiteral("Unexpected text \"%1\"").arg(xml_.text().left(40)));
                break;
            default:
                break;   // declaration, comments, processing instructions
            }
        }
    }

    // Skips the current element's content up to and including its end.
    void skip()
    {
        // The current element counts as level 1, and the loop ends with the end tag that brings
        // the level to 0.
        int level = 1;
        while (level > 0) {
            const auto token = xml_.readNext();
            if (token == QXmlStreamReader::StartElement) {
                ++level;
                // depth_ already includes the current element, hence the minus one: at depth 3, a
                // first child has level 2 and counts as 3 + 2 - 1 = 4.
                if (depth_ + level - 1 > limits_.maxDepth)
                    fail(QStringLiteral("The message nests elements deeper than %1 levels").arg(limits_.maxDepth));
            } else if (token == QXmlStreamReader::EndElement) {
                --level;
            } else if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference
                       || token == QXmlStreamReader::Invalid) {
                fail(QStringLiteral("The message is not well-formed XML: %1").arg(xml_.errorString()));
            }
        }
        --depth_;
    }

    // The text of the current element, which must hold no element.
    QString text(const QString& what)
    {
        QString out;
        for (;;) {
            const auto token = xml_.readNext();
            // One value may arrive in several pieces, for example around a comment, so they are
            // joined until the end tag. Comments themselves match no branch and are passed over.
            // An empty element gives an empty string.
            if (token == QXmlStreamReader::Characters) {
                out += xml_.text();
            } else if (token == QXmlStreamReader::EndElement) {
                --depth_;
                return out;
            } else if (token == QXmlStreamReader::StartElement) {
                fail(QStringLiteral("%1 holds an element where a value was expected").arg(what));
            } else if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference
                       || token == QXmlStreamReader::Invalid) {
                fail(QStringLiteral("The message is not well-formed XML: %1").arg(xml_.errorString()));
            }
        }
    }

    // The content of the current element as it stands in the message: its text, or its markup.
    QString innerVerbatim()
    {
        // The start tag has just been read, so this offset is the first character of the content.
        // end moves forward after each token, but the closing tag leaves the loop before that and
        // stays out. For "<r><a>1</a></r>" begin is 3 and end is 11, so the result is the 8
        // characters "<a>1</a>".
        const qint64 begin = xml_.characterOffset();
        QString plain;
        bool markup = false;
        int level = 1;
        qint64 end = begin;
        while (level > 0) {
            const auto token = xml_.readNext();
            if (token == QXmlStreamReader::StartElement) {
                markup = true;
                ++level;
                if (depth_ + level - 1 > limits_.maxDepth)
                    fail(QStringLiteral("The message nests elements deeper than %1 levels").arg(limits_.maxDepth));
            } else if (token == QXmlStreamReader::EndElement) {
                if (--level == 0)
                    break;
            } else if (token == QXmlStreamReader::Characters) {
                plain += xml_.text();
            } else if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference
                       || token == QXmlStreamReader::Invalid) {
                fail(QStringLiteral("The message is not well-formed XML: %1").arg(xml_.errorString()));
            }
            end = xml_.characterOffset();
        }
        --depth_;
        // Plain content is returned decoded, "a &amp; b" as "a & b". Content with child elements
        // is cut from the message text, so its escapes stay as written and it can be parsed again.
        if (!markup)
            return plain;
        return text_.mid(begin, end - begin);
    }

    // Looks at the attributes of the current start tag, so it must be called before anything moves
    // the reader on. Both spellings of a true XML Schema boolean count.
    bool isNil() const
    {
        const QStringView nil = xml_.attributes().value(instanceNs(), QStringLiteral("nil"));
        return nil == u"true" || nil == u"1";
    }

    // The envelope down to the body's first element; a fault is thrown.
    void openBody()
    {
        if (!nextChild() || xml_.namespaceUri() != envelopeNs() || xml_.name() != u"Envelope")
            fail(QStringLiteral("The answer is not a SOAP 1.1 envelope"));
        // Looks for the Body among the children of the Envelope, skipping whatever stands before
        // it.
        for (;;) {
            if (!nextChild())
                fail(QStringLiteral("The SOAP envelope has no body"));
            if (xml_.namespaceUri() == envelopeNs() && xml_.name() == u"Body")
                break;
            skip();   // a header
        }
        if (!nextChild())
            fail(QStringLiteral("The SOAP body is empty"));
        // readFault does not return, so on a normal return the reader stands on the start tag of
        // the first element in the body.
        if (xml_.namespaceUri() == envelopeNs() && xml_.name() == u"Fault")
            readFault();
    }

    // Takes the parts in any order and by local name alone; those that do not appear stay empty.
    // The detail keeps its markup, so whoever catches the fault can still parse it.
    [[noreturn]] void readFault()
    {
        QString code, string, detail;
        while (nextChild()) {
            const QString name = xml_.name().toString();
            if (name == u"faultcode")
                code = text(name).trimmed();
            else if (name == u"faultstring")
                string = text(name);
            else if (name == u"detail")
                detail = innerVerbatim();
            else
                skip();
        }
        throw SoapFault(code, string, detail);
    }

    // Fills the record from the children of the current element, in whatever order they come; the
    // table order matters only for writing. Members that do not appear keep the value the record
    // was created with.
    void readMembers(TRemotable& record)
    {
        const TypeInfo& type = record.typeInfo();
        const QString ns = typeUri(type);
        std::vector<bool> seen(size_t(type.memberCount), false);
        while (nextChild()) {
            const int index = memberIndex(type, xml_.name());
            if (index < 0 || xml_.namespaceUri() != (type.members[index].flags & Unqualified ? QString() : ns)) {
                skip();   // an element this version of the contract does not know
                continue;
            }
            const MemberInfo& m = type.members[index];
            const QString what = describe(&type, QLatin1String(m.name));
            if (m.flags & Unbounded) {   // each element one more item of the list
                // The first item empties the list of what it held before, and later ones append.
                // The seen mark makes this work even when other elements stand between the items.
                if (!seen[size_t(index)])
                    clearArray(*m.type, m.field(&record));
                seen[size_t(index)] = true;
                readItem(*m.type, m.field(&record), what);
                if (m.specified)
                    *m.specified(&record) = true;
                continue;
            }
            // A repeated single member is an error; otherwise the later value would silently
            // replace the earlier one.
            if (seen[size_t(index)])
                fail(QStringLiteral("%1 appears twice").arg(what));
            seen[size_t(index)] = true;
            readMember(record, type, m, what);
            // Set once the value was read without error, and also for a nil element, since the
            // element did appear.
            if (m.specified)
                *m.specified(&record) = true;
        }
    }

    // The value of the current element into a member's storage.
    void readMember(TRemotable& record, const TypeInfo& owner, const MemberInfo& m, const QString& what)
    {
        void* field = m.field(&record);
        // Asked before the value is read, because reading moves past the start tag and its
        // attributes.
        const bool nil = isNil();
        if (nil && !(m.flags & Nillable))
            fail(QStringLiteral("%1 is nil but not nillable").arg(what));
        switch (m.kind) {
        case ValueKind::Decimal:
            // Even a nil element has to be consumed: skip takes its end tag, without which the
            // next nextChild would take that tag for the end of the record.
            if (nil) {
                skip();
                static_cast<std::unique_ptr<TXSDecimal>*>(field)->reset();
            } else {
                *static_cast<std::unique_ptr<TXSDecimal>*>(field) = std::make_unique<TXSDecimal>(decimal(what));
            }
            return;
        case ValueKind::DateTime:
            if (nil) {
                skip();
                static_cast<std::unique_ptr<TXSDateTime>*>(field)->reset();
            } else {
                *static_cast<std::unique_ptr<TXSDateTime>*>(field) = std::make_unique<TXSDateTime>(dateTime(what));
            }
            return;
        case ValueKind::Record:
            if (nil) {
                skip();
                static_cast<std::unique_ptr<TRemotable>*>(field)->reset();
            } else {
                *static_cast<std::unique_ptr<TRemotable>*>(field) = record_(*m.type);
            }
            return;
        case ValueKind::Array: {
            if (nil) {
                skip();
                clearArray(*m.type, field);
                return;
            }
            QString itemName = reg_.types.itemName(owner, QLatin1String(m.name));
            if (itemName.isEmpty())
                itemName = QLatin1String(m.itemName);
            readArray(*m.type, field, itemName, typeUri(*m.type), what);
            return;
        }
        default:
            if (nil) {
                skip();
                setNilScalar(m.kind, field);
                return;
            }
            readScalar(m.kind, m.type, field, what);
            return;
        }
    }

    // Creates the object and fills it, and the caller becomes its owner. If a member raises an
    // error, the unique_ptr frees the partly filled record. Nested records come back here through
    // readMember, and the depth limit in nextChild bounds that recursion.
    std::unique_ptr<TRemotable> record_(const TypeInfo& type)
    {
        std::unique_ptr<TRemotable> record(type.create());
        readMembers(*record);
        return record;
    }

    // Reads and converts the text before it stores anything, so a value that does not parse raises
    // an error with the field unchanged. type is needed for enumerations only; readItem passes
    // null for an int.
    void readScalar(ValueKind kind, const TypeInfo* type, void* field, const QString& what)
    {
        switch (kind) {
        case ValueKind::String:
        case ValueKind::Text:
            *static_cast<QString*>(field) = text(what);
            return;
        case ValueKind::Int: {
            const QString t = text(what);
            const auto v = lexical::parseInt(t);
            if (!v)
                badValue(what, t, QStringLiteral("int"));
            *static_cast<qint32*>(field) = *v;
            return;
        }
        case ValueKind::Long: {
            const QString t = text(what);
            const auto v = lexical::parseLong(t);
            if (!v)
                badValue(what, t, QStringLiteral("long"));
            *static_cast<qint64*>(field) = *v;
            return;
        }
        case ValueKind::Boolean: {
            const QString t = text(what);
            const auto v = lexical::parseBoolean(t);
            if (!v)
                badValue(what, t, QStringLiteral("boolean"));
            *static_cast<bool*>(field) = *v;
            return;
        }
        case ValueKind::Double: {
            const QString t = text(what);
            const auto v = lexical::parseDouble(t);
            if (!v)
                badValue(what, t, QStringLiteral("double"));
            *static_cast<double*>(field) = *v;
            return;
        }
        case ValueKind::Variant:
            *static_cast<QVariant*>(field) = variant(what);
            return;
        case ValueKind::Enum: {
            const int ordinal = enumValue(*type, what);
            // The counterpart of enumOrdinal: the bytes are copied because the field may be of an
            // enumeration type, which must be the size of an int.
            std::memcpy(field, &ordinal, sizeof ordinal);
            return;
        }
        case ValueKind::Bytes: {
            const QString t = text(what);
            const auto v = lexical::parseBase64(t);
            if (!v)
                badValue(what, t.left(40), QStringLiteral("base64Binary"));
            *static_cast<QByteArray*>(field) = *v;
            return;
        }
        default:
            fail(QStringLiteral("%1: unexpected value kind").arg(what));
        }
    }

    // Strings, variants and byte streams have a null value to take. The remaining kinds have none,
    // so a nil number, boolean or enumeration leaves the field as it was.
    static void setNilScalar(ValueKind kind, void* field)
    {
        if (kind == ValueKind::String || kind == ValueKind::Text)
            *static_cast<QString*>(field) = QString();
        else if (kind == ValueKind::Variant)
            *static_cast<QVariant*>(field) = QVariant();
        else if (kind == ValueKind::Bytes)
            *static_cast<QByteArray*>(field) = QByteArray();
    }

    // The position in the table is the ordinal, so type.values must follow the order of the C++
    // enumeration. Surrounding whitespace is ignored, but case counts.
    int enumValue(const TypeInfo& type, const QString& what)
    {
        const QString t = text(what).trimmed();
        const QByteArray utf8 = t.toUtf8();
        for (int i = 0; i < type.valueCount; ++i)
            if (utf8 == type.values[i])
                return i;
        fail(QStringLiteral("%1: \"%2\" is not a value of the enumeration %3")
                 .arg(what, t.left(80), QLatin1String(type.xmlName)));
    }

    TXSDecimal decimal(const QString& what)
    {
        const QString t = text(what);
        const auto v = TXSDecimal::fromString(t);
        if (!v)
            badValue(what, t, QStringLiteral("decimal"));
        return *v;
    }

    TXSDateTime dateTime(const QString& what)
    {
        const QString t = text(what);
        const auto v = TXSDateTime::fromString(t);
        if (!v)
            badValue(what, t, QStringLiteral("dateTime"));
        return *v;
    }

    QVariant variant(const QString& what)
    {
        // The type attribute is copied into a string of its own before text() is called, because
        // advancing the reader discards the attributes that the view points into.
        QStringView typeName = xml_.attributes().value(instanceNs(), QStringLiteral("type"));
        QString local = typeName.toString();
        // Only the part after the colon counts, so "xs:int" and "xsd:int" both become "int"
        // without looking up the prefix.
        if (const qsizetype colon = local.indexOf(u':'); colon >= 0)
            local = local.mid(colon + 1);
        const QString t = text(what);
        if (local.isEmpty() || local == u"string")
            return t;
        if (local == u"int" || local == u"short" || local == u"byte") {
            if (auto v = lexical::parseInt(t))
                return *v;
        } else if (local == u"long") {
            if (auto v = lexical::parseLong(t))
                return *v;
        } else if (local == u"boolean") {
            if (auto v = lexical::parseBoolean(t))
                return *v;
        } else if (local == u"double" || local == u"float" || local == u"decimal") {
            // A decimal becomes a double here, unlike a member of kind Decimal, which keeps its
            // TXSDecimal.
            if (auto v = lexical::parseDouble(t))
                return *v;
        } else if (local == u"base64Binary") {
            if (auto v = lexical::parseBase64(t))
                return *v;
        } else {
            // A type without a conversion, such as dateTime, is handed over as its text and not
            // refused.
            return t;
        }
        // Reached when the type is known but the text does not fit it, for example "abc" declared
        // as int.
        badValue(what, t, local);
    }

    void clearArray(const TypeInfo& arrayType, void* field)
    {
        switch (arrayType.itemKind) {
        case ValueKind::String: static_cast<QStringList*>(field)->clear(); break;
        case ValueKind::Int: static_cast<QList<qint32>*>(field)->clear(); break;
        case ValueKind::Variant: static_cast<QVariantList*>(field)->clear(); break;
        case ValueKind::Enum: static_cast<QList<int>*>(field)->clear(); break;
        case ValueKind::Record: static_cast<RecordArrayBase*>(field)->clear(); break;
        // Nothing to empty for other kinds; readItem raises the error if an item of such a kind
        // arrives.
        default: break;
        }
    }

    void readArray(const TypeInfo& arrayType, void* field, const QString& itemName, const QString& itemNs,
                   const QString& what)
    {
        // The list is replaced, not extended, even when the message holds no items.
        clearArray(arrayType, field);
        while (nextChild()) {
            // Stricter than readMembers: inside an array an unknown element is an error and not
            // skipped, since a list with items passed over would look complete.
            if (xml_.name() != itemName || xml_.namespaceUri() != itemNs)
                fail(QStringLiteral("%1 holds an element %2 where items %3 were expected")
                         .arg(what, xml_.name().toString(), itemName));
            readItem(arrayType, field, what);
        }
    }

    // The current element as one more item of an array.
    void readItem(const TypeInfo& arrayType, void* field, const QString& what)
    {
        // Nil is handled per kind. Strings, variants and records append an empty or null entry, so
        // the other items keep their positions. An int or an enumeration ordinal cannot express
        // nil, so such an item is refused.
        const bool nil = isNil();
        switch (arrayType.itemKind) {
        case ValueKind::String: {
            QString s;
            if (nil)
                skip();
            else
                s = text(what);
            static_cast<QStringList*>(field)->append(s);
            break;
        }
        case ValueKind::Int: {
            if (nil)
                fail(QStringLiteral("%1 holds a nil int item").arg(what));
            qint32 n = 0;
            readScalar(ValueKind::Int, nullptr, &n, what);
            static_cast<QList<qint32>*>(field)->append(n);
            break;
        }
        case ValueKind::Variant: {
            QVariant v;
            if (nil)
                skip();
            else
                v = variant(what);
            static_cast<QVariantList*>(field)->append(v);
            break;
        }
        case ValueKind::Enum: {
            if (nil)
                fail(QStringLiteral("%1 holds a nil enumeration item").arg(what));
            static_cast<QList<int>*>(field)->append(enumValue(*arrayType.itemType, what));
            break;
        }
        case ValueKind::Record: {
            auto& items = static_cast<RecordArrayBase*>(field)->items();
            if (nil) {
                skip();
                items.emplace_back();
            } else {
                items.push_back(record_(*arrayType.itemType));
            }
            break;
        }
        default:
            fail(QStringLiteral("%1: unsupported array items").arg(what));
        }
    }

    // Remembers the namespace under the address of the type description, so a list of many records
    // of one type asks the registry once. An unregistered type raises an error.
    QString typeUri(const TypeInfo& type)
    {
        auto it = uris_.constFind(&type);
        if (it != uris_.constEnd())
            return *it;
        const auto* entry = reg_.types.entry(type);
        if (!entry)
            throwNotRegistered(type);
        uris_.insert(&type, entry->uri);
        return entry->uri;
    }

    // Builds the map from member name to table index the first time a type is met, so later
    // elements need no scan through the table. An unknown name gives -1, which readMembers takes
    // as an element to skip.
    int memberIndex(const TypeInfo& type, QStringView name)
    {
        auto it = members_.find(&type);
        if (it == members_.end()) {
            QHash<QString, int> index;
            for (int i = 0; i < type.memberCount; ++i)
                index.insert(QLatin1String(type.members[i].name), i);
            it = members_.insert(&type, index);
        }
        return it->value(name.toString(), -1);
    }

    // Quotes at most 80 characters of the offending text, which keeps the message short however
    // long the value is.
    [[noreturn]] void badValue(const QString& what, const QString& text, const QString& typeName)
    {
        fail(QStringLiteral("%1: \"%2\" is not a valid %3").arg(what, text.left(80), typeName));
    }

    [[noreturn]] void fail(const QString& message)
    {
        throw SoapError(message);
    }

private:
    const Registries& reg_;
    ReadLimits limits_;
    // Kept as long as the Reader lives, because innerVerbatim cuts its result out of it by
    // position.
    QString text_;
    QXmlStreamReader xml_;
    int depth_ = 0;
    QHash<const TypeInfo*, QString> uris_;
    QHash<const TypeInfo*, QHash<QString, int>> members_;
};

// The response element of `op`, then its result element, positioned at the result's start.
void openResult(Reader& reader, const Registries& registries, const PortInfo& port, const OperationInfo& op,
                const QString& resultName)
{
    reader.openBody();
    const auto view = registries.invokable.operation(port, op);
    const QString ns = registries.invokable.portNamespace(port);
    auto& xml = reader.xml();
    // The expected element is the operation's external name with "Response" appended, in the
    // port's namespace: an operation Foo must be answered by FooResponse.
    if (xml.name() != QString(view.externalName + QStringLiteral("Response")) || xml.namespaceUri() != ns)
        reader.fail(QStringLiteral("The answer is %1 where %2Response was expected")
                        .arg(xml.name().toString(), view.externalName));
    for (;;) {
        if (!reader.nextChild())
            reader.fail(QStringLiteral("The answer %1Response holds no %2").arg(view.externalName, resultName));
        // The result is matched by local name alone. Other children before it are skipped, and on
        // return its start tag is current, so isNil can still be asked.
        if (xml.name() == resultName)
            return;
        reader.skip();
    }
}

// A UTF-8 message written again in ISO-8859-1, its declaration saying so.
QByteArray toLatin1Message(const QByteArray& utf8)
{
    const QString text = QString::fromUtf8(utf8);
    QByteArray out;
    out.reserve(utf8.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The first 256 Unicode characters have the same numbers in ISO-8859-1, so U+00E7 becomes
        // the single byte E7. Anything above is written as a numeric reference, the euro sign
        // U+20AC as "&#8364;". XML allows such references in text and attribute values but not in
        // names, so element names must stay within the first range.
        if (c.unicode() <= 0xFF) {
            out.append(char(c.unicode()));
            continue;
        }
        char32_t code = c.unicode();
        // Characters beyond U+FFFF occupy two units in a QString and must become one reference:
        // U+1F600 gives "&#128512;". The increment of i steps over the second half.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(c, text.at(++i));
        out.append("&#" + QByteArray::number(quint32(code)) + ';');
    }
    const qsizetype end = out.indexOf("?>");
    const qsizetype at = out.indexOf("encoding=\"");
    // The match must lie inside the XML declaration, so the same words later in the message are
    // not touched.
    if (out.startsWith("<?xml") && at > 0 && at < end) {
        // 'encoding="' is 10 characters long, so the search starts at the first character of the
        // value and finds its closing quote. The replaced range covers the name, both quotes and
        // the value.
        const qsizetype close = out.indexOf('"', at + 10);
        out.replace(at, close + 1 - at, "encoding=\"ISO-8859-1\"");
    }
    return out;
}

} // namespace

// Reads the encoding name from the raw bytes, since it is needed before they can be decoded. The
// answer is in lower case, and empty when there is no declaration or it is not well formed.
QString declaredEncoding(QByteArrayView xml)
{
    if (xml.startsWith("\xEF\xBB\xBF"))
        xml = xml.sliced(3);
    if (!xml.startsWith("<?xml"))
        return {};
    // Only the first 200 bytes are searched, so a declaration that does not end within them counts
    // as absent.
    const QByteArrayView head = xml.first(std::min<qsizetype>(xml.size(), 200));
    const qsizetype end = head.indexOf("?>");
    const qsizetype at = head.indexOf("encoding=");
    // "encoding=" takes 9 characters, so the quote is at + 9 and the value begins at at + 10; this
    // test keeps both before the "?>". In '<?xml version="1.0" encoding="ISO-8859-1"?>' at is 20,
    // the closing quote 40 and end 41, which leaves the 10 characters from 30 on.
    if (end < 0 || at < 0 || at > end || at + 10 > end)
        return {};
    const char quote = head.at(at + 9);
    const qsizetype close = head.indexOf(quote, at + 10);
    if ((quote != '"' && quote != '\'') || close < 0 || close > end)
        return {};
    return QString::fromLatin1(head.sliced(at + 10, close - at - 10)).toLower();
}

QByteArray writeRequest(const Registries& registries, const PortInfo& port, const OperationInfo& op,
                        const std::vector<Argument>& arguments)
{
    // Arguments are matched to op.params by position, so their number must agree before any of
    // them is read.
    if (int(arguments.size()) != op.paramCount)
        throw SoapError(QStringLiteral("%1 takes %2 parameters, not %3")
                            .arg(QLatin1String(op.name)).arg(op.paramCount).arg(arguments.size()));
    QByteArray out;
    Writer writer(registries, &out);
    auto& xml = writer.xml();
    const QString ns = registries.invokable.portNamespace(port);
    const auto view = registries.invokable.operation(port, op);
    startEnvelope(xml);
    // On the body, the operation and its parameters unprefixed; an unqualified parameter, in no
    // namespace, leaves the operation's namespace to a prefix.
    bool qualified = true;
    // One unqualified parameter is enough to give up the default namespace: an unprefixed element
    // under it would belong to that namespace instead of to none.
    for (int i = 0; i < op.paramCount; ++i)
        if (registries.invokable.param(port, op, op.params[i].name).flags & Unqualified)
            qualified = false;
    // The start tag of the Body is still open, so the declaration lands there; after the next
    // start element it would land on the operation.
    if (qualified)
        xml.writeDefaultNamespace(ns);
    xml.writeStartElement(ns, view.externalName);
    for (int i = 0; i < op.paramCount; ++i) {
        const ParamInfo& p = op.params[i];
        const auto param = registries.invokable.param(port, op, p.name);
        // The registered item name comes first, then the XML name of the item type, then "string".
        // A missing item namespace is taken from the array type.
        QString itemName = param.arrayItemName, itemNs = param.nameSpace;
        if (p.kind == ValueKind::Array) {
            if (itemName.isEmpty())
                itemName = QLatin1String(p.type->itemType ? p.type->itemType->xmlName : "string");
            if (itemNs.isEmpty())
                itemNs = writer.typeUri(*p.type);
        }
        writer.writeValue(param.flags & Unqualified ? QString() : ns, param.externalName, p.kind, p.type, param.flags,
                          itemName, itemNs, arguments[size_t(i)], nullptr);
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // Other encodings leave the message in UTF-8, as the stream writer produced it.
    if (registries.invokable.portEncoding(port).compare(QLatin1String("ISO-8859-1"), Qt::CaseInsensitive) == 0)
        return toLatin1Message(out);
    return out;
}

// Writes a record on its own, without an envelope, under a root element the caller names. The "i"
// and "xs" prefixes are declared here because nil and typed variant members need them.
QByteArray writeRecordDocument(const Registries& registries, const TRemotable& record, const QString& nsUri,
                               const QString& name)
{
    QByteArray out;
    Writer writer(registries, &out);
    auto& xml = writer.xml();
    xml.writeStartDocument();
    xml.writeNamespace(instanceNs(), QStringLiteral("i"));
    xml.writeNamespace(QString::fromLatin1(kSchemaNamespace), QStringLiteral("xs"));
    xml.writeStartElement(nsUri, name);
    writer.writeMembers(record);
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

std::unique_ptr<TRemotable> readResponse(const Registries& registries, const PortInfo& port,
                                         const OperationInfo& op, QByteArrayView xml, const ReadLimits& limits)
{
    Reader reader(registries, xml, limits);
    const auto view = registries.invokable.operation(port, op);
    const QString resultName = view.returnName.isEmpty() ? QString::fromLatin1(op.result.name) : view.returnName;
    openResult(reader, registries, port, op, resultName);
    const TypeInfo& type = *op.result.type;
    // Nil is accepted only if the operation's result is marked nillable, and then the caller gets
    // a null pointer, so the result has to be tested before use.
    if (reader.isNil()) {
        if (!(view.flags & Nillable))
            reader.fail(QStringLiteral("%1 is nil but not nillable").arg(resultName));
        reader.skip();
        return nullptr;
    }
    return reader.record_(type);
}

// Fills the caller's container, which must match the item kind of the result type, a QStringList
// for String or a QList<qint32> for Int, because it arrives as void*.
void readArrayResponse(const Registries& registries, const PortInfo& port, const OperationInfo& op,
                       QByteArrayView xml, void* items, const ReadLimits& limits)
{
    if (op.result.kind != ValueKind::Array || !op.result.type)
        throw SoapError(QStringLiteral("%1 does not answer a list").arg(QLatin1String(op.name)));
    Reader reader(registries, xml, limits);
    const auto view = registries.invokable.operation(port, op);
    const QString resultName = view.returnName.isEmpty() ? QString::fromLatin1(op.result.name) : view.returnName;
    openResult(reader, registries, port, op, resultName);
    const TypeInfo& type = *op.result.type;
    const auto result = registries.invokable.param(port, op, op.result.name);
    QString itemName = result.arrayItemName;
    if (itemName.isEmpty())
        itemName = QLatin1String(type.itemType ? type.itemType->xmlName : "string");
    // The items of an unqualified result are in no namespace, as the result is.
    const QString itemNs = (view.flags | result.flags) & Unqualified ? QString() : reader.typeUri(type);
    if (reader.isNil()) {
        if (!(view.flags & Nillable))
            reader.fail(QStringLiteral("%1 is nil but not nillable").arg(resultName));
        reader.skip();
        // A nil answer leaves an empty list, so the caller cannot tell it from an answer without
        // items.
        reader.clearArray(type, items);
        return;
    }
    reader.readArray(type, items, itemName, itemNs, resultName);
}

// Looks for an element named after the result type, not after the registered return name as
// readResponse does. The content is not parsed into an object: with child elements it is returned
// as markup, otherwise as decoded text.
QString readTextResponse(const Registries& registries, const PortInfo& port, const OperationInfo& op,
                         QByteArrayView xml, const ReadLimits& limits)
{
    Reader reader(registries, xml, limits);
    openResult(reader, registries, port, op, QLatin1String(op.result.type->xmlName));
    return reader.innerVerbatim();
}

// The name of the root element is not compared with anything; the type given by the caller decides
// how its children are read. This lets it read what writeRecordDocument wrote under any root name.
std::unique_ptr<TRemotable> readRecordDocument(const Registries& registries, const TypeInfo& type,
                                               QByteArrayView xml, const ReadLimits& limits)
{
    Reader reader(registries, xml, limits);
    if (!reader.nextChild())
        reader.fail(QStringLiteral("The document has no element"));
    return reader.record_(type);
}

} // namespace soap
