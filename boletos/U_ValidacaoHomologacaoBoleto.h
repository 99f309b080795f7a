#pragma once
// The check of a boleto's configuration (its account and collection species with every setting
// that shapes the printed boleto) against the fingerprint taken while it was under approval.
// Under approval each boleto retakes the fingerprint; once approved, each boleto's settings are
// compared with it and the differences are kept in this session's divergence rows.
//
// The fingerprint is 58 values joined by "|"; a "|" or "\" inside a value is written "\|" or
// "\\", so a value holding the separator no longer shifts the others (a fingerprint without
// escapes reads as before).
#include <QStringList>

class TF_eDocImpressaoBoleto;

namespace boletos {

// The fingerprint of the boleto in the window's current title row.
QStringList ValoresChaveBoleto(const TF_eDocImpressaoBoleto& janela);
QString JuntaChaveBoleto(const QStringList& valores);
QStringList SeparaChaveBoleto(const QString& chave);
// The display names of the 58 positions.
const QStringList& CamposChaveBoleto();

// Checks the boleto in the window's current title row; the divergences found replace this
// session's earlier ones.
void ValidarHomologacaoBoleto(const TF_eDocImpressaoBoleto& janela);
bool ExisteDivergenciaHomologacao();

} // namespace boletos
