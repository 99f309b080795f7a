#pragma once
// The goods-return assistant run by the host on a sold order of the database: nothing in the
// plug-ins opens it, so the host stands in for the goods-return window that would. Every item of
// the order comes back (a full return of the kind chosen).
#include <QString>
#include <QTextStream>
#include <memory>

namespace db { class Connection; }

namespace host {

struct HostOptions;

struct GoodsReturnOptions {
    double pedido = 0;      // the returned order
    int tipo = 0;           // the kind of return, 0 to 8
};

// Runs the assistant in this process on the host's `connection`; a picture of its first page goes
// to options.screenshot when set. Returns the process's exit code.
int runGoodsReturnAssistant(const std::shared_ptr<db::Connection>& connection, const HostOptions& options,
                            const GoodsReturnOptions& devolucao, QTextStream& out, QTextStream& err);

} // namespace host
