#pragma once
// What the freight binding tests share: the library's registries with every binding registered, the
// golden envelopes and the check of a message against the XML Schema generated from the model.
#include "bindings/Bindings.h"
#include "bindings/freight/Ports.h"
#include "platform/soap/Envelope.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace freight_test {

namespace fr = bindings::freight;

inline soap::Registries& registries()
{
    bindings::RegisterAll();
    return soap::Registries::global();
}

inline QByteArray golden(const QString& name)
{
    QFile f(QStringLiteral(NORIX_TESTS_DIR "/bindings/golden/") + name);
    if (!f.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "no golden file " << name.toStdString();
    return f.readAll();
}

// xmllint's verdict on `xml` against the envelope schema of `port` (in the schemas of `xsdDir`):
// empty when valid, else its output.
inline QString schemaErrors(const QByteArray& xml, const QString& port,
                            const QString& xsdDir = QStringLiteral(NORIX_FREIGHT_XSD_DIR))
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("message.xml")));
    f.open(QIODevice::WriteOnly);
    f.write(xml);
    f.close();
    QProcess lint;
    lint.start(QStringLiteral("xmllint"),
               {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
                xsdDir + u'/' + port + QStringLiteral(".envelope.xsd"), f.fileName()});
    if (!lint.waitForFinished(60000))
        return QStringLiteral("xmllint did not finish");
    if (lint.exitCode() == 0)
        return {};
    return QString::fromLocal8Bit(lint.readAllStandardError());
}

// A call's request and what it answers, without a network: the client's transport for envelope tests.
class RecordingTransport : public soap::Transport {
public:
    QByteArray post(const QUrl& endpoint, const QString& soapAction, const QByteArray& envelope) override
    {
        lastEndpoint = endpoint;
        lastAction = soapAction;
        lastRequest = envelope;
        return answer;
    }
    QUrl lastEndpoint;
    QString lastAction;
    QByteArray lastRequest;
    QByteArray answer;
};

} // namespace freight_test
