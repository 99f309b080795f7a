#pragma once
// One answer of a trip-monitoring service: its fields searched as the operations search them and
// its text masked for the log. Bad input gives empty texts, never a crash; masking twice changes
// nothing more, and a masked text never keeps a secret's value.
#include "freight/monitoring/JsonMonitoramento.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

inline int fuzzMonitoramentoJson(const std::uint8_t* data, std::size_t size)
{
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const char* nome : {"success", "data", "cod_viagem", "codigo", "token", "", "status"})
        (void)freight::json::campoTexto(texto, QString::fromLatin1(nome));
    QList<freight::json::RotaPlanejada> rotas;
    QList<freight::json::PedidoRota> pedidos;
    (void)freight::json::rotasPlanejadas(texto, rotas);
    (void)freight::json::pedidosDaRota(texto, pedidos);
    const QString mascarado = freight::json::semSegredos(texto);
    if (freight::json::semSegredos(mascarado) != mascarado)
        std::abort();
    const QJsonDocument doc = QJsonDocument::fromJson(mascarado.toUtf8());
    if (doc.isObject()) {
        for (const char* nome : {"password", "uuid", "access_token", "token"}) {
            const QJsonValue v = doc.object().value(QString::fromLatin1(nome));
            if (!v.isUndefined() && v != QJsonValue(QStringLiteral("***")))
                std::abort();   // a secret left in the clear
        }
    }
    return 0;
}
