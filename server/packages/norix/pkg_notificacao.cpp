// NORIX.PKG_NOTIFICACAO: the system's wrapper around the server's job queue (NORIX.DBA_JOBS).
// CRIAR_JOB_NOTIFICACAO submits a job under the given number, first run and interval; called with
// no arguments it submits the purchase-monitoring job, 200000, hourly from now. A number already in
// the queue is refused as the queue refuses it (ORA-00001). DROP_JOB_NOTIFICACAO removes a job
// (200000 when no number is given); removing a job that is gone does nothing, so a stale number on a
// parameters row never blocks its save.
#include "server/Routines.h"

namespace server::packages {

namespace {

constexpr int JobMonitoramento = 200000;

} // namespace

void register_norix_pkg_notificacao(Routines& routines)
{
    routines.add({QStringLiteral("NORIX.PKG_NOTIFICACAO.CRIAR_JOB_NOTIFICACAO"),
                  {{QStringLiteral("P_JOB"), BindDirection::In, OracleType::Number, true, {}},
                   {QStringLiteral("P_NEXT_DATE"), BindDirection::In, OracleType::Date, true, {}},
                   {QStringLiteral("P_INTERVAL"), BindDirection::In, OracleType::Varchar2, true, {}},
                   {QStringLiteral("P_WHAT"), BindDirection::In, OracleType::Varchar2, true, {}}},
                  std::nullopt,
                  [](RoutineCall& call) {
                      const QVariant job = call.arg(0);
                      if (job.isNull() || !job.isValid()) {
                          call.session.execute(
                              QStringLiteral("INSERT INTO NORIX.DBA_JOBS (JOB, WHAT, NEXT_DATE, INTERVAL, BROKEN) "
                                             "VALUES (:JOB, :WHAT, SYSDATE, 'SYSDATE + 1/24', 'N')"),
                              {JobMonitoramento,
                               QStringLiteral("begin norix.set_nls_parameters; "
                                              "norix.pkg_notificacao.monitorar_processo_compra; commit; end;")});
                          return QVariant();
                      }
                      call.session.execute(
                          QStringLiteral("INSERT INTO NORIX.DBA_JOBS (JOB, WHAT, NEXT_DATE, INTERVAL, BROKEN) "
                                         "VALUES (:JOB, :WHAT, :NEXT_DATE, :INTERVAL, 'N')"),
                          {job, call.arg(3), call.arg(1), call.arg(2)});
                      return QVariant();
                  }});

    routines.add({QStringLiteral("NORIX.PKG_NOTIFICACAO.DROP_JOB_NOTIFICACAO"),
                  {{QStringLiteral("P_JOB"), BindDirection::In, OracleType::Number, true, {}}},
                  std::nullopt,
                  [](RoutineCall& call) {
                      const QVariant job = call.arg(0);
                      call.session.execute(QStringLiteral("DELETE FROM NORIX.DBA_JOBS WHERE JOB = :JOB"),
                                           {job.isNull() || !job.isValid() ? QVariant(JobMonitoramento) : job});
                      return QVariant();
                  }});
}

} // namespace server::packages
