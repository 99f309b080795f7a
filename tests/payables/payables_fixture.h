#pragma once
// The payable titles windows on the host's demo database (titles 6001 to 6012 of every origin and
// approval state, company 1 the session's) with the shared connection "Data_Base": the list shown
// as a user opens it, the detail reached through its buttons.
#include "payables/U_GerarParcelasContasPagar.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar_Detalhe_Anexos.h"
#include "payables/U_Titulo_Pagar_Detalhe_Custo.h"
#include "payables/U_Titulo_Pagar_Detalhe_Ocorrencia.h"
#include "payables/modality/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "tests/support/TitulosFixture.h"

namespace pagar {

using Rows = support::Rows;
using D = TF_Titulo_Pagar_Detalhe;

inline QString foto(const QString& nome)
{
    return support::pastaFotos(QStringLiteral("norix_payables_pictures"), nome);
}

using support::clicaCelula;
using support::clicaEm;

class TituloPagarTest : public support::TitulosTest<TF_Titulo_Pagar, D> {
protected:
    TituloPagarTest() : TitulosTest(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), QStringLiteral("TF_Titulo_Pagar_Detalhe")) {}

    // What a second workstation does meanwhile in its own list of payables, shown as its user opens
    // it: `usuario` acts there. A station's windows are the plug-in's globals; that station runs in
    // a process of its own, so this one's are as they were afterwards.
    void naOutraEstacao(const std::function<void(TF_Titulo_Pagar&)>& usuario)
    {
        struct Globais {
            TF_Titulo_Pagar* lista = F_Titulo_Pagar;
            TF_Titulo_Pagar_Detalhe* detalhe = F_Titulo_Pagar_Detalhe;
            TF_Titulo_Pagar_Detalhe_Custo* custo = F_Titulo_Pagar_Detalhe_Custo;
            TF_Titulo_Pagar_Detalhe_Modalidade* modalidade = F_Titulo_Pagar_Detalhe_Modalidade;
            TF_Titulo_Pagar_Detalhe_Ocorrencia* ocorrencia = F_Titulo_Pagar_Detalhe_Ocorrencia;
            TF_Titulo_Pagar_Detalhe_Anexos* anexos = F_Titulo_Pagar_Detalhe_Anexos;
            TF_GerarParcelasContasPagar* parcelas = F_GerarParcelasContasPagar;
            ~Globais()
            {
                F_Titulo_Pagar = lista;
                F_Titulo_Pagar_Detalhe = detalhe;
                F_Titulo_Pagar_Detalhe_Custo = custo;
                F_Titulo_Pagar_Detalhe_Modalidade = modalidade;
                F_Titulo_Pagar_Detalhe_Ocorrencia = ocorrencia;
                F_Titulo_Pagar_Detalhe_Anexos = anexos;
                F_GerarParcelasContasPagar = parcelas;
            }
        } volta;
        outraEstacao([&] {
            core::Owned<TF_Titulo_Pagar> outra(core::Create<TF_Titulo_Pagar>(nullptr));
            outra->Show();
            QCoreApplication::processEvents();
            usuario(*outra);
        });
    }
};

} // namespace pagar
