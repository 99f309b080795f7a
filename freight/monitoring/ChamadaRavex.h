#pragma once
// One call to the Ravex REST service as every Ravex operation makes it: the resource row checked,
// the address's placeholders filled, the answer judged by status 200 with "success" "true"; a
// refusal shown in red with its pending log row. And the write-back of the id the service gave a
// record, on the record's own row, once.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

namespace freight {

class TMonitoramentoViagens;

namespace ravex {

struct Chamada {
    QString recurso;           // resource name
    QByteArray metodo;
    QList<QPair<QString, QString>> marcadores;
    QString sufixo;            // appended to the address (a key)
    QByteArray corpo = "{}";
    QString pendente, prefixo, final = QStringLiteral(", verique no console de integração");
    // The answer's field that carries the record's id.
    QString campoId = QStringLiteral("data");
    // When set, a 200 answer without success means the service does not hold the record: this
    // line is shown in the highlight colour instead of a failure.
    QString ausente;
    int operacao = 0;          // the kind of its pending log row (1: a change)
};

struct Resultado {
    bool chamou = false, sucesso = false, ausente = false;
    QString texto, dado;
    int status = 0;
};

QByteArray corpo(const QJsonObject& o);
// The call's address: the resource row's with its placeholders filled and its key appended.
QString endereco(const QString& recurso, const Chamada& c);
// False without a call when the resource is missing (`vErro` set). A refusal fills the failure
// record, sets `vErro`, shows prefix + answer + final in red and, with a pending text, logs it.
Resultado chama(TMonitoramentoViagens& m, const Chamada& c);
// Stores `id` through `sql` (parameters :ID and :CHAVE) and, in the same transaction, whatever
// `registra` writes (the call's log row): the two are committed together (in the batch's
// transaction while one lives), so a send stopped at any moment leaves each record with both or
// neither. False (red line, `vErro`) when the service gave no id or the row could not be
// written. A log row that fails does not take the id with it (the record is at the service):
// the id is kept and the failure raised.
bool grava(TMonitoramentoViagens& m, const QString& sql, const QString& id, double chave,
           const std::function<void()>& registra = {});

} // namespace ravex
} // namespace freight
