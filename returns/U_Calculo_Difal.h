#pragma once
// The interstate rate difference (DIFAL) routines of a returned item: the calculation form that the
// entry-tax rules, the fiscal classification or the supplier give, and the server's base and value.
#include <QDateTime>
#include <QString>

void RetornaFormaCalculoDifal(const QString& situacaoTributaria, const QString& ufOrigem, const QString& ufDestino,
                              double fornecedor, double material, double categoriaEntrada, double naturezaEstabelecimento,
                              double enquadramento, double classificacaoFiscal, double naturezaOperacao,
                              const QVariant& dataEntrada, QString& forma);
double CalculaDiferencialAliquota(double aliquotaIcms, double aliquotaOrigem);
double CalculaBaseDifal(const QString& forma, double valorMercadoria, double diferencial, double aliquotaOrigem,
                        double aliquotaInterna, double liberaBase, double base);
double CalculaValorDifal(const QString& forma, double valorMercadoria, double diferencial, double aliquotaOrigem,
                         double aliquotaInterna, double baseDiferencial);
