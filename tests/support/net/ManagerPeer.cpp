#include "tests/support/net/ManagerPeer.h"

#include <QMutexLocker>
#include <QUrl>

namespace support {

struct ManagerPeer::State {
    mutable QMutex mutex;
    QByteArray cookie;
    QString delimitador = QStringLiteral("|");
    QString ambiente = QStringLiteral("Homologação");
    QString modo = QStringLiteral("Normal");
    QString validade;
    QString vencidoEm;
    QHash<QString, QStringList> documentos;

    QString excecao(const QString& classe, const QString& mensagem) const
    {
        return QStringLiteral("EXCEPTION") + delimitador + classe + delimitador + mensagem;
    }

    QString status() const
    {
        if (!vencidoEm.isEmpty())
            return excecao(QStringLiteral("EManagerCertificado"),
                           QStringLiteral("Certificado vencido em %1. Renove o certificado digital.").arg(vencidoEm));
        const QString d = delimitador;
        return QStringLiteral("AMBIENTE=") + ambiente + d + QStringLiteral("\r\nMODOATUAL=") + modo + d
               + QStringLiteral("\r\nSCAN=107") + d + QStringLiteral("Serviço SCAN em Operação") + d
               + QStringLiteral("\r\nNORMAL=107") + d + QStringLiteral("Serviço em Operação") + d
               + QStringLiteral("\r\n[Estatística]") + d + QStringLiteral("Enviadas=0");
    }

    PeerAnswer answer(const PeerRequest& request)
    {
        QMutexLocker lock(&mutex);
        auto text = [](const QString& t) { return PeerAnswer::text(t.toUtf8()); };
        if (!cookie.isEmpty() && request.header("Cookie") != cookie)
            return text(excecao(QStringLiteral("EManagerAutenticacao"), QStringLiteral("Credenciais inválidas")));
        const QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(request.path));
        const net::Fields campos = request.method == "POST" ? request.formFields() : request.queryFields();
        auto campo = [&](const QString& nome) {
            for (const auto& [n, v] : campos)
                if (n.compare(nome, Qt::CaseInsensitive) == 0)
                    return v;
            return QString();
        };
        auto tem = [&](const QString& nome) {
            for (const auto& [n, v] : campos)
                if (n.compare(nome, Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        const QString tipo = path.section(u'/', 2, 2);
        const QString verbo = path.section(u'/', 3, 3);
        if (!path.startsWith(QLatin1String("/ManagerAPIWeb/")) || tipo.isEmpty())
            return PeerAnswer::text("no answer for " + request.path, 404);
        if (verbo == u"status")
            return text(status());
        if (verbo == u"modo") {
            if (tem(QStringLiteral("GETVENCIMENTOCERTIFICADO")))
                return text(validade);
            if (tem(QStringLiteral("getconfig")))
                return text(QStringLiteral("ModoOperacao=") + modo + QStringLiteral("\r\nAmbiente=2\r\nImprimirUnidadeTributada=0"));
            const QString novo = campo(QStringLiteral("Modo"));
            static const QStringList modos = { QStringLiteral("Normal"), QStringLiteral("FSDA"), QStringLiteral("SVCAN"),
                                               QStringLiteral("SVCRS"), QStringLiteral("EPEC") };
            if (!modos.contains(novo, Qt::CaseInsensitive))
                return text(excecao(QStringLiteral("EManagerModo"), QStringLiteral("Modo inválido: ") + novo));
            modo = novo;
            return text(QStringLiteral("OK") + delimitador + QStringLiteral(" Modo alterado para ") + novo);
        }
        if (verbo == u"consulta") {
            const QString filtro = campo(QStringLiteral("Filtro"));
            const QString chave = filtro.startsWith(QLatin1String("chave=")) ? filtro.mid(6) : QString();
            if (!documentos.contains(chave))
                return text(excecao(QStringLiteral("EManagerConsulta"), QStringLiteral("Documento não encontrado")));
            return text(documentos.value(chave).join(delimitador));
        }
        return text(excecao(QStringLiteral("EManagerOperacao"),
                            QStringLiteral("Operação %1/%2 não disponível neste serviço").arg(tipo, verbo)));
    }
};

ManagerPeer::ManagerPeer() : state_(std::make_shared<State>())
{
    std::weak_ptr<State> state = state_;
    http_.setHandler([state](const PeerRequest& request) {
        auto s = state.lock();
        return s ? s->answer(request) : PeerAnswer::text("gone", 503);
    });
}

void ManagerPeer::setCredenciais(const QString& cnpj, const QString& grupo, const QString& usuario, const QString& senha)
{
    QMutexLocker lock(&state_->mutex);
    state_->cookie = (QStringLiteral("ManagerAPIWeb=cnpj=") + cnpj + QStringLiteral("&grupo=") + grupo
                      + QStringLiteral("&usuario=") + usuario + QStringLiteral("&senha=") + senha + u';')
                         .toUtf8();
}

void ManagerPeer::setDelimitador(const QString& delimitador)
{
    QMutexLocker lock(&state_->mutex);
    state_->delimitador = delimitador;
}

void ManagerPeer::setAmbiente(const QString& ambiente)
{
    QMutexLocker lock(&state_->mutex);
    state_->ambiente = ambiente;
}

void ManagerPeer::setModo(const QString& modo)
{
    QMutexLocker lock(&state_->mutex);
    state_->modo = modo;
}

QString ManagerPeer::modo() const
{
    QMutexLocker lock(&state_->mutex);
    return state_->modo;
}

void ManagerPeer::setValidadeCertificado(const QString& validade)
{
    QMutexLocker lock(&state_->mutex);
    state_->validade = validade;
}

void ManagerPeer::setCertificadoVencidoEm(const QString& data)
{
    QMutexLocker lock(&state_->mutex);
    state_->vencidoEm = data;
}

void ManagerPeer::setDocumento(const QString& chave, const QStringList& campos)
{
    QMutexLocker lock(&state_->mutex);
    state_->documentos.insert(chave, campos);
}

} // namespace support
