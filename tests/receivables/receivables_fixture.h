#pragma once
// The receivable titles windows on the host's demo database (titles 8301 to 8310 of every origin,
// currency and approval state, company 1 the session's) with the shared connection "Data_Base": the
// list shown as a user opens it, the detail reached through its buttons.
#include "platform/core/TDateTime.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"
#include "tests/support/TitulosFixture.h"

namespace receber {

using Rows = support::Rows;
using D = TF_Titulo_Receber_Novo_Detalhe;

// Today's date moved by `dias`, as the windows write it.
inline QString Dia(int dias)
{
    return core::DateToStr(core::TDateTime(core::Date().value + dias));
}

class TituloReceberTest : public support::TitulosTest<TF_Titulo_Receber_Novo, D> {
protected:
    TituloReceberTest() : TitulosTest(QStringLiteral("CHAVE"), QStringLiteral("TF_Titulo_Receber_Novo_Detalhe")) {}
    // Title 8601 of the boleto demo made a full title of the list (a bank collection of the
    // Bradesco account, its customer active), the account under approval for boletos.
    void tituloDeBoleto()
    {
        exec("UPDATE NORIX_FIN.TITULO_RECEBER SET CODIGO_EMPENHO = '4.1.01', SEQUENCIAL_ESPECIE_TITULO = 1, ORIGEM = 'D', "
             "MANUAL = 0, SITUACAO_APROVACAO = 'A', CODIGO_INDICE = 1, DATA_VENCIMENTO_ORIGINAL = DATA_VENCIMENTO, "
             "SEQUENCIAL_CONTA_CORRENTE = 2370, USUARIO_CRIACAO = 'NORIX_DEMO' WHERE SEQUENCIAL_TITULO_RECEBER = 8601");
        exec("INSERT INTO NORIX_FIN.HOMOLOGACAO_BOLETO (ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE, VERSAO_PATCH, HOMOLOGADO) "
             "VALUES (1, 2370, '1.0', 0)");
        exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, ATIVA) VALUES (4930, 4930, 'Supermercado Rebouças', 1)");
        exec("UPDATE NORIX_FIN.CLIENTE SET ID_ENTIDADE = 4930 WHERE CODIGO_CLIENTE = 130");
    }
};

} // namespace receber
