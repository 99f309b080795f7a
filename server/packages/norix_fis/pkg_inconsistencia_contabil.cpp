/*
 * Keeps accounting inconsistencies in the session's package state until a caller asks for them to
 * be written or dropped. Noting one appends a row to the list, GRAVA_INCONSISTENCIA inserts the
 * rows and empties the list, and ZERA_INCONSISTENCIA only empties it. Nothing reaches the table
 * before GRAVA_INCONSISTENCIA runs.
 */
#include "server/packages/norix_fis/pkg_inconsistencia_contabil.h"

#include "server/Routines.h"

namespace server::packages {

namespace {

const QString PendentesKey = QStringLiteral("NORIX_FIS.PKG_INCONSISTENCIA_CONTABIL.PENDENTES");

} // namespace

void anotarInconsistenciaContabil(Session& session, const InconsistenciaContabil& i)
{
    // With nothing noted yet the state converts to an empty list, so the first note needs no
    // setup.
    QVariantList pending = session.packageState(PendentesKey).toList();
    // The order must match the column list of the insert, which binds the row as it is.
    pending.append(QVariant(QVariantList{i.codigoEmpresa, i.data, i.chave, i.especie, i.documento, i.descricaoErro}));
    session.setPackageState(PendentesKey, pending);
}

void register_norix_fis_pkg_inconsistencia_contabil(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA"), {}, std::nullopt,
                  [](RoutineCall& call) {
                      const QVariantList pending = call.session.packageState(PendentesKey).toList();
                      for (const QVariant& row : pending)
                          call.session.execute(QStringLiteral(
                              "INSERT INTO NORIX_FIS.INCONSISTENCIA_CONTABILIZACAO "
                              "(CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) "
                              "VALUES (:CODIGO_EMPRESA, :DATA, :CHAVE, :ESPECIE, :DOCUMENTO, :DESCRICAO_ERRO)"),
                              row.toList());
                      // Emptied after the inserts, so a second call doesn't write the same rows
                      // again.
                      call.session.setPackageState(PendentesKey, QVariant());
                      return QVariant();
                  }});
    routines.add({QStringLiteral("NORIX_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA"), {}, std::nullopt,
                  [](RoutineCall& call) {
                      call.session.setPackageState(PendentesKey, QVariant());
                      return QVariant();
                  }});
}

} // namespace server::packages
