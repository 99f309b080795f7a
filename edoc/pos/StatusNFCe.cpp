// The point-of-sale program's reading of the manager's service status and emission mode, its
// switch of the mode, and the emission type of the company's points of sale with a log row each.
#include "edoc/U_eDoc.h"
#include "edoc/pos/ComumNFCe.h"
#include "edoc/pos/RetornoNFCe.h"

#include "framework/Componentes.h"
#include "globals/RotinasTexto.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

using namespace edoc::nfce;

namespace {

} // namespace

TStatusNFCe TF_eDoc::ValidarStatusNFCe(const QString& retorno, TStatusNFCe atual)
{
    return edoc::lerStatusNFCe(retorno, atual);
}

TStatusNFCe TF_eDoc::ValidarStatusNFeParametros(const QString& retorno, TStatusNFCe atual)
{
    return edoc::lerStatusNFeParametros(retorno, atual);
}

TStatusNFCe TF_eDoc::ConsultarStatusNFCe(ui::TRichEdit* mmFita)
{
    logNFCe(mmFita, 0, QStringLiteral("Consultando Status do Serviço..."));
    const QString retorno = Manager.get(kApi + QStringLiteral("nfce/status"));
    const TStatusNFCe st = ValidarStatusNFCe(retorno);
    logNFCe(mmFita, 0, QStringLiteral("   ") + retorno);
    return st;
}

// An expired-certificate notice is shown to the user and the answer is returned without going
// through validaException; without a notice, validaException judges it. Callers get the raw text
// in both cases and must test for the notice themselves, as ConsultarStatusNFe does.
QString TF_eDoc::ConsultarStatusNFeParametros()
{
    const QString retorno = Manager.get(kApi + QStringLiteral("nfe/status"));
    const QString aviso = edoc::avisoCertificadoVencido(retorno);
    mostraFalhaComunicacao(aviso, !aviso.isEmpty());
    if (aviso.isEmpty())
        validaException(retorno);
    return retorno;
}

TStatusNFCe TF_eDoc::ConsultarStatusNFe(ui::TRichEdit* mmFita)
{
    TStatusNFCe st;
    const QString retorno = ConsultarStatusNFeParametros();
    // With the certificate notice there is no status to parse, so `st` keeps its default values;
    // the answer is still written to the log.
    if (edoc::avisoCertificadoVencido(retorno).isEmpty())
        st = ValidarStatusNFeParametros(retorno);
    logNFCe(mmFita, 0, QStringLiteral("   ") + retorno);
    return st;
}

bool TF_eDoc::verificarManagerAtivoNFCe()
{
    return !edoc::validaExceptionSemRetornarExcecao(Manager.get(kApi + QStringLiteral("nfce/modo")));
}

QString TF_eDoc::ConsultaFormaEmissaoNFCE()
{
    // The same address reads and changes the mode, depending on the parameter: "GetConfig" asks
    // for it, while SetarModoManagerNFCe sends "modo".
    return Manager.get(kApi + QStringLiteral("nfce/modo"), {{QStringLiteral("GetConfig"), QStringLiteral("1")}});
}

QString TF_eDoc::ConsultaFormaEmissaoNFE()
{
    return Manager.get(kApi + QStringLiteral("nfe/modo"), {{QStringLiteral("GetConfig"), QStringLiteral("1")}});
}

// Translates the coupon's emission type into the manager's word: "1" stays "1", "5" becomes "FSDA"
// and "9" becomes "10". Another value sends an empty word. A failure ends in a message box and is
// not passed on, so the caller cannot tell from the return whether the mode changed.
void TF_eDoc::SetarModoManagerNFCe(const QString& modo)
{
    const QString palavra = modo == u"1" ? QStringLiteral("1")
                            : modo == u"5" ? QStringLiteral("FSDA")
                            : modo == u"9" ? QStringLiteral("10")
                                           : QString();
    try {
        validaException(Manager.get(kApi + QStringLiteral("nfce/modo"), {{QStringLiteral("modo"), palavra}}));
    } catch (const std::exception& e) {
        ui::MessageDlg(QStringLiteral("Problemas ao alterar Modo!\r") + msg(e), ui::mtError, {ui::mbOK});
    }
}

void TF_eDoc::AlterarModoNFeParametros(const QString& modo)
{
    if (modo.isEmpty())
        return;
    // Only the spelling with the dash needs translating for the manager; the messages below go on
    // showing `modo` as the caller gave it.
    const QString palavra = modo == u"FS-DA" ? QStringLiteral("FSDA") : modo;
    try {
        // A refusal of the manager is its answer, not a success.
        validaException(Manager.get(kApi + QStringLiteral("nfe/modo"), {{QStringLiteral("Modo"), palavra}}));
        // Inside the try on purpose: an exception from the check above skips this success message
        // and shows the error one.
        ui::MessageDlg(modo.toUpper() != u"NORMAL"
                           ? QStringLiteral("Modo de Emissão alterado com sucesso para Contingência ") + modo + u'\r'
                           : QStringLiteral("Modo de Emissão alterado com sucesso para ") + modo,
                       ui::mtInformation, {ui::mbOK});
    } catch (const std::exception& e) {
        ui::MessageDlg(QStringLiteral("Problemas ao alterar Modo!\r") + msg(e), ui::mtError, {ui::mbOK});
    }
}

namespace {

// tcBDE looks the shared database up by its registered name; any other type uses the connection
// held in ConexaoPDV.
db::TDatabase* conexaoDoTipo(const TF_eDoc& e, TTipoConexao tipo)
{
    return tipo == TTipoConexao::tcBDE ? db::TDatabase::FindDatabase(QStringLiteral("Data_Base")) : e.ConexaoPDV;
}

} // namespace

