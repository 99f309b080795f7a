// Supplier Pay operations of the sent invoices: each one call of the server package that reaches
// the service, per note of a customer whose credit it analyses.
#include "edoc/U_eDoc.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/data/Transaction.h"

namespace {

// The selected notes of Supplier Pay customers: all of them, or those to bill (authorised, and an
// FS-DA note still in processing when the analysis type bills it before its authorisation).
core::Owned<db::TQuery> notasSupplier(bool filtrarAutorizada)
{
    // The selection is not a parameter: it is read from NORIX.CLAUSULA_IN under CHAVE 1, so the
    // selected ids must be there before this runs. DISTINCT keeps a note from being handled twice
    // when the joins give more than one row for it.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_SupplierPayClientes"), QStringLiteral(R"(SELECT DISTINCT N.ID_NOTA_FISCAL, N.ESPECIE || ' ' || N.NUMERO_DOCUMENTO DOCUMENTO
  FROM NORIX_NFE.NOTA_FISCAL N
 INNER JOIN NORIX_MAT.NOTA_SAIDA S ON (S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL)
 INNER JOIN NORIX_VEN.PEDIDO P ON (P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO)
 INNER JOIN NORIX_FIN.CLIENTE C ON (C.CODIGO_CLIENTE = P.CODIGO_CLIENTE)
 INNER JOIN NORIX_FIN.TIPO_ANALISE_CREDITO TA ON (TA.ID_TIPO_ANALISE_CREDITO = C.FORMA_ANALISE_CREDITO)
 WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1)
   AND NVL(C.FORMA_ANALISE_CREDITO, 0) = 2
   AND (:FILTRAR_AUTORIZADA = 0
        OR (N.SITUACAO = 'A' AND NVL(N.FORMA_EMISSAO, 1) <> 5)
        OR (N.SITUACAO = 'A' AND N.FORMA_EMISSAO = 5 AND NVL(TA.SUPPLIER_ENVIO_NFE_FSDA, 0) = 0)
        OR (N.SITUACAO IN ('P', 'A') AND N.FORMA_EMISSAO = 5 AND TA.SUPPLIER_ENVIO_NFE_FSDA = 1))
 ORDER BY N.ID_NOTA_FISCAL)")));
    // With 0 the whole state condition is satisfied at once. With 1, a note in P with
    // FORMA_EMISSAO 5 comes back only if SUPPLIER_ENVIO_NFE_FSDA is 1; if that is 0 or null the
    // note waits for A. A null FORMA_EMISSAO is treated as 1, so such a note also needs A.
    q->ParamByName(QStringLiteral("FILTRAR_AUTORIZADA"))->SetAsInteger(filtrarAutorizada ? 1 : 0);
    // Handed over already open, so the callers go straight to First; the Owned result releases it
    // when they finish.
    q->Open();
    return q;
}

// What the service was asked is committed with the call (`confirma`), as it cannot be taken back
// there: nor is it left open on the shared connection while the card operator's connector, a
// session of its own, writes in between.
void chamaPacote(const QString& rotina, double nota, bool confirma = true)
{
    // A procedure name cannot be bound, so rotina becomes part of the block's text and must be a
    // fixed name from this code; the note id is bound. For enviarfaturamento the call is followed
    // by COMMIT inside the block. With confirma false that COMMIT is left out and the caller must
    // commit.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_SupplierPay"),
                                        QStringLiteral("BEGIN NORIX_VEN.PKG_SUPPLIER_PAY.") + rotina
                                            + QStringLiteral("(p_id_nota_fiscal => :p_id_nota_fiscal);")
                                            + (confirma ? QStringLiteral(" COMMIT;") : QString()) + QStringLiteral(" END;")));
    q->ParamByName(QStringLiteral("p_id_nota_fiscal"))->SetAsFloat(nota);
    q->ExecSQL();
}

// Turns the exception's UTF-8 text into the translated message shown in the log or thrown on.
QString mensagemSupplier(const std::exception& e)
{
    return U_NORIX::TraduzMensagemErro(QString::fromUtf8(e.what()));
}

} // namespace

