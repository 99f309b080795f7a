#pragma once
// The insurer's endorsement of a CT-e's cargo insurance: what is sent for one CT-e (read from its
// insurance row and its insurer), the call of the insurer's service and its answer read into a
// result. The manager stores the results (GerenciadorCTe, AverbacaoCTe.cpp).
#include <QString>
#include <QUrl>

namespace edoc {

enum class TTipoRetorno { trAverbado, trErroAverbacao, trTeste, trNaoUtilizaWebService, trNaoPossuiSeguradora };

struct TEnvioAverbacao {
    bool utilizaWebService = false;
    QString usuario, senha, codAtm;
    QString xmlCte, xmlCteCancel;
    int retorno = -1;   // 1 the web service is used, 0 it is not, -1 no insurance row
};

struct TXMLAverbacao {
    QString XML, NumDoc, SerieDoc, FilialDoc, CNPJEmissor, DataAverbacao, HoraAverbacao, ProtocoloAverbacao;
    QString CodigoErro, ValorEnviado, ValorEsperado, Limite, DescCompletaErro;
    TTipoRetorno tipoRetorno = TTipoRetorno::trNaoPossuiSeguradora;
};

// The insurance of a normal CT-e carried by the carrier (responsibility 4) whose endorsement is not
// cancelled; retorno -1 and everything empty when there is none.
TEnvioAverbacao LeDadosAverbacao(double id_cte);
// The insurer's answer. Raises core::Exception when the answer is not XML or its kind element is not
// a child of its root.
TXMLAverbacao LeRetornoAverbacao(const QString& retorno);
// Endorses the CT-e (operacao 0) or cancels its endorsement (1). The service is called only when the
// insurer uses it; transport errors and faults are raised to the caller.
TXMLAverbacao AverbarSeguroCTe(int operacao, double id_cte);

// The insurer's service address: the setting NORIX_AVERBACAO_URL (https only) with "/index.soap".
// Raises core::Exception when it is missing or not https.
QUrl ObtemEnderecoATMWebSvr();

} // namespace edoc
