// A coupon issued as CF-e through the SAT device of its point of sale: send, resend and cancel,
// with the coupon operations' log, situation and cancellation conventions.
#include "edoc/U_eDoc.h"
#include "edoc/pos/ComumNFCe.h"
#include "edoc/pos/U_SAT.h"

#include "framework/Componentes.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"

using namespace edoc::nfce;

// Sends the coupon through the device and reports by the returned record, with the progress in the
// log. This method does not itself take the coupon out of "P" after a failure; ReenviarCFe
// consults the device first and then moves such a coupon back to "D" for a new send.
edoc::TRetornoManager TF_eDoc::EnviarCFeSAT(double id_Cupom, ui::TRichEdit* mmFita,
                                            const edoc::TFormaEmissao& FormaEmissaoSelecionada, TTipoEnvioNFCe TipoEnvio)
{
    edoc::TRetornoManager r;
    std::unique_ptr<edoc::TSAT> sat;
    TNFCe cfe;
    cfe.id_NFCe = id_Cupom;
    cfe.TipoEnvio = TipoEnvio;
    logNFCe(mmFita, id_Cupom, QString());
    logNFCe(mmFita, id_Cupom, kTracos);
    logNFCe(mmFita, id_Cupom, QStringLiteral("Início do Envio da CFe ao SAT"));
    logNFCe(mmFita, id_Cupom, QStringLiteral(" "));
    try {
        // Created inside the try so that a failure to set up the device is logged and returned
        // like a failed send.
        sat = std::make_unique<edoc::TSAT>(id_Cupom, FtipoConexao, conexaoNFCe());
        criarQueriesNFCe();
        // Marked before the device is called, so an interruption during the send leaves a trace in
        // the coupon.
        marcarCupomProcessamento(id_Cupom);
        // MAX always returns one row, NULL when no item has CST 900; hence the test for NULL below
        // and not for an empty result.
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_existeCST900_NFCe"), QStringLiteral(
            "SELECT MAX(I.ID_CUPOM) EXISTE FROM NORIX_PDV.CUPOM_ITEM I WHERE I.ID_CUPOM = :P_ID_CUPOM AND I.ICMS_CST = '900'")));
        q->SetDatabase(conexaoNFCe());
        q->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetValue(id_Cupom);
        q->Open();
        const bool existeCST900 = !q->Fields(0)->IsNull();
        logNFCe(mmFita, id_Cupom, QStringLiteral("   Enviando arquivo..."));
        r = sat->enviarCFESat(existeCST900, cfe, Q_Parametros_NFCe_DBE, mmFita);
        logNFCe(mmFita, id_Cupom, QStringLiteral("   Aguardando retorno do SAT..."));
        logNFCe(mmFita, id_Cupom, QStringLiteral("   Processando retorno do SAT..."));
        // Green is not only for "A": outside emission form 1, the situations "R" and "C" are green
        // too. So "R" is red with form 1 and green with form 9.
        if (r.situacao == u"A")
            logNFCe(mmFita, id_Cupom, QStringLiteral("   Autorizado o uso da CFe"), ui::clGreen);
        else if (FormaEmissaoSelecionada.codigo == 1 || (r.situacao != u"R" && r.situacao != u"C"))
            logNFCe(mmFita, id_Cupom, QStringLiteral("   ") + r.descricaoRetorno, ui::clRed);
        else
            logNFCe(mmFita, id_Cupom, QStringLiteral("   ") + r.descricaoRetorno, ui::clGreen);
        corNormal(mmFita);
    } catch (const std::exception& e) {
        // Logged and returned, never raised: the till reads the outcome in the record.
        logNFCe(mmFita, id_Cupom, QStringLiteral("   ") + msg(e), ui::clRed);
        r.descricaoRetorno = msg(e);
    }
    // Repeated after the catch, which leaves the box in red.
    corNormal(mmFita);
    logNFCe(mmFita, id_Cupom, QStringLiteral(" "));
    logNFCe(mmFita, id_Cupom, QStringLiteral("Término do Envio da CFe ao SAT"));
    logNFCe(mmFita, id_Cupom, kTracos);
    return r;
}

// Asks the device before sending, so a coupon it already holds is not issued twice. True means
// settled, which includes a cancelled coupon.
bool TF_eDoc::ReenviarCFe(double idCupom, ui::TRichEdit* mmFita, const edoc::TFormaEmissao& FormaEmissaoSelecionada,
                          const QString& UserName, TTipoEnvioNFCe TipoEnvio)
{
    Q_UNUSED(UserName);
    abrirCupom(idCupom);
    // Kept as text now, for comparison with the device's answer later.
    const QString situacao = Q_NFCe->FieldByName(QStringLiteral("SITUACAO"))->AsString();
    edoc::TRetornoManager r;
    {
        // The block releases this device object before EnviarCFeSAT creates its own.
        edoc::TSAT sat(idCupom, FtipoConexao, conexaoNFCe());
        try {
            // Only "not found" leads to a new send; another error goes to the caller, since the
            // coupon's state is then unknown.
            r = sat.ConsultarCFeSAT();
        } catch (const edoc::TRegistroNaoEncontrado&) {
            // The SAT has none: it is sent again below.
        }
    }
    if (r.situacao == u"A" || r.situacao == u"C") {
        logNFCe(mmFita, idCupom, QStringLiteral("Atualização realizada!"));
        logNFCe(mmFita, idCupom, r.descricaoRetorno);
        // Reads the coupon's row again when the situation read at the start no longer agrees with
        // the device.
        if (situacao != r.situacao)
            abrirCupom(idCupom);
        return true;
    }
    if (situacao == u"P")
        marcarCupomDigitacao(idCupom);
    return EnviarCFeSAT(idCupom, mmFita, FormaEmissaoSelecionada, TTipoEnvioNFCe::TeCFE).situacao == u"A";
}

void TF_eDoc::CancelarCFe(double id_Cupom, const QString& chave_Acesso, const QString& Justificativa,
                          ui::TRichEdit* mmFita, const QString& UserName, TTipoEnvioNFCe TipoEnvio)
{
    Q_UNUSED(TipoEnvio);
    std::unique_ptr<edoc::TSAT> sat;
    try {
        // Created before cancelarCupom starts, so a device that cannot be set up stops the
        // cancellation early. The error is logged and raised again with its type intact.
        sat = std::make_unique<edoc::TSAT>(id_Cupom, FtipoConexao, conexaoNFCe());
    } catch (const std::exception& e) {
        logNFCe(mmFita, id_Cupom, QStringLiteral("   ") + msg(e), ui::clRed);
        throw;
    }
    // cancelarCupom receives the common steps' texts and, as a function, the one step that is
    // particular to the SAT.
    cancelarCupom(id_Cupom, QStringLiteral("CFe"),
                  QStringLiteral("Atenção! Somente é permitido cancelar um CFe-SAT na situação \"Autorizada\"!"),
                  Justificativa, mmFita, UserName, [&] {
                      // The device takes a fixed text; the user's justification stays on the coupon.
                      CancelamentoCupom c;
                      c.resultado = sat->CancelarCFESAT(chave_Acesso, QStringLiteral("Cancelamento da CFe."));
                      // Filled with the device's text whatever the outcome; the full answer
                      // travels beside it.
                      c.recusa = c.resultado.descricaoRetorno;
                      return c;
                  });
}