// Revalidates every selected note of these customers, authorised or not, hence the false. The
// first failure stops the loop and reaches the caller as an exception; notes revalidated before it
// stay committed, since each call commits by itself.
void TF_eDoc::validarPreAutorizacoesSupplier()
{
    auto notas = notasSupplier(false);
    for (notas->First(); !notas->Eof(); notas->Next()) {
        exibirLog(QStringLiteral("Supplier Pay - Validando Pré-Autorizações...")
                      + notas->FieldByName(QStringLiteral("DOCUMENTO"))->AsString(),
                  ui::clBlack);
        try {
            chamaPacote(QStringLiteral("revalidarpreautorizacao"), notas->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsFloat());
        } catch (const std::exception& e) {
            // Nothing is sent while a pre-authorisation does not hold.
            throw core::Exception(mensagemSupplier(e));
        }
        exibirLog(QString(), ui::clBlack);
        exibirLog(QStringLiteral("Supplier Pay - Pré-Autorizações - Ok"), ui::clGreen);
    }
}

// Bills the notes that notasSupplier(true) lets through. Unlike the validation, a failed note does
// not stop the others: it is reported in red and the loop moves on, so the caller learns of
// failures only from the log.
void TF_eDoc::enviarFaturamentoSupplier()
{
    auto notas = notasSupplier(true);
    for (notas->First(); !notas->Eof(); notas->Next()) {
        // Kept in a local because the error handler needs the id as well.
        const double nota = notas->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsFloat();
        exibirLog(QStringLiteral("Supplier Pay - Enviando Faturamento ...") + notas->FieldByName(QStringLiteral("DOCUMENTO"))->AsString(),
                  ui::clBlack);
        try {
            chamaPacote(QStringLiteral("enviarfaturamento"), nota);
            exibirLog(QStringLiteral("Supplier Pay - Faturamento OK"), ui::clGreen);
        } catch (const std::exception& e) {
            setarSituacaoNFeProcessamento(nota);
            exibirLog(mensagemSupplier(e), ui::clRed);
        }
    }
}

// Runs over the same set of notes as the billing. A failure here is only logged; the note's
// situation is left alone, as billing is a separate step.
void TF_eDoc::solicitarBoletosSupplier()
{
    auto notas = notasSupplier(true);
    for (notas->First(); !notas->Eof(); notas->Next()) {
        exibirLog(QStringLiteral("Supplier Pay - Solicitando Boletos ...") + notas->FieldByName(QStringLiteral("DOCUMENTO"))->AsString(),
                  ui::clBlack);
        try {
            chamaPacote(QStringLiteral("solicitarboletos"), notas->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsFloat());
            exibirLog(QStringLiteral("Supplier Pay - Boletos Ok"), ui::clGreen);
        } catch (const std::exception& e) {
            exibirLog(mensagemSupplier(e), ui::clRed);
        }
    }
}

// Asks for the cancellation only if the order has a transaction code, the note is cancelled and
// SUPPLIER_PAY_DATA_CANCELADA is still empty. Any other note returns quietly, so callers need not
// check first, and a note with that date filled is not sent again.
void TF_eDoc::cancelarFaturamentoSupplier(double id_nota_fiscal)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_SupplierNotaCancelamento"), QStringLiteral(R"(SELECT N.ID_NOTA_FISCAL
  FROM NORIX_NFE.NOTA_FISCAL N
 INNER JOIN NORIX_MAT.NOTA_SAIDA S ON (S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL)
 INNER JOIN NORIX_VEN.PEDIDO P ON (P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO)
 INNER JOIN NORIX_FIN.CLIENTE C ON (C.CODIGO_CLIENTE = P.CODIGO_CLIENTE)
 WHERE N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
   AND P.SUPPLIER_CODIGO_TRANSACAO IS NOT NULL
   AND N.DATA_CANCELAMENTO IS NOT NULL AND N.SUPPLIER_PAY_DATA_CANCELADA IS NULL
   AND C.FORMA_ANALISE_CREDITO = 2)")));
    q->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetAsFloat(id_nota_fiscal);
    q->Open();
    if (q->IsEmpty())
        return;
    exibirLog(QStringLiteral("Supplier Pay - Solicitando Cancelamento ..."), ui::clBlack);
    try {
        // Here the transaction object commits, so the package call is told not to. If the call
        // throws, Commit is skipped and the object is destroyed before the handler below starts
        // its own work.
        db::Transaction transacao(*db::TDatabase::FindDatabase(QStringLiteral("Data_Base")));
        chamaPacote(QStringLiteral("cancelarfaturamento"), id_nota_fiscal, false);
        transacao.Commit();
    } catch (const std::exception& e) {
        // Unlike the billing, the failure is thrown on after the note's situation is set, so the
        // caller does not carry on as if the cancellation had been accepted.
        setarSituacaoNFeProcessamento(id_nota_fiscal);
        throw core::Exception(mensagemSupplier(e));
    }
    exibirLog(QStringLiteral("Supplier Pay - Cancelamento Ok"), ui::clGreen);
}
