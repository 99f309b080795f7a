#pragma once
// TF_MensagemNossoNumero: the warning that an account's nosso-número range is ending or used up.
// The caller puts the text into lblMensagem and the account into SeqNumeroConta, shows it modally
// and frees it.
#include <QVariant>

#include "framework/C_Single_Form5.h"

class TF_MensagemNossoNumero : public TF_Single_Form5 {
    NORIX_CLASS(TF_MensagemNossoNumero, TF_Single_Form5)
public:
    explicit TF_MensagemNossoNumero(core::TComponent* owner);

    ui::TLabel* lblMensagem;
    ui::TLabel* lblObservacao;
    QVariant SeqNumeroConta;
};