void TF_eDoc::AtualizarTipoEmissaoPDVs(const QString& TipoEmissao, TTipoConexao TipoConexao, double Codigo_Empresa,
                                       const QString& Motivo_Contingencia, core::TDateTime Data_Contingencia)
{
    // A zero or negative date becomes a null value, which clears the contingency date on the
    // points of sale. Otherwise it travels as text such as "05/02/2024 13:30:00" for the database
    // function to convert.
    const QVariant data = Data_Contingencia.value <= 0
                              ? QVariant()
                              : QVariant(Data_Contingencia.toQDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    // One block changes all active points of sale of the company and commits by itself. The commit
    // ends the session's whole transaction, so earlier pending work on the same connection is
    // committed too and the caller cannot roll this back.
    executaPDV(conexaoDoTipo(*this, TipoConexao), QStringLiteral(R"(BEGIN
  UPDATE NORIX_PDV.PDV
     SET TIPO_EMISSAO = :TIPO_EMISSAO,
         CONTINGENCIA_DATA = NORIX_PDV.FORMAT_DATE_PDV(:DATA_CONTINGENCIA),
         CONTINGENCIA_MOTIVO = :MOTIVO
   WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA
     AND ATIVO = 1;
  COMMIT;
END;)"),
                 {{QStringLiteral("TIPO_EMISSAO"), TipoEmissao},
                  {QStringLiteral("DATA_CONTINGENCIA"), data},
                  {QStringLiteral("MOTIVO"), Motivo_Contingencia},
                  {QStringLiteral("CODIGO_EMPRESA"), Codigo_Empresa}},
               QString());
}

// Writes one log row for each active point of sale of the company in 'ONLINE' mode. The one that
// made the change gets the plain reason, the others a text naming it. The row's date is the
// contingency date stored in PDV, or the current time when that is null, so the log should follow
// AtualizarTipoEmissaoPDVs to carry the new date.
void TF_eDoc::InserirLogTipoEmissao(double SequencialPDV, double TipoEmissao, double IdUsuario, double CodigoEmpresa,
                                    const QString& Motivo, const QString& Usuario, const QString& ContingenciaForma,
                                    TTipoConexao TipoConexao)
{
    // Fixed notation with no decimals keeps large numbers whole: by default Qt would write 1234567
    // as "1.23457e+06". The cut to 256 characters counts the prefix as well, so a long reason
    // loses its end.
    const QString outros = (QStringLiteral("Tipo Emissão Alterado pelo PDV:  ") + QString::number(SequencialPDV, 'f', 0)
                            + QStringLiteral(" Motivo: ") + Motivo)
                               .left(256);
    executaPDV(conexaoDoTipo(*this, TipoConexao), QStringLiteral(R"(BEGIN
  INSERT INTO NORIX_PDV.PDV_LOG_TIPO_EMISSAO (ID_PDV_LOG_TIPO_EMISSAO, SEQUENCIAL_PDV, DATA, MOTIVO, TIPO_EMISSAO,
                                              USUARIO, ID_USUARIO, CONTINGENCIA_FORMA)
  SELECT NORIX_PDV.SQ_PDV_LOG_TIPO_EMISSAO.NEXTVAL, P.SEQUENCIAL_PDV, NVL(P.CONTINGENCIA_DATA, SYSDATE),
         CASE WHEN P.SEQUENCIAL_PDV = :SEQUENCIAL_PDV THEN :MOTIVO ELSE :MOTIVO_OUTROS END, :TIPO_EMISSAO,
         :USUARIO, :ID_USUARIO, :CONTINGENCIA_FORMA
    FROM NORIX_PDV.PDV P
   WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA
     AND P.ATIVO = 1
     AND P.MODO_INTEGRACAO = 'ONLINE';
  COMMIT;
END;)"),
                 {{QStringLiteral("SEQUENCIAL_PDV"), SequencialPDV},
                  {QStringLiteral("MOTIVO"), Motivo.left(256)},
                  {QStringLiteral("MOTIVO_OUTROS"), outros},
                  {QStringLiteral("TIPO_EMISSAO"), QString::number(TipoEmissao, 'f', 0)},
                  {QStringLiteral("USUARIO"), Usuario},
                  {QStringLiteral("ID_USUARIO"), IdUsuario},
                  {QStringLiteral("CONTINGENCIA_FORMA"), ContingenciaForma},
                  {QStringLiteral("CODIGO_EMPRESA"), CodigoEmpresa}},
               QString());
}

void TF_eDoc::CarregarMotivosContingenciaNFCe(ui::TComboBox* Combo)
{
    criarQueriesNFCe();
    // The parameters query is shared, so it is opened only when closed and is left open
    // afterwards.
    if (!Q_Parametros_NFCe_DBE->Active())
        Q_Parametros_NFCe_DBE->Open();
    const QString lista = Q_Parametros_NFCe_DBE->IsEmpty()
                              ? QString()
                              : Q_Parametros_NFCe_DBE->FieldByName(QStringLiteral("EDOC_MOTIVOS_CONTINGENCIA"))->AsString();
    // Blank pieces are skipped, so "Queda; ;Falha;" adds two entries. The list is added to what
    // the combo already holds, and the -1 below leaves no reason chosen.
    for (const QString& motivo : lista.split(u';'))
        if (!motivo.trimmed().isEmpty())
            Combo->Items()->Add(motivo.trimmed());
    Combo->SetItemIndex(-1);
}
