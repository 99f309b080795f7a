// NORIX.PKG_ERRO: friendly texts for raw error messages, for the error window and the routines that
// show a server error to the user. NORIX.MENSAGEM_ERRO holds texts by constraint or by error code.
#include "server/Routines.h"

namespace server::packages {

namespace {

struct RawError {
    int code = 0;
    QString text;          // without the "ORA-nnnnn: " prefix, first line only
    QString constraint;    // "SCHEMA.NAME" of constraint errors
};

// The first Oracle error of the message that is not a line of the PL/SQL call stack.
RawError firstError(const QString& message)
{
    RawError found;
    qsizetype at = 0;
    while ((at = message.indexOf(QLatin1String("ORA-"), at)) >= 0) {
        bool ok = false;
        const int code = message.mid(at + 4, 5).toInt(&ok);
        if (!ok || message.mid(at + 9, 1) != QLatin1String(":")) {
            at += 4;
            continue;
        }
        const qsizetype start = at + 10;
        qsizetype end = message.indexOf(u'\n', start);
        if (end < 0)
            end = message.size();
        at = end;
        if (code == 6512)   // "at line n": where, not what
            continue;
        found.code = code;
        found.text = message.mid(start, end - start).trimmed();
        const qsizetype open = found.text.indexOf(u'(');
        const qsizetype close = found.text.indexOf(u')', open);
        if ((code == 1 || (code >= 2290 && code <= 2292)) && open >= 0 && close > open)
            found.constraint = found.text.mid(open + 1, close - open - 1);
        break;
    }
    return found;
}

bool isApplicationError(int code) { return code >= 20000 && code <= 20999; }

QVariant registeredText(Session& session, const RawError& error)
{
    if (!error.constraint.isEmpty()) {
        const QVariant byConstraint = session.selectValue(
            QStringLiteral("SELECT MENSAGEM FROM NORIX.MENSAGEM_ERRO WHERE RESTRICAO = :RESTRICAO"),
            {error.constraint});
        if (!byConstraint.isNull())
            return byConstraint;
    }
    return session.selectValue(QStringLiteral(
        "SELECT MENSAGEM FROM NORIX.MENSAGEM_ERRO WHERE CODIGO_ERRO = :CODIGO AND RESTRICAO IS NULL"),
        {error.code});
}

// The text a package raised for the user, or a registered text; NULL when there is none.
QVariant packageText(Session& session, const QString& message)
{
    const RawError error = firstError(message);
    if (error.code == 0)
        return QVariant();
    if (isApplicationError(error.code))
        return error.text;
    return registeredText(session, error);
}

QVariant friendlyText(Session& session, const QString& message)
{
    const QVariant known = packageText(session, message);
    if (!known.isNull())
        return known;
    const RawError error = firstError(message);
    return error.code == 0 ? message.trimmed() : error.text;
}

Routine textFunction(const char* name, QVariant (*text)(Session&, const QString&))
{
    return {QStringLiteral("NORIX.PKG_ERRO.") + QLatin1String(name),
            {{QStringLiteral("P_MENSAGEM"), BindDirection::In, OracleType::Varchar2, false, {}}},
            OracleType::Varchar2,
            [text](RoutineCall& call) { return text(call.session, call.arg(0).toString()); }};
}

} // namespace

void register_norix_pkg_erro(Routines& routines)
{
    routines.add(textFunction("MENSAGEM_PKG", packageText));
    routines.add(textFunction("MENSAGEM_ERRO", friendlyText));
}

} // namespace server::packages
