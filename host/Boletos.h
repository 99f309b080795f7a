#pragma once
// A boleto run over receivable titles as the receivables screens start one (their boleto run is
// not built yet, so the host stands in for it): the titles go into key list 10, the issue window
// gives each a nosso número and a stored boleto and opens the merged file.
#include <QList>
#include <QTextStream>
#include <memory>

namespace db { class Connection; }

namespace host {

struct HostOptions;

// On the demo database, when the installation names no registration service, a local stand-in
// plays it for the run (on 127.0.0.1, with a token made for the run).
// Writes one line per title (nosso número and typed line of its newest boleto) and the merged
// file to `out`. Returns the process's exit code: 1 when the run failed.
int runBoletos(const std::shared_ptr<db::Connection>& connection, const HostOptions& options, const QList<double>& titulos,
               QTextStream& out, QTextStream& err);

// The duplicatas of outgoing invoices (key list 8) previewed, as the fiscal document manager
// prints them; 1 when there was none.
int runDuplicatas(const std::shared_ptr<db::Connection>& connection, const HostOptions& options, const QList<double>& notas,
                  QTextStream& out, QTextStream& err);

} // namespace host
