// NORIX_VEN.PKG_SUPPLIER_PAY: the supplier-financing service as the database reaches it, for the
// invoices of customers whose credit it analyses. Each call is one row of
// NORIX_VEN.SUPPLIER_PAY_OPERACAO. REVALIDARPREAUTORIZACAO refuses (ORA-20101) an order whose
// pre-authorisation SUPPLIER_VALIDADE_PRE_AUTORIZACAO has passed; ENVIARFATURAMENTO gives the
// order its SUPPLIER_CODIGO_TRANSACAO and refuses (ORA-20102) a note without a total;
// SOLICITARBOLETOS refuses (ORA-20103) an order not billed; CANCELARFATURAMENTO marks the note's
// SUPPLIER_PAY_DATA_CANCELADA.
#include "server/Routines.h"
#include "server/Session.h"

namespace server::packages {

namespace {

// Builds four routines that take a note's id and share one frame: rotina() wraps a body so that it
// runs first and registra() then writes the log row under the routine's own name. A refusal raised
// in the body therefore leaves no row. Bodies that work on the order find it through
// pedidoDaNota(), which picks the lowest order number stored for the note and yields NULL when
// there is none, as MIN over no rows does.
QVariant pedidoDaNota(Session& s, const QVariant& nota)
{
    return s.selectValue(QStringLiteral("SELECT MIN(SEQUENCIAL_PEDIDO) FROM NORIX_MAT.NOTA_SAIDA WHERE ID_NOTA_FISCAL = :N"), {nota});
}

void registra(Session& s, const QVariant& nota, const QString& operacao)
{
    s.execute(QStringLiteral("INSERT INTO NORIX_VEN.SUPPLIER_PAY_OPERACAO (ID_SUPPLIER_PAY_OPERACAO, ID_NOTA_FISCAL, OPERACAO, DATA) "
                             "VALUES (NORIX_VEN.SQ_SUPPLIER_PAY_OPERACAO.NEXTVAL, :N, :O, SYSDATE)"),
              {nota, operacao});
}

// The lambda keeps `nome` as a bare pointer, so it must point to text that outlives the routine;
// the callers pass string literals.
Routine rotina(const char* nome, std::function<void(Session&, const QVariant&)> corpo)
{
    return {QStringLiteral("NORIX_VEN.PKG_SUPPLIER_PAY.") + QString::fromLatin1(nome),
            {{QStringLiteral("P_ID_NOTA_FISCAL"), BindDirection::In, OracleType::Number, false, {}}},
            std::nullopt,
            [corpo, nome](RoutineCall& call) {
                corpo(call.session, call.arg(0));
                registra(call.session, call.arg(0), QString::fromLatin1(nome));
                return QVariant();
            }};
}

} // namespace

void register_norix_ven_pkg_supplier_pay(Routines& routines)
{
    routines.add(rotina("REVALIDARPREAUTORIZACAO", [](Session& s, const QVariant& nota) {
        // An order whose validity is NULL is not counted, because a comparison with NULL is not
        // true, so it passes just like one that is still valid.
        const QVariant expirada = s.selectValue(
            QStringLiteral("SELECT COUNT(*) FROM NORIX_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :P "
                           "AND SUPPLIER_VALIDADE_PRE_AUTORIZACAO < SYSDATE"),
            {pedidoDaNota(s, nota)});
        if (expirada.toInt() > 0)
            raiseApplicationError(-20101, QStringLiteral("Supplier Pay: a pré-autorização do pedido expirou."));
    }));
    routines.add(rotina("ENVIARFATURAMENTO", [](Session& s, const QVariant& nota) {
        if (s.selectValue(QStringLiteral("SELECT NVL(VALOR_TOTAL, 0) FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :N"), {nota})
                .toDouble()
            <= 0)
            raiseApplicationError(-20102, QStringLiteral("Supplier Pay: nota fiscal sem valor para faturar."));
        // NVL keeps a code that is already there, so a repeated call changes nothing: order 57
        // without a code gets 'SP57' and has the same code after a second call.
        s.execute(QStringLiteral("UPDATE NORIX_VEN.PEDIDO SET SUPPLIER_CODIGO_TRANSACAO = NVL(SUPPLIER_CODIGO_TRANSACAO, "
                                 "'SP' || SEQUENCIAL_PEDIDO) WHERE SEQUENCIAL_PEDIDO = :P"),
                  {pedidoDaNota(s, nota)});
    }));
    routines.add(rotina("SOLICITARBOLETOS", [](Session& s, const QVariant& nota) {
        if (s.selectValue(QStringLiteral("SELECT SUPPLIER_CODIGO_TRANSACAO FROM NORIX_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :P"),
                          {pedidoDaNota(s, nota)})
                .isNull())
            raiseApplicationError(-20103, QStringLiteral("Supplier Pay: pedido sem faturamento."));
    }));
    routines.add(rotina("CANCELARFATURAMENTO", [](Session& s, const QVariant& nota) {
        s.execute(QStringLiteral("UPDATE NORIX_NFE.NOTA_FISCAL SET SUPPLIER_PAY_DATA_CANCELADA = SYSDATE WHERE ID_NOTA_FISCAL = :N"),
                  {nota});
    }));
}

} // namespace server::packages
