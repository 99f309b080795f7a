// NORIX.PKG_NORIX: the session's current company and user, and the user's rights on the windows
// (NORIX.USUARIO_PERMISSAO: a row per user; no row means every right).
#include "server/Routines.h"

namespace server::packages {

namespace {

// Keeps a company and a user name in the session's package state and answers rights queries for
// that user. The setters and getters meet only through these two keys, so both sides must use the
// same one. SET_USUARIO also changes whose row the GET_NO_ functions read, since they ask
// currentUser at each call.
const QString EmpresaKey = QStringLiteral("NORIX.PKG_NORIX.EMPRESA");
const QString UsuarioKey = QStringLiteral("NORIX.PKG_NORIX.USUARIO");

// The name given to SET_USUARIO wins; until one is stored, the session's own user stands in.
QString currentUser(Session& session)
{
    const QVariant set = session.packageState(UsuarioKey);
    return set.isValid() ? set.toString() : session.user();
}

// The column name is put into the SQL text because a bind variable can't stand for an identifier,
// so pass only fixed names here, as the calls below do. The lambda holds its own copy of the text,
// as it runs after this function has returned.
Routine rightGetter(const char* name, const char* column)
{
    const QString sql = QStringLiteral("SELECT %1 FROM NORIX.USUARIO_PERMISSAO WHERE USUARIO = :USUARIO")
                            .arg(QLatin1String(column));
    return {QStringLiteral("NORIX.PKG_NORIX.") + QLatin1String(name), {}, OracleType::Number,
            [sql](RoutineCall& call) { return call.session.selectValue(sql, {currentUser(call.session)}); }};
}

} // namespace

void register_norix_pkg_norix(Routines& routines)
{
    routines.add({QStringLiteral("NORIX.PKG_NORIX.SET_EMPRESA"),
                  {{QStringLiteral("P_EMPRESA"), BindDirection::In, OracleType::Number, false, {}}},
                  std::nullopt,
                  [](RoutineCall& call) {
                      call.session.setPackageState(EmpresaKey, call.arg(0));
                      return QVariant();
                  }});
    routines.add({QStringLiteral("NORIX.PKG_NORIX.GET_EMPRESA"), {}, OracleType::Number,
                  [](RoutineCall& call) { return call.session.packageState(EmpresaKey); }});
    routines.add({QStringLiteral("NORIX.PKG_NORIX.SET_USUARIO"),
                  {{QStringLiteral("P_USUARIO"), BindDirection::In, OracleType::Varchar2, false, {}}},
                  std::nullopt,
                  [](RoutineCall& call) {
                      // Stored in upper case, so "maria" is looked up as MARIA in the rights
                      // table.
                      call.session.setPackageState(UsuarioKey, call.arg(0).toString().toUpper());
                      return QVariant();
                  }});
    routines.add({QStringLiteral("NORIX.PKG_NORIX.GET_USUARIO"), {}, OracleType::Varchar2,
                  [](RoutineCall& call) { return QVariant(currentUser(call.session)); }});
    routines.add(rightGetter("GET_NO_INSERT", "NO_INSERT"));
    routines.add(rightGetter("GET_NO_UPDATE", "NO_UPDATE"));
    routines.add(rightGetter("GET_NO_DELETE", "NO_DELETE"));
}

} // namespace server::packages
